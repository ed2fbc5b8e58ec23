/*
 * Runs an application without a display: windows, menus and the tray are plain data, and their
 * operations can be recorded in the platform's call log and made to fail. MemoryPlatform::build
 * makes the MemoryApp and its declared windows; run or start then marks the calling thread as the
 * main one and runs setup and Ready. After that, window changes, user events and exit requests
 * reach the main thread through one queue, which pump empties in order. Destroying the last window
 * asks for an exit, and the run handler may prevent it. The platform's mutex guards monitors, logs
 * and failures, while the app has separate ones for its queue, boxes and windows.
 */
#include "plinkard/framework/memory.hpp"
#include "plinkard/framework/json_limit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "../src/pool.hpp"
#include "plinkard/framework/log.hpp"

namespace plinkard::fw::memory {

using namespace std::chrono_literals;

// ---- fake clock -----------------------------------------------------------------

FakeClock::FakeClock() : now_ns_(std::chrono::duration_cast<std::chrono::nanoseconds>(1000h).count()) {}

// Reads an atomic and takes no lock, so wait_until can ask for the time while it holds the
// caller's lock.
Clock::time_point FakeClock::now() const { return time_point(std::chrono::nanoseconds(now_ns_.load())); }

// Looks at `pred` and the fake time again at least every 2 ms of real time, until one of them ends
// the wait. The caller must hold `lock`; cv.wait_for gives it up during each nap. With a deadline
// 5 s ahead, advance(5s) makes now() < deadline false and the loop stops. The last look at `pred`
// decides the result, so a condition that became true right at the deadline still counts.
bool FakeClock::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                           const std::function<bool()>& pred) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    waiting_.insert(&cv);
    // Counted apart from the set, which holds one entry per condition variable however many
    // threads wait on it.
    ++waiter_count_;
  }
  // Raised after the registration above, so a test that sees the count grow knows this waiter has
  // already been entered.
  waits_started_.fetch_add(1);
  while (!pred() && now() < deadline) cv.wait_for(lock, 2ms);
  {
    std::lock_guard<std::mutex> g(mutex_);
    waiting_.erase(&cv);
    --waiter_count_;
  }
  return pred();
}

// The time moves before anyone is woken, so a woken waiter compares its deadline with the new
// time. Holding mutex_ while notifying keeps each condition variable registered, because
// wait_until needs the same mutex to take its entry out before it returns.
void FakeClock::advance(duration d) {
  now_ns_.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
  std::lock_guard<std::mutex> g(mutex_);
  for (auto* cv : waiting_) cv->notify_all();
}

std::size_t FakeClock::waiters() const {
  std::lock_guard<std::mutex> g(mutex_);
  return waiter_count_;
}

std::uint64_t FakeClock::waits_started() const { return waits_started_.load(); }

bool FakeClock::await_waiters(std::size_t n, std::chrono::milliseconds timeout) const {
  return eventually([&] { return waiters() >= n; }, timeout);
}

// Strictly more than `count`: read waits_started() first, act, then pass the value read. With 3
// read before, this returns true once the fourth wait has begun.
bool FakeClock::await_waits_started(std::uint64_t count, std::chrono::milliseconds timeout) const {
  return eventually([&] { return waits_started() > count; }, timeout);
}

// Measures real time on the steady clock, never the fake one. `pred` is tried before the deadline
// is looked at, so it runs at least once and a condition that already holds succeeds even with a
// timeout of zero.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// ---- the application ----------------------------------------------------------------

class MemoryWindow;

// The running application: it owns the windows, the tray, the main-thread queue and the worker
// pools. queue_mutex_ guards the queue and the exit state, boxes_mutex_ the message boxes, and
// windows_mutex_ the window list and the tray. Queued tasks and the configured handlers are called
// with none of these held, so they can post work, open windows or destroy them without locking a
// mutex twice.
class MemoryApp final : public AppHandle, public std::enable_shared_from_this<MemoryApp> {
 public:
  MemoryApp(MemoryPlatform& platform, AppConfig config)
      : platform_(platform), config_(std::move(config)), tasks_("tasks", 8), blocking_("blocking", 256) {}
  ~MemoryApp() override {
    {
      // Boxes still open end as dismissed so that their workers can finish.
      std::lock_guard<std::mutex> g(boxes_mutex_);
      // Set under the mutex so that a worker between testing its condition and going to sleep
      // cannot miss the notification.
      boxes_closing_ = true;
      boxes_cv_.notify_all();
    }
    blocking_.shutdown();
    tasks_.shutdown();
  }

  const AppConfig& config() const override { return config_; }

  WindowPtr get_window(const std::string& label) const override;
  std::vector<WindowPtr> windows() const override;
  Result<WindowPtr> create_window(const WindowOptions& options) override;
  Result<MenuPtr> create_menu(const std::vector<MenuItem>& items) override;
  Result<TrayPtr> create_tray(TrayOptions options) override;
  Result<std::vector<Monitor>> available_monitors() const override;
  Result<std::optional<Monitor>> primary_monitor() const override;
  Status message_box(const std::string& title, const std::string& text, MessageKind kind) override;
  Result<bool> message_box_wait(const std::string& title, const std::string& text, MessageKind kind,
                                MessageButtons buttons) override;
  Status message_box_answered(const std::string& title, const std::string& text, MessageKind kind,
                              MessageButtons buttons, std::function<void(bool)> answered) override;
  // Counts both kinds of box: workers blocked in message_box_wait and callbacks stored by
  // message_box_answered.
  std::size_t open_boxes() const {
    std::lock_guard<std::mutex> g(boxes_mutex_);
    return open_boxes_ + answered_boxes_.size();
  }
  // With a worker waiting, the answer goes into answers_ for it to collect. Otherwise the longest
  // stored callback is taken out and posted to the main thread, so it has not run yet when this
  // returns. False means that no box was open.
  bool answer_box(bool yes) {
    std::unique_lock<std::mutex> g(boxes_mutex_);
    if (open_boxes_ == 0 && answered_boxes_.empty()) return false;
    if (open_boxes_ == 0) {
      auto box = std::move(answered_boxes_.front());
      answered_boxes_.pop_front();
      // Unlocked before posting, so boxes_mutex_ and queue_mutex_ are not held together here.
      g.unlock();
      (void)post_to_main([box = std::move(box), yes] { box(yes); });
      return true;
    }
    answers_.push_back(yes);
    boxes_cv_.notify_all();
    return true;
  }

