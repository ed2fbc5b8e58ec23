// The webview channel: page calls routed to the shell, events, page messages and scripts into the page.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <span>

#include <gio/gunixfdlist.h>

#include "../web-extension/messages.hpp"
#include "app.hpp"

#include "plinkard/framework/gtk.hpp"
#include "plinkard/framework/json_limit.hpp"
#include "plinkard/framework/log.hpp"

namespace plinkard::fw::gtk::detail {

// The view with the channel script injected into every page of the app's own origin.
void GtkWin::build_view() {
  const WindowOptions& o = options_;
  content_ = webkit_user_content_manager_new();
  std::string script = channel_script(o.label, software_rendering());
  std::string pages = std::string(kOrigin) + "/*";
  const char* allow[] = {pages.c_str(), nullptr};
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content_, user_script);
  webkit_user_script_unref(user_script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, "plinkard", nullptr);
  // The message signal carries no view: each view has its own manager, and this window as user data.
  g_signal_connect(content_, "script-message-with-reply-received::plinkard", G_CALLBACK(&GtkWin::on_message), this);

  WebKitSettings* settings = webkit_settings_new();
  g_object_set(settings, "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
               "enable-back-forward-navigation-gestures", FALSE, nullptr);
  // Without a compositing manager the GL-composited layers of an RGBA window come out black.
  // Without a GPU that GL runs on the CPU and redraws every layer, blurs included, on any change.
  if ((o.transparent && !gdk_screen_is_composited(gtk_widget_get_screen(window_))) || software_rendering())
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(), "user-content-manager",
                                       content_, "settings", settings, nullptr));
  g_object_unref(settings);
  GdkRGBA bg{1, 1, 1, 1};
  if (o.transparent) bg = {0, 0, 0, 0};
  else if (o.background)
    bg = {o.background->r / 255.0, o.background->g / 255.0, o.background->b / 255.0, o.background->a / 255.0};
  webkit_web_view_set_background_color(view_, &bg);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(view_, "notify::uri", G_CALLBACK(&GtkWin::on_uri), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkWin::on_load), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWin::on_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&GtkWin::on_create), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkWin::on_crashed), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(&GtkWin::on_page_message), this);
}

namespace {

// An event goes as the arguments of one constant function body: the page
// compiles nothing new for it, and the text is handed over as a string, never
// read as script. A page message comes with every frame, up to 60 times a
// second: it goes as a script whose only part that changes is the text as one
// string literal (message_script). The page takes that in about half the CPU
// of a function call with arguments, and its memory holds as it does for them.
constexpr const char* kEventBody = "window.__PLINKARD__ && window.__PLINKARD__.__event(event, text);";

using Pieces = std::span<const std::string_view>;

// GVariant's serialised form, written here for the one shape the page calls
// take (a{sv} of texts) instead of by a builder that makes a value, a type
// lookup and a lock for every part of it: a frame's arguments are then one
// buffer its texts are copied into once.
//
// A container of `body` bytes with `offsets` framing offsets: its size, the
// offsets as wide as that size needs.
std::size_t framed(std::size_t body, std::size_t offsets) {
  for (std::size_t width : {1, 2, 4})
    if (body + width * offsets <= (std::size_t(1) << (8 * width)) - 1) return body + width * offsets;
  return body + 8 * offsets;
}
std::size_t offset_width(std::size_t size) {
  return size > 0xFFFFFFFFu ? 8 : size > 0xFFFF ? 4 : size > 0xFF ? 2 : size > 0 ? 1 : 0;
}
void put_offset(char* at, std::size_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) at[i] = char((value >> (8 * i)) & 0xFF);  // little-endian
}
constexpr std::size_t align8(std::size_t n) { return (n + 7) & ~std::size_t(7); }
char* zeros(char* at, std::size_t n) { return static_cast<char*>(std::memset(at, 0, n)) + n; }

