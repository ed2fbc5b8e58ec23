#pragma once
// The state the GTK backend shares across its parts: the application with its
// main-thread queue, windows, tray, monitors and web context.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "../../src/pool.hpp"
#include "logic.hpp"
#include "plinkard/framework/framework.hpp"
#include "tray.hpp"
#include "window.hpp"

namespace plinkard::fw::gtk::detail {

class GtkApp final : public AppHandle, public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(AppConfig config, std::thread::id main)
      : config_(std::move(config)), main_thread_(main), tasks_("tasks", 8), blocking_("blocking", 256) {
    policy_ = page_policy(config_.context);
    auto dir = detail::app_data_dir(config_.context.identifier.empty() ? "plinkard" : config_.context.identifier);
    if (dir) app_data_dir_ = *dir;
    else data_dir_error_ = dir.error();
    make_wake_source();
  }
  ~GtkApp() override;

  Status init();  // main thread: the web context and the monitors

  const AppConfig& config() const override { return config_; }
  WindowPtr get_window(const std::string& label) const override { return find(label); }
  std::vector<WindowPtr> windows() const override {
    std::lock_guard<std::mutex> g(windows_mutex_);
    return {windows_.begin(), windows_.end()};
  }
  Result<WindowPtr> create_window(const WindowOptions& options) override {
    auto r = run_on_main([this, options] { return create_on_main(options); });
    if (!r) return error(r.error());
    return std::move(r.value());
  }
  Result<MenuPtr> create_menu(const std::vector<MenuItem>& items) override {
    return MenuPtr(std::make_shared<GtkMenuImpl>(*this, items));
  }
  Result<TrayPtr> create_tray(TrayOptions options) override;
  Result<std::vector<Monitor>> available_monitors() const override;
  Result<std::optional<Monitor>> primary_monitor() const override;
  Status message_box(const std::string& title, const std::string& text, MessageKind kind) override;
  Result<bool> message_box_wait(const std::string& title, const std::string& text, MessageKind kind,
                                MessageButtons buttons) override;
  Status message_box_answered(const std::string& title, const std::string& text, MessageKind kind,
                              MessageButtons buttons, std::function<void(bool)> answered) override;

  bool is_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  Status post_to_main(std::function<void()> task) override {
    std::lock_guard<std::mutex> g(queue_mutex_);
    if (ended_) return error("The event loop has ended.");
    queue_.push_back(Work{std::move(task), {}});
    wake_locked();
    return {};
  }
  // Calls in pages, in one post (inline on the main thread).
  Status post_calls(std::span<PageCall> calls);
  void post_to_shown_pages(std::span<PageDelivery> batch, PageTest test) override;
  void spawn(std::function<void()> task) override { tasks_.submit(std::move(task)); }
  void spawn_blocking(std::function<void()> task) override { blocking_.submit(std::move(task)); }
  Clock& clock() override { return clock_; }
  void request_exit(int code) override {
    (void)post_to_main([this, code] { exit_request(code); });
  }
  std::filesystem::path app_data_dir() const override { return app_data_dir_; }
  std::string local_origin() const override { return std::string(kOrigin); }

  int run(RunEventHandler handler);

  // main thread
  Result<WindowPtr> create_on_main(const WindowOptions& options);
  std::shared_ptr<GtkWin> find(const std::string& label) const {
    std::lock_guard<std::mutex> g(windows_mutex_);
    for (auto& w : windows_)
      if (w->label() == label) return w;
    return nullptr;
  }
  void window_event(GtkWin& w, WindowEvent& ev) {
    if (config_.on_window_event) config_.on_window_event(w, ev);
  }
  void window_gone(const std::shared_ptr<GtkWin>& w);
  void exit_request(std::optional<int> code);
  void menu_selected(const std::string& id);
  void refresh_monitors();
  bool builtin(Invocation& inv);
  bool deliver_second_instance(std::vector<std::string> args, std::string cwd) {
    return post_to_main([this, args = std::move(args), cwd = std::move(cwd)] {
             if (config_.on_second_instance) config_.on_second_instance(*this, args, cwd);
           })
        .ok();
  }
  WebKitWebContext* web_context() const { return web_context_; }
  // Whether the views' web processes load the page extension; main thread:
  // the first page found not taking messages through it is reported once.
  bool page_extension() const { return page_extension_; }
  void extension_unanswered(const std::string& label);
  const std::string& policy() const { return policy_; }
  std::vector<Monitor> monitors() const {
    std::lock_guard<std::mutex> g(monitors_mutex_);
    return monitors_;
  }

 private:
  // Main-thread work: a task, or a call in a page (which needs no task made for it).
  struct Work {
    std::function<void()> task;
    PageCall call;
  };
  void make_wake_source();
  // Under queue_mutex_: makes the loop drain the queue once more.
  void wake_locked();
  static gboolean drain(gpointer self);
  static void serve_request(WebKitURISchemeRequest* request, gpointer self);

  AppConfig config_;
  std::thread::id main_thread_;
  SteadyClock clock_;
  std::string policy_;
  std::filesystem::path app_data_dir_;
  std::string data_dir_error_;  // the start is refused: there is no folder of the user's own
  WebKitWebContext* web_context_ = nullptr;
  bool page_extension_ = false;
  bool extension_reported_ = false;  // main thread

  mutable std::mutex queue_mutex_;
  std::vector<Work> queue_;
  std::vector<Work> drained_;  // main thread: the queue being run
  bool scheduled_ = false;
  // Its own counter wakes the loop to drain the queue: one source for the
  // app's life, not one per post. Posting writes the counter and takes no
  // lock of the loop's, which the woken loop takes at once.
  GSource* wake_ = nullptr;
  int wake_fd_ = -1;
  bool ended_ = false;
  bool loop_running_ = false;
  std::optional<int> exit_code_;
  RunEventHandler run_handler_;

  mutable std::mutex windows_mutex_;
  std::vector<std::shared_ptr<GtkWin>> windows_;
  std::shared_ptr<GtkTrayImpl> tray_;

  mutable std::mutex monitors_mutex_;
  std::vector<Monitor> monitors_;
  std::size_t primary_ = 0;

  fw::detail::ThreadPool tasks_;
  fw::detail::ThreadPool blocking_;
};

}  // namespace plinkard::fw::gtk::detail
