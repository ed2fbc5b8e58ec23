// The floor of the stage benchmark: a bare WebKitGTK window of the same size
// with one full-window canvas redrawn at the stages' frame budget (24 per
// second), measured the same way and reported under every room's name; before
// it, the same window with a page that draws nothing, the floor of the idle page.
#include "../common/bare.hpp"
#include "../common/measure.hpp"
#include "stages.hpp"

using namespace plinkard;

namespace {

const char* kPage =
    "<!doctype html><html><body style='margin:0;background:#000'>"
    "<canvas id=c style='width:100vw;height:100vh;display:block'></canvas><script>"
    "const c = document.getElementById('c'); const g = c.getContext('2d'); let last = 0;"
    "function frame(t) { requestAnimationFrame(frame); if (t - last < 1000 / 24) return; last = t;"
    "  c.width = innerWidth; c.height = innerHeight; g.fillStyle = '#123'; g.fillRect(0, 0, c.width, c.height);"
    "  g.fillStyle = '#6cf'; for (let i = 0; i < 36; i += 1) g.fillRect(i * c.width / 36, c.height * (0.5 + 0.4 * "
    "Math.sin(t / 300 + i)), 8, 8); }"
    "requestAnimationFrame(frame);"
    "</script></body></html>";

const char* kBlank = "<!doctype html><html><body style='margin:0;background:#000'></body></html>";

struct Run {
  WebKitWebView* view;
  double cpu0 = 0;
};
double idle_load = -1;  // web CPU per second of the page that draws nothing, measured first

void evaluate(WebKitWebView* view, const char* body, GAsyncReadyCallback done, gpointer data) {
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, done, data);
}

void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (idle_load < 0) {
    g_timeout_add(
        2000,
        +[](gpointer v) -> gboolean {
          double cpu0 = bench::web_cpu_ms(getpid());
          g_timeout_add(
              5000,
              +[](gpointer v) -> gboolean {
                idle_load =
                    (bench::web_cpu_ms(getpid()) - *static_cast<double*>(g_object_get_data(G_OBJECT(v), "cpu0"))) / 5.0;
                webkit_web_view_load_html(WEBKIT_WEB_VIEW(v), kPage, "about:blank");
                return G_SOURCE_REMOVE;
              },
              v);
          g_object_set_data_full(
              G_OBJECT(v), "cpu0", new double(cpu0), +[](gpointer d) { delete static_cast<double*>(d); });
          return G_SOURCE_REMOVE;
        },
        view);
    return;
  }
  g_timeout_add(
      2000,
      +[](gpointer v) -> gboolean {
        auto* run = new Run{WEBKIT_WEB_VIEW(v)};
        evaluate(
            run->view, bench::kPaintCounter,
            +[](GObject*, GAsyncResult*, gpointer r) {
              auto* run = static_cast<Run*>(r);
              run->cpu0 = bench::web_cpu_ms(getpid());
              g_timeout_add(
                  5000,
                  +[](gpointer r) -> gboolean {
                    auto* run = static_cast<Run*>(r);
                    evaluate(
                        run->view, "return window.__benchPaints();",
                        +[](GObject* source, GAsyncResult* result, gpointer r) {
                          auto* run = static_cast<Run*>(r);
                          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                              WEBKIT_WEB_VIEW(source), result, nullptr);
                          double n = value ? jsc_value_to_double(value) : 0;
                          double cpu = bench::web_cpu_ms(getpid()) - run->cpu0;
                          std::string fields;
                          for (const auto& skin : bench::stage_rooms())
                            fields += skin + "_fps=" + std::to_string(n / 5.0) + " " + skin +
                                      "_cpu=" + std::to_string(n > 0 ? cpu / n : 0) + " " + skin +
                                      "_load=" + std::to_string(cpu / 5.0) + " ";
                          bench::report(fields + "home_idle=" + std::to_string(idle_load) + " hidden_paints=0");
                          std::fflush(nullptr);
                          _exit(0);
                        },
                        run);
                    return G_SOURCE_REMOVE;
                  },
                  run);
            },
            run);
        return G_SOURCE_REMOVE;
      },
      view);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitWebView* view = bench::bare_window(content, "index.html");
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), nullptr);
  webkit_web_view_load_html(view, kBlank, "about:blank");
  gtk_main();
}
