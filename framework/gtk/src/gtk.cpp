// The GTK backend: windows with WebKit webviews, the app's own URI scheme,
// the command channel, the tray, and the single-instance socket.
#include "plinkard/framework/gtk.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <thread>

#include "../../src/pool.hpp"
#include "instance.hpp"
#include "logic.hpp"
#include "plinkard/framework/json_limit.hpp"
#include "plinkard/framework/log.hpp"
#include "plinkard/framework/user_dirs.hpp"

namespace plinkard::fw::gtk {

namespace {

using namespace detail;
using namespace std::chrono_literals;

constexpr const char* kGone = "The window no longer exists.";
constexpr const char* kNoMessages = "The page cannot take messages.";

class GtkApp;
class GtkWin;

// What a worker thread may read about a window without touching GTK.
struct Cache {
  // The fields change under GtkWin::mutex_ and leave the window as copies, through read() or
  // snapshot(). Sizes and positions are in physical pixels, while GTK itself counts in logical
  // ones, so writers multiply by the scale first.
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool fullscreen = false;
  bool above = false;
  bool resizable = true;
  bool decorated = true;
  // True from the moment an application page is committed until the next load starts.
  // post_message() refuses to send while it is false.
  bool page_ready = false;
  int scale = 1;
  PhysicalSize inner;
  PhysicalSize outer;
  PhysicalPosition inner_pos;
  PhysicalPosition outer_pos;
  std::string url;
  std::string title;
};

// Rounds to the nearest integer, halves away from zero, and clamps to the 32-bit range: 2.5 gives
// 3 and -1.5 gives -2. NaN has no place in that range and becomes 0.
std::int32_t to_i32(double v) {
  if (std::isnan(v)) return 0;
  return std::int32_t(std::clamp(std::lround(v), long(INT32_MIN), long(INT32_MAX)));
}

// ---- the window -----------------------------------------------------------------

class GtkWin final : public Window, public std::enable_shared_from_this<GtkWin> {
 public:
  // Stores the options and nothing more; the GTK widgets stay null until build() runs on the main
  // thread.
  GtkWin(GtkApp& app, WindowOptions options) : app_(app), options_(std::move(options)) {}

  std::string label() const override { return options_.label; }

  Status build();  // main thread

  template <class T, class F>
  Result<T> read(F f) const {
    // Getters answer from the cache, so a worker thread gets its value without waiting for the
    // main loop. After the window is destroyed they return an error and not the last known value.
    if (destroyed_.load()) return error(kGone);
    std::lock_guard<std::mutex> g(mutex_);
    return T(f(cache_));
  }

  Result<bool> is_visible() const override {
    return read<bool>([](const Cache& c) { return c.visible; });
  }
  Result<bool> is_minimized() const override {
    return read<bool>([](const Cache& c) { return c.minimized; });
  }
  Result<bool> is_maximized() const override {
    return read<bool>([](const Cache& c) { return c.maximized; });
  }
  Result<bool> is_focused() const override {
    return read<bool>([](const Cache& c) { return c.focused; });
  }
  Result<bool> is_fullscreen() const override {
    return read<bool>([](const Cache& c) { return c.fullscreen; });
  }
  Result<PhysicalSize> inner_size() const override {
    return read<PhysicalSize>([](const Cache& c) { return c.inner; });
  }
  Result<PhysicalSize> outer_size() const override {
    return read<PhysicalSize>([](const Cache& c) { return c.outer; });
  }
  Result<PhysicalPosition> inner_position() const override {
    return read<PhysicalPosition>([](const Cache& c) { return c.inner_pos; });
  }
  Result<PhysicalPosition> outer_position() const override {
    return read<PhysicalPosition>([](const Cache& c) { return c.outer_pos; });
  }
  Result<double> scale_factor() const override {
    return read<double>([](const Cache& c) { return double(c.scale); });
  }
  Result<std::string> url() const override {
    return read<std::string>([](const Cache& c) { return c.url; });
  }
  Result<std::optional<Monitor>> current_monitor() const override;
  // Copies the cache under one lock, for callers that need several fields which fit together.
  // Unlike read() it does not check whether the window still exists.
  Cache snapshot() const {
    std::lock_guard<std::mutex> g(mutex_);
    return cache_;
  }

  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status minimize() override;
  Status unminimize() override;
  Status maximize() override;
  Status unmaximize() override;
  Status close() override;
  Status destroy() override;
  Status set_size(const Size& size) override;
  Status set_min_size(const std::optional<Size>& size) override;
  Status set_position(const Position& position) override;
  Status center() override;
  Status set_fullscreen(bool on) override;
  Status set_always_on_top(bool on) override;
  Status set_skip_taskbar(bool on) override;
  Status set_focusable(bool on) override;
  Status set_resizable(bool on) override;
  Status set_shadow(bool on) override;
  Status set_ignore_cursor_events(bool on) override;
  Status set_region(const std::vector<PhysicalPosition>& polygon) override;
  Status suppress_native_border() override;
  Status set_transitions_enabled(bool on) override;
  Status emit(const std::string& event, const Json& payload) override;
  Status post_message(const std::string& json_text) override;

  // main thread
  void close_request();
  Status start_dragging() override;
  Result<bool> is_always_on_top() const override {
    return read<bool>([](const Cache& c) { return c.above; });
  }
  void evaluate(const std::string& body, std::function<void(bool, std::string)> done);
  // Ids are kept in a set per event name, so adding the same id twice leaves one entry.
  void add_listener(const std::string& event, std::uint64_t id) {
    std::lock_guard<std::mutex> g(mutex_);
    listeners_[event].insert(id);
  }
  void remove_listener(const std::string& event, std::uint64_t id) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    // An event name without ids is removed from the map as well, because emit() tests only for the
    // presence of the name. An empty set left behind would keep scripts going to a page where
    // nobody listens.
    it->second.erase(id);
    if (it->second.empty()) listeners_.erase(it);
  }
  bool destroyed() const { return destroyed_.load(); }
  const WindowOptions& options() const { return options_; }
  GtkApp& app() { return app_; }

 private:
  // Runs `f` on the main thread (inline when there) unless the window is gone.
  Status change(std::function<Status(GtkWin&)> f);
  Status run_script(std::string script);
  void refresh_geometry(bool raise_events);
  void apply_shapes();
  void apply_min_max();
  void on_call(JSCValue* value, WebKitScriptMessageReply* reply);
  void on_destroyed();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static void on_show(GtkWidget*, gpointer self);
  static void on_hide(GtkWidget*, gpointer self);
  static void on_realize(GtkWidget*, gpointer self);
  static void on_scale(GObject*, GParamSpec*, gpointer self);
  static void on_uri(GObject*, GParamSpec*, gpointer self);
  static void on_load(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_crashed(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer self);

  // A plain reference without ownership: the application must outlive its windows.
  GtkApp& app_;
  WindowOptions options_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  // Turns true once, in on_destroyed(), and does not go back. It is atomic so that worker threads
  // can test it without the mutex; after that the widget pointers must not be used.
  std::atomic<bool> destroyed_{false};
  mutable std::mutex mutex_;
  Cache cache_;
  // Event name to the listener ids the page registered, guarded by mutex_. It is cleared when a
  // new page starts to load and when the window is destroyed.
  std::map<std::string, std::set<std::uint64_t>> listeners_;
  // main thread only
  std::optional<LogicalSize> min_size_;
  // The outline as it was handed in, in physical pixels. It is kept because apply_shapes() needs
  // it again when the window is realized and whenever the input shape changes.
  std::vector<PhysicalPosition> region_;
  bool ignore_cursor_ = false;
};

// ---- menus and tray ------------------------------------------------------------

class GtkMenuImpl final : public Menu, public std::enable_shared_from_this<GtkMenuImpl> {
 public:
  GtkMenuImpl(GtkApp& app, std::vector<MenuItem> items) : app_(app), items_(std::move(items)) {}
  ~GtkMenuImpl() override;
  std::vector<MenuItem> items() const override {
    std::lock_guard<std::mutex> g(mutex_);
    return items_;
  }
  // The largest possible position stands for the end, since insert() limits it to the present
  // length.
  Status append(const MenuItem& item) override { return insert(item, SIZE_MAX); }
  Status insert(const MenuItem& item, std::size_t position) override {
    return edit([&](std::vector<MenuItem>& items) {
      // A position past the end would make the iterator invalid. With three items, position 10
      // becomes 3 and the new item goes last.
      position = std::min(position, items.size());
      items.insert(items.begin() + long(position), item);
    });
  }
  Status remove(const std::string& id) override {
    // Entries are matched by id, so several with the same id go together, and an unknown id
    // changes nothing and still succeeds.
    return edit(
        [&](std::vector<MenuItem>& items) { std::erase_if(items, [&](const MenuItem& i) { return i.id == id; }); });
  }
  Status set_enabled(const std::string& id, bool enabled) override {
    return edit([&](std::vector<MenuItem>& items) {
      for (auto& i : items)
        if (i.id == id) i.enabled = enabled;
    });
  }
  GtkWidget* widget();  // main thread: the menu as it stands now

 private:
  Status edit(const std::function<void(std::vector<MenuItem>&)>& f);
  GtkApp& app_;
  mutable std::mutex mutex_;
  std::vector<MenuItem> items_;
  // The menu built last, held with a reference of our own and touched on the main thread. It may
  // lag behind items_ while stale_ is set; widget() brings it up to date.
  GtkWidget* widget_ = nullptr;
  bool stale_ = true;
};

class GtkTrayImpl final : public Tray {
 public:
  GtkTrayImpl(GtkApp& app, TrayOptions options) : app_(app), options_(std::move(options)) {}
  ~GtkTrayImpl() override;
  Status build();
  Status set_tooltip(const std::string& text) override;
  Status set_menu(MenuPtr menu) override;
  Status set_visible(bool visible) override;
  const TrayOptions& options() const { return options_; }

