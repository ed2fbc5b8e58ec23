// The floor of the stage benchmark: a bare WebKitGTK window made as the main
// window, with its own stand-in service, drawing 64 bars on one full-window
// canvas for each frame event (the frames every room gets), measured the same
// way and reported under every room's name; before it, the same window with a
// page that draws nothing and takes no frames, the floor of the idle page.
#include <cstdio>
#include <string>

#include "../common/feed.hpp"
#include "../common/measure.hpp"
#include "../common/view.hpp"
#include "stages.hpp"

using namespace plinkard;

namespace {

constexpr guint kSettleMs = 2000;
constexpr double kMeasureS = 5.0;

const char* kBlank = "<!doctype html><html><body style='margin:0;background:#000'></body></html>";

struct Floor {
  bench::Feed feed;
  const char* self = nullptr;
  double idle_load = -1;  // web CPU per second of the page that draws nothing, measured first
  double cpu0 = 0;
  void (*done)(Floor&) = nullptr;  // what ends the running span
};

void evaluate(WebKitWebView* view, const char* body, GAsyncReadyCallback done, gpointer data) {
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, done, data);
}

void report(Floor& f, double paints) {
  const double cpu = bench::web_cpu_ms(getpid()) - f.cpu0;
  std::string fields;
  for (const auto& skin : bench::stage_rooms())
    fields += skin + "_fps=" + std::to_string(paints / kMeasureS) + " " + skin +
              "_cpu=" + std::to_string(paints > 0 ? cpu / paints : 0) + " " + skin +
              "_load=" + std::to_string(cpu / kMeasureS) + " ";
  bench::report(fields + "home_idle=" + std::to_string(f.idle_load) + " hidden_paints=0");
  std::fflush(nullptr);
  _exit(0);
}

// Starts a measured span of kMeasureS; `done` runs when it ends.
void span(Floor& f, void (*done)(Floor&)) {
  f.cpu0 = bench::web_cpu_ms(getpid());
  f.done = done;
  g_timeout_add(
      guint(kMeasureS * 1000),
      +[](gpointer data) -> gboolean {
        auto& f = *static_cast<Floor*>(data);
        f.done(f);
        return G_SOURCE_REMOVE;
      },
      &f);
}

// The bars, once settled: the paint counter, then the measured span.
gboolean measure_bars(gpointer data) {
  evaluate(
      static_cast<Floor*>(data)->feed.view, bench::kPaintCounter,
      +[](GObject*, GAsyncResult*, gpointer data) {
        span(*static_cast<Floor*>(data), [](Floor& f) {
          evaluate(
              f.feed.view, "return window.__benchPaints();",
              +[](GObject* source, GAsyncResult* result, gpointer data) {
                JSCValue* value =
                    webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                report(*static_cast<Floor*>(data), value ? jsc_value_to_double(value) : 0);
              },
              &f);
        });
      },
      data);
  return G_SOURCE_REMOVE;
}

// The blank page, once settled: its idle cost; then the bars page and the service's frames.
gboolean measure_idle(gpointer data) {
  span(*static_cast<Floor*>(data), [](Floor& f) {
    f.idle_load = (bench::web_cpu_ms(getpid()) - f.cpu0) / kMeasureS;
    webkit_web_view_load_html(f.feed.view, bench::kBarsPage, "about:blank");
    if (!bench::feed_start(f.feed, f.self, true, false)) _exit(1);
  });
  return G_SOURCE_REMOVE;
}

void loaded(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto& f = *static_cast<Floor*>(data);
  g_timeout_add(kSettleMs, f.idle_load < 0 ? measure_idle : measure_bars, data);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  auto* f = new Floor;
  f->self = argv[0];
  f->feed.view = bench::floor_window(bench::kMainWidth, bench::kMainHeight);
  g_signal_connect(f->feed.view, "load-changed", G_CALLBACK(loaded), f);
  webkit_web_view_load_html(f->feed.view, kBlank, "about:blank");
  gtk_main();
}
