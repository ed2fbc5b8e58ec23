// The floor of the visualizer benchmark: a bare page in the same WebKitGTK,
// in a window of the same size, drawing 64 bars a frame on a canvas of the
// visualizer's size at the same frame ceiling. Prints its painted rate and
// its web process's CPU per painted frame. With "receive" it draws nothing and
// is given a frame message 30 times a second as the shell hands them over,
// and parses each: what receiving the frames costs a bare page.
// Usage: bench_visualizer_floor <canvas width> <canvas height> [fps]
//        bench_visualizer_floor receive
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

#include "../common/bars.hpp"
#include "../common/measure.hpp"
#include "../common/view.hpp"
#include "../page_frames/frames.hpp"

using namespace plinkard;

namespace {

constexpr int kSeconds = 5;
double cpu0 = 0;

void run_js(WebKitWebView* view, const char* body, GAsyncReadyCallback done) {
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, done, nullptr);
}

// The receiving floor: one message every 33 ms, for kSeconds, after the same settling.
int receive() {
  static const std::string message =
      "{\"plinkard\":\"controller-frame\",\"payload\":" + bench::page_frame_payload() + "}";
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(
      "window.__benchFrames = 0; window.__bare = (text) => { const d = JSON.parse(text); if (d && d.payload) "
      "window.__benchFrames++; };",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  static WebKitWebView* view = bench::floor_window(bench::kMainWidth, bench::kMainHeight, nullptr, content);
  webkit_web_view_load_html(view, "<!doctype html><title>floor</title>", "about:blank");
  g_timeout_add(
      4000,
      +[](gpointer) -> gboolean {
        static double t0 = bench::epoch_ms();
        cpu0 = bench::web_cpu_ms(getpid());
        g_timeout_add(
            33,
            +[](gpointer) -> gboolean {
              bench::call_with_text(view, "window.__bare(text);", message);
              const double elapsed = bench::epoch_ms() - t0;
              if (elapsed < kSeconds * 1000) return G_SOURCE_CONTINUE;
              const double cpu = bench::web_cpu_ms(getpid()) - cpu0;
              char line[96];
              std::snprintf(line, sizeof line, "floor_receive_ms_per_s=%.3f", cpu * 1000 / elapsed);
              bench::report(line);
              std::fflush(nullptr);
              _exit(0);
            },
            nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc > 1 && std::string(argv[1]) == "receive") return receive();
  const int w = argc > 1 ? std::atoi(argv[1]) : 600;
  const int h = argc > 2 ? std::atoi(argv[2]) : 96;
  const int fps = argc > 3 ? std::atoi(argv[3]) : 30;
  WebKitWebView* view = bench::floor_window(bench::kMainWidth, bench::kMainHeight);
  webkit_web_view_load_html(view, bench::bars_page(w, h, fps).c_str(), "about:blank");
  // Settle as the program does, then count paints and CPU over the same window.
  g_timeout_add(
      4000,
      +[](gpointer v) -> gboolean {
        run_js(WEBKIT_WEB_VIEW(v), "window.paints = 0; return 0;", nullptr);
        cpu0 = bench::web_cpu_ms(getpid());
        g_timeout_add(
            kSeconds * 1000,
            +[](gpointer v2) -> gboolean {
              run_js(
                  WEBKIT_WEB_VIEW(v2), "return window.paints;", +[](GObject* source, GAsyncResult* result, gpointer) {
                    JSCValue* value =
                        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                    const double paints = value ? jsc_value_to_double(value) : 0;
                    if (value) g_object_unref(value);
                    const double cpu = bench::web_cpu_ms(getpid()) - cpu0;
                    char line[160];
                    std::snprintf(line, sizeof line, "floor_fps=%.3f floor_cpu_ms=%.3f", paints / kSeconds,
                                  paints > 0 ? cpu / paints : 0);
                    bench::report(line);
                    std::fflush(nullptr);
                    _exit(0);
                  });
              return G_SOURCE_REMOVE;
            },
            v);
        return G_SOURCE_REMOVE;
      },
      view);
  gtk_main();
}
