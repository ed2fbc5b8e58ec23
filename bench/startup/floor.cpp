// The floor of the start-up benchmark: a bare WebKitGTK window that loads the
// same page from the same asset table and reports the same figures.
#include "../common/bare.hpp"
#include "../common/measure.hpp"

using namespace plinkard;

namespace {

// Runs at each stage of the load but acts only on the last, then chains script, timer and report
// through the main loop.
void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // loadEventEnd stays 0 until the load event's handlers have returned, hence the polling. Adding
  // timeOrigin turns the page-relative time into epoch milliseconds: 1000000 + 250 gives 1000250.
  const char* body =
      "const n = performance.getEntriesByType('navigation')[0];"
      "while (!(n.loadEventEnd > 0)) await new Promise((r) => setTimeout(r, 5));"
      "return performance.timeOrigin + n.loadEventStart;";
  webkit_web_view_call_async_javascript_function(
      view, body, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        double load = value ? jsc_value_to_double(value) : 0;
        if (value) g_object_unref(value);
        // The time goes on the heap because this callback has returned long before the timer
        // fires.
        g_timeout_add(
            2000,
            +[](gpointer p) -> gboolean {
              double at = *static_cast<double*>(p);
              bench::report("load_ms=" + std::to_string(at - bench::start_ms()) + " " + bench::memory_fields(getpid()));
              // _exit skips stdio's own flushing, so buffered output must be written out first.
              std::fflush(nullptr);
              _exit(0);
            },
            new double(load));
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebView* view = bench::bare_window(nullptr, "index.html");
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), nullptr);
  gtk_main();
}