  // False on every thread until become_main has run, because a default thread id equals that of no
  // running thread.
  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_.load(); }
  // The end flag and the queue share a mutex, so a task is either queued before the loop ends or
  // refused with an error. A caller that ignores the Status loses the task silently in the second
  // case.
  Status post_to_main(std::function<void()> task) override {
    {
      std::lock_guard<std::mutex> g(queue_mutex_);
      if (ended_) return error("The event loop has ended.");
      queue_.push_back(std::move(task));
    }
    queue_cv_.notify_all();
    return {};
  }
  void spawn(std::function<void()> task) override { tasks_.submit(std::move(task)); }
  void spawn_blocking(std::function<void()> task) override { blocking_.submit(std::move(task)); }
  Clock& clock() override { return platform_.clock_; }
  // Only queues the request: the handlers have not heard of it when this returns, and after the
  // loop has ended it does nothing.
  void request_exit(int code) override {
    (void)post_to_main([this, code] { handle_exit_request(code); });
  }
  std::filesystem::path app_data_dir() const override {
    std::lock_guard<std::mutex> g(platform_.mutex_);
    return platform_.app_data_dir_;
  }
  std::string local_origin() const override { return "plinkard://localhost"; }

  // loop
  void become_main() { main_thread_.store(std::this_thread::get_id()); }
  // The handler is stored before setup runs, so that a run event raised during setup, such as a
  // destroyed window, already reaches it. When setup fails, its error is returned and Ready is not
  // sent.
  Status ready(RunEventHandler handler) {
    run_handler_ = std::move(handler);
    if (config_.on_setup) {
      Status s = config_.on_setup(*this);
      if (!s) return s;
    }
    RunEvent ev{RunEventKind::Ready};
    if (run_handler_) run_handler_(*this, ev);
    return {};
  }
  // Runs tasks until the queue is empty, including those posted by the tasks themselves, so a task
  // that always posts itself again would keep this from returning. Returns how many it ran.
  std::size_t pump() {
    std::size_t n = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> g(queue_mutex_);
        if (queue_.empty()) return n;
        // Taken out before it runs and run without the lock: a task may post more work, or pump
        // again as invoke does on the main thread, without meeting itself in the queue.
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
      ++n;
    }
  }
  // True only when there is a task to run. The end of the loop also wakes the waiter, but with an
  // empty queue the answer is then false.
  bool wait_for_work(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> g(queue_mutex_);
    return queue_cv_.wait_for(g, d, [&] { return !queue_.empty() || ended_; }) && !queue_.empty();
  }
  bool ended() const {
    std::lock_guard<std::mutex> g(queue_mutex_);
    return ended_;
  }
  std::optional<int> exit_code() const {
    std::lock_guard<std::mutex> g(queue_mutex_);
    return exit_code_;
  }

  void window_event(const std::string& label, WindowEvent event);
  void destroy_window(const std::string& label);
  void tray_click(const TrayClick& click) {
    TrayOptions* t = tray_options();
    if (t && t->on_click) t->on_click(*this, click);
  }
  void menu_select(const std::string& id) {
    TrayOptions* t = tray_options();
    if (t && t->on_menu) t->on_menu(*this, id);
  }
  TrayOptions* tray_options() {
    std::lock_guard<std::mutex> g(windows_mutex_);
    return tray_ ? &*tray_ : nullptr;
  }
  std::optional<TrayOptions> tray_copy() const {
    std::lock_guard<std::mutex> g(windows_mutex_);
    return tray_;
  }
  void set_tray(TrayOptions o) {
    std::lock_guard<std::mutex> g(windows_mutex_);
    tray_ = std::move(o);
  }
  MenuPtr tray_menu() const {
    std::lock_guard<std::mutex> g(windows_mutex_);
    return tray_ ? tray_->menu : nullptr;
  }
  void set_tray_menu(MenuPtr m) {
    std::lock_guard<std::mutex> g(windows_mutex_);
    if (tray_) tray_->menu = std::move(m);
  }

  std::shared_ptr<MemoryWindow> find(const std::string& label) const;
  Result<WindowPtr> create_on_main(const WindowOptions& options);

  MemoryPlatform& platform_;

 private:
  // Sends ExitRequested first and reads exit_prevented back from the same event; when it is set,
  // the loop goes on as if nothing had been asked. Otherwise Exit is sent while posting still
  // works, and after that the queue closes. `code` is empty when the last window went away, and
  // then the exit code is 0.
  void handle_exit_request(std::optional<int> code) {
    RunEvent ev{RunEventKind::ExitRequested, code};
    if (run_handler_) run_handler_(*this, ev);
    if (ev.exit_prevented) return;
    RunEvent exit{RunEventKind::Exit, code};
    if (run_handler_) run_handler_(*this, exit);
    std::lock_guard<std::mutex> g(queue_mutex_);
    ended_ = true;
    exit_code_ = code.value_or(0);
    queue_cv_.notify_all();
  }

  AppConfig config_;
  RunEventHandler run_handler_;
  std::atomic<std::thread::id> main_thread_{};
  mutable std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<std::function<void()>> queue_;
  bool ended_ = false;
  // Empty until the loop has ended, then the code given or 0.
  std::optional<int> exit_code_;

  mutable std::mutex boxes_mutex_;
  std::condition_variable boxes_cv_;
  std::size_t open_boxes_ = 0;
  // Answers given by the test and not yet collected by a worker in message_box_wait.
  std::deque<bool> answers_;
  std::deque<std::function<void(bool)>> answered_boxes_;  // open boxes that report later
  bool boxes_closing_ = false;

  mutable std::mutex windows_mutex_;
  std::vector<std::shared_ptr<MemoryWindow>> windows_;
  std::optional<TrayOptions> tray_;

  // The pools are declared last and so destroyed first, before the queue, the boxes and the
  // windows that their tasks may use.
  detail::ThreadPool tasks_;
  detail::ThreadPool blocking_;
};