 private:
  static gboolean on_button(GtkStatusIcon*, GdkEventButton*, gpointer self);
  GtkApp& app_;
  TrayOptions options_;
  GtkStatusIcon* icon_ = nullptr;
};

// ---- the application ---------------------------------------------------------------

class GtkApp final : public AppHandle, public std::enable_shared_from_this<GtkApp> {
 public:
  GtkApp(AppConfig config, std::thread::id main)
      : config_(std::move(config)), main_thread_(main), tasks_("tasks", 8), blocking_("blocking", 256) {
    // The policy is worked out once here and then sent with each HTML page by serve_request().
    policy_ = page_policy(config_.context);
    auto dir = detail::app_data_dir(config_.context.identifier.empty() ? "plinkard" : config_.context.identifier);
    // A constructor cannot return a status, so the reason is stored and init() refuses the start
    // with it.
    if (dir) app_data_dir_ = *dir;
    else data_dir_error_ = dir.error();
  }
  ~GtkApp() override;

  Status init();  // main thread: the web context and the monitors

  const AppConfig& config() const override { return config_; }
  WindowPtr get_window(const std::string& label) const override { return find(label); }
  std::vector<WindowPtr> windows() const override {
    // Hands out a copy made under the lock. Callers can loop over it while windows open or close,
    // and the shared pointers keep the listed objects alive meanwhile.
    std::lock_guard<std::mutex> g(windows_mutex_);
    return {windows_.begin(), windows_.end()};
  }
  Result<WindowPtr> create_window(const WindowOptions& options) override {
    // Creating a window touches GTK, so the work is passed to the main thread with its own copy of
    // the options, and its result or its error comes back from there.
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
    // The check for the end and the push share one lock. run() and exit_request() set ended_ under
    // the same lock, so a task is either queued before the end or refused with an error; it cannot
    // slip in afterwards.
    std::lock_guard<std::mutex> g(queue_mutex_);
    if (ended_) return error("The event loop has ended.");
    queue_.push_back(std::move(task));
    // One idle source serves a whole batch. Three tasks posted before the loop turns add a single
    // source, and drain() then runs the three in order.
    if (!scheduled_) {
      scheduled_ = true;
      // The default priority puts these tasks level with ordinary events. GLib's usual idle
      // priority is lower, and a busy window could then hold them back.
      g_idle_add_full(G_PRIORITY_DEFAULT, &GtkApp::drain, this, nullptr);
    }
    return {};
  }
  void spawn(std::function<void()> task) override { tasks_.submit(std::move(task)); }
  void spawn_blocking(std::function<void()> task) override { blocking_.submit(std::move(task)); }
  Clock& clock() override { return clock_; }
  // The request is queued even when it comes from the main thread, so the caller's own handler
  // finishes before the exit events are raised.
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
  // True means that the handler was queued, not that it has run. It turns false once the event
  // loop has ended, which tells the caller that nobody will take the arguments.
  bool deliver_second_instance(std::vector<std::string> args, std::string cwd) {
    return post_to_main([this, args = std::move(args), cwd = std::move(cwd)] {
             if (config_.on_second_instance) config_.on_second_instance(*this, args, cwd);
           })
        .ok();
  }
  WebKitWebContext* web_context() const { return web_context_; }
  const std::string& policy() const { return policy_; }
  std::vector<Monitor> monitors() const {
    std::lock_guard<std::mutex> g(monitors_mutex_);
    return monitors_;
  }

 private:
  static gboolean drain(gpointer self);
  static void serve_request(WebKitURISchemeRequest* request, gpointer self);

  AppConfig config_;
  std::thread::id main_thread_;
  SteadyClock clock_;
  std::string policy_;
  std::filesystem::path app_data_dir_;
  // Empty when the folder was found.
  std::string data_dir_error_;  // the start is refused: there is no folder of the user's own
  WebKitWebContext* web_context_ = nullptr;

  // Guards queue_, scheduled_ and ended_. Tasks are run and destroyed with it released, since
  // either may lead back into post_to_main().
  mutable std::mutex queue_mutex_;
  std::deque<std::function<void()>> queue_;
  bool scheduled_ = false;
  bool ended_ = false;
  // Set around gtk_main() on the main thread. It tells exit_request() whether there is a loop to
  // quit.
  bool loop_running_ = false;
  // Stays empty until an exit request goes through; run() then returns 0 in its place.
  std::optional<int> exit_code_;
  RunEventHandler run_handler_;

  mutable std::mutex windows_mutex_;
  std::vector<std::shared_ptr<GtkWin>> windows_;
  std::shared_ptr<GtkTrayImpl> tray_;

  mutable std::mutex monitors_mutex_;
  std::vector<Monitor> monitors_;
  // Index of the primary monitor in monitors_, replaced together with the list under the same
  // mutex.
  std::size_t primary_ = 0;

  fw::detail::ThreadPool tasks_;
  fw::detail::ThreadPool blocking_;
};

// ---- the application: implementation ---------------------------------------------

GtkApp::~GtkApp() {
  // The worker pools are shut down first, because their tasks may still use the windows and the
  // tray that are taken down next.
  blocking_.shutdown();
  tasks_.shutdown();
  // Only tests get here (the program ends with _exit); take the windows down quietly.
  std::vector<std::shared_ptr<GtkWin>> left;
  {
    std::lock_guard<std::mutex> g(windows_mutex_);
    // Emptying the list before destroying the windows keeps things quiet: window_gone() no longer
    // finds them and returns before it raises events or asks for an exit.
    left.swap(windows_);
  }
  config_.on_window_event = nullptr;
  run_handler_ = nullptr;
  for (auto& w : left) (void)w->destroy();
  tray_.reset();
  if (GdkDisplay* display = gdk_display_get_default()) {
    // GDK's display and monitor objects outlive this one, so their signals must let go of it.
    // Otherwise a later monitor change would call into freed memory.
    g_signal_handlers_disconnect_by_data(display, this);
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
      GdkMonitor* m = gdk_display_get_monitor(display, i);
      g_signal_handlers_disconnect_by_data(m, this);
      // Removing the mark lets another GtkApp in the same process watch this monitor again.
      if (g_object_get_data(G_OBJECT(m), "plinkard-watched") == this)
        g_object_set_data(G_OBJECT(m), "plinkard-watched", nullptr);
    }
  }
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  if (web_context_) g_object_unref(web_context_);
}

gboolean GtkApp::drain(gpointer p) {
  auto* self = static_cast<GtkApp*>(p);
  std::deque<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> g(self->queue_mutex_);
    // The queue is taken over in one step and run without the lock. A task that posts another
    // finds scheduled_ false and adds a new idle source, so the new task runs in a later turn and
    // a chain of tasks cannot hold up the loop.
    work.swap(self->queue_);
    self->scheduled_ = false;
  }
  for (auto& task : work) {
    // The caller is GLib's C code, which an exception must not pass through. Catching inside the
    // loop also lets the remaining tasks of the batch run.
    try {
      task();
    } catch (const std::exception& e) {
      log::error("framework", std::string("main-thread task failed: ") + e.what());
    }
  }
  return G_SOURCE_REMOVE;
}

Status GtkApp::init() {
  if (!data_dir_error_.empty()) return error(data_dir_error_);
  std::filesystem::path data = app_data_dir_ / "webview" / "data";
  // The engine's cache is a cache: under the user's cache folder, not beside the settings.
  auto cache_base = user_cache_dir();
  // The last part of the data folder is used again under the cache folder, so two applications
  // keep apart there too. Without a user cache folder the cache goes next to the data after all.
  std::filesystem::path cache =
      cache_base ? *cache_base / app_data_dir_.filename() / "webview" : app_data_dir_ / "webview" / "cache";
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  std::filesystem::create_directories(cache, ec);
  // One persistent store for every window: storage events and IndexedDB are shared.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, so ours can go.
  g_object_unref(manager);
  // Secure and CORS-enabled, not local: module scripts then pass their origin check.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  std::string scheme(kScheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // From here on, requests for the app's own scheme end up in serve_request(). This has to be in
  // place before a window loads its first address.
  webkit_web_context_register_uri_scheme(web_context_, scheme.c_str(), &GtkApp::serve_request, this, nullptr);

  // Filled before the first window exists, so that lookups have a list to work with. The two
  // signals below refresh it when a monitor is plugged in or removed.
  refresh_monitors();
  GdkDisplay* display = gdk_display_get_default();
  auto changed = +[](GdkDisplay*, GdkMonitor*, gpointer self) { static_cast<GtkApp*>(self)->refresh_monitors(); };
  g_signal_connect(display, "monitor-added", G_CALLBACK(changed), this);
  g_signal_connect(display, "monitor-removed", G_CALLBACK(changed), this);
  return {};
}

// Answers one request for an application address: check the address, find the asset, unpack it,
// and hand it over as a stream with headers. Each failure finishes the request with an error,
// since a request left unfinished would keep the page waiting.
void GtkApp::serve_request(WebKitURISchemeRequest* request, gpointer p) {
  auto* self = static_cast<GtkApp*>(p);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  auto fail = [request](const char* text) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text);
    webkit_uri_scheme_request_finish_error(request, e);
    g_error_free(e);
  };
  if (!uri || !is_app_url(uri)) return fail("Not an address of this application.");
  // The lookup goes through the asset table and not the file system, so a path can reach nothing
  // but what is listed there.
  const Asset* asset = resolve_asset(self->config_.context.assets, app_path(uri));
  if (!asset) return fail("Not found.");
  auto bytes = unpack(*asset);
  if (!bytes) return fail("The file is damaged.");
  // The type is the asset table's, decided once when the table was generated.
  std::string mime = asset->mime.empty() ? std::string("application/octet-stream") : std::string(asset->mime);
  auto* held = new std::string(std::move(*bytes));
  // The stream reads directly from the string's buffer and makes no copy, so the string must stay
  // in place and unchanged. The release function is empty because the string owns the bytes; the
  // object data set below deletes it when the stream is finalized.
  GInputStream* stream = g_memory_input_stream_new_from_data(
      held->data(), gssize(held->size()), +[](gpointer) {});
  // The bytes live as long as the stream.
  g_object_set_data_full(
      G_OBJECT(stream), "plinkard-bytes", held, +[](gpointer b) { delete static_cast<std::string*>(b); });
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(held->size()));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // fetch() reads the type from the headers, not from the content-type setter.
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  // The policy governs a document, so it goes with HTML and is left off scripts, styles and
  // images.
  if (mime == "text/html") soup_message_headers_append(headers, "Content-Security-Policy", self->policy_.c_str());
  // The response takes over the headers here, which is why they are not released below, unlike the
  // response and the stream.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Runs on the main thread. Labels are unique among open windows, so a second window with a label
