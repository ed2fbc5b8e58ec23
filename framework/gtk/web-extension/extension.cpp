// Loaded into each web process of the shell's views: hands the shell's page
// messages to the page's channel as string values through the engine's API, so
// the page compiles no script for them and the shell waits for no answer.
#include <webkit2/webkit-web-extension.h>

#include <cstring>

#include "../src/origin.hpp"
#include "messages.hpp"

namespace {

using plinkard::fw::gtk::detail::is_app_url;
using plinkard::fw::gtk::detail::kExtensionHello;
using plinkard::fw::gtk::detail::kExtensionMessage;

// What a page keeps for its current document: the main frame's script
// context and the channel's message function in it, found at the first
// message after the document's window object was made. Kept, because making
// the engine's wrappers for them anew costs a message a third of its time.
struct Channel {
  WebKitFrame* frame = nullptr;  // the main frame
  JSCContext* context = nullptr;
  JSCValue* function = nullptr;  // none until found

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
void on_window_object(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  Channel* channel = channel_of(page);
  if (!channel || !webkit_frame_is_main_frame(frame)) return;
  channel->forget();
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
