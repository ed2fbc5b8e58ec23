/*
 * Models a window as a plain state record that setters change on the main thread and queries read
 * from the calling thread. Setters go through change, which logs the call, applies any failure the
 * test has set and then edits the state under mutex_. Texts for the page take another path: they
 * are recorded in the platform's emitted_ and posted_ lists, under the platform's own mutex. A
 * stamp renewed with each URL change lets deliver reuse an earlier decision about the page's
 * address.
 */
#pragma once
// A fake window: its state for the test to read and edit, every change on the main thread.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app.hpp"
#include "plinkard/framework/json_limit.hpp"
#include "plinkard/framework/memory.hpp"

namespace plinkard::fw::memory {

class MemoryWindow final : public Window, public std::enable_shared_from_this<MemoryWindow> {
 public:
  // label_ is declared before state_ and so is initialised first; swapping them would read the
  // label from a state already moved away.
  MemoryWindow(MemoryApp& app, WindowState state)
      : app_(app), label_(state.options.label), state_(std::move(state)), address_(new_address_stamp()) {}

  std::string label() const override { return label_; }
  bool has_label(std::string_view label) const { return label_ == label; }

  WindowState snapshot() const {
    std::lock_guard<std::mutex> g(mutex_);
    return state_;
  }
  // The callback runs with mutex_ held, so it must not call snapshot, edit or a query on this
  // window.
  void edit(const std::function<void(WindowState&)>& f) {
    std::lock_guard<std::mutex> g(mutex_);
    std::string url = state_.url;
    f(state_);
    // Renewed only if the URL really changed; the new stamp makes deliver test the page's address
    // again.
    if (state_.url != url) address_ = new_address_stamp();
  }
  bool destroyed() const { return destroyed_.load(); }
  void mark_destroyed() { destroyed_.store(true); }