// in use is refused before anything is built.
Result<WindowPtr> GtkApp::create_on_main(const WindowOptions& options) {
  if (ended_) return error("The event loop has ended.");
  if (find(options.label)) return error("a window with label `" + options.label + "` already exists");
  auto w = std::make_shared<GtkWin>(*this, options);
  {
    std::lock_guard<std::mutex> g(windows_mutex_);
    // The window is listed before it is built, because building raises GTK signals and code that
    // runs from them may look it up by label. If building fails it is taken off the list again.
    windows_.push_back(w);
  }
  if (Status s = w->build(); !s) {
    std::lock_guard<std::mutex> g(windows_mutex_);
    std::erase(windows_, w);
    return error(s.error());
  }
  return WindowPtr(w);
}

// Called by a window once it is destroyed. It takes the window off the list, tells the window
// handler and then the run handler, and asks for an exit if that was the last one.
void GtkApp::window_gone(const std::shared_ptr<GtkWin>& w) {
  bool none_left = false;
  {
    std::lock_guard<std::mutex> g(windows_mutex_);
    auto it = std::find(windows_.begin(), windows_.end(), w);
    // A window that is not listed has been dealt with already, for example by the destructor, and
    // must not raise its events again.
    if (it == windows_.end()) return;
    windows_.erase(it);
    // Decided under the lock but acted on after the handlers. A window that a handler opens in the
    // meantime therefore does not stop the exit request.
    none_left = windows_.empty();
  }
  WindowEvent ev{WindowEventKind::Destroyed};
  window_event(*w, ev);
  RunEvent destroyed{RunEventKind::WindowDestroyed};
  destroyed.label = w->label();
  if (run_handler_) run_handler_(*this, destroyed);
  // The empty code tells the handler that the last window closed, as opposed to request_exit()
  // with a number. If the handler lets it pass, the program ends with 0.
  if (none_left) exit_request(std::nullopt);
}

// Asks first and ends second: ExitRequested may be refused by the handler, and Exit then announces
// the end. Only after both is the queue closed, so handlers can still post tasks. Once the end is
// set, further requests do nothing.
void GtkApp::exit_request(std::optional<int> code) {
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    if (ended_) return;
  }
  RunEvent ev{RunEventKind::ExitRequested, code};
  if (run_handler_) run_handler_(*this, ev);
  if (ev.exit_prevented) return;
  RunEvent exit{RunEventKind::Exit, code};
  if (run_handler_) run_handler_(*this, exit);
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    ended_ = true;
    exit_code_ = code.value_or(0);
  }
  // Before the loop has started, during setup for instance, there is nothing to quit. run() then
  // sees ended_ and does not enter the loop.
  if (loop_running_) gtk_main_quit();
}

int GtkApp::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  if (config_.on_setup) {
    Status s = config_.on_setup(*this);
    if (!s) {
      log::error("core", "Plinkard could not finish its start: " + s.error());
      // A failed setup ends with code 1 before the Ready event is raised or the loop is entered.
      return 1;
    }
  }
  RunEvent ready{RunEventKind::Ready};
  if (run_handler_) run_handler_(*this, ready);
  bool ended;
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    // Setup or the Ready handler may have ended the application already. Entering gtk_main() then
    // would wait for a quit call that has already been passed over.
    ended = ended_;
  }
  if (!ended) {
    loop_running_ = true;
    gtk_main();
    loop_running_ = false;
  }
  // Whatever was still queued will never run; waiters see a broken promise.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> g(queue_mutex_);
    ended_ = true;
    // The tasks are moved out under the lock and destroyed after it is released. Destroying one
    // also destroys what it captured, and such a destructor may call post_to_main(), which takes
    // this same lock.
    dropped.swap(queue_);
  }
  dropped.clear();
  return exit_code_.value_or(0);
}

// Rebuilds the whole list on the main thread and swaps it in at the end, so a worker thread sees
// either the old list or the new one. Without a display the old list stays.
void GtkApp::refresh_monitors() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return;
  std::vector<Monitor> list;
  std::size_t primary = 0;
  GdkMonitor* prim = gdk_display_get_primary_monitor(display);
  int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    if (!m) continue;
    // GDK reports monitors in logical pixels, and the list is kept in physical ones. A monitor of
    // 1280 by 720 at scale 2 is stored as 2560 by 1440, and its position and work area are
    // multiplied in the same way.
    int s = gdk_monitor_get_scale_factor(m);
    GdkRectangle geo, work;
    gdk_monitor_get_geometry(m, &geo);
    gdk_monitor_get_workarea(m, &work);
    // The connector ("HDMI-1") tells two monitors of the same model apart;
    // GTK 3 offers it only through the screen.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gchar* connector = gdk_screen_get_monitor_plug_name(gdk_display_get_default_screen(display), i);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const char* model = gdk_monitor_get_model(m);
    Monitor out;
    // The name is the connector if there is one, else the model, else a number counted from one:
    // the first monitor without either becomes "Monitor-1".
    if (connector && *connector) out.name = connector;
    else out.name = model && *model ? model : "Monitor-" + std::to_string(i + 1);
    g_free(connector);
    out.position = {geo.x * s, geo.y * s};
    out.size = {std::uint32_t(geo.width * s), std::uint32_t(geo.height * s)};
    out.work_area = {{work.x * s, work.y * s}, {std::uint32_t(work.width * s), std::uint32_t(work.height * s)}};
    out.scale_factor = s;
    // The index counts entries in the list and not GDK's numbering, since a monitor that GDK no
    // longer returns is skipped above.
    if (m == prim) primary = list.size();
    list.push_back(out);
    // Work areas change when panels come and go; workers read this list.
    if (!g_object_get_data(G_OBJECT(m), "plinkard-watched")) {
      // The mark on the monitor object keeps the signal from being connected again at each
      // refresh. Without it every refresh would add another handler, and one change would set off
      // more and more refreshes.
      g_object_set_data(G_OBJECT(m), "plinkard-watched", this);
      g_signal_connect(m, "notify::workarea", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer self) {
                         static_cast<GtkApp*>(self)->refresh_monitors();
                       }),
                       this);
    }
  }
  // The lock is taken after the GDK calls are done, so readers wait for two assignments and no
  // longer.
  std::lock_guard<std::mutex> g(monitors_mutex_);
  monitors_ = std::move(list);
  primary_ = primary;
}

Result<std::vector<Monitor>> GtkApp::available_monitors() const {
  // GDK may be asked on the main thread, so the list is renewed there first. Other threads get the
  // list from the last refresh, which the monitor signals keep current.
  if (is_main_thread()) const_cast<GtkApp*>(this)->refresh_monitors();
  return monitors();
}

Result<std::optional<Monitor>> GtkApp::primary_monitor() const {
  if (is_main_thread()) const_cast<GtkApp*>(this)->refresh_monitors();
  std::lock_guard<std::mutex> g(monitors_mutex_);
  if (monitors_.empty()) return std::optional<Monitor>{};
  // The index is limited to the last entry, so it stays inside the list. No monitors at all is a
  // valid answer with an empty value and not an error.
  return std::optional<Monitor>(monitors_[std::min(primary_, monitors_.size() - 1)]);
}

Status GtkApp::message_box(const std::string& title, const std::string& text, MessageKind kind) {
  // Returns as soon as the box is queued; success does not mean that the user has seen it. Texts
  // are copied into the task because the caller's strings may be gone by then.
  return post_to_main([title, text, kind] {
    GtkMessageType type = kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                          : kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                         : GTK_MESSAGE_INFO;
    // The text goes in as an argument to "%s", so a percent sign in it is shown as it is and not
    // read as a format.
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, type, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
  });
}

Result<bool> GtkApp::message_box_wait(const std::string& title, const std::string& text, MessageKind kind,
                                      MessageButtons buttons) {
  // The loop must keep running while the user reads it.
  if (is_main_thread()) return error("A waiting message box cannot be opened on the main thread.");
  // The promise is shared because the callback must be copyable and a promise is not. It also
  // covers the end of the program: if the queue is dropped, the last owner goes, the promise
  // breaks, and the wait below ends with an error.
  auto answer = std::make_shared<std::promise<bool>>();
  auto future = answer->get_future();
  Status posted = message_box_answered(title, text, kind, buttons, [answer](bool yes) {
    // A promise takes one value; a second answer would throw and is ignored here.
    try {
      answer->set_value(yes);
    } catch (const std::future_error&) {
    }
  });
  if (!posted) return error(posted.error());
  try {
    return future.get();
  } catch (const std::future_error&) {
    return error("The message box closed with the program.");
  }
}

// The variant for callers that cannot block. It returns once the box is queued, and `answered` is
// called later on the main thread. When the box could not be queued, the error comes back here and
// the callback is not called.
Status GtkApp::message_box_answered(const std::string& title, const std::string& text, MessageKind kind,
                                    MessageButtons buttons, std::function<void(bool)> answered) {
  auto answer = std::make_shared<std::function<void(bool)>>(std::move(answered));
  return post_to_main([title, text, kind, buttons, answer] {
    GtkMessageType type = kind == MessageKind::Error     ? GTK_MESSAGE_ERROR
                          : kind == MessageKind::Warning ? GTK_MESSAGE_WARNING
                                                         : GTK_MESSAGE_INFO;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), type,
                                               buttons == MessageButtons::YesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK,
                                               "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // Pressing Enter at once then answers No, so a question is not agreed to by accident.
    if (buttons == MessageButtons::YesNo) gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    using Answer = std::shared_ptr<std::function<void(bool)>>;
    // A C signal can carry one plain pointer, so the shared pointer itself is put on the heap. The
    // closure's release function deletes it when the dialog goes, whether or not a button was
    // pressed.
    auto* held = new Answer(answer);
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer p) {
          Answer& a = *static_cast<Answer*>(p);
          // The callback is taken out before it is called, so a second response finds it empty.
          // Closing the box by its frame gives neither OK nor Yes and is answered with false.
          if (*a) std::exchange(*a, nullptr)(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
          gtk_widget_destroy(GTK_WIDGET(d));
        }),
        held, +[](gpointer p, GClosure*) { delete static_cast<Answer*>(p); }, GConnectFlags(0));
    gtk_widget_show(dialog);
  });
}

