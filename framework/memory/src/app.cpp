// The fake application's windows: made, looked up, closed and destroyed; and its monitors.
#include <algorithm>
#include <cmath>

#include "app.hpp"
#include "window.hpp"

namespace plinkard::fw::memory {

// Returns null when no window matches. The shared pointer is copied under the lock, so the window
// outlives a removal from the list by another thread.
std::shared_ptr<MemoryWindow> MemoryApp::find(const std::string& label) const {
  std::lock_guard<std::mutex> g(windows_mutex_);
  for (auto& w : windows_)
    if (w->has_label(label)) return w;
  return nullptr;
}

WindowPtr MemoryApp::get_window(const std::string& label) const { return find(label); }

// One post number is drawn for the whole batch and passed to each delivery, and outcomes are
// written back into the caller's entries. The cast is unchecked, so each entry must point to a
// MemoryWindow.
void MemoryApp::post_to_shown_pages(std::span<PageDelivery> batch, PageTest test) {
  const std::uint64_t post = platform_.new_post();
  for (auto& d : batch) d.result = static_cast<MemoryWindow*>(d.window)->deliver(d, test, post);
}

std::vector<WindowPtr> MemoryApp::windows() const {
  // The caller gets a snapshot, which it can walk without holding the lock.
  std::lock_guard<std::mutex> g(windows_mutex_);
  return {windows_.begin(), windows_.end()};
}

static PhysicalSize physical(const std::optional<LogicalSize>& s, double scale, PhysicalSize fallback) {
  if (!s) return fallback;
  // Rounds to the nearest pixel, halves away from zero: a width of 333 at scale 1.5 is 499.5 and
  // becomes 500. The fallback above is already physical and is not scaled.
  return {std::uint32_t(std::lround(s->width * scale)), std::uint32_t(std::lround(s->height * scale))};
}

Result<WindowPtr> MemoryApp::create_on_main(const WindowOptions& options) {
  platform_.log("app", "create_window", Json{{"label", options.label}, {"url", options.url}});
  if (auto f = platform_.failure("app", "create_window")) return error(*f);
  // find releases the mutex before returning, which lets the insertion below take it again.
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
    // With no monitors the scale stays 1.0, so logical and physical sizes match.
    if (!platform_.monitors_.empty()) scale = platform_.monitors_[platform_.primary_].scale_factor;
  }
  st.size = physical(options.size, scale, {800, 600});
  if (options.position)
    st.position = {std::int32_t(std::lround(options.position->x * scale)),
                   std::int32_t(std::lround(options.position->y * scale))};
  auto w = std::make_shared<MemoryWindow>(*this, std::move(st));
  std::lock_guard<std::mutex> g(windows_mutex_);
  windows_.push_back(w);
  return WindowPtr(w);
}

Result<WindowPtr> MemoryApp::create_window(const WindowOptions& options) {
  // The options are captured by copy. The outer result tells whether the call ran on the main
  // thread; the inner one, returned below, carries the creation's own error.
  auto r = run_on_main([this, options] { return create_on_main(options); });
  if (!r) return error(r.error());
  return std::move(r.value());
}

void MemoryApp::window_event(const std::string& label, WindowEvent event) {
  auto w = find(label);
  if (!w) return;
  if (config_.on_window_event) config_.on_window_event(*w, event);
  // The flag is read after the handler has returned. If the handler already destroyed the window,
  // this call finds no such label and does nothing.
  if (event.kind == WindowEventKind::CloseRequested && !event.close_prevented) destroy_window(label);
}

void MemoryApp::destroy_window(const std::string& label) {
  std::shared_ptr<MemoryWindow> w;
  bool none_left = false;
  {
    std::lock_guard<std::mutex> g(windows_mutex_);
    auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& x) { return x->label() == label; });
    // A repeated destroy stops here, so a window's Destroyed events are not sent twice.
    if (it == windows_.end()) return;
    w = *it;
    windows_.erase(it);
    none_left = windows_.empty();
  }
  // From here the mutex is free, so handlers can look up or list windows without deadlock. The
  // local pointer keeps the erased window alive for them.
  w->mark_destroyed();
  WindowEvent ev{WindowEventKind::Destroyed};
  if (config_.on_window_event) config_.on_window_event(*w, ev);
  RunEvent destroyed{RunEventKind::WindowDestroyed};
  destroyed.label = label;
  if (run_handler_) run_handler_(*this, destroyed);
  // Comes last, so both handlers hear of the final window's end before the exit request, which
  // carries no value.
  if (none_left) handle_exit_request(std::nullopt);
}

Result<std::vector<Monitor>> MemoryApp::available_monitors() const {
  if (auto f = platform_.failure("app", "available_monitors")) return error(*f);
  std::lock_guard<std::mutex> g(platform_.mutex_);
  return platform_.monitors_;
}

Result<std::optional<Monitor>> MemoryApp::primary_monitor() const {
  if (auto f = platform_.failure("app", "primary_monitor")) return error(*f);
  std::lock_guard<std::mutex> g(platform_.mutex_);
  // Having no monitors is a success with an empty optional, not an error, and the check keeps the
  // index below in range.
  if (platform_.monitors_.empty()) return std::optional<Monitor>{};
  return std::optional<Monitor>(platform_.monitors_[platform_.primary_]);
}

}  // namespace plinkard::fw::memory