// ---- windows ------------------------------------------------------------------------

class MemoryWindow final : public Window, public std::enable_shared_from_this<MemoryWindow> {
 public:
  MemoryWindow(MemoryApp& app, WindowState state) : app_(app), state_(std::move(state)) {}

  // Reads without mutex_, since the changes made in this class leave the label as it was at
  // construction. A callback given to edit must leave it alone too.
  std::string label() const override { return state_.options.label; }

  WindowState snapshot() const {
    std::lock_guard<std::mutex> g(mutex_);
    return state_;
  }
  // `f` runs with mutex_ held, so it must not call snapshot, edit or a query of the same window:
  // the mutex is not recursive.
  void edit(const std::function<void(WindowState&)>& f) {
    std::lock_guard<std::mutex> g(mutex_);
    f(state_);
  }
  bool destroyed() const { return destroyed_.load(); }
  // The object outlives its window for whoever still holds a pointer; from here on, queries and
  // changes answer with an error.
  void mark_destroyed() { destroyed_.store(true); }

  // The common path of the simple readers: a destroyed window is an error, then a failure set for
  // `op` is returned, and then the field is read under the lock. Unlike change, this leaves no
  // entry in the call log and runs on the calling thread. `read` is a plain function pointer, so
  // the lambdas passed in cannot capture anything.
  template <class T>
  Result<T> query(const char* op, T (*read)(const WindowState&)) const {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label(), op)) return error(*f);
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
  // Taken from the monitor that current_monitor finds, so it can change when the window moves. It
  // has no failure name of its own: a failure set for "current_monitor" shows up here as well.
  // Without a monitor the factor is 1.0.
  Result<double> scale_factor() const override {
    auto m = current_monitor();
    if (!m) return error(m.error());
    return m->has_value() ? (*m)->scale_factor : 1.0;
  }
  Result<std::optional<Monitor>> current_monitor() const override {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label(), "current_monitor")) return error(*f);
    // The window's state and the monitor list are copied one after the other, each under its own
    // lock, so the two mutexes are never nested.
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
    // Keeps the window alive until the task is done, even if it leaves the window list in the
    // meantime.
    auto self = shared_from_this();
    auto r = app_.run_on_main([self, op, arg, f]() -> Status {
      // Tested inside the task, because the window may have been destroyed while the task was
      // waiting in the queue.
      if (self->destroyed()) return error("The window no longer exists.");
      // Logged before the failure is looked up, so calls() also shows attempts that were made to
      // fail. A call on a destroyed window leaves no entry.
      self->app_.platform_.log(self->label(), op, arg);
      if (auto failure = self->app_.platform_.failure(self->label(), op)) return error(*failure);
      self->edit(f);
      return {};
    });
    // There are two results here: `r` fails when the task could not be run at all, and the Status
    // inside it is the outcome of the change.
    if (!r) return error(r.error());
    return *r;
  }

  Status show() override {
    return change("show", nullptr, [](WindowState& s) { s.visible = true; });
  }
  // The focus flag goes with the visibility, but no Focused event is raised; minimize does the
  // same.
  Status hide() override {
    return change("hide", nullptr, [](WindowState& s) {
      s.visible = false;
      s.focused = false;
    });
  }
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
  // Sets the flag alone: size and position keep their values.
  Status maximize() override {
    return change("maximize", nullptr, [](WindowState& s) { s.maximized = true; });
  }
  Status unmaximize() override {
    return change("unmaximize", nullptr, [](WindowState& s) { s.maximized = false; });
  }
  // A request rather than an end: the window handler gets CloseRequested and may prevent it, and
  // window_event destroys the window if it does not. destroy() skips that question.
  Status close() override {
    Status s = change("close", nullptr, [](WindowState&) {});
    if (!s) return s;
    WindowEvent ev{WindowEventKind::CloseRequested};
    app_.window_event(label(), ev);
    return {};
  }
  Status destroy() override {
    // The empty edit is there for what change does around it: the log entry, the injected failure
    // and the check for a destroyed window.
    Status s = change("destroy", nullptr, [](WindowState&) {});
    if (!s) return s;
    std::string l = label();
    // destroy_window looks the label up again, so a window that went away between the two steps is
    // not reported as destroyed twice.
    auto r = app_.run_on_main([this, l] { app_.destroy_window(l); });
    if (!r) return error(r.error());
    return {};
  }
  Status set_size(const Size& size) override {
    return change("set_size", to_json(size), [size](WindowState& s) {
      if (auto* p = std::get_if<PhysicalSize>(&size)) {
        s.size = *p;
      } else {
        // A logical size is rounded to whole pixels and stored without a scale factor: 640.5 x 480
        // becomes 641 x 480, as lround takes halves away from zero. set_position treats logical
        // coordinates the same way.
        auto l = std::get<LogicalSize>(size);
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
        s.position = {std::int32_t(std::lround(l.x)), std::int32_t(std::lround(l.y))};
      }
    });
  }
  // Uses the primary monitor's work area, copied first so that the platform's mutex is free when
  // change logs. An 800 x 600 window in a 1920 x 1040 area at 0,0 lands at (1920 - 800) / 2 = 560
  // and (1040 - 600) / 2 = 220. With no monitors the call is still logged, but the position stays.
  Status center() override {
    std::optional<Monitor> target;
    {
      std::lock_guard<std::mutex> g(app_.platform_.mutex_);
      const auto& list = app_.platform_.monitors_;
      if (!list.empty()) target = list[std::min(app_.platform_.primary_, list.size() - 1)];
    }
    return change("center", nullptr, [target](WindowState& s) {
      if (!target) return;
      const auto& wa = target->work_area;
      // Widened to 64 bits so that a window larger than the work area gives a negative offset
      // instead of wrapping: 2120 pixels in 1920 start at -100.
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
  // Logged as a list of [x, y] pairs. An empty polygon is logged as an empty list and clears the
  // stored region.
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
  // Leaves a log entry and can be made to fail, but moves nothing: a test that wants the window
  // elsewhere edits its position.
  Status start_dragging() override {
    return change("start_dragging", nullptr, [](WindowState&) {});
  }
  Status set_webview_bounds(const PhysicalRect& b) override {
    Json arg = {b.position.x, b.position.y, b.size.width, b.size.height};
    return change("set_webview_bounds", arg, [b](WindowState& s) { s.webview_bounds = b; });
  }

  Status emit(const std::string& event, const Json& payload) override {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label(), "emit")) return error(*f);
    // Taken only after failure() has returned, since that locks the same mutex. The same order
    // matters in post_message.
    std::lock_guard<std::mutex> g(app_.platform_.mutex_);
    app_.platform_.emitted_.push_back({label(), event, payload});
    return {};
  }
  // Refuses in a fixed order: destroyed window, injected failure, a page that takes no messages,
  // then text that is not acceptable JSON. Only text that passes all four is recorded, so posted()
  // never shows a refused message.
  Status post_message(const std::string& json_text) override {
    if (destroyed()) return error("The window no longer exists.");
    if (auto f = app_.platform_.failure(label(), "post_message")) return error(*f);
    if (!snapshot().page_accepts_messages) return error("The page cannot take messages.");
    // As the real backend: one JSON value within the nesting limit.
    if (!accept_json_limited(json_text)) return error("The page message is not valid JSON.");
    std::lock_guard<std::mutex> g(app_.platform_.mutex_);
    app_.platform_.posted_.push_back({label(), json_text});
    return {};
  }

 private:
  MemoryApp& app_;
  mutable std::mutex mutex_;
  WindowState state_;
  // Atomic so that destroyed() can be asked without mutex_, which guards state_ alone.
  std::atomic<bool> destroyed_{false};
};

