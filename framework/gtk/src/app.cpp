// The application: its start, the main-thread queue, the run loop and its end.
#include "app.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>

#include "plinkard/framework/log.hpp"
#include "plinkard/framework/user_dirs.hpp"

namespace plinkard::fw::gtk::detail {

namespace {
// WebKit's default is 30 s.
constexpr unsigned kMemoryPollSeconds = 300;
}  // namespace

GtkApp::~GtkApp() {
  blocking_.shutdown();
  tasks_.shutdown();
  // Only tests get here (the program ends with _exit); take the windows down quietly.
  std::vector<std::shared_ptr<GtkWin>> left;
  {
    std::lock_guard<std::mutex> g(windows_mutex_);
    left.swap(windows_);
  }
  config_.on_window_event = nullptr;
  run_handler_ = nullptr;
  for (auto& w : left) (void)w->destroy();
  tray_.reset();
  if (GdkDisplay* display = gdk_display_get_default()) {
    g_signal_handlers_disconnect_by_data(display, this);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* m = gdk_display_get_monitor(display, i);
      g_signal_handlers_disconnect_by_data(m, this);
      if (g_object_get_data(G_OBJECT(m), "plinkard-watched") == this)
        g_object_set_data(G_OBJECT(m), "plinkard-watched", nullptr);
    }
  }
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  g_source_destroy(wake_);
  g_source_unref(wake_);
  if (wake_fd_ >= 0) close(wake_fd_);
  if (web_context_) g_object_unref(web_context_);
}

void GtkApp::make_wake_source() {
  static GSourceFuncs funcs = {
      nullptr, nullptr, +[](GSource*, GSourceFunc callback, gpointer data) { return callback(data); },
      nullptr, nullptr, nullptr};
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) {
    log::error("framework", "The main-thread queue has no wake counter; nothing posted to it will run.");
    std::abort();
  }
  wake_ = g_source_new(&funcs, sizeof(GSource));
  g_source_set_priority(wake_, G_PRIORITY_DEFAULT);
  g_source_set_callback(wake_, &GtkApp::drain, this, nullptr);
  g_source_add_unix_fd(wake_, wake_fd_, G_IO_IN);
  g_source_attach(wake_, nullptr);
}

// Marked hot, as the rest of the frame path: its code lies together, and a
// frame that comes after a sleep touches few pages of it.
[[gnu::hot]] void GtkApp::wake_locked() {
  if (scheduled_) return;
  scheduled_ = true;
  const std::uint64_t one = 1;
  (void)!write(wake_fd_, &one, sizeof one);  // only fails when the counter is full, and then it wakes anyway
}

[[gnu::hot]] Status GtkApp::post_calls(std::span<PageCall> calls) {
  if (is_main_thread()) {
    for (auto& c : calls) c.window->call(c);
    return {};
  }
  std::lock_guard<std::mutex> g(queue_mutex_);
  if (ended_) return error("The event loop has ended.");
  for (auto& c : calls) queue_.push_back(Work{{}, std::move(c)});
  wake_locked();
  return {};
}

[[gnu::hot]] void GtkApp::post_to_shown_pages(std::span<PageDelivery> batch, PageTest test) {
  // Each frame's calls go in one post; the list keeps its storage for the next.
  thread_local std::vector<PageCall> calls;
  calls.clear();
  for (auto& d : batch) {
    auto* w = static_cast<GtkWin*>(d.window);  // every window of this app is one
    PageCall call;
    d.result = w->look_for_page(d, test, call);
    if (call.window) calls.push_back(std::move(call));
  }
  if (calls.empty() || post_calls(calls)) return;
  for (auto& d : batch)
    if (d.result == PagePost::Posted) d.result = PagePost::Refused;
}

gboolean GtkApp::drain(gpointer p) {
  auto* self = static_cast<GtkApp*>(p);
  // Emptied before the queue is taken: a post after this wakes it again.
  std::uint64_t count;
  (void)!read(self->wake_fd_, &count, sizeof count);
  {
    std::lock_guard<std::mutex> g(self->queue_mutex_);
    self->drained_.swap(self->queue_);
    self->scheduled_ = false;
  }
  for (auto& work : self->drained_) {
    if (!work.task) {
      work.call.window->call(work.call);
      continue;
    }
    try {
      work.task();
    } catch (const std::exception& e) {
      log::error("framework", std::string("main-thread task failed: ") + e.what());
    }
  }
  self->drained_.clear();  // its storage is the queue's next time
  return G_SOURCE_CONTINUE;
}