// Marked hot, as the rest of the frame path: its code lies together, and a
// frame that comes after a sleep touches few pages of it.
[[gnu::hot]] CallArguments string_arguments(std::initializer_list<std::pair<const char*, Pieces>> arguments) {
  // A GVariant text must be valid UTF-8. The texts handed here are checked
  // JSON, dumped values or the program's own event names, all valid once
  // made, so each is copied as it is and not read through again.
  constexpr std::size_t kMost = 2;  // the calls here take one or two
  if (arguments.size() > kMost) std::abort();
  std::size_t key[kMost], entry[kMost], n = 0, body = 0;
  for (auto& [name, pieces] : arguments) {
    std::size_t text = 0;
    for (auto piece : pieces) text += piece.size();
    key[n] = std::strlen(name) + 1;
    // {sv}: the name and its nul; the variant at 8: the text, its nul, a nul
    // and its type "s"; the name's end as the one framing offset.
    entry[n] = framed(align8(key[n]) + text + 3, 1);
    body = align8(body) + entry[n];
    ++n;
  }
  const std::size_t size = framed(body, n), width = offset_width(size);
  auto* data = static_cast<char*>(g_malloc(size));
  char* offsets = data + size - width * n;
  std::size_t at = 0, i = 0;
  for (auto& [name, pieces] : arguments) {
    char* p = zeros(data + at, align8(at) - at);
    char* start = p;
    p = zeros(static_cast<char*>(std::memcpy(p, name, key[i])) + key[i], align8(key[i]) - key[i]);
    for (auto piece : pieces) p = static_cast<char*>(std::memcpy(p, piece.data(), piece.size())) + piece.size();
    *p++ = '\0';
    *p++ = '\0';
    *p++ = 's';
    put_offset(p, key[i], offset_width(entry[i]));
    at = std::size_t(start - data) + entry[i];
    put_offset(offsets + width * i, at, width);
    ++i;
  }
  return {std::unique_ptr<char, GFree>(data), size};
}

// A page message's text as a GVariant string: its bytes and a nul. The text
// is checked JSON, valid UTF-8 with no nul in it, so it is copied as it is.
[[gnu::hot]] CallArguments string_text(Pieces text) {
  std::size_t size = 1;
  for (auto piece : text) size += piece.size();
  auto* data = static_cast<char*>(g_malloc(size));
  char* p = data;
  for (auto piece : text) p = static_cast<char*>(std::memcpy(p, piece.data(), piece.size())) + piece.size();
  *p = '\0';
  return {std::unique_ptr<char, GFree>(data), size};
}

// A page message in the form its page takes it: for the extension, or as a script.
[[gnu::hot]] PageWork message_work(bool by_extension, Pieces text) {
  if (by_extension) return PageText{string_text(text)};
  return PageScript{message_script(text)};
}

// An event's call: its name and payload text as the arguments of the constant body.
[[gnu::hot]] FunctionCall event_call(std::string_view event, Pieces text) {
  const std::string_view name[] = {event};
  return {kEventBody, string_arguments({{"event", name}, {"text", text}})};
}

}  // namespace

void GtkWin::call(PageCall& call) {
  if (destroyed_.load()) return;
  if (auto* script = std::get_if<PageScript>(&call.work)) {
    webkit_web_view_evaluate_javascript(view_, script->text.data(), gssize(script->text.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return;
  }
  if (auto* text = std::get_if<PageText>(&call.work)) {
    GBytes* bytes = g_bytes_new_take(text->text.data.release(), text->text.size);
    GVariant* value = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, bytes, TRUE);
    g_bytes_unref(bytes);
    assert(g_variant_is_normal_form(value));
    // Asked for no answer: the page's process sends none back.
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(kExtensionMessage, value), nullptr, nullptr,
                                         nullptr);
    return;
  }
  auto& function = std::get<FunctionCall>(call.work);
  CallArguments arguments = std::move(function.arguments);
  GBytes* bytes = g_bytes_new_take(arguments.data.release(), arguments.size);
  GVariant* value = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARDICT, bytes, TRUE));
  g_bytes_unref(bytes);
  assert(g_variant_is_normal_form(value));  // what GLib itself would have written
  webkit_web_view_call_async_javascript_function(view_, function.body, -1, value, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr);
  g_variant_unref(value);
}

Status GtkWin::post_to_page(PageWork work) {
  if (destroyed_.load()) return error(kGone);
  PageCall call{shared_from_this(), std::move(work)};
  return app_.post_calls(std::span(&call, 1));
}

Status GtkWin::emit(const std::string& event, const Json& payload) {
  if (destroyed_.load()) return error(kGone);
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!listeners_.count(event)) return {};  // nobody on the page listens
  }
  const std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string_view body[] = {text};
  return post_to_page(event_call(event, body));
}