// Marks this window focused and visible at once, while the others lose their focus in a task
// posted for later. Until that task has been pumped, two windows can read as focused.
Status MemoryWindow::set_focus() {
  Status s = change("set_focus", nullptr, [](WindowState& st) {
    st.focused = true;
    st.visible = true;
  });
  if (!s) return s;
  // Focus moves: the others lose it, and the handler hears of both, later.
  std::string me = label();
  // The task gets the app and the label rather than the window, so it does not keep the window
  // alive. If the window is gone by then, window_event finds no such label and raises nothing.
  auto& app = app_;
  (void)app.post_to_main([&app, me] {
    for (auto& w : app.windows()) {
      auto mw = std::static_pointer_cast<MemoryWindow>(w);
      // Read before the edit, so that only a window that really had the focus hears of losing it.
      // All losses are reported before the gain.
      bool was = mw->snapshot().focused;
      if (mw->label() != me && was) {
        mw->edit([](WindowState& st) { st.focused = false; });
        WindowEvent lost{WindowEventKind::Focused};
        lost.focused = false;
        app.window_event(mw->label(), lost);
      }
    }
    WindowEvent gained{WindowEventKind::Focused};
    gained.focused = true;
    app.window_event(me, gained);
  });
  return {};
}

std::shared_ptr<MemoryWindow> MemoryApp::find(const std::string& label) const {
  std::lock_guard<std::mutex> g(windows_mutex_);
  for (auto& w : windows_)
    if (w->label() == label) return w;
  return nullptr;
}

WindowPtr MemoryApp::get_window(const std::string& label) const { return find(label); }

// Returns a copy, so a caller can walk it while handlers create or destroy windows; the task in
// set_focus depends on that.
std::vector<WindowPtr> MemoryApp::windows() const {
  std::lock_guard<std::mutex> g(windows_mutex_);
  return {windows_.begin(), windows_.end()};
}

// The fallback is returned as it is, without scaling. A given size is multiplied and rounded: 400
// x 300 at scale 1.5 becomes 600 x 450.
static PhysicalSize physical(const std::optional<LogicalSize>& s, double scale, PhysicalSize fallback) {
  if (!s) return fallback;
  return {std::uint32_t(std::lround(s->width * scale)), std::uint32_t(std::lround(s->height * scale))};
}

