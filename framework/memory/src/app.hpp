/*
 * Keeps the application's state behind three separate mutexes: one for the task queue and exit
 * state, one for message boxes, one for the windows and tray. Work from other threads enters
 * through post_to_main and runs in order when pump is called on the thread that become_main
 * recorded. The expected order is become_main, then ready, then repeated pumping until
 * handle_exit_request sets ended_, after which the queue refuses new tasks. Message boxes either
 * block a worker or hold a callback, and answer_box completes both kinds.
 */
#pragma once
// The fake application the memory platform builds: its main-thread queue,
// windows, tray and message boxes, driven by the test instead of a window system.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../src/pool.hpp"
#include "plinkard/framework/memory.hpp"

namespace plinkard::fw::memory {

class MemoryWindow;

class MemoryApp final : public AppHandle, public std::enable_shared_from_this<MemoryApp> {
 public:
  MemoryApp(MemoryPlatform& platform, AppConfig config)
      : platform_(platform), config_(std::move(config)), tasks_("tasks", 8), blocking_("blocking", 256) {}
  ~MemoryApp() override {
    {
      // Boxes still open end as dismissed so that their workers can finish.
      std::lock_guard<std::mutex> g(boxes_mutex_);
      // This flag is part of the wait condition in message_box_wait. Setting it under the same
      // mutex means a worker about to sleep cannot miss the wake-up.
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
  // Adds boxes that block a worker to boxes that hold a callback. A blocked box leaves the count
  // when its worker wakes, so the number can lag briefly behind answer_box.
  std::size_t open_boxes() const {
    std::lock_guard<std::mutex> g(boxes_mutex_);
    return open_boxes_ + answered_boxes_.size();
  }
  // Blocked boxes are served before callback boxes, and callback boxes go oldest first. Returns
  // false when nothing is open, so an answer cannot be stored in advance for a future box.
  bool answer_box(bool yes) {
    std::unique_lock<std::mutex> g(boxes_mutex_);
    if (open_boxes_ == 0 && answered_boxes_.empty()) return false;
    if (open_boxes_ == 0) {
      auto box = std::move(answered_boxes_.front());
      answered_boxes_.pop_front();
      // Released first so that boxes_mutex_ is not held while post_to_main takes queue_mutex_. The
      // callback itself runs at a later pump.
      g.unlock();
      (void)post_to_main([box = std::move(box), yes] { box(yes); });
      return true;
    }
    // Whichever waiter gets the lock first takes the answer. With two blocked boxes and one
    // answer, one returns and the other goes back to sleep.
    answers_.push_back(yes);
    boxes_cv_.notify_all();
    return true;
  }

  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_.load(); }
  // The ended_ test and the push share one lock, so no task can enter the queue after the exit has
  // been recorded.
  Status post_to_main(std::function<void()> task) override {
    {
      std::lock_guard<std::mutex> g(queue_mutex_);
      if (ended_) return error("The event loop has ended.");
      queue_.push_back(std::move(task));
    }
    queue_cv_.notify_all();
    return {};
  }
  void post_to_shown_pages(std::span<PageDelivery> batch, PageTest test) override;
  void spawn(std::function<void()> task) override { tasks_.submit(std::move(task)); }
  void spawn_blocking(std::function<void()> task) override { blocking_.submit(std::move(task)); }
  Clock& clock() override { return platform_.clock_; }
  // Posts even when called on the main thread, so the exit handlers run from pump and not inside
  // the caller.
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
  // Stores the handler first because later exit requests use it too. A failed setup returns its
  // error and the Ready event is not sent.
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
  // Drains the queue, including tasks added by the tasks it runs: one task that posts another
  // gives a result of 2.
  std::size_t pump() {
    std::size_t n = 0;
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> g(queue_mutex_);
        if (queue_.empty()) return n;
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs without queue_mutex_, since a task may itself call post_to_main, which locks that
      // mutex.
      task();
      ++n;
    }
  }
  // The end of the loop also wakes this wait, but the result is true only if a task is queued.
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
    // The lock taken in tray_options is already released here, so the handler may call methods
    // that lock windows_mutex_.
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
  // Without a tray the menu is dropped, because it is stored only inside the tray options.
  void set_tray_menu(MenuPtr m) {
    std::lock_guard<std::mutex> g(windows_mutex_);
    if (tray_) tray_->menu = std::move(m);
  }

  std::shared_ptr<MemoryWindow> find(const std::string& label) const;
  Result<WindowPtr> create_on_main(const WindowOptions& options);

  MemoryPlatform& platform_;

 private:
  // The exit events run before the lock is taken, so their handlers can post tasks. If
  // run_exit_events returns false the loop goes on; a missing code becomes 0.
  void handle_exit_request(std::optional<int> code) {
    if (!run_exit_events(*this, run_handler_, code)) return;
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
  std::optional<int> exit_code_;

  mutable std::mutex boxes_mutex_;
  std::condition_variable boxes_cv_;
  std::size_t open_boxes_ = 0;
  std::deque<bool> answers_;
  std::deque<std::function<void(bool)>> answered_boxes_;  // open boxes that report later
  bool boxes_closing_ = false;

  mutable std::mutex windows_mutex_;
  std::vector<std::shared_ptr<MemoryWindow>> windows_;
  std::optional<TrayOptions> tray_;

  // Declared last, the pools are destroyed before the queues, mutexes and windows that their tasks
  // may use.
  detail::ThreadPool tasks_;
  detail::ThreadPool blocking_;
};

}  // namespace plinkard::fw::memory