Result<TrayPtr> GtkApp::create_tray(TrayOptions options) {
  auto r = run_on_main([this, options = std::move(options)]() mutable -> Result<TrayPtr> {
    auto tray = std::make_shared<GtkTrayImpl>(*this, std::move(options));
    if (Status s = tray->build(); !s) return error(s.error());
    // The application keeps the tray it created last, and menu_selected() sends menu choices to
    // that one's handler. A tray that fails to build is not stored, so an earlier one stays in
    // place.
    tray_ = tray;
    return TrayPtr(tray);
  });
  if (!r) return error(r.error());
  return std::move(r.value());
}

void GtkApp::menu_selected(const std::string& id) {
  // The copy keeps the tray and its handler alive during the call, even if the handler creates
  // another tray and replaces this one.
  auto tray = tray_;
  if (tray && tray->options().on_menu) tray->options().on_menu(*this, id);
}

// The built-in commands the interface uses; the access table was checked already.
bool GtkApp::builtin(Invocation& inv) {
  // Names have the form group, bar, operation. The groups are tried in turn: events, then windows,
  // then single facts about the application. A name that matches none returns false, with the
  // answer still open for the caller to settle.
  const std::string name = inv.command.substr(std::string_view("plugin:").size());
  Json args = parse_json_limited<Json>(inv.args_json).value_or(Json::object());
  if (!args.is_object()) args = Json::object();
  auto text_arg = [&](const char* key) -> std::optional<std::string> {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // Answers with the name of the offending key. For "event|listen" without an event the text is:
  // invalid args `event` for command `listen`.
  auto bad = [&](const std::string& key) {
    inv.answer.reject("invalid args `" + key + "` for command `" + name.substr(name.find('|') + 1) + "`");
    return true;
  };
  // Looked up by label, because the invocation carries the window's name and not a pointer. The
  // result keeps the window alive until this function returns.
  auto caller = find(inv.window_label);

  if (name == "event|listen" || name == "event|unlisten") {
    auto event = text_arg("event");
    if (!event || event->empty()) return bad("event");
    const char* key = name == "event|listen" ? "handler" : "eventId";
    auto it = args.find(key);
    if (it == args.end() || !it->is_number_unsigned()) return bad(key);
    std::uint64_t id = it->get<std::uint64_t>();
    // The arguments are checked before the window, so a malformed call gets the message about its
    // arguments even when the window has gone.
    if (!caller) return void(inv.answer.reject(kGone)), true;
    if (name == "event|listen") {
      caller->add_listener(*event, id);
      inv.answer.resolve(id);
    } else {
      caller->remove_listener(*event, id);
      inv.answer.resolve(nullptr);
    }
    return true;
  }
  if (name == "event|emit" || name == "event|emit_to") {
    auto event = text_arg("event");
    if (!event || event->empty()) return bad("event");
    // A payload that was left out reaches the listeners as null.
    Json payload = args.contains("payload") ? args["payload"] : Json(nullptr);
    std::optional<std::string> target;
    if (name == "event|emit_to") {
      auto it = args.find("target");
      if (it != args.end() && it->is_string()) target = it->get<std::string>();
      else if (it != args.end() && it->is_object() && it->contains("label") && (*it)["label"].is_string())
        target = (*it)["label"].get<std::string>();
      else return bad("target");
    }
    // The sending window is not skipped: if its page listens for the event, it gets it too. A
    // window without a listener returns success from emit() at once and runs no script.
    for (auto& w : windows())
      if (!target || w->label() == *target) (void)w->emit(*event, payload);
    inv.answer.resolve(nullptr);
    return true;
  }
  if (name.rfind("window|", 0) == 0) {
    std::string op = name.substr(7);
    std::shared_ptr<GtkWin> w = caller;
    if (auto label = text_arg("label")) w = find(*label);
    auto answer_status = [&](const Status& s) {
      if (s) inv.answer.resolve(nullptr);
      else inv.answer.reject(s.error());
    };
    // Turns a getter's result into the reply: `to` converts a value to JSON, and an error is
    // passed on as a rejection. `same` is for plain values and `geo` for sizes and positions.
    auto answer = [&](auto r, auto to) {
      if (r) inv.answer.resolve(to(*r));
      else inv.answer.reject(r.error());
    };
    auto same = [](const auto& v) { return Json(v); };
    auto geo = [](const auto& v) { return to_json(v); };
    if (op == "available_monitors" || op == "primary_monitor" || op == "get_all_windows") {
      if (op == "get_all_windows") {
        Json labels = Json::array();
        for (auto& x : windows()) labels.push_back(x->label());
        inv.answer.resolve(labels);
      } else if (op == "available_monitors") {
        Json list = Json::array();
        for (auto& m : monitors()) list.push_back(to_json(m));
        inv.answer.resolve(list);
      } else {
        // A failed lookup and a desktop without monitors give the page the same answer, null.
        auto m = primary_monitor();
        inv.answer.resolve(m && m->has_value() ? to_json(**m) : Json(nullptr));
      }
      return true;
    }
    if (!w) return void(inv.answer.reject(kGone)), true;
    Cache c = w->snapshot();
    if (op == "close") {
      // Later, not inside the page's own call: the view may go away.
      std::weak_ptr<GtkWin> weak = w;
      // The reply says that closing was queued, not that it happened; the close handler can still
      // keep the window. The weak pointer means that the waiting task does not prolong the
      // window's life, and it does nothing if the window has gone by then.
      answer_status(post_to_main([weak] {
        if (auto x = weak.lock()) (void)x->close();
      }));
    } else if (op == "minimize") answer_status(w->minimize());
    else if (op == "toggle_maximize" || op == "internal_toggle_maximize")
      answer_status(c.maximized ? w->unmaximize() : w->maximize());
    else if (op == "start_dragging") answer_status(w->start_dragging());
    else if (op == "is_visible") answer(w->is_visible(), same);
    else if (op == "is_minimized") answer(w->is_minimized(), same);
    else if (op == "is_maximized") answer(w->is_maximized(), same);
    else if (op == "is_focused") answer(w->is_focused(), same);
    else if (op == "is_fullscreen") answer(w->is_fullscreen(), same);
    else if (op == "inner_size") answer(w->inner_size(), geo);
    else if (op == "outer_size") answer(w->outer_size(), geo);
    else if (op == "inner_position") answer(w->inner_position(), geo);
    else if (op == "outer_position") answer(w->outer_position(), geo);
    else if (op == "scale_factor") answer(w->scale_factor(), same);
    else if (op == "current_monitor") {
      // Two outcomes must be kept apart: an error when the window has gone, and a null answer when
      // no monitor matches it.
      auto m = w->current_monitor();
      if (!m) inv.answer.reject(m.error());
      else inv.answer.resolve(m->has_value() ? to_json(**m) : Json(nullptr));
    } else if (op == "title") inv.answer.resolve(c.title);
    else if (op == "is_decorated") inv.answer.resolve(c.decorated);
    else if (op == "is_resizable") inv.answer.resolve(c.resizable);
    else if (op == "is_always_on_top") inv.answer.resolve(c.above);
    else if (op == "is_closable") inv.answer.resolve(w->options().closable);
    else if (op == "is_maximizable") inv.answer.resolve(w->options().maximizable);
    else if (op == "is_minimizable") inv.answer.resolve(w->options().minimizable);
    else if (op == "is_enabled") inv.answer.resolve(true);
    else if (op == "theme") {
      gboolean dark = FALSE;
      g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
      inv.answer.resolve(dark ? "dark" : "light");
    } else if (op == "cursor_position") {
      GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
      GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
      // Without a pointer device the position stays at 0, 0.
      int x = 0, y = 0;
      if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
      // GDK gives logical pixels, so the window's scale turns them into physical ones: 150, 40 at
      // scale 2 is answered as 300, 80.
      inv.answer.resolve(to_json(PhysicalPosition{x * c.scale, y * c.scale}));
    } else return false;
    return true;
  }
  if (name == "app|version") return void(inv.answer.resolve(config_.context.version)), true;
  // The product name is optional; the package name stands in for it.
  if (name == "app|name")
    return void(inv.answer.resolve(config_.context.product_name.value_or(config_.context.package_name))), true;
  if (name == "app|identifier") return void(inv.answer.resolve(config_.context.identifier)), true;
  if (name == "app|supports_multiple_windows") return void(inv.answer.resolve(true)), true;
  return false;
}

// ---- the window: implementation ---------------------------------------------------

Status GtkWin::build() {
  const WindowOptions& o = options_;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, o.title.c_str());
  gtk_window_set_decorated(win, o.decorations);
  gtk_window_set_resizable(win, o.resizable);
  gtk_window_set_deletable(win, o.closable);
  gtk_window_set_keep_above(win, o.always_on_top);
  // Above and below exclude each other; when both are asked for, above wins.
  gtk_window_set_keep_below(win, o.always_on_bottom && !o.always_on_top);
  gtk_window_set_skip_taskbar_hint(win, o.skip_taskbar);
  gtk_window_set_skip_pager_hint(win, o.skip_taskbar);
  gtk_window_set_accept_focus(win, o.focusable);
  gtk_window_set_focus_on_map(win, o.focus && o.focusable);
  if (o.center) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  // The size is in logical pixels and is rounded, with 1 as the least that GTK accepts: 799.6
  // becomes 800 and 0.2 becomes 1.
  if (o.size)
    gtk_window_set_default_size(win, std::max(1, int(std::lround(o.size->width))),
                                std::max(1, int(std::lround(o.size->height))));
  if (o.position) gtk_window_move(win, int(std::lround(o.position->x)), int(std::lround(o.position->y)));
  min_size_ = o.min_size;
  apply_min_max();
  if (auto* icon = app_.config().context.default_icon_png ? &*app_.config().context.default_icon_png : nullptr) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // An icon that cannot be decoded is left out, and the window is still built.
    if (gdk_pixbuf_loader_write(loader, icon->data(), icon->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pix = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(win, pix);
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }
  if (o.transparent) {
    // An alpha channel needs a visual that has one, and GTK takes it up when the window is
    // realized, so this must come before that step. On a screen without such a visual the window
    // keeps its normal one.
    GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_));
    if (rgba) gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
  }

  content_ = webkit_user_content_manager_new();
  // The script knows the window's label and runs before the page's own scripts. The allow list and
  // the top-frame setting limit it to application pages in the main frame, so embedded frames do
  // not receive it.
  std::string script = channel_script(o.label);
  std::string pages = std::string(kOrigin) + "/*";
  const char* allow[] = {pages.c_str(), nullptr};
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
  // The variant with a reply lets on_message() return a value to the page later, which commands
  // answered from other threads depend on.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, "plinkard", nullptr);
  // The message signal carries no view: each view has its own manager, and this window as user data.
  g_signal_connect(content_, "script-message-with-reply-received::plinkard", G_CALLBACK(&GtkWin::on_message), this);

  WebKitSettings* settings = webkit_settings_new();
  g_object_set(settings, "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
               "enable-back-forward-navigation-gestures", FALSE, nullptr);
  // The context and the content manager can be set only while the view is being constructed, hence
  // the general constructor. Sharing the context gives the windows the same storage and the same
  // scheme handler.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(), "user-content-manager",
                                       content_, "settings", settings, nullptr));
  g_object_unref(settings);
  // White unless the options say otherwise, and transparency goes before a background colour.
  // Colour parts from 0 to 255 become 0 to 1, so 51 turns into 0.2.
  GdkRGBA bg{1, 1, 1, 1};
  if (o.transparent) bg = {0, 0, 0, 0};
  else if (o.background)
    bg = {o.background->r / 255.0, o.background->g / 255.0, o.background->b / 255.0, o.background->a / 255.0};
  webkit_web_view_set_background_color(view_, &bg);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkWin::on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkWin::on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkWin::on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkWin::on_state), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkWin::on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(&GtkWin::on_focus_out), this);
  g_signal_connect(window_, "show", G_CALLBACK(&GtkWin::on_show), this);
  g_signal_connect(window_, "hide", G_CALLBACK(&GtkWin::on_hide), this);
  g_signal_connect(window_, "realize", G_CALLBACK(&GtkWin::on_realize), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(&GtkWin::on_scale), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(&GtkWin::on_uri), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkWin::on_load), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWin::on_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&GtkWin::on_create), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkWin::on_crashed), this);

  {
    // The values the window starts with go into the cache now, so the getters are right before the
    // first signal arrives.
    std::lock_guard<std::mutex> g(mutex_);
    cache_.title = o.title;
    cache_.decorated = o.decorations;
    cache_.resizable = o.resizable;
    cache_.above = o.always_on_top;
  }
  gtk_widget_show(GTK_WIDGET(view_));
  // Realizing creates the native window without showing it. A window that starts hidden then has a
  // position and a scale to read, and on_realize() can apply its shape.
  gtk_widget_realize(window_);
  if (o.maximized) gtk_window_maximize(win);
  if (o.fullscreen) gtk_window_fullscreen(win);
  {
    std::lock_guard<std::mutex> g(mutex_);
    cache_.maximized = o.maximized;
    cache_.fullscreen = o.fullscreen;
  }
  // Fills in the geometry without events, as nobody has yet been told of an earlier size or
  // position.
  refresh_geometry(false);

  // Leading slashes are removed and one is put back, so "page.html" and "/page.html" lead to the
  // same address. An empty path gives the origin with a slash.
  std::string path = o.url;
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  std::string url = std::string(kOrigin) + "/" + path;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Set before loading, so that url() has an answer even before WebKit reports the address.
    cache_.url = url;
  }
  webkit_web_view_load_uri(view_, url.c_str());
  if (o.visible) gtk_widget_show(window_);
  return {};
}

