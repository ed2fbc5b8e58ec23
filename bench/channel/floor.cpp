// The floor of the channel benchmark: the raw WebKit message round trip on the
// same page, answered at once with no shell logic.
#include "../common/bare.hpp"
#include "../common/measure.hpp"
#include <nlohmann/json.hpp>

#include "calls.hpp"

using namespace plinkard;

namespace {

// Replies with JSON text, so the page's JSON.parse is part of the measured trip. The reply keeps
// its own reference to the value, which is why this one is dropped.
gboolean answer(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* text = jsc_value_new_string(jsc_value_get_context(value), "{\"ok\":true,\"value\":null}");
  webkit_script_message_reply_return_value(reply, text);
  g_object_unref(text);
  return TRUE;
}

// The signal fires at several stages of a load; the calls start only at the last one.
void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  static const std::string body = bench::channel_calls(
      "window.webkit.messageHandlers.raw.postMessage('notification_ready\\n{}').then((t) => JSON.parse(t).value)");
  // The script uses await and return at its top level, so it must run as an async function body;
  // the callback gets the object it finally returns.
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        GError* err = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &err);
        if (!value) {
          std::fprintf(stderr, "floor: %s\n", err ? err->message : "failed");
          _exit(1);
        }
        char* json = jsc_value_to_json(value, 0);
        auto r = nlohmann::json::parse(json ? json : "null", nullptr, false);
        g_free(json);
        bench::report("one_us=" + std::to_string(r.value("one_us", 0.0)) +
                      " inflight_us=" + std::to_string(r.value("inflight_us", 0.0)));
        // _exit does not flush stdio buffers, so this must come first. Leaving here is also what
        // ends gtk_main.
        std::fflush(nullptr);
        _exit(0);
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The name "raw" must agree in three places: here, in the signal detail below and in the page's
  // messageHandlers.raw.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "raw", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::raw", G_CALLBACK(answer), nullptr);
  WebKitWebView* view = bench::bare_window(content, "index.html");
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), nullptr);
  gtk_main();
}