Status GtkWin::emit_text(const std::string& event, const CheckedJson& payload) {
  if (destroyed_.load()) return error(kGone);
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!listeners_.count(event)) return {};  // nobody on the page listens
  }
  const std::string_view body[] = {payload.text()};
  return post_to_page(event_call(event, body));
}

Status GtkWin::post_checked_message(const CheckedJson& message) {
  if (destroyed_.load()) return error(kGone);
  bool by_extension;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!cache_.page_ready || !cache_.app_address) return error(kNoMessages);
    by_extension = cache_.by_extension;
  }
  const std::string_view text[] = {message.text()};
  return post_to_page(message_work(by_extension, text));
}

[[gnu::hot]] PagePost GtkWin::look_for_page(const PageDelivery& d, PageTest test, PageCall& call) {
  if (destroyed_.load()) return PagePost::Gone;
  const bool event = !d.event.empty();
  bool by_extension;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!cache_.visible || cache_.minimized) return PagePost::Dropped;
    if (d.memo->address != cache_.address) {
      d.memo->ours = test(cache_.url, kOrigin);
      d.memo->address = cache_.address;
    }
    if (!d.memo->ours) return PagePost::Dropped;
    if (event ? !listeners_.contains(d.event) : !cache_.page_ready || !cache_.app_address)
      return event ? PagePost::Posted : PagePost::Refused;  // an event nobody listens to is done
    if (!event && d.newest_only && cache_.pulls && slot_) {
      // Written over the one before it: nothing crosses to the page until it paints.
      if (slot_->writer().write(d.text.pieces)) return PagePost::Posted;
      slot_->writer().clear();  // too long for it: it goes as a message, and nothing older is read after it
    }
    by_extension = cache_.by_extension;
  }
  call.window = shared_from_this();
  call.work = event ? PageWork(event_call(d.event, d.text.pieces)) : message_work(by_extension, d.text.pieces);
  return PagePost::Posted;
}

void GtkWin::set_url_locked(std::string_view url) {
  if (cache_.address && url == cache_.url) return;
  cache_.url.assign(url);
  cache_.address = new_address_stamp();
  cache_.app_address = is_app_url(url);
}

void GtkWin::evaluate(const std::string& body, std::function<void(bool, std::string)> done) {
  if (destroyed_.load()) return done(false, kGone);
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

void GtkWin::on_call(JSCValue* value, WebKitScriptMessageReply* reply) {
  JSCContext* context = jsc_value_get_context(value);
  // Answers may come from any thread; the page is answered on the main thread.
  struct Pending {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };
  auto pending =
      std::make_shared<Pending>(Pending{webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(context))});
  GtkApp* app = &app_;
  auto send = [pending](const std::string& text) {
    JSCValue* v = jsc_value_new_string(pending->context, text.c_str());
    webkit_script_message_reply_return_value(pending->reply, v);
    g_object_unref(v);
    webkit_script_message_reply_unref(pending->reply);
    g_object_unref(pending->context);
  };
  Answer answer([app, send](bool ok, const Json& v) {
    std::string text = reply_text(ok, v);
    if (app->is_main_thread()) return send(text);
    (void)app->post_to_main([send, text] { send(text); });
  });

  std::string page;
  {
    std::lock_guard<std::mutex> g(mutex_);
    page = cache_.url;
  }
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
  route_invocation(app_, std::move(inv), [a](AppHandle&, Invocation& i) { return a->builtin(i); });
}

void GtkWin::on_uri(GObject*, GParamSpec*, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  const char* uri = webkit_web_view_get_uri(self->view_);
  std::lock_guard<std::mutex> g(self->mutex_);
  self->set_url_locked(uri ? uri : "");
}

void GtkWin::on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  const char* uri = webkit_web_view_get_uri(view);
  std::unique_lock<std::mutex> g(self->mutex_);
  if (uri) self->set_url_locked(uri);
  if (event == WEBKIT_LOAD_STARTED) {
    // A new document: the old one's listeners are gone with it, and it has
    // yet to say how it takes messages.
    self->cache_.page_ready = false;
    self->cache_.by_extension = false;
    self->cache_.pulls = false;
    self->listeners_.clear();
    ++self->document_;
  } else if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) {
    self->cache_.page_ready = uri && is_app_url(uri);
    // Loaded, the page has its channel: from its answer on, messages go through the extension.
    if (event == WEBKIT_LOAD_FINISHED && self->cache_.page_ready && self->app_.page_extension()) {
      g.unlock();
      self->greet_extension();
    }
  }
}

