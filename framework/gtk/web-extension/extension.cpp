// Loaded into each web process of the shell's views: hands the shell's page
// messages to the page's channel as string values through the engine's API, so
// the page compiles no script for them and the shell waits for no answer.
#include <gio/gunixfdlist.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "../src/origin.hpp"
#include "messages.hpp"
#include "plinkard/framework/latest_slot.hpp"

namespace {

using plinkard::fw::LatestSlotMapping;
using plinkard::fw::LatestSlotReader;
using plinkard::fw::gtk::detail::is_app_url;
using plinkard::fw::gtk::detail::kExtensionHello;
using plinkard::fw::gtk::detail::kExtensionMessage;
using plinkard::fw::gtk::detail::kExtensionPulling;

// What a page keeps for its current document: the main frame's script
// context and the channel's message function in it, found at the first
// message after the document's window object was made. Kept, because making
// the engine's wrappers for them anew costs a message a third of its time.
struct Channel {
  WebKitFrame* frame = nullptr;  // the main frame
  JSCContext* context = nullptr;
  JSCValue* function = nullptr;  // none until found
  // The view's slot of newest frames, from the hello of the current document
  // (whose count `document` is), and whether the shell has heard that this
  // document reads it.
  std::unique_ptr<LatestSlotMapping> slot;
  std::uint64_t document = 0;
  bool greeted = false;
  bool announced = false;
  bool asked = false;     // it pulled before its hello: it is announced with the hello
  std::string text, out;  // keep their storage for the next frame

  void forget() {
    g_clear_object(&function);
    g_clear_object(&context);
  }
  ~Channel() {
    forget();
    g_clear_object(&frame);
  }
};

constexpr const char* kChannel = "plinkard-channel";

Channel* channel_of(WebKitWebPage* page) { return static_cast<Channel*>(g_object_get_data(G_OBJECT(page), kChannel)); }

// The channel's message function of the page's current document, or none (the
// page is not the app's own, or has no channel).
JSCValue* message_function(WebKitWebPage* page) {
  const char* uri = webkit_web_page_get_uri(page);
  Channel* channel = channel_of(page);
  if (!uri || !is_app_url(uri) || !channel || !channel->frame) return nullptr;
  if (channel->function) return channel->function;
  channel->context = webkit_frame_get_js_context(channel->frame);
  JSCValue* object = jsc_context_get_value(channel->context, "__PLINKARD__");
  if (jsc_value_is_object(object)) {
    channel->function = jsc_value_object_get_property(object, "__message");
    if (!jsc_value_is_function(channel->function)) g_clear_object(&channel->function);
  }
  g_object_unref(object);
  if (!channel->function) channel->forget();
  return channel->function;
}

// Tells the shell, once a document, that it reads the slot: from then on
// frames wait there for it instead of being sent.
void announce(WebKitWebPage* page, Channel* channel) {
  if (channel->announced) return;
  channel->announced = true;
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(kExtensionPulling, g_variant_new_uint64(channel->document)), nullptr, nullptr,
      nullptr);
}

// The hello of a document: its count and the view's slot, mapped for reading.
void greeted(WebKitWebPage* page, WebKitUserMessage* message) {
  Channel* channel = channel_of(page);
  if (!channel) return;
  GVariant* document = webkit_user_message_get_parameters(message);
  channel->document =
      document && g_variant_is_of_type(document, G_VARIANT_TYPE_UINT64) ? g_variant_get_uint64(document) : 0;
  channel->greeted = true;
  channel->announced = false;
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  const int fd = fds && g_unix_fd_list_get_length(fds) > 0 ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
  channel->slot = fd >= 0 ? LatestSlotMapping::map(fd) : nullptr;
  if (fd >= 0) close(fd);
  // What it holds was written for an earlier document.
  if (channel->slot) channel->slot->reader().skip();
  if (channel->slot && channel->asked) announce(page, channel);
}

// The page's pull: the newest frame message not yet taken, as the
// milliseconds since the shell wrote it, a line end and its text; else null.
// The first pull of a document tells the shell to write frames here (one
// made before its hello, at the hello).
JSCValue* pull(gpointer data) {
  auto* page = static_cast<WebKitWebPage*>(data);
  JSCContext* context = jsc_context_get_current();
  Channel* channel = channel_of(page);
  const char* uri = webkit_web_page_get_uri(page);
  if (!channel || !uri || !is_app_url(uri)) return jsc_value_new_null(context);
  if (!channel->greeted) channel->asked = true;
  if (!channel->greeted || !channel->slot) return jsc_value_new_null(context);
  announce(page, channel);
  std::uint64_t written = 0;
  auto taken = LatestSlotReader::Take::Busy;
  // A write takes well under a microsecond: a pull that meets one asks again, a few times at most.
  for (int i = 0; i < 4 && taken == LatestSlotReader::Take::Busy; ++i)
    taken = channel->slot->reader().take(channel->text, written);
  if (taken != LatestSlotReader::Take::Taken) return jsc_value_new_null(context);
  const std::uint64_t now = plinkard::fw::latest_slot::monotonic_ns();
  char age[24];
  const auto end = std::to_chars(age, age + sizeof age, now > written ? (now - written) / 1000000 : 0).ptr;
  channel->out.assign(age, end);
  channel->out += '\n';
  channel->out += channel->text;
  GBytes* bytes = g_bytes_new_static(channel->out.data(), channel->out.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

void deliver(WebKitWebPage* page, GVariant* parameters) {
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) return;
  JSCValue* function = message_function(page);
  if (!function) return;
  JSCContext* context = channel_of(page)->context;
  gsize size = 0;
  const char* text = g_variant_get_string(parameters, &size);
  GBytes* bytes = g_bytes_new_static(text, size);
  JSCValue* argument = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  JSCValue* result = jsc_value_function_callv(function, 1, &argument);
  if (result) g_object_unref(result);
  jsc_context_clear_exception(context);  // the page's own channel reports its errors
  g_object_unref(argument);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (std::strcmp(name, kExtensionMessage) == 0) {
    deliver(page, webkit_user_message_get_parameters(message));
    return TRUE;
  }
  if (std::strcmp(name, kExtensionHello) == 0) {
    greeted(page, message);
    const bool ready = message_function(page) != nullptr;
    webkit_user_message_send_reply(message, webkit_user_message_new(kExtensionHello, g_variant_new_boolean(ready)));
    return TRUE;
  }
  return FALSE;
}

void on_page(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_object_set_data_full(G_OBJECT(page), kChannel, new Channel, [](gpointer c) { delete static_cast<Channel*>(c); });
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

// A new window object: a new document, whose channel is not the old one's.
// Its channel script takes the pull function and removes it from the window.
void on_window_object(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  Channel* channel = channel_of(page);
  if (!channel || !webkit_frame_is_main_frame(frame)) return;
  channel->forget();
  channel->greeted = false;  // until its own hello
  channel->announced = false;
  channel->asked = false;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(context, "pull", G_CALLBACK(pull), page, nullptr, JSC_TYPE_VALUE, 0);
  jsc_context_set_value(context, "__plinkardPull", function);
  g_object_unref(function);
  g_object_unref(context);
  if (channel->frame != frame) {
    g_clear_object(&channel->frame);
    channel->frame = WEBKIT_FRAME(g_object_ref(frame));
  }
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object), nullptr);
}
