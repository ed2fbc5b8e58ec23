#pragma once
// A top-level GTK window holding one WebKit view: the state workers may read,
// the requests that run on the main thread, and the view's channel to the shell.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "plinkard/framework/framework.hpp"
#include "plinkard/framework/latest_slot.hpp"
#include "plinkard/framework/saturate.hpp"

namespace plinkard::fw::gtk::detail {

class GtkApp;
class GtkWin;

struct GFree {
  void operator()(char* p) const { g_free(p); }
};

// A page call's named texts in GVariant's serialised form of a{sv}, written
// by the thread that posts the call. The value itself is made on the main
// thread that hands it to the page: making one takes a type lookup under
// GLib's global lock, which the page's own reading of it takes there too.
struct CallArguments {
  std::unique_ptr<char, GFree> data;
  std::size_t size = 0;
};

// An event: a constant function body called in the page with its named text arguments.
struct FunctionCall {
  const char* body = nullptr;
  CallArguments arguments;
};

// A page message as a script to evaluate in the page (message_script).
struct PageScript {
  std::string text;
};

// A page message for the extension in the page's web process: its text in
// GVariant's serialised form of a string (the text and a nul).
struct PageText {
  CallArguments text;
};

// What goes to a window's page on the main thread: how events and page
// messages travel there.
using PageWork = std::variant<FunctionCall, PageScript, PageText>;

struct PageCall {
  std::shared_ptr<GtkWin> window;  // none: nothing to send
  PageWork work;
};

inline constexpr const char* kGone = "The window no longer exists.";
inline constexpr const char* kNoMessages = "The page cannot take messages.";

// What a worker thread may read about a window without touching GTK.
struct Cache {
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool fullscreen = false;
  bool above = false;
  bool resizable = true;
  bool decorated = true;
  bool page_ready = false;
  int scale = 1;
  PhysicalSize inner;
  PhysicalSize outer;
  PhysicalPosition inner_pos;
  PhysicalPosition outer_pos;
  std::string url;
  std::uint64_t address = 0;  // the stamp of `url`
  bool app_address = false;   // `url` is of the app's own origin
  bool by_extension = false;  // the page's document takes page messages through the extension
  bool pulls = false;         // the page's document reads its newest frame from the slot when it paints
  std::string title;
};

class GtkWin final : public Window, public std::enable_shared_from_this<GtkWin> {
 public:
  GtkWin(GtkApp& app, WindowOptions options) : app_(app), options_(std::move(options)) {}

  std::string label() const override { return options_.label; }

  Status build();  // main thread

  template <class T, class F>
  Result<T> read(F f) const {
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
  Status emit_text(const std::string& event, const CheckedJson& payload) override;
  // One look at the window for a delivery of a batch: Posted with `call`
  // made when its text is to go, else why it does not.
  PagePost look_for_page(const PageDelivery& delivery, PageTest test, PageCall& call);

  // main thread
  void close_request();
  Status start_dragging() override;
  Result<bool> is_always_on_top() const override {
    return read<bool>([](const Cache& c) { return c.above; });
  }
  void evaluate(const std::string& body, std::function<void(bool, std::string)> done);
  void add_listener(const std::string& event, std::uint64_t id) {
    std::lock_guard<std::mutex> g(mutex_);
    listeners_[event].insert(id);
  }
  void remove_listener(const std::string& event, std::uint64_t id) {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    it->second.erase(id);
    if (it->second.empty()) listeners_.erase(it);
  }
  bool destroyed() const { return destroyed_.load(); }
  const WindowOptions& options() const { return options_; }
  GtkApp& app() { return app_; }
  // main thread: makes the call in the page unless the window is gone
  void call(PageCall& call);
  bool messages_by_extension() const {
    std::lock_guard<std::mutex> g(mutex_);
    return cache_.by_extension;
  }

 protected:
  Status post_checked_message(const CheckedJson& message) override;

 private:
  // Runs `f` on the main thread (inline when there) unless the window is gone.
  Status change(std::function<Status(GtkWin&)> f);
  // Posts `work` to the page unless the window is gone.
  Status post_to_page(PageWork work);
  void build_view();  // main thread: the view, its channel and its signals
  void set_url_locked(std::string_view url);
  // main thread: asks the page's extension whether this document takes page messages through it.
  void greet_extension();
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
  static gboolean on_page_message(WebKitWebView*, WebKitUserMessage*, gpointer self);

  GtkApp& app_;
  WindowOptions options_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::atomic<bool> destroyed_{false};
  mutable std::mutex mutex_;
  Cache cache_;
  std::map<std::string, std::set<std::uint64_t>, std::less<>> listeners_;
  // The newest frame for the page to read when it paints; written and released under mutex_.
  std::unique_ptr<LatestSlotMemory> slot_;
  // main thread only
  std::uint64_t document_ = 0;  // counts the documents the view began to load
  std::optional<LogicalSize> min_size_;
  std::vector<PhysicalPosition> region_;
  bool ignore_cursor_ = false;
};

}  // namespace plinkard::fw::gtk::detail
