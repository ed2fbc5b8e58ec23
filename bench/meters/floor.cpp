// The floor of the meter benchmark: a bare WebKitGTK window whose page paints
// a plain 36-bar canvas of the given size at the given rate; prints the same
// figures as the program. With --url it loads a page that counts its own paints
// in window.__paints instead (one theme meter alone, from the meter look page).
// Usage: bench_meters_floor <width> <height> <fps> [seconds (default 4)]
//        bench_meters_floor --url <address> [seconds (default 4)]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../common/measure.hpp"
#include "../common/view.hpp"

namespace {

// Seconds of CPU of the web processes below this one (/proc truncates their name to 15 characters).
double web_cpu_seconds() { return plinkard::bench::web_cpu_ms(getpid()) / 1000; }

struct Run {
  WebKitWebView* view;
  double seconds;
  double cpu0;
};

std::string page(int w, int h, int fps) {
  return "<!doctype html><html><body style='margin:0;background:#0e1015'><canvas id=c style='width:" +
         std::to_string(w) + "px;height:" + std::to_string(h) +
         "px'></canvas><script>"
         "const c = document.getElementById('c'); c.width = " +
         std::to_string(w) + "; c.height = " + std::to_string(h) +
         ";"
         "const g = c.getContext('2d'); window.__paints = 0; let last = -1e9;"
         "requestAnimationFrame(function tick(now) { requestAnimationFrame(tick);"
         "  if (now - last < 1000 / " +
         std::to_string(fps) +
         " - 2) return; last = now; window.__paints++;"
         "  g.fillStyle = '#121520'; g.fillRect(0, 0, c.width, c.height); g.fillStyle = '#a9baff';"
         "  for (let i = 0; i < 36; i++) { const v = 0.5 + 0.5 * Math.sin(now / 300 + i); g.fillRect(i * c.width / 36, "
         "c.height * (1 - v), c.width / 40, c.height * v); }"
         "});</script></body></html>";
}

void read_paints(Run* run) {
  webkit_web_view_evaluate_javascript(
      run->view, "window.__paints", -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* run = static_cast<Run*>(data);
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        double frames = value ? jsc_value_to_double(value) : 0;
        if (value) g_object_unref(value);
        double cpu = web_cpu_seconds() - run->cpu0;
        plinkard::bench::report("fps=" + std::to_string(frames / run->seconds) +
                                " cpu_ms_per_frame=" + std::to_string(frames > 0 ? cpu * 1000 / frames : 0) +
                                " cpu_pct=" + std::to_string(cpu * 100 / run->seconds));
        _exit(0);
      },
      run);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bool url = argc >= 3 && std::string(argv[1]) == "--url";
  if (!url && argc < 4) {
    std::fprintf(stderr, "usage: bench_meters_floor <width> <height> <fps> [seconds] | --url <address> [seconds]\n");
    return 2;
  }
  int seconds_at = url ? 3 : 4;
  auto* run = new Run{nullptr, argc > seconds_at ? std::atof(argv[seconds_at]) : 4, 0};
  run->view = plinkard::bench::floor_window(plinkard::bench::kMainWidth, plinkard::bench::kMainHeight);
  if (url) webkit_web_view_load_uri(run->view, argv[2]);
  else
    webkit_web_view_load_html(run->view, page(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])).c_str(),
                              "about:blank");
  // A second to settle, then the measured span, then the page's count.
  g_timeout_add(
      1000,
      +[](gpointer data) -> gboolean {
        auto* run = static_cast<Run*>(data);
        webkit_web_view_evaluate_javascript(run->view, "window.__paints = 0; 0", -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
        run->cpu0 = web_cpu_seconds();
        g_timeout_add(
            guint(run->seconds * 1000),
            +[](gpointer data) -> gboolean {
              read_paints(static_cast<Run*>(data));
              return G_SOURCE_REMOVE;
            },
            run);
        return G_SOURCE_REMOVE;
      },
      run);
  gtk_main();
}