// The common path of the window's setters. `f` runs on the main thread, where GTK may be used, and
// its status comes back to the caller. The shared pointer keeps the object alive until then.
Status GtkWin::change(std::function<Status(GtkWin&)> f) {
  if (destroyed_.load()) return error(kGone);
  auto self = shared_from_this();
  auto r = app_.run_on_main([self, f = std::move(f)]() -> Status {
    // Checked a second time, because the window may be destroyed between the call on a worker
    // thread and its turn on the main thread. The widget pointer would no longer be valid.
    if (self->destroyed_.load()) return error(kGone);
    return f(*self);
  });
  if (!r) return error(r.error());
  return *r;
}

// Reads size, position and scale from GTK, stores them in physical pixels, and reports what
// differs from the values before. build() passes false to fill the cache silently.
void GtkWin::refresh_geometry(bool raise_events) {
  if (destroyed_.load() || !window_) return;
  int scale = gtk_widget_get_scale_factor(window_);
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  PhysicalSize inner{std::uint32_t(std::max(0, w * scale)), std::uint32_t(std::max(0, h * scale))};
  // The outer size starts as the inner one and is replaced when a native window exists. With an
  // inner size of 800 by 600 and a frame that adds 30 on top, it becomes 800 by 630.
  PhysicalSize outer = inner;
  PhysicalPosition ip, op;
  if (GdkWindow* gdk = gtk_widget_get_window(window_)) {
    int x = 0, y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    ip = {x * scale, y * scale};
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    op = {frame.x * scale, frame.y * scale};
    outer = {std::uint32_t(std::max(0, frame.width * scale)), std::uint32_t(std::max(0, frame.height * scale))};
    // A frame smaller than its content makes no sense, so the inner size is used for both.
    if (outer.width < inner.width || outer.height < inner.height) outer = inner;
  }
  bool moved, resized, rescaled;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // The comparison must come before the cache is overwritten. Its results are kept in locals
    // because the events are raised after the lock is released: a handler may call inner_size(),
    // which takes the same mutex.
    moved = cache_.outer_pos != op;
    resized = cache_.inner != inner;
    rescaled = cache_.scale != scale;
    cache_.scale = scale;
    cache_.inner = inner;
    cache_.outer = outer;
    cache_.inner_pos = ip;
    cache_.outer_pos = op;
  }
  if (!raise_events) return;
  // The scale change goes first, so a handler knows the new factor when the Moved and Resized
  // events that may follow reach it.
  if (rescaled) {
    WindowEvent ev{WindowEventKind::ScaleFactorChanged};
    ev.scale_factor = scale;
    ev.size = inner;
    app_.window_event(*this, ev);
  }
  if (moved) {
    WindowEvent ev{WindowEventKind::Moved};
    ev.position = op;
    app_.window_event(*this, ev);
  }
  if (resized) {
    WindowEvent ev{WindowEventKind::Resized};
    ev.size = inner;
    app_.window_event(*this, ev);
  }
}

// The minimum comes from min_size_, which can change while the window lives, and the maximum from
// the options. Both are logical and at least 1. GTK replaces the hints as a whole, so they are set
// together each time.
void GtkWin::apply_min_max() {
  GdkGeometry geo{};
  int mask = 0;
  if (min_size_) {
    geo.min_width = std::max(1, int(std::lround(min_size_->width)));
    geo.min_height = std::max(1, int(std::lround(min_size_->height)));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (options_.max_size) {
    geo.max_width = std::max(1, int(std::lround(options_.max_size->width)));
    geo.max_height = std::max(1, int(std::lround(options_.max_size->height)));
    mask |= GDK_HINT_MAX_SIZE;
  }
  // With neither limit, null and an empty mask remove the hints that were set before.
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, mask ? &geo : nullptr, GdkWindowHints(mask));
}

void GtkWin::apply_shapes() {
  GdkWindow* gdk = window_ ? gtk_widget_get_window(window_) : nullptr;
  // Before the window is realized there is nothing to shape. The wish stays in region_ and
  // ignore_cursor_, and on_realize() calls this again.
  if (!gdk) return;
  int scale = gtk_widget_get_scale_factor(window_);
  if (region_.empty()) {
    // A null region takes the shape away and gives back the full rectangle; an empty region would
    // hide the window.
    gdk_window_shape_combine_region(gdk, nullptr, 0, 0);
  } else {
    std::vector<PhysicalPosition> logical = region_;
    // GDK shapes are in logical pixels and the stored outline is physical. The division drops the
    // remainder: at scale 2, a corner at 101, 60 becomes 50, 30.
    for (auto& p : logical) p = {p.x / std::max(1, scale), p.y / std::max(1, scale)};
    cairo_region_t* region = cairo_region_create();
    for (const auto& r : polygon_rects(logical)) {
      cairo_rectangle_int_t rect{r.position.x, r.position.y, int(r.size.width), int(r.size.height)};
      cairo_region_union_rectangle(region, &rect);
    }
    gdk_window_shape_combine_region(gdk, region, 0, 0);
    cairo_region_destroy(region);
  }
  // With an empty input region no point of the window takes the mouse, so clicks go to what lies
  // below. Null in the other branch makes the visible shape take input again.
  if (ignore_cursor_) {
    cairo_region_t* none = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk, none, 0, 0);
    cairo_region_destroy(none);
  } else {
    gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
  }
}

Result<std::optional<Monitor>> GtkWin::current_monitor() const {
  if (destroyed_.load()) return error(kGone);
  // Works from the cached outer frame and the stored monitor list and asks GTK nothing, so a
  // worker thread can call it.
  Cache c = snapshot();
  return monitor_for(app_.monitors(), PhysicalRect{c.outer_pos, c.outer});
}

Status GtkWin::show() {
  return change([](GtkWin& w) -> Status {
    gtk_widget_show(w.window_);
    // The lock is taken after the GTK call, here and in the setters below. Showing emits the
    // "show" signal at once, and on_show() takes the same mutex; holding it across the call would
    // lock this thread against itself.
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.visible = true;
    return {};
  });
}

Status GtkWin::hide() {
  return change([](GtkWin& w) -> Status {
    gtk_widget_hide(w.window_);
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.visible = false;
    w.cache_.focused = false;
    return {};
  });
}