// Must run on the main thread: create_window gets there through run_on_main, and build calls it
// directly after become_main. The attempt is logged before anything can refuse it, so failed
// creations appear in calls() too.
Result<WindowPtr> MemoryApp::create_on_main(const WindowOptions& options) {
  platform_.log("app", "create_window", Json{{"label", options.label}, {"url", options.url}});
  if (auto f = platform_.failure("app", "create_window")) return error(*f);
  // This check and the insertion below lock separately. Keeping all creation on the main thread is
  // what stops a second window with the same label from slipping in between.
  if (find(options.label)) return error("a window with label `" + options.label + "` already exists");
  WindowState st;
  st.options = options;
  st.visible = options.visible;
  st.always_on_top = options.always_on_top;
  st.skip_taskbar = options.skip_taskbar;
  st.focusable = options.focusable;
  st.resizable = options.resizable;
  st.shadow = options.shadow;
  st.maximized = options.maximized;
  st.fullscreen = options.fullscreen;
  st.url = local_origin() + "/" + options.url;
  double scale = 1.0;
  {
    std::lock_guard<std::mutex> g(platform_.mutex_);
    // primary_ is a valid index whenever the list is not empty, because set_monitors clamps it.
    if (!platform_.monitors_.empty()) scale = platform_.monitors_[platform_.primary_].scale_factor;
  }
  st.size = physical(options.size, scale, {800, 600});
  // The position is scaled like the size: 100,50 at scale 2 lands at 200,100. Without one, the
  // window keeps the default position of its state.
  if (options.position)
    st.position = {std::int32_t(std::lround(options.position->x * scale)),
                   std::int32_t(std::lround(options.position->y * scale))};
  auto w = std::make_shared<MemoryWindow>(*this, std::move(st));
  std::lock_guard<std::mutex> g(windows_mutex_);
  windows_.push_back(w);
  return WindowPtr(w);
}

Result<WindowPtr> MemoryApp::create_window(const WindowOptions& options) {
  auto r = run_on_main([this, options] { return create_on_main(options); });
  if (!r) return error(r.error());
  // The value is itself a Result, the one from create_on_main, so a duplicate label or an injected
  // failure reaches the caller through it.
  return std::move(r.value());
}

// The handler gets this function's own copy of the event, and close_prevented is read back from it
// afterwards. An unknown label is ignored, since a queued event can arrive after its window has
// gone. Holding `w` keeps the window alive even if the handler destroys it.
void MemoryApp::window_event(const std::string& label, WindowEvent event) {
  auto w = find(label);
  if (!w) return;
  if (config_.on_window_event) config_.on_window_event(*w, event);
  if (event.kind == WindowEventKind::CloseRequested && !event.close_prevented) destroy_window(label);
}

// The window leaves the list and is marked before anyone is told, so a handler of Destroyed no
// longer finds it by label and gets errors from its methods. The window handler hears first, then
// the run handler, and an exit request comes last. A label that is not in the list returns early,
// so a second call raises no events.
void MemoryApp::destroy_window(const std::string& label) {
  std::shared_ptr<MemoryWindow> w;
  bool none_left = false;
  {
    std::lock_guard<std::mutex> g(windows_mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& x) { return x->label() == label; });
    if (it == windows_.end()) return;
    w = *it;
    windows_.erase(it);
    // Noted while the lock is held, because the handlers below may change the list.
    none_left = windows_.empty();
  }
  w->mark_destroyed();
  WindowEvent ev{WindowEventKind::Destroyed};
  if (config_.on_window_event) config_.on_window_event(*w, ev);
  RunEvent destroyed{RunEventKind::WindowDestroyed};
  destroyed.label = label;
  if (run_handler_) run_handler_(*this, destroyed);
  if (none_left) handle_exit_request(std::nullopt);
}

// ---- menus and tray ------------------------------------------------------------------

class MemoryMenu final : public Menu {
 public:
  MemoryMenu(MemoryPlatform& p, std::vector<MenuItem> items) : platform_(p), items_(std::move(items)) {}
  std::vector<MenuItem> items() const override {
    std::lock_guard<std::mutex> g(mutex_);
    return items_;
  }
  // SIZE_MAX stands for the end: insert logs it as -1 and clamps it to the number of items.
  Status append(const MenuItem& item) override { return insert(item, SIZE_MAX); }
  Status insert(const MenuItem& item, std::size_t position) override {
    platform_.log("menu", "insert", Json{{"id", item.id}, {"position", position == SIZE_MAX ? -1 : long(position)}});
    if (auto f = platform_.failure("menu", "insert")) return error(*f);
    std::lock_guard<std::mutex> g(mutex_);
    // Clamped because an iterator past the end would be undefined: position 9 in a menu of 3 items
    // inserts at 3.
    position = std::min(position, items_.size());
    items_.insert(items_.begin() + long(position), item);
    return {};
  }
  // Removes every item with this id; an id that is not there is a success as well.
  Status remove(const std::string& id) override {
    platform_.log("menu", "remove", id);
    if (auto f = platform_.failure("menu", "remove")) return error(*f);
    std::lock_guard<std::mutex> g(mutex_);
    std::erase_if(items_, [&](const MenuItem& i) { return i.id == id; });
    return {};
  }
  // Leaves no log entry and cannot be made to fail; an unknown id changes nothing and still
  // succeeds.
  Status set_enabled(const std::string& id, bool enabled) override {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& i : items_)
      if (i.id == id) i.enabled = enabled;
    return {};
  }

 private:
  MemoryPlatform& platform_;
  mutable std::mutex mutex_;
  std::vector<MenuItem> items_;
};