  // Shared path of the simple getters. A destroyed window is reported before a set failure, and
  // the read happens under the lock without a trip to the main thread. Since read is a plain
  // function pointer, the lambdas passed in cannot capture anything.
  template <class T>
  Result<T> query(const char* op, T (*read)(const WindowState&)) const {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label_, op)) return error(*f);
    std::lock_guard<std::mutex> g(mutex_);
    return read(state_);
  }

  Result<bool> is_visible() const override {
    return query<bool>("is_visible", [](const WindowState& s) { return s.visible; });
  }
  Result<bool> is_minimized() const override {
    return query<bool>("is_minimized", [](const WindowState& s) { return s.minimized; });
  }
  Result<bool> is_maximized() const override {
    return query<bool>("is_maximized", [](const WindowState& s) { return s.maximized; });
  }
  Result<bool> is_focused() const override {
    return query<bool>("is_focused", [](const WindowState& s) { return s.focused; });
  }
  Result<bool> is_fullscreen() const override {
    return query<bool>("is_fullscreen", [](const WindowState& s) { return s.fullscreen; });
  }
  Result<PhysicalSize> inner_size() const override {
    return query<PhysicalSize>("inner_size", [](const WindowState& s) { return s.size; });
  }
  // The fake window has no frame, so the outer size and position equal the inner ones.
  Result<PhysicalSize> outer_size() const override {
    return query<PhysicalSize>("outer_size", [](const WindowState& s) { return s.size; });
  }
  Result<PhysicalPosition> inner_position() const override {
    return query<PhysicalPosition>("inner_position", [](const WindowState& s) { return s.position; });
  }
  Result<PhysicalPosition> outer_position() const override {
    return query<PhysicalPosition>("outer_position", [](const WindowState& s) { return s.position; });
  }
  Result<std::string> url() const override {
    return query<std::string>("url", [](const WindowState& s) { return s.url; });
  }
  // Depends on current_monitor, so a failure set for that operation surfaces here as well. A
  // window on no monitor gets 1.0.
  Result<double> scale_factor() const override {
    auto m = current_monitor();
    if (!m) return error(m.error());
    return m->has_value() ? (*m)->scale_factor : 1.0;
  }
  Result<std::optional<Monitor>> current_monitor() const override {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label_, "current_monitor")) return error(*f);
    // The window's and the platform's mutexes are taken one after the other, not nested.
    WindowState s = snapshot();
    std::vector<Monitor> monitors;
    {
      std::lock_guard<std::mutex> g(app_.platform_.mutex_);
      monitors = app_.platform_.monitors_;
    }
    return monitor_for(monitors, PhysicalRect{s.position, s.size});
  }

  // Every change runs on the main thread, as on a real window system.
  Status change(const char* op, const Json& arg, const std::function<void(WindowState&)>& f) {
    // Keeps the window alive until the task has run on the main thread.
    auto self = shared_from_this();
    auto r = app_.run_on_main([self, op, arg, f]() -> Status {
      if (self->destroyed()) return error("The window no longer exists.");
      // Logged before the failure check, so calls refused by the test still appear in the log,
      // while calls on a destroyed window do not.
      self->app_.platform_.log(self->label(), op, arg);
      if (auto failure = self->app_.platform_.failure(self->label(), op)) return error(*failure);
      self->edit(f);
      return {};
    });
    // Two layers of failure: r fails if the task could not be run, and *r holds the outcome of the
    // change itself.
    if (!r) return error(r.error());
    return *r;
  }

  Status show() override {
    return change("show", nullptr, [](WindowState& s) { s.visible = true; });
  }
  // A hidden window cannot keep the focus, so both flags change in one edit. No focus event is
  // sent from here.
  Status hide() override {
    return change("hide", nullptr, [](WindowState& s) {
      s.visible = false;
      s.focused = false;
    });
  }
  // Also makes the window visible. The other windows lose their focus in a later main-thread task,
  // so right after the call two windows can still read as focused.
  Status set_focus() override;
  Status minimize() override {
    return change("minimize", nullptr, [](WindowState& s) {
      s.minimized = true;
      s.focused = false;
    });
  }
  Status unminimize() override {
    return change("unminimize", nullptr, [](WindowState& s) { s.minimized = false; });
  }
  Status maximize() override {
    return change("maximize", nullptr, [](WindowState& s) { s.maximized = true; });
  }
  Status unmaximize() override {
    return change("unmaximize", nullptr, [](WindowState& s) { s.maximized = false; });
  }
  // Asks rather than destroys: the empty change provides the log entry and failure check, then the
  // app receives CloseRequested.
  Status close() override {
    Status s = change("close", nullptr, [](WindowState&) {});
    if (!s) return s;
    WindowEvent ev{WindowEventKind::CloseRequested};
    app_.window_event(label(), ev);
    return {};
  }
  Status destroy() override {
    // Changes nothing, but gives the log entry and lets a set failure or an earlier destruction
    // stop the call before destroy_window.
    Status s = change("destroy", nullptr, [](WindowState&) {});
    if (!s) return s;
    std::string l = label();
    auto r = app_.run_on_main([this, l] { app_.destroy_window(l); });
    if (!r) return error(r.error());
    return {};
  }
  Status set_size(const Size& size) override {
    return change("set_size", to_json(size), [size](WindowState& s) {
      if (auto* p = std::get_if<PhysicalSize>(&size)) {
        s.size = *p;
      } else {
        auto l = std::get<LogicalSize>(size);
        // Logical units are stored one to one, without the monitor's scale, and rounded half away
        // from zero: 800.5 becomes 801.
        s.size = {std::uint32_t(std::lround(l.width)), std::uint32_t(std::lround(l.height))};
      }
    });
  }
  Status set_min_size(const std::optional<Size>& size) override {
    return change("set_min_size", size ? to_json(*size) : Json(nullptr), [size](WindowState& s) { s.min_size = size; });
  }
  Status set_position(const Position& position) override {
    return change("set_position", to_json(position), [position](WindowState& s) {
      if (auto* p = std::get_if<PhysicalPosition>(&position)) {
        s.position = *p;
      } else {
        auto l = std::get<LogicalPosition>(position);
        // The same rounding applies to negative coordinates: -10.5 becomes -11.
        s.position = {std::int32_t(std::lround(l.x)), std::int32_t(std::lround(l.y))};
      }
    });
  }
  // Copies the primary monitor first, so the platform's mutex is free again before the change logs
  // and checks failures, which lock it.
  Status center() override {
    std::optional<Monitor> target;
    {
      std::lock_guard<std::mutex> g(app_.platform_.mutex_);
      const auto& list = app_.platform_.monitors_;
      if (!list.empty()) target = list[std::min(app_.platform_.primary_, list.size() - 1)];
    }
    return change("center", nullptr, [target](WindowState& s) {
      // With no monitor the call is still logged and succeeds, but the window stays put.
      if (!target) return;
      const auto& wa = target->work_area;
      // Widened to signed 64 bits so that a window larger than the work area gives a negative
      // offset and does not wrap. In a 1920 by 1040 area at the origin, 800 by 600 lands at 560,
      // 220, and a width of 2000 gives x = -40.
      s.position = {std::int32_t(wa.position.x + (std::int64_t(wa.size.width) - s.size.width) / 2),
                    std::int32_t(wa.position.y + (std::int64_t(wa.size.height) - s.size.height) / 2)};
    });
  }
  Status set_fullscreen(bool on) override {
    return change("set_fullscreen", on, [on](WindowState& s) { s.fullscreen = on; });
  }
  Status set_always_on_top(bool on) override {
    return change("set_always_on_top", on, [on](WindowState& s) { s.always_on_top = on; });
  }
  Status set_skip_taskbar(bool on) override {
    return change("set_skip_taskbar", on, [on](WindowState& s) { s.skip_taskbar = on; });
  }
  Status set_focusable(bool on) override {
    return change("set_focusable", on, [on](WindowState& s) { s.focusable = on; });
  }
  Status set_resizable(bool on) override {
    return change("set_resizable", on, [on](WindowState& s) { s.resizable = on; });
  }
  Status set_shadow(bool on) override {
    return change("set_shadow", on, [on](WindowState& s) { s.shadow = on; });
  }
  Status set_ignore_cursor_events(bool on) override {
    return change("set_ignore_cursor_events", on, [on](WindowState& s) { s.ignore_cursor = on; });
  }
  // Logged as a list of [x, y] pairs; the state keeps its own copy of the points.
  Status set_region(const std::vector<PhysicalPosition>& polygon) override {
    Json arg = Json::array();
    for (auto& p : polygon) arg.push_back(Json::array({p.x, p.y}));
    return change("set_region", arg, [polygon](WindowState& s) { s.region = polygon; });
  }
  Status suppress_native_border() override {
    return change("suppress_native_border", nullptr, [](WindowState& s) { s.border_suppressed = true; });
  }
  Status set_transitions_enabled(bool on) override {
    return change("set_transitions_enabled", on, [on](WindowState& s) { s.transitions = on; });
  }
  Result<bool> is_always_on_top() const override {
    return query<bool>("is_always_on_top", [](const WindowState& s) { return s.always_on_top; });
  }
  Status start_dragging() override {
    return change("start_dragging", nullptr, [](WindowState&) {});
  }
  Status set_webview_bounds(const PhysicalRect& b) override {
    // The log shows the order x, y, width, height.
    Json arg = {b.position.x, b.position.y, b.size.width, b.size.height};
    return change("set_webview_bounds", arg, [b](WindowState& s) { s.webview_bounds = b; });
  }

  // Recorded in emitted_, not in the call log, and even for a hidden or minimised window; only
  // deliver looks at visibility.
  Status emit(const std::string& event, const Json& payload) override {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label_, "emit")) return error(*f);
    std::lock_guard<std::mutex> g(app_.platform_.mutex_);
    app_.platform_.emitted_.push_back({label(), event, payload, payload.dump(), app_.platform_.new_post()});
    return {};
  }
  // Shares the failure key "emit" with emit, so one setting covers both ways of sending.
  Status emit_text(const std::string& event, const CheckedJson& payload) override {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label_, "emit")) return error(*f);
    record_event(event, payload.text(), app_.platform_.new_post());
    return {};
  }
  // One delivery of a batch whose texts travel in main-thread post `post`.
  PagePost deliver(const PageDelivery& d, PageTest test, std::uint64_t post) {
    if (destroyed()) return PagePost::Gone;
    // An empty event name marks the delivery as a plain page message.
    const bool event = !d.event.empty();
    bool refused = false;
    // The flag spares the lookups for the common batch with no failures set.
    if (app_.platform_.any_failures_.load()) {
      // A query that fails drops the text; a post that fails is refused.
      for (const char* op : {"is_visible", "is_minimized", "url"})
        if (app_.platform_.failure(label_, op)) return PagePost::Dropped;
      // Only remembered for now: a hidden window or a foreign page must answer Dropped before a
      // refusal counts.
      refused = app_.platform_.failure(label_, event ? "emit" : "post_message").has_value();
    }
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (!state_.visible || state_.minimized) return PagePost::Dropped;
      // The memo carries the last decision and the stamp it was made for. While the stamp matches,
      // the page test is skipped; after a URL change it runs once more.
      if (d.memo->address != address_) {
        d.memo->ours = test(state_.url, app_.local_origin());
        d.memo->address = address_;
      }
      if (!d.memo->ours) return PagePost::Dropped;
      // Only messages need a page that accepts them; events pass regardless of that flag.
      if (refused || (!event && !state_.page_accepts_messages)) return PagePost::Refused;
    }
    // Joined after mutex_ is released, so building a long text does not hold up readers of the
    // state.
    std::string text = CheckedJson::join(d.text).text();
    if (event) {
      record_event(std::string(d.event), text, post);
    } else {
      // Uses the batch's post number, so the test can tell which texts travelled together; single
      // sends take a new number.
      std::lock_guard<std::mutex> g(app_.platform_.mutex_);
      app_.platform_.posted_.push_back({label_, std::move(text), post, d.newest_only});
    }
    return PagePost::Posted;
  }

 protected:
  // Unlike deliver, it ignores visibility and address, and reports a page that takes no messages
  // as an error.
  Status post_checked_message(const CheckedJson& message) override {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label_, "post_message")) return error(*f);
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (!state_.page_accepts_messages) return error("The page cannot take messages.");
    }
    std::lock_guard<std::mutex> g(app_.platform_.mutex_);
    app_.platform_.posted_.push_back({label_, message.text(), app_.platform_.new_post()});
    return {};
  }

 private:
  void record_event(const std::string& event, const std::string& text, std::uint64_t post) {
    // Parsed before the lock is taken. Text that does not parse is recorded as null, with the raw
    // text kept beside it.
    Json parsed = parse_json_limited(text).value_or(Json());
    std::lock_guard<std::mutex> g(app_.platform_.mutex_);
    app_.platform_.emitted_.push_back({label(), event, std::move(parsed), text, post});
  }

  MemoryApp& app_;
  const std::string label_;  // a window keeps its label
  // Guards state_ and address_ together, so a stamp always matches the URL read with it.
  // destroyed_ is atomic and can be checked without this lock.
  mutable std::mutex mutex_;
  WindowState state_;
  std::atomic<bool> destroyed_{false};
  std::uint64_t address_;  // the stamp of state_.url, under mutex_
};

}  // namespace plinkard::fw::memory