Status GtkApp::init() {
  if (!data_dir_error_.empty()) return error(data_dir_error_);
  std::filesystem::path data = app_data_dir_ / "webview" / "data";
  // The engine's cache is a cache: under the user's cache folder, not beside the settings.
  auto cache_base = user_cache_dir();
  std::filesystem::path cache =
      cache_base ? *cache_base / app_data_dir_.filename() / "webview" : app_data_dir_ / "webview" / "cache";
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  std::filesystem::create_directories(cache, ec);
  // One persistent store for every window: storage events and IndexedDB are shared.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  // Each web process reads its whole memory map (/proc/self/smaps) on this period to judge memory pressure: some
  // 30 ms at a time for the interface's page, a quarter of what a window hidden in the tray spent. The thresholds
  // it judges against start near 1 GB, several times what the interface uses.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(pressure, kMemoryPollSeconds);
  web_context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                 "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  // Secure and CORS-enabled, not local: module scripts then pass their origin check.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  std::string scheme(kScheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(web_context_, scheme.c_str(), &GtkApp::serve_request, this, nullptr);
  // Code the web processes load: only from the program's own folder, and only when nobody else could have put it
  // there. Without it page messages go as scripts.
  std::error_code exe_error;
  auto folder = page_extension_folder(std::filesystem::read_symlink("/proc/self/exe", exe_error));
  if (folder && !exe_error) {
    webkit_web_context_set_web_extensions_directory(web_context_, folder->c_str());
    page_extension_ = true;
  } else {
    log::warn("framework", "Page messages go to the pages as scripts: " +
                               (exe_error ? "the program's own file is unknown" : folder.error()) + ".");
    extension_reported_ = true;
  }

  refresh_monitors();
  GdkDisplay* display = gdk_display_get_default();
  auto changed = +[](GdkDisplay*, GdkMonitor*, gpointer self) { static_cast<GtkApp*>(self)->refresh_monitors(); };
  g_signal_connect(display, "monitor-added", G_CALLBACK(changed), this);
  g_signal_connect(display, "monitor-removed", G_CALLBACK(changed), this);
  return {};
}

void GtkApp::extension_unanswered(const std::string& label) {
  if (extension_reported_) return;
  extension_reported_ = true;
  log::warn("framework", "The page of window " + label +
                             " does not take page messages through the extension; they go to it as scripts.");
}

Result<WindowPtr> GtkApp::create_on_main(const WindowOptions& options) {
  if (ended_) return error("The event loop has ended.");
  if (find(options.label)) return error("a window with label `" + options.label + "` already exists");
  auto w = std::make_shared<GtkWin>(*this, options);
  {
    std::lock_guard<std::mutex> g(windows_mutex_);
    windows_.push_back(w);
  }
  if (Status s = w->build(); !s) {
    std::lock_guard<std::mutex> g(windows_mutex_);
    std::erase(windows_, w);
    return error(s.error());
  }
  return WindowPtr(w);
}

void GtkApp::window_gone(const std::shared_ptr<GtkWin>& w) {
  bool none_left = false;
  {
    std::lock_guard<std::mutex> g(windows_mutex_);
    auto it = std::find(windows_.begin(), windows_.end(), w);
    if (it == windows_.end()) return;
    windows_.erase(it);
    none_left = windows_.empty();
  }
  WindowEvent ev{WindowEventKind::Destroyed};
  window_event(*w, ev);
  RunEvent destroyed{RunEventKind::WindowDestroyed};
  destroyed.label = w->label();
  if (run_handler_) run_handler_(*this, destroyed);
  if (none_left) exit_request(std::nullopt);
}

void GtkApp::exit_request(std::optional<int> code) {
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    if (ended_) return;
  }
  if (!run_exit_events(*this, run_handler_, code)) return;
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    ended_ = true;
    exit_code_ = code.value_or(0);
  }
  if (loop_running_) gtk_main_quit();
}

int GtkApp::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  if (config_.on_setup) {
    Status s = config_.on_setup(*this);
    if (!s) {
      log::error("core", "Plinkard could not finish its start: " + s.error());
      return 1;
    }
  }
  RunEvent ready{RunEventKind::Ready};
  if (run_handler_) run_handler_(*this, ready);
  bool ended;
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    ended = ended_;
  }
  if (!ended) {
    loop_running_ = true;
    gtk_main();
    loop_running_ = false;
  }
  // Whatever was still queued will never run; waiters see a broken promise.
  std::vector<Work> dropped;
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    ended_ = true;
    dropped.swap(queue_);
  }
  dropped.clear();
  return exit_code_.value_or(0);
}

}  // namespace plinkard::fw::gtk::detail