// Keeps no state of its own. set_menu replaces the menu in the app's tray options, where
// tray_menu_items reads it, while the tooltip and the visibility go to the call log alone, so
// tray() goes on showing the tooltip given at creation.
class MemoryTray final : public Tray {
 public:
  explicit MemoryTray(MemoryApp& app) : app_(app) {}
  Status set_tooltip(const std::string& text) override {
    app_.platform_.log("tray", "set_tooltip", text);
    return {};
  }
  Status set_menu(MenuPtr menu) override {
    app_.platform_.log("tray", "set_menu");
    app_.set_tray_menu(std::move(menu));
    return {};
  }
  Status set_visible(bool visible) override {
    app_.platform_.log("tray", "set_visible", visible);
    return {};
  }

 private:
  MemoryApp& app_;
};

Result<MenuPtr> MemoryApp::create_menu(const std::vector<MenuItem>& items) {
  Json ids = Json::array();
  for (auto& i : items) ids.push_back(i.id);
  platform_.log("app", "create_menu", ids);
  if (auto f = platform_.failure("app", "create_menu")) return error(*f);
  return MenuPtr(std::make_shared<MemoryMenu>(platform_, items));
}

Result<TrayPtr> MemoryApp::create_tray(TrayOptions options) {
  // Logged before set_tray below, which moves the options away. A second create_tray replaces the
  // options of the first.
  platform_.log("app", "create_tray",
                Json{{"tooltip", options.tooltip}, {"menuOnLeftClick", options.menu_on_left_click}});
  if (auto f = platform_.failure("app", "create_tray")) return error(*f);
  set_tray(std::move(options));
  return TrayPtr(std::make_shared<MemoryTray>(*this));
}

Result<std::vector<Monitor>> MemoryApp::available_monitors() const {
  if (auto f = platform_.failure("app", "available_monitors")) return error(*f);
  std::lock_guard<std::mutex> g(platform_.mutex_);
  return platform_.monitors_;
}

// Having no monitors is a success with an empty optional; an error comes only from an injected
// failure.
Result<std::optional<Monitor>> MemoryApp::primary_monitor() const {
  if (auto f = platform_.failure("app", "primary_monitor")) return error(*f);
  std::lock_guard<std::mutex> g(platform_.mutex_);
  if (platform_.monitors_.empty()) return std::optional<Monitor>{};
  return std::optional<Monitor>(platform_.monitors_[platform_.primary_]);
}

// Returns at once and does not count as an open box, so there is nothing for a test to answer.
Status MemoryApp::message_box(const std::string& title, const std::string& text, MessageKind) {
  platform_.log("app", "message_box", Json{{"title", title}, {"text", text}});
  if (auto f = platform_.failure("app", "message_box")) return error(*f);
  return {};
}

// Blocks the calling thread until answer_box or the app's destructor wakes it. It must not be
// called on the thread that is to give the answer, for then nothing would end the wait.
Result<bool> MemoryApp::message_box_wait(const std::string& title, const std::string& text, MessageKind,
                                         MessageButtons buttons) {
  platform_.log(
      "app", "message_box_wait",
      Json{{"title", title}, {"text", text}, {"buttons", buttons == MessageButtons::YesNo ? "yes-no" : "ok"}});
  if (auto f = platform_.failure("app", "message_box_wait")) return error(*f);
  // The box stays open until the test answers it (real time: the user's pace).
  std::unique_lock<std::mutex> g(boxes_mutex_);
  ++open_boxes_;
  boxes_cv_.wait(g, [&] { return !answers_.empty() || boxes_closing_; });
  --open_boxes_;
  // Woken by the destructor with no answer to collect: the box counts as dismissed, which is false
  // even when it has just an OK button.
  if (answers_.empty()) return false;
  bool yes = answers_.front();
  answers_.pop_front();
  // A box with a single button can only be confirmed, so either answer reads as true.
  return buttons == MessageButtons::YesNo ? yes : true;
}

// Does not block: the callback is stored until answer_box posts it to the main thread. After an
// injected failure it is dropped without being called, and the returned Status is all the caller
// hears.
Status MemoryApp::message_box_answered(const std::string& title, const std::string& text, MessageKind,
                                       MessageButtons buttons, std::function<void(bool)> answered) {
  platform_.log(
      "app", "message_box_answered",
      Json{{"title", title}, {"text", text}, {"buttons", buttons == MessageButtons::YesNo ? "yes-no" : "ok"}});
  if (auto f = platform_.failure("app", "message_box_answered")) return error(*f);
  std::lock_guard<std::mutex> g(boxes_mutex_);
  const bool ok_only = buttons != MessageButtons::YesNo;
  // For a box without a No, `ok_only || yes` turns an answer of false into true, the same rule as
  // in message_box_wait.
  answered_boxes_.push_back([answered = std::move(answered), ok_only](bool yes) { answered(ok_only || yes); });
  return {};
}

// ---- the platform ------------------------------------------------------------------

namespace {
// Running copies by identifier, as the single-instance facility of one machine sees them.
std::mutex g_instances_mutex;
// Weak pointers, so being listed does not keep an application alive; an expired entry counts as
// not running.
std::map<std::string, std::weak_ptr<MemoryApp>> g_instances;
}  // namespace

MemoryPlatform::MemoryPlatform() {
  monitors_.push_back(Monitor{"Memory-1", {0, 0}, {1920, 1080}, {{0, 0}, {1920, 1040}}, 1.0});
  char tmpl[] = "/tmp/plinkard-memory-XXXXXX";
  // mkdtemp fills in the template in place, hence the writable array. If it fails, both paths stay
  // empty and the destructor has nothing to remove.
  if (char* d = mkdtemp(tmpl)) app_data_dir_ = owned_dir_ = d;
}

