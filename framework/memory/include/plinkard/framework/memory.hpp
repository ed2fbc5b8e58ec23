#pragma once
// The in-memory backend: scripted windows and monitors, a log of calls and
// emitted events, failure injection, a fake clock and a main-thread pump.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "plinkard/framework/framework.hpp"

namespace plinkard::fw::memory {

// Time moves only when a test says so. Waiters poll briefly in real time so
// that a wake-up between their check and their wait is never lost for long.
class FakeClock final : public Clock {
 public:
  FakeClock();
  time_point now() const override;
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                  const std::function<bool()>& pred) override;

  void advance(duration d);
  // Threads currently waiting on this clock.
  std::size_t waiters() const;
  // How many waits have started so far; a thread that comes back to wait bumps it.
  std::uint64_t waits_started() const;
  // Blocks in real time (bounded) until at least `n` threads wait on the clock.
  bool await_waiters(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // Blocks until more than `count` waits have started.
  bool await_waits_started(std::uint64_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  std::atomic<std::int64_t> now_ns_;
  mutable std::mutex mutex_;
  std::set<std::condition_variable*> waiting_;
  std::size_t waiter_count_ = 0;
  std::atomic<std::uint64_t> waits_started_{0};
};

// Polls `pred` in real time until it holds or `timeout` passes.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5));

struct Call {
  std::string label;  // window label, "tray", "menu" or "app"
  std::string op;
  Json arg;
};

// What went to a page, with the main-thread post that carried it: a batch
// for shown pages travels in one post, anything else in a post of its own.
struct Emitted {
  std::string label;
  std::string event;
  Json payload;
  std::string text;  // the payload as the page gets it
  std::uint64_t post = 0;
};

struct Posted {
  std::string label;
  std::string text;
  std::uint64_t post = 0;
  bool newest_only = false;  // a real window may keep it for the page to read when it paints
};

// What a window looks like to the tests.
struct WindowState {
  WindowOptions options;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool fullscreen = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool focusable = true;
  bool resizable = true;
  bool shadow = true;
  bool ignore_cursor = false;
  bool transitions = true;
  bool border_suppressed = false;
  bool page_accepts_messages = true;
  PhysicalSize size;  // inner = outer: the windows have no native frame
  PhysicalPosition position;
  std::optional<Size> min_size;
  std::vector<PhysicalPosition> region;
  std::optional<PhysicalRect> webview_bounds;  // the last fit, when any
  std::string url;
};

class MemoryApp;

class MemoryPlatform final : public Platform {
 public:
  MemoryPlatform();
  ~MemoryPlatform() override;

  // Platform
  Result<bool> claim_single_instance(const std::string& identifier, const std::vector<std::string>& args,
                                     const std::string& cwd) override;
  Result<std::shared_ptr<AppHandle>> build(AppConfig config) override;
  // Runs the loop on the calling thread until the app exits.
  int run(AppHandle& app, RunEventHandler on_run_event) override;

  // Manual mode: the calling thread becomes the main thread; Ready (setup hook,
  // then the run handler) runs now; later work runs when the test pumps.
  Status start(RunEventHandler on_run_event);
  std::size_t pump();
  bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Scripting
  void set_monitors(std::vector<Monitor> monitors, std::size_t primary = 0);
  void set_app_data_dir(std::filesystem::path dir);
  // Makes `op` of window `label` fail with `text` ("app" for app-level ops such as
  // "create_window", "create_menu", "create_tray", "message_box").
  void fail(const std::string& label, const std::string& op, const std::string& text);
  void clear_failures();

  // Events as the window system would raise them (posted to the main thread).
  void user_event(const std::string& label, WindowEvent event);
  void user_close(const std::string& label);
  void tray_click(const TrayClick& click);
  void menu_select(const std::string& item_id);
  // A page call as the page in window `label` would make it; returns the answer
  // once it comes (pumping when on the main thread).
  std::pair<bool, Json> invoke(const std::string& label, const std::string& command, const std::string& args_json,
                               std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Observation
  FakeClock& clock() { return clock_; }
  // The built application, or null.
  std::shared_ptr<AppHandle> app() const;
  std::vector<Call> calls() const;
  std::vector<Call> calls(const std::string& label) const;
  std::vector<Emitted> emitted() const;
  std::vector<Emitted> emitted(const std::string& label) const;
  std::vector<Posted> posted() const;
  std::optional<WindowState> window_state(const std::string& label) const;
  // Change a window's state directly, as the user or the system would.
  void edit_window(const std::string& label, const std::function<void(WindowState&)>& edit);
  std::optional<TrayOptions> tray() const;
  std::vector<MenuItem> tray_menu_items() const;
  std::optional<int> exit_code() const;
  // Message boxes that are open now (message_box_wait, then
  // message_box_answered); answering closes the oldest: `yes` is Yes (or
  // OK), false is No. An answered box reports on the main thread.
  std::size_t open_message_boxes() const;
  bool answer_message_box(bool yes);
  void clear_log();

 private:
  friend class MemoryApp;
  friend class MemoryWindow;
  friend class MemoryMenu;
  friend class MemoryTray;

  std::shared_ptr<MemoryApp> impl() const;
  std::optional<std::string> failure(std::string_view label, std::string_view op) const;
  void log(const std::string& label, const std::string& op, Json arg = nullptr);

  mutable std::mutex mutex_;
  FakeClock clock_;
  std::vector<Monitor> monitors_;
  std::size_t primary_ = 0;
  std::filesystem::path app_data_dir_;
  std::filesystem::path owned_dir_;  // the temporary folder made at construction
  std::map<std::pair<std::string, std::string>, std::string> failures_;
  // Whether any failure is set: most runs set none, and every window query asks.
  std::atomic<bool> any_failures_{false};
  std::atomic<std::uint64_t> posts_{0};
  std::uint64_t new_post() { return ++posts_; }
  std::vector<Call> calls_;
  std::vector<Emitted> emitted_;
  std::vector<Posted> posted_;
  std::shared_ptr<MemoryApp> app_;
  std::string pending_identifier_;
};

}  // namespace plinkard::fw::memory