Status GtkWin::set_focus() {
  return change([](GtkWin& w) -> Status {
    gtk_window_present(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    // Presenting a window also shows it if it was hidden.
    w.cache_.visible = true;
    return {};
  });
}

// Without a window manager nothing answers these requests, so the cache takes
// the asked-for state at once; a manager's state events then confirm it.
Status GtkWin::minimize() {
  return change([](GtkWin& w) -> Status {
    gtk_window_iconify(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.minimized = true;
    // A minimized window does not keep the focus, so the cache drops it without waiting for an
    // event.
    w.cache_.focused = false;
    return {};
  });
}

Status GtkWin::unminimize() {
  return change([](GtkWin& w) -> Status {
    gtk_window_deiconify(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.minimized = false;
    return {};
  });
}

Status GtkWin::maximize() {
  return change([](GtkWin& w) -> Status {
    gtk_window_maximize(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.maximized = true;
    return {};
  });
}

Status GtkWin::unmaximize() {
  return change([](GtkWin& w) -> Status {
    gtk_window_unmaximize(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.maximized = false;
    return {};
  });
}

void GtkWin::close_request() {
  if (destroyed_.load()) return;
  // The handler may destroy this window, and the list may hold the last other reference to it.
  // This one keeps the object valid until the check below.
  auto self = shared_from_this();
  WindowEvent ev{WindowEventKind::CloseRequested};
  app_.window_event(*this, ev);
  // Two things can stop this: the handler kept the window, or it has already destroyed it.
  // Destroying leads through on_destroy() to on_destroyed(), which does the rest.
  if (!ev.close_prevented && !destroyed_.load()) gtk_widget_destroy(window_);
}

// Asks the window handler first, so success means that the request was made and the window may
// still be open. destroy() does not ask.
Status GtkWin::close() {
  return change([](GtkWin& w) -> Status {
    w.close_request();
    return {};
  });
}

Status GtkWin::destroy() {
  return change([](GtkWin& w) -> Status {
    gtk_widget_destroy(w.window_);
    return {};
  });
}

// Accepts either unit and works in logical pixels, as GTK does. At scale 2 a physical size of 1000
// by 601 becomes 500 by 300.5, is rounded to 500 by 301, and is cached as 1000 by 602.
Status GtkWin::set_size(const Size& size) {
  return change([size](GtkWin& w) -> Status {
    int scale = std::max(1, gtk_widget_get_scale_factor(w.window_));
    double lw, lh;
    if (auto* p = std::get_if<PhysicalSize>(&size)) lw = double(p->width) / scale, lh = double(p->height) / scale;
    else lw = std::get<LogicalSize>(size).width, lh = std::get<LogicalSize>(size).height;
    int iw = std::max(1, int(std::lround(lw))), ih = std::max(1, int(std::lround(lh)));
    // The minimum is applied here too, so that the cached size below agrees with what GTK will
    // allow.
    if (w.min_size_)
      iw = std::max(iw, int(std::lround(w.min_size_->width))), ih = std::max(ih, int(std::lround(w.min_size_->height)));
    gtk_window_resize(GTK_WINDOW(w.window_), iw, ih);
    std::lock_guard<std::mutex> g(w.mutex_);
    // The new size is stored at once, so a read right after this call sees it. Later configure
    // events replace it with what the window system granted, including the frame.
    w.cache_.inner = {std::uint32_t(iw * scale), std::uint32_t(ih * scale)};
    w.cache_.outer = w.cache_.inner;
    return {};
  });
}

// The limit is kept in logical pixels, so a physical one is divided by the present scale. At scale
// 2, 800 by 600 is kept as 400 by 300. No value removes the limit.
Status GtkWin::set_min_size(const std::optional<Size>& size) {
  return change([size](GtkWin& w) -> Status {
    int scale = std::max(1, gtk_widget_get_scale_factor(w.window_));
    if (!size) w.min_size_.reset();
    else if (auto* p = std::get_if<PhysicalSize>(&*size))
      w.min_size_ = LogicalSize{double(p->width) / scale, double(p->height) / scale};
    else w.min_size_ = std::get<LogicalSize>(*size);
    w.apply_min_max();
    return {};
  });
}

Status GtkWin::set_position(const Position& position) {
  return change([position](GtkWin& w) -> Status {
    int scale = std::max(1, gtk_widget_get_scale_factor(w.window_));
    double lx, ly;
    if (auto* p = std::get_if<PhysicalPosition>(&position)) lx = double(p->x) / scale, ly = double(p->y) / scale;
    else lx = std::get<LogicalPosition>(position).x, ly = std::get<LogicalPosition>(position).y;
    // Fractions are rounded and extreme values limited by to_i32(), because GTK takes integers. At
    // scale 2 a physical x of -3 is -1.5, moves the window to -2, and is cached as -4.
    gtk_window_move(GTK_WINDOW(w.window_), to_i32(lx), to_i32(ly));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.outer_pos = w.cache_.inner_pos = {to_i32(lx) * scale, to_i32(ly) * scale};
    return {};
  });
}

Status GtkWin::center() {
  return change([](GtkWin& w) -> Status {
    GdkDisplay* display = gtk_widget_get_display(w.window_);
    GdkWindow* native = gtk_widget_get_window(w.window_);
    // The monitor is searched in steps: the one the window is on, then the primary one, then the
    // first in the list.
    GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native) : nullptr;
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) {
      // Nothing to measure against: the window system places it when shown.
      gtk_window_set_position(GTK_WINDOW(w.window_), GTK_WIN_POS_CENTER);
      return {};
    }
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(w.window_), &width, &height);
    // Half of the spare room goes on each side of the work area, so panels are left out. For a
    // window of 800 by 600 in a work area at 0, 30 of 1920 by 1050, x is 560 and y is 30 + 225 =
    // 255.
    int x = work.x + (work.width - width) / 2, y = work.y + (work.height - height) / 2;
    gtk_window_move(GTK_WINDOW(w.window_), x, y);
    int scale = std::max(1, gtk_widget_get_scale_factor(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.outer_pos = w.cache_.inner_pos = {x * scale, y * scale};
    return {};
  });
}

Status GtkWin::set_fullscreen(bool on) {
  return change([on](GtkWin& w) -> Status {
    if (on) gtk_window_fullscreen(GTK_WINDOW(w.window_));
    else gtk_window_unfullscreen(GTK_WINDOW(w.window_));
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.fullscreen = on;
    return {};
  });
}

Status GtkWin::set_always_on_top(bool on) {
  return change([on](GtkWin& w) -> Status {
    gtk_window_set_keep_above(GTK_WINDOW(w.window_), on);
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.above = on;
    return {};
  });
}

Status GtkWin::set_skip_taskbar(bool on) {
  return change([on](GtkWin& w) -> Status {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w.window_), on);
    // The taskbar and the pager have separate hints; both are set so that the window is missing
    // from both, as in build().
    gtk_window_set_skip_pager_hint(GTK_WINDOW(w.window_), on);
    return {};
  });
}

Status GtkWin::set_focusable(bool on) {
  return change([on](GtkWin& w) -> Status {
    gtk_window_set_accept_focus(GTK_WINDOW(w.window_), on);
    // A window that may not take the focus should not ask for it when it appears, so both settings
    // follow the same switch.
    gtk_window_set_focus_on_map(GTK_WINDOW(w.window_), on);
    return {};
  });
}

Status GtkWin::set_resizable(bool on) {
  return change([on](GtkWin& w) -> Status {
    gtk_window_set_resizable(GTK_WINDOW(w.window_), on);
    std::lock_guard<std::mutex> g(w.mutex_);
    w.cache_.resizable = on;
    return {};
  });
}

// X11 draws no shadow of its own around an undecorated window.
Status GtkWin::set_shadow(bool) {
  return change([](GtkWin&) -> Status { return {}; });
}

Status GtkWin::set_ignore_cursor_events(bool on) {
  return change([on](GtkWin& w) -> Status {
    // The flag is stored first because apply_shapes() works from the stored state and sets both
    // shapes anew.
    w.ignore_cursor_ = on;
    w.apply_shapes();
    return {};
  });
}

Status GtkWin::set_region(const std::vector<PhysicalPosition>& polygon) {
  return change([polygon](GtkWin& w) -> Status {
    w.region_ = polygon;
    w.apply_shapes();
    return {};
  });
}

// An undecorated GTK window has no native frame to suppress.
Status GtkWin::suppress_native_border() {
  return change([](GtkWin&) -> Status { return {}; });
}

// GTK windows on X11 have no animated transitions of their own.
Status GtkWin::set_transitions_enabled(bool) {
  return change([](GtkWin&) -> Status { return {}; });
}

// On the main thread the script starts at once, elsewhere it is queued with the shared pointer
// holding the window. Success means started or queued: no callback is given, so errors inside the
// script are not reported here.
Status GtkWin::run_script(std::string script) {
  if (app_.is_main_thread()) {
    if (destroyed_.load()) return error(kGone);
    webkit_web_view_evaluate_javascript(view_, script.data(), gssize(script.size()), nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    return {};
  }
  auto self = shared_from_this();
  return app_.post_to_main([self, script = std::move(script)] {
    // The window may have been destroyed while the task waited, and the view with it.
    if (self->destroyed_.load()) return;
    webkit_web_view_evaluate_javascript(self->view_, script.data(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  });
}

Status GtkWin::emit(const std::string& event, const Json& payload) {
  if (destroyed_.load()) return error(kGone);
  {
    std::lock_guard<std::mutex> g(mutex_);
    // This saves a script run for events no page asked for. It counts as success, because having
    // no listener is a normal state.
    if (!listeners_.count(event)) return {};  // nobody on the page listens
  }
  return run_script(event_script(event, payload));
}

Status GtkWin::post_message(const std::string& json_text) {
  if (destroyed_.load()) return error(kGone);
  {
    std::lock_guard<std::mutex> g(mutex_);
    // During a load the script would reach a page that is going away or not ready, and on a
    // foreign address it must not run at all.
    if (!cache_.page_ready || !is_app_url(cache_.url)) return error(kNoMessages);
  }
  // The text becomes part of a script: it must be one JSON value and nothing else.
  if (!accept_json_limited(json_text)) return error("The page message is not valid JSON.");
  return run_script(message_script(json_text));
}

Status GtkWin::start_dragging() {
  return change([](GtkWin& w) -> Status {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(w.window_));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    int x = 0, y = 0;
    if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
    // The window manager takes over the move from here. It needs the button that is held, 1 for
    // the left one, the pointer's place on the screen, and the time of the event that started it.
    gtk_window_begin_move_drag(GTK_WINDOW(w.window_), 1, x, y, gtk_get_current_event_time());
    return {};
  });
}

// Must be called on the main thread. The body runs as an async function, so it can use return and
// await, and `done` gets either the result as JSON text or an error message.
void GtkWin::evaluate(const std::string& body, std::function<void(bool, std::string)> done) {
  if (destroyed_.load()) return done(false, kGone);
  // The C callback can carry only a pointer, so the function moves to the heap. The unique pointer
  // inside the callback deletes it on both ways out.
  auto* held = new std::function<void(bool, std::string)>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), gssize(body.size()), nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool, std::string)>> cb(
            static_cast<std::function<void(bool, std::string)>*>(data));
        GError* err = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &err);
        if (!value) {
          std::string text = err ? err->message : "evaluation failed";
          if (err) g_error_free(err);
          return (*cb)(false, text);
        }
        // Undefined has no form in JSON and is reported as "null", as is a value that cannot be
        // converted.
        std::string out = "null";
        if (!jsc_value_is_undefined(value)) {
          if (char* json = jsc_value_to_json(value, 0)) {
            out = json;
            g_free(json);
          }
        }
        g_object_unref(value);
        (*cb)(true, out);
      },
      held);
}