MemoryPlatform::~MemoryPlatform() {
  std::shared_ptr<MemoryApp> app;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Moved out under the lock but released without it: the app's remaining tasks may still call
    // log() or failure(), which need this mutex.
    app = std::move(app_);
  }
  if (app) {
    std::lock_guard<std::mutex> g(g_instances_mutex);
    for (auto it = g_instances.begin(); it != g_instances.end();)
      it = it->second.expired() || it->second.lock() == app ? g_instances.erase(it) : std::next(it);
  }
  // Let go before the platform's members are destroyed, because the app reaches the clock, the log
  // and the failures through a reference to this platform.
  app.reset();
  // Only the folder made here: a test's own folder is the test's to remove.
  std::error_code ec;
  if (!owned_dir_.empty()) std::filesystem::remove_all(owned_dir_, ec);
}

// False means that a running copy has been handed the arguments and this one should not start;
// true means that the claim succeeded. A copy whose loop has ended does not count as running.
Result<bool> MemoryPlatform::claim_single_instance(const std::string& identifier, const std::vector<std::string>& args,
                                                   const std::string& cwd) {
  std::shared_ptr<MemoryApp> running;
  {
    std::lock_guard<std::mutex> g(g_instances_mutex);
    auto it = g_instances.find(identifier);
    if (it != g_instances.end()) running = it->second.lock();
  }
  if (running && !running->ended()) {
    // A plain pointer, because the task waits in that same application's queue: an owning one
    // would make the app keep itself alive.
    auto* app = running.get();
    Status posted = running->post_to_main([app, args, cwd] {
      if (app->config().on_second_instance) app->config().on_second_instance(*app, args, cwd);
    });
    // The loop may end between the check above and the post; the post is then refused and the
    // claim goes to this process.
    if (posted) return false;
  }
  // Lets build know that a claim was made. An app built without one is not listed, so later claims
  // do not find it.
  pending_identifier_ = identifier;
  return true;
}

Result<std::shared_ptr<AppHandle>> MemoryPlatform::build(AppConfig config) {
  // Copied out before the config is moved into the app.
  std::vector<WindowOptions> declared = config.context.windows;
  std::string identifier = config.context.identifier;
  auto app = std::make_shared<MemoryApp>(*this, std::move(config));
  // Needed before the windows below are made, since create_on_main expects the main thread. run
  // and start set it again, so they may be called from another thread.
  app->become_main();
  for (const auto& w : declared) {
    auto r = app->create_on_main(w);
    // Returns before app_ is set, so the half-built application is dropped and app() does not show
    // it.
    if (!r) return error(r.error());
  }
  {
    std::lock_guard<std::mutex> g(mutex_);
    app_ = app;
  }
  if (!pending_identifier_.empty()) {
    std::lock_guard<std::mutex> g(g_instances_mutex);
    g_instances[identifier] = app;
  }
  return std::shared_ptr<AppHandle>(app);
}

// Requires a successful build, as do start, pump and pump_until: the app pointer is used without a
// null check. Returns 1 when setup fails, otherwise the exit code.
int MemoryPlatform::run(AppHandle&, RunEventHandler on_run_event) {
  auto a = impl();
  a->become_main();
  Status s = a->ready(std::move(on_run_event));
  if (!s) {
    log::error("core", "setup failed: " + s.error());
    return 1;
  }
  while (!a->ended()) {
    a->pump();
    if (a->ended()) break;
    // Posting a task or ending the loop wakes this early; 50 ms is just the longest nap.
    a->wait_for_work(50ms);
  }
  // If setup or Ready has already ended the loop, the body above never ran, and this runs what was
  // queued by then.
  a->pump();
  return a->exit_code().value_or(0);
}

Status MemoryPlatform::start(RunEventHandler on_run_event) {
  auto a = impl();
  a->become_main();
  return a->ready(std::move(on_run_event));
}

std::size_t MemoryPlatform::pump() { return impl()->pump(); }

// Pumps before each look at `pred`, so work already queued counts even with a timeout of zero. The
// 1 ms wait ends early when a task arrives and otherwise lets `pred` see what other threads have
// changed.
bool MemoryPlatform::pump_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto a = impl();
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    a->pump();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    a->wait_for_work(1ms);
  }
}

void MemoryPlatform::set_monitors(std::vector<Monitor> monitors, std::size_t primary) {
  std::lock_guard<std::mutex> g(mutex_);
  monitors_ = std::move(monitors);
  // Clamped to the list: a primary of 5 with two monitors becomes 1, and an empty list gives 0.
  primary_ = monitors_.empty() ? 0 : std::min(primary, monitors_.size() - 1);
}

void MemoryPlatform::set_app_data_dir(std::filesystem::path dir) {
  std::lock_guard<std::mutex> g(mutex_);
  app_data_dir_ = std::move(dir);
}

// Setting the same label and operation again replaces the text. It is not used up by a call: it
// stays until clear_failures.
void MemoryPlatform::fail(const std::string& label, const std::string& op, const std::string& text) {
  std::lock_guard<std::mutex> g(mutex_);
  failures_[{label, op}] = text;
}

void MemoryPlatform::clear_failures() {
  std::lock_guard<std::mutex> g(mutex_);
  failures_.clear();
}