void GtkWin::greet_extension() {
  struct Asked {
    std::weak_ptr<GtkWin> window;
    std::uint64_t document;
  };
  // The slot goes with every hello: a reloaded page may run in a new process.
  GUnixFDList* fds = nullptr;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!slot_) slot_ = LatestSlotMemory::create();
    if (slot_) {
      fds = g_unix_fd_list_new();
      if (g_unix_fd_list_append(fds, slot_->fd(), nullptr) < 0) g_clear_object(&fds);
    }
  }
  GVariant* document = g_variant_new_uint64(document_);
  WebKitUserMessage* hello = fds ? webkit_user_message_new_with_fd_list(kExtensionHello, document, fds)
                                 : webkit_user_message_new(kExtensionHello, document);
  if (fds) g_object_unref(fds);
  webkit_web_view_send_message_to_page(
      view_, hello, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
        // No extension in the page's process answers with an error; a page not the app's own, or without its
        // channel, with false.
        WebKitUserMessage* reply =
            webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        GVariant* answer = reply ? webkit_user_message_get_parameters(reply) : nullptr;
        const bool yes =
            answer && g_variant_is_of_type(answer, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(answer);
        if (reply) g_object_unref(reply);
        auto self = asked->window.lock();
        if (!self || self->destroyed() || asked->document != self->document_) return;
        if (!yes) return self->app_.extension_unanswered(self->options_.label);
        std::lock_guard<std::mutex> g(self->mutex_);
        if (self->cache_.page_ready) self->cache_.by_extension = true;
      },
      new Asked{weak_from_this(), document_});
}

gboolean GtkWin::on_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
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

GtkWidget* GtkWin::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void GtkWin::on_crashed(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  log::warn("framework", "The page of window " + self->options_.label + " ended unexpectedly; reloading it.");
  {
    std::lock_guard<std::mutex> g(self->mutex_);
    self->cache_.by_extension = false;  // its process is gone, and its extension with it
    self->cache_.pulls = false;
  }
  ++self->document_;  // an answer the old process still gave is not the next one's
  webkit_web_view_reload(view);
}

gboolean GtkWin::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer p) {
  static_cast<GtkWin*>(p)->on_call(value, reply);
  return TRUE;
}

gboolean GtkWin::on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer p) {
  auto* self = static_cast<GtkWin*>(p);
  if (std::strcmp(webkit_user_message_get_name(message), kExtensionPulling) != 0) return FALSE;
  GVariant* document = webkit_user_message_get_parameters(message);
  // Only the document that was greeted: an older one's word, late, says nothing of the page now shown.
  if (!document || !g_variant_is_of_type(document, G_VARIANT_TYPE_UINT64) ||
      g_variant_get_uint64(document) != self->document_)
    return TRUE;
  std::lock_guard<std::mutex> g(self->mutex_);
  if (self->cache_.page_ready && self->slot_) self->cache_.pulls = true;
  return TRUE;
}

}  // namespace plinkard::fw::gtk::detail

namespace plinkard::fw::gtk {

bool page_messages_by_extension(Window& window) {
  auto* w = dynamic_cast<detail::GtkWin*>(&window);
  return w && w->messages_by_extension();
}

bool page_frames_read_when_painted(Window& window) {
  auto* w = dynamic_cast<detail::GtkWin*>(&window);
  return w && w->read<bool>([](const detail::Cache& c) { return c.pulls; }).value_or(false);
}

void evaluate_in_page(Window& window, const std::string& body, std::function<void(bool ok, std::string result)> done) {
  auto* w = dynamic_cast<detail::GtkWin*>(&window);
  if (!w) return done(false, "Not a window of this backend.");
  auto self = w->shared_from_this();
  detail::GtkApp& app = w->app();
  if (app.is_main_thread()) return w->evaluate(body, std::move(done));
  auto shared_done = std::make_shared<std::function<void(bool, std::string)>>(std::move(done));
  Status s = app.post_to_main([self, body, shared_done] { self->evaluate(body, *shared_done); });
  if (!s) (*shared_done)(false, s.error());
}

}  // namespace plinkard::fw::gtk