// Takes one command call from the page, checks its form and its origin, and passes it to the
// router. Bad calls are answered too, because the page waits for a reply.
void GtkWin::on_call(JSCValue* value, WebKitScriptMessageReply* reply) {
  JSCContext* context = jsc_value_get_context(value);
  // Answers may come from any thread; the page is answered on the main thread.
  struct Pending {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };
  // Both objects get a reference of their own, since the answer may come long after this signal
  // handler has returned.
  auto pending =
      std::make_shared<Pending>(Pending{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))});
  GtkApp* app = &app_;
  // Sends the reply and gives both references back, so it may run once per call. It must be on the
  // main thread, as it uses the page's script context.
  auto send = [pending](const std::string& text) {
    JSCValue* v = jsc_value_new_string(pending->context, text.c_str());
    webkit_script_message_reply_return_value(pending->reply, v);
    g_object_unref(v);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
  };
  Answer answer([app, send](bool ok, const Json& v) {
    // The text is built on the answering thread, so nothing of the JSON value is needed when the
    // queued task runs later.
    std::string text = reply_text(ok, v);
    if (app->is_main_thread()) return send(text);
    (void)app->post_to_main([send, text] { send(text); });
  });

  std::string page;
  {
    std::lock_guard<std::mutex> g(mutex_);
    page = cache_.url;
  }
  // The view knows the present address better than the cache, which is the fallback when it has
  // none. The origin check below depends on this value.
  if (const char* live = webkit_web_view_get_uri(view_)) page = live;
  if (!jsc_value_is_string(value)) return void(answer.reject("The command call is malformed."));
  char* raw = jsc_value_to_string(value);
  std::string message = raw ? raw : "";
  g_free(raw);
  auto call = split_call(message);
  if (!call) return void(answer.reject("The command call is malformed."));
  // Only the app's own pages may reach the shell.
  if (!is_app_url(page)) return void(answer.reject("Command " + call->first + " not allowed from this page"));
  Invocation inv{call->first, call->second, options_.label, answer};
  GtkApp* a = &app_;
  // The router gets builtin() as a function to call for commands of the framework itself; the
  // invocation carries the label by which builtin() finds this window again.
  route_invocation(app_, std::move(inv), [a](AppHandle&, Invocation& i) { return a->builtin(i); });
}

void GtkWin::on_destroyed() {
  // The exchange lets the first call through and turns later ones away, so the references below
  // are given back once.
  if (destroyed_.exchange(true)) return;
  // window_gone() takes this window off the application's list, which may hold the last reference.
  // This one keeps the object alive to the end of the function.
  auto self = shared_from_this();
  // GTK may still signal while it takes the widgets apart; this object may be gone by then.
  g_signal_handlers_disconnect_by_data(window_, this);
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  if (content_) {
    g_signal_handlers_disconnect_by_data(content_, this);
    // Gives back the reference from build(). The pointer is cleared so that it cannot be used
    // again.
    g_object_unref(content_);
    content_ = nullptr;
  }
  {
    std::lock_guard<std::mutex> g(mutex_);
    cache_.visible = false;
    cache_.focused = false;
    cache_.page_ready = false;
    listeners_.clear();
  }
  // Comes last: the handlers it calls find the flag set and the cache already cleared.
  app_.window_gone(self);
}

gboolean GtkWin::on_delete(GtkWidget*, GdkEvent*, gpointer p) {
  static_cast<GtkWin*>(p)->close_request();
  return TRUE;  // we destroy it ourselves unless the handler kept it
}

void GtkWin::on_destroy(GtkWidget*, gpointer p) { static_cast<GtkWin*>(p)->on_destroyed(); }

// Fires for moves and for size changes alike, often many times during a drag. The comparison in
// refresh_geometry() keeps repeats without a difference from raising events.
gboolean GtkWin::on_configure(GtkWidget*, GdkEventConfigure*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  // The size GTK reports is updated after this signal; read it once it settled.
  std::weak_ptr<GtkWin> weak = self->shared_from_this();
  (void)self->app_.post_to_main([weak] {
    if (auto w = weak.lock()) w->refresh_geometry(true);
  });
  return FALSE;
}

gboolean GtkWin::on_state(GtkWidget*, GdkEventWindowState* e, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  std::lock_guard<std::mutex> g(self->mutex_);
  auto has = [e](GdkWindowState s) { return (e->new_window_state & s) != 0; };
  // Only the bits named in the mask have changed. The others are left alone, so a state just
  // requested by a setter is not overwritten by an unrelated event.
  if (e->changed_mask & GDK_WINDOW_STATE_ICONIFIED) self->cache_.minimized = has(GDK_WINDOW_STATE_ICONIFIED);
  if (e->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) self->cache_.maximized = has(GDK_WINDOW_STATE_MAXIMIZED);
  if (e->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) self->cache_.fullscreen = has(GDK_WINDOW_STATE_FULLSCREEN);
  if (e->changed_mask & GDK_WINDOW_STATE_ABOVE) self->cache_.above = has(GDK_WINDOW_STATE_ABOVE);
  return FALSE;
}

gboolean GtkWin::on_focus_in(GtkWidget*, GdkEvent*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  {
    std::lock_guard<std::mutex> g(self->mutex_);
    // A repeated signal without a change raises no event. The braces end the lock before the
    // handler runs, since it may call getters that need the same mutex.
    if (self->cache_.focused) return FALSE;
    self->cache_.focused = true;
  }
  WindowEvent ev{WindowEventKind::Focused};
  ev.focused = true;
  self->app_.window_event(*self, ev);
  return FALSE;
}

gboolean GtkWin::on_focus_out(GtkWidget*, GdkEvent*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  {
    std::lock_guard<std::mutex> g(self->mutex_);
    // Also true when hide() or minimize() has already cleared the flag; the signal that follows
    // then raises no event.
    if (!self->cache_.focused) return FALSE;
    self->cache_.focused = false;
  }
  WindowEvent ev{WindowEventKind::Focused};
  ev.focused = false;
  self->app_.window_event(*self, ev);
  return FALSE;
}

// Covers changes that do not come through show(), such as the first showing at the end of build(),
// which calls GTK directly.
void GtkWin::on_show(GtkWidget*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  std::lock_guard<std::mutex> g(self->mutex_);
  self->cache_.visible = true;
}

void GtkWin::on_hide(GtkWidget*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  std::lock_guard<std::mutex> g(self->mutex_);
  self->cache_.visible = false;
  self->cache_.focused = false;
}

void GtkWin::on_realize(GtkWidget*, gpointer p) { static_cast<GtkWin*>(p)->apply_shapes(); }

void GtkWin::on_scale(GObject*, GParamSpec*, gpointer p) { static_cast<GtkWin*>(p)->refresh_geometry(true); }

void GtkWin::on_uri(GObject*, GParamSpec*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  const char* uri = webkit_web_view_get_uri(self->view_);
  // Addresses can change without a load, for example through the page's history, so this signal is
  // followed in addition to on_load().
  std::lock_guard<std::mutex> g(self->mutex_);
  self->cache_.url = uri ? uri : "";
}

void GtkWin::on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  const char* uri = webkit_web_view_get_uri(view);
  std::lock_guard<std::mutex> g(self->mutex_);
  if (uri) self->cache_.url = uri;
  // The order of a load is started, committed, finished. Clearing at the start and not at the
  // commit keeps the listeners that the new page registers while it is still loading.
  if (event == WEBKIT_LOAD_STARTED) {
    // A new document: the old one's listeners are gone with it.
    self->cache_.page_ready = false;
    self->listeners_.clear();
  } else if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) {
    // A page from elsewhere leaves this false, so post_message() refuses it.
    self->cache_.page_ready = uri && is_app_url(uri);
  }
}

gboolean GtkWin::on_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Requests for a new window are dropped, whatever their address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decisions, such as those about a response, are left to WebKit's default by returning
  // FALSE. TRUE below means that the decision was made here.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // A dropped file or a link to elsewhere never replaces the interface.
  if (uri && is_app_url(uri)) webkit_policy_decision_use(decision);
  else webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Returning no widget refuses the page's request for another view.
GtkWidget* GtkWin::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void GtkWin::on_crashed(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  log::warn("framework", "The page of window " + self->options_.label + " ended unexpectedly; reloading it.");
  // The reload runs through on_load(), which clears the listeners of the lost page and marks the
  // new one ready.
  webkit_web_view_reload(view);
}

gboolean GtkWin::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer p) {
  static_cast<GtkWin*>(p)->on_call(value, reply);
  // TRUE tells WebKit that the reply is taken care of, even though it may be sent later.
  return TRUE;
}

// ---- menus and tray: implementation ------------------------------------------------

GtkMenuImpl::~GtkMenuImpl() {
  if (widget_) g_object_unref(widget_);
}