std::optional<std::string> MemoryPlatform::failure(const std::string& label, const std::string& op) const {
  std::lock_guard<std::mutex> g(mutex_);
  auto it = failures_.find({label, op});
  if (it == failures_.end()) return std::nullopt;
  return it->second;
}

void MemoryPlatform::log(const std::string& label, const std::string& op, Json arg) {
  std::lock_guard<std::mutex> g(mutex_);
  calls_.push_back({label, op, std::move(arg)});
}

void MemoryPlatform::user_event(const std::string& label, WindowEvent event) {
  auto a = impl();
  (void)a->post_to_main([a, label, event] { a->window_event(label, event); });
}

void MemoryPlatform::user_close(const std::string& label) {
  user_event(label, WindowEvent{WindowEventKind::CloseRequested});
}

void MemoryPlatform::tray_click(const TrayClick& click) {
  auto a = impl();
  (void)a->post_to_main([a, click] { a->tray_click(click); });
}

void MemoryPlatform::menu_select(const std::string& item_id) {
  auto a = impl();
  (void)a->post_to_main([a, item_id] { a->menu_select(item_id); });
}

std::pair<bool, Json> MemoryPlatform::invoke(const std::string& label, const std::string& command,
                                             const std::string& args_json, std::chrono::milliseconds timeout) {
  auto a = impl();
  // Shared with the answer callback, so an answer that arrives after the timeout writes to storage
  // that still exists instead of a finished stack frame.
  auto result = std::make_shared<std::pair<std::atomic<bool>, std::pair<bool, Json>>>();
  auto mtx = std::make_shared<std::mutex>();
  Invocation inv{command, args_json, label, Answer([result, mtx](bool ok, const Json& v) {
                   std::lock_guard<std::mutex> g(*mtx);
                   // The value is written before the flag, and both under the mutex: the waiter
                   // polls the flag without locking, then locks to read the pair.
                   result->second = {ok, v};
                   result->first.store(true);
                 })};
  auto deliver = [a, inv]() mutable { route_invocation(*a, std::move(inv), nullptr); };
  // On the main thread a plain wait would hold up the very queue the answer may have to come
  // through, so it pumps while waiting. Other threads post the call and poll.
  if (a->is_main_thread()) {
    deliver();
    pump_until([&] { return result->first.load(); }, timeout);
  } else {
    (void)a->post_to_main(std::move(deliver));
    eventually([&] { return result->first.load(); }, timeout);
  }
  std::lock_guard<std::mutex> g(*mtx);
  // A timeout has the same shape as a failed call: false with a text.
  if (!result->first.load()) return {false, Json("no answer in time")};
  return result->second;
}

// Returns an owning copy, so the app stays alive for the caller's operation even if the platform
// lets go of it. Null until build has succeeded.
std::shared_ptr<MemoryApp> MemoryPlatform::impl() const {
  std::lock_guard<std::mutex> g(mutex_);
  return app_;
}

std::shared_ptr<AppHandle> MemoryPlatform::app() const { return impl(); }

std::vector<Call> MemoryPlatform::calls() const {
  std::lock_guard<std::mutex> g(mutex_);
  return calls_;
}

std::vector<Call> MemoryPlatform::calls(const std::string& label) const {
  std::vector<Call> out;
  // calls() returns a copy and has released the lock by the time the filtering starts;
  // emitted(label) works the same way.
  for (auto& c : calls())
    if (c.label == label) out.push_back(c);
  return out;
}

std::vector<Emitted> MemoryPlatform::emitted() const {
  std::lock_guard<std::mutex> g(mutex_);
  return emitted_;
}

std::vector<Emitted> MemoryPlatform::emitted(const std::string& label) const {
  std::vector<Emitted> out;
  for (auto& e : emitted())
    if (e.label == label) out.push_back(e);
  return out;
}

std::vector<Posted> MemoryPlatform::posted() const {
  std::lock_guard<std::mutex> g(mutex_);
  return posted_;
}

std::optional<WindowState> MemoryPlatform::window_state(const std::string& label) const {
  auto a = impl();
  if (!a) return std::nullopt;
  auto w = a->find(label);
  if (!w) return std::nullopt;
  return w->snapshot();
}

// Changes the state directly: no event is raised, nothing is logged and injected failures do not
// apply. Without an app or a window of that label it does nothing.
void MemoryPlatform::edit_window(const std::string& label, const std::function<void(WindowState&)>& edit) {
  auto a = impl();
  if (auto w = a ? a->find(label) : nullptr) w->edit(edit);
}

std::optional<TrayOptions> MemoryPlatform::tray() const {
  auto a = impl();
  return a ? a->tray_copy() : std::nullopt;
}

// Reads the menu object the tray holds, so items inserted or removed after the tray was made show
// up. Empty when there is no app, tray or menu.
std::vector<MenuItem> MemoryPlatform::tray_menu_items() const {
  auto a = impl();
  auto m = a ? a->tray_menu() : nullptr;
  return m ? m->items() : std::vector<MenuItem>{};
}

std::size_t MemoryPlatform::open_message_boxes() const {
  auto a = impl();
  return a ? a->open_boxes() : 0;
}

bool MemoryPlatform::answer_message_box(bool yes) {
  auto a = impl();
  return a && a->answer_box(yes);
}

std::optional<int> MemoryPlatform::exit_code() const {
  auto a = impl();
  return a ? a->exit_code() : std::nullopt;
}

// Empties the three records alone: injected failures, windows and open boxes stay as they are.
void MemoryPlatform::clear_log() {
  std::lock_guard<std::mutex> g(mutex_);
  calls_.clear();
  emitted_.clear();
  posted_.clear();
}

}  // namespace plinkard::fw::memory