// Changes the list under the lock and marks the widget as outdated without touching GTK, so it
// works from other threads too. The change shows the next time the menu is opened.
Status GtkMenuImpl::edit(const std::function<void(std::vector<MenuItem>&)>& f) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    f(items_);
    stale_ = true;
  }
  return {};
}

GtkWidget* GtkMenuImpl::widget() {
  std::vector<MenuItem> items;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // An unchanged menu is used again. Otherwise the items are copied and the mark is cleared
    // under one lock, so an edit that arrives during the rebuild sets it again and is picked up
    // next time.
    if (!stale_ && widget_) return widget_;
    stale_ = false;
    items = items_;
  }
  if (widget_) {
    // Destroying takes the old menu apart together with its entries; the reference that kept the
    // object itself is given back after that.
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
  }
  widget_ = gtk_menu_new();
  // New widgets start with a floating reference. Sinking it makes the reference ours, to be
  // released at the next rebuild or in the destructor.
  g_object_ref_sink(widget_);
  for (const MenuItem& item : items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
    gtk_widget_set_sensitive(entry, item.enabled);
    // The entry owns a copy of its id, freed together with it. The signal handler can then work
    // without this menu object or its list.
    g_object_set_data_full(G_OBJECT(entry), "plinkard-id", g_strdup(item.id.c_str()), g_free);
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkMenuItem* mi, gpointer app) {
                       const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(mi), "plinkard-id"));
                       std::string copy = id ? id : "";
                       auto* a = static_cast<GtkApp*>(app);
                       // After the menu has closed, not inside its signal.
                       (void)a->post_to_main([a, copy] { a->menu_selected(copy); });
                     }),
                     &app_);
    gtk_menu_shell_append(GTK_MENU_SHELL(widget_), entry);
    gtk_widget_show(entry);
  }
  return widget_;
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

GtkTrayImpl::~GtkTrayImpl() {
  if (icon_) {
    // The signals are cut before our reference is released, because the icon would otherwise still
    // hold a pointer to this object.
    g_signal_handlers_disconnect_by_data(icon_, this);
    gtk_status_icon_set_visible(icon_, FALSE);
    g_object_unref(icon_);
  }
}

Status GtkTrayImpl::build() {
  // The icon comes from the tray's own options, then from the application's default, and then from
  // a named icon of the desktop theme. An image that cannot be decoded also leads to the named
  // one.
  const std::vector<std::uint8_t>* png = options_.icon_png ? &*options_.icon_png : nullptr;
  if (!png && app_.config().context.default_icon_png) png = &*app_.config().context.default_icon_png;
  GdkPixbuf* pixbuf = nullptr;
  if (png) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    bool ok = gdk_pixbuf_loader_write(loader, png->data(), png->size(), nullptr);
    // The loader must be closed before it is released, so the call stands first and runs even when
    // writing failed. Success needs both steps.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    if (ok && gdk_pixbuf_loader_get_pixbuf(loader))
      pixbuf = GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader)));
    g_object_unref(loader);
  }
  icon_ = pixbuf ? gtk_status_icon_new_from_pixbuf(pixbuf) : gtk_status_icon_new_from_icon_name("audio-x-generic");
  if (pixbuf) g_object_unref(pixbuf);
  if (!icon_) return error("Could not create the tray icon.");
  gtk_status_icon_set_title(icon_, app_.config().context.product_name.value_or("Plinkard").c_str());
  if (!options_.tooltip.empty()) gtk_status_icon_set_tooltip_text(icon_, options_.tooltip.c_str());
  // Press and release share one handler, which tells them apart by the event type.
  g_signal_connect(icon_, "button-press-event", G_CALLBACK(&GtkTrayImpl::on_button), this);
  g_signal_connect(icon_, "button-release-event", G_CALLBACK(&GtkTrayImpl::on_button), this);
  gtk_status_icon_set_visible(icon_, TRUE);
  return {};
}

Status GtkTrayImpl::set_tooltip(const std::string& text) {
  auto r = app_.run_on_main([this, text] { gtk_status_icon_set_tooltip_text(icon_, text.c_str()); });
  if (!r) return error(r.error());
  return {};
}

Status GtkTrayImpl::set_menu(MenuPtr menu) {
  // Storing the menu is enough, since on_button() reads it at the next click. No menu means that a
  // click opens none.
  auto r = app_.run_on_main([this, menu] { options_.menu = menu; });
  if (!r) return error(r.error());
  return {};
}

Status GtkTrayImpl::set_visible(bool visible) {
  auto r = app_.run_on_main([this, visible] { gtk_status_icon_set_visible(icon_, visible); });
  if (!r) return error(r.error());
  return {};
}

gboolean GtkTrayImpl::on_button(GtkStatusIcon* icon, GdkEventButton* e, gpointer p) {
  auto* self = static_cast<GtkTrayImpl*>(p);
  if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;  // no double clicks
  TrayClick click;
  // Button 3 is right and 2 is middle; other numbers count as left.
  click.button = e->button == 3 ? MouseButton::Right : e->button == 2 ? MouseButton::Middle : MouseButton::Left;
  click.state = e->type == GDK_BUTTON_PRESS ? ButtonState::Down : ButtonState::Up;
  // GDK reports logical pixels; monitors and placement are physical.
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gdk_display_get_default(), int(e->x_root), int(e->y_root));
  // The scale is that of the monitor under the pointer, or 1 when none is found. A click at 100.5,
  // 20 on a monitor of scale 2 is reported as 201, 40.
  const int s = monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
  click.position = {to_i32(e->x_root * s), to_i32(e->y_root * s)};
  GdkRectangle area{};
  // Not every desktop tells where the icon is; the icon's rectangle then keeps its initial value.
  if (gtk_status_icon_get_geometry(icon, nullptr, &area, nullptr))
    click.icon = {{area.x * s, area.y * s},
                  {std::uint32_t(std::max(0, area.width) * s), std::uint32_t(std::max(0, area.height) * s)}};
  // The click handler runs before the menu is looked at, so a menu it sets is the one that opens
  // for this same click.
  if (self->options_.on_click) self->options_.on_click(self->app_, click);
  bool wants_menu =
      click.button == MouseButton::Right || (click.button == MouseButton::Left && self->options_.menu_on_left_click);
  // The menu opens on the press. The release that follows reaches this handler too and would open
  // it a second time.
  if (click.state == ButtonState::Down && wants_menu && self->options_.menu) {
    // The cast is unchecked, so the menu must be one made by create_menu() of this backend.
    auto menu = std::static_pointer_cast<GtkMenuImpl>(self->options_.menu);
    gtk_menu_popup(GTK_MENU(menu->widget()), nullptr, nullptr, gtk_status_icon_position_menu, icon, e->button, e->time);
  }
  return TRUE;
}

G_GNUC_END_IGNORE_DEPRECATIONS

// ---- the platform -----------------------------------------------------------------

class GtkPlatform final : public Platform {
 public:
  GtkPlatform(int& argc, char**& argv) : main_(std::this_thread::get_id()) {
    // Unlike gtk_init(), this reports a missing display and does not end the process. The result
    // is kept for build(), so the single-instance claim can still be made without a display.
    display_ok_ = gtk_init_check(&argc, &argv);
  }
  ~GtkPlatform() override {
    app_.reset();
    instance_.reset();
  }

  Result<bool> claim_single_instance(const std::string& identifier, const std::vector<std::string>& args,
                                     const std::string& cwd) override {
    bool handed_over = false;
    auto server = InstanceServer::claim(identifier, args, cwd, handed_over);
    if (!server) return error(server.error());
    // False is not an error: another process is already running and has taken the arguments, so
    // this one should end. With true, the server is kept for as long as the platform lives.
    if (handed_over) return false;
    instance_ = std::move(server.value());
    return true;
  }

  Result<std::shared_ptr<AppHandle>> build(AppConfig config) override {
    if (!display_ok_) return error("Could not open the display.");
    if (std::this_thread::get_id() != main_) return error("The application must be built on the main thread.");
    // Copied before the configuration is moved into the application on the next line.
    std::vector<WindowOptions> declared = config.context.windows;
    auto app = std::make_shared<GtkApp>(std::move(config), main_);
    if (Status s = app->init(); !s) return error(s.error());
    // The declared windows are created in order, on this thread. The first failure ends the start
    // with its error, and app_ stays empty.
    for (const auto& w : declared) {
      auto r = app->create_on_main(w);
      if (!r) return error(r.error());
    }
    app_ = app;
    // Second starts are connected only now, when the application exists and can take them. Without
    // a claim there is no server and this is skipped.
    if (instance_) {
      GtkApp* a = app.get();
      instance_->set_delivery([a](std::vector<std::string> args, std::string cwd) {
        return a->deliver_second_instance(std::move(args), std::move(cwd));
      });
    }
    return std::shared_ptr<AppHandle>(app);
  }

  int run(AppHandle& app, RunEventHandler on_run_event) override {
    // The cast is unchecked: the handle must be one that build() returned.
    return static_cast<GtkApp&>(app).run(std::move(on_run_event));
  }

 private:
  std::thread::id main_;
  bool display_ok_ = false;
  std::unique_ptr<InstanceServer> instance_;
  std::shared_ptr<GtkApp> app_;
};

}  // namespace

std::unique_ptr<Platform> make_platform(int& argc, char**& argv) { return std::make_unique<GtkPlatform>(argc, argv); }

void evaluate_in_page(Window& window, const std::string& body, std::function<void(bool ok, std::string result)> done) {
  // A window of another backend gives null here and is answered through `done`, so the caller
  // hears back in the same way.
  auto* w = dynamic_cast<GtkWin*>(&window);
  if (!w) return done(false, "Not a window of this backend.");
  auto self = w->shared_from_this();
  GtkApp& app = w->app();
  if (app.is_main_thread()) return w->evaluate(body, std::move(done));
  // Shared because two places may need it: the queued task, and the line below when the task could
  // not be queued. In that last case `done` runs on the calling thread and not on the main one.
  auto shared_done = std::make_shared<std::function<void(bool, std::string)>>(std::move(done));
  Status s = app.post_to_main([self, body, shared_done] { self->evaluate(body, *shared_done); });
  if (!s) (*shared_done)(false, s.error());
}

}  // namespace plinkard::fw::gtk
