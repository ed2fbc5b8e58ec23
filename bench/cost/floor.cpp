// The floors of the cost benchmark: a bare WebKitGTK window of the program's
// size, with the same stand-in service beside it, whose frame events reach the
// page as the shell hands its page messages: "bars" draws 64 bars on one canvas
// for each, "still" pauses playback and takes them drawing nothing, "blank" asks the service for
// no frames and draws nothing. Prints the figures of the program's runs; with
// `every`, a line that often (the soak beside the program's).
// Usage: bench_cost_floor <width> <height> bars|still|blank [seconds (default 60)] [every]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../common/feed.hpp"
#include "../common/view.hpp"
#include "usage.hpp"

namespace {

const char* kStill =
    "<!doctype html><html><body style='margin:0;background:#0e1015'><script>window.__frames = 0; let last = null;"
    "window.__frame = (text) => { last = JSON.parse(text); window.__frames += 1; };</script></body></html>";

struct Floor {
  plinkard::bench::Feed feed;
  std::string mode;
  double seconds = 60;
  double every = 0;
  double started_ms = 0;
  plinkard::bench::Usage before;
};

std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The figures since the last line, which start the next span.
void sample(Floor& f, double frames) {
  auto after = plinkard::bench::usage(getpid(), plinkard::bench::Edge::End);
  const double s = (after.at_ms - f.before.at_ms) / 1000;
  std::string out = "floor=" + f.mode;
  if (f.every > 0) out += " at=" + fmt((after.at_ms - f.started_ms) / 1000);
  for (auto& [kind, ms] : after.cpu_ms) out += " " + kind + "=" + fmt((ms - f.before.cpu_ms[kind]) / s / 10);
  out += " total=" + fmt((after.total_ms() - f.before.total_ms()) / s / 10);
  out += " web_pss_start=" + std::to_string(f.before.web_pss_kb / 1024) +
         " web_pss_end=" + std::to_string(after.web_pss_kb / 1024) +
         " web_private_end=" + std::to_string(after.web_private_kb / 1024) + " frames=" + fmt(frames / s);
  plinkard::bench::report(out);
  std::fflush(nullptr);
  f.before = plinkard::bench::usage(getpid(), plinkard::bench::Edge::Start);
}

// Asks the page for its frame count (and resets it), then `next(floor, frames)`.
void count_frames(Floor& f, void (*next)(Floor&, double)) {
  struct Ask {
    Floor* floor;
    void (*next)(Floor&, double);
  };
  webkit_web_view_evaluate_javascript(
      f.feed.view, "(() => { const n = window.__frames; window.__frames = 0; return n; })()", -1, nullptr, nullptr,
      nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Ask> ask(static_cast<Ask*>(data));
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        ask->next(*ask->floor, value ? jsc_value_to_double(value) : 0);
        if (value) g_object_unref(value);
      },
      new Ask{&f, next});
}

void finish(Floor& f, double frames) {
  sample(f, frames);
  _exit(0);
}

// A soak's line; the last one ends the run.
void step(Floor& f, double frames) {
  if (plinkard::bench::epoch_ms() - f.started_ms >= f.seconds * 1000 - 500) finish(f, frames);
  sample(f, frames);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_cost_floor <width> <height> bars|still|blank [seconds] [every]\n");
    return 2;
  }
  auto* f = new Floor;
  f->mode = argv[3];
  f->seconds = argc > 4 ? std::atof(argv[4]) : 60;
  f->feed.view = plinkard::bench::floor_window(std::atoi(argv[1]), std::atoi(argv[2]));
  f->feed.frames = f->mode != "blank";
  webkit_web_view_load_html(f->feed.view, f->mode == "bars" ? plinkard::bench::kBarsPage : kStill, "about:blank");
  if (!plinkard::bench::feed_start(f->feed, argv[0], f->feed.frames, f->mode == "still")) return 1;
  f->every = argc > 5 ? std::atof(argv[5]) : 0;
  // Three seconds to settle, as the program's runs, then the measured span.
  g_timeout_add(
      3000,
      +[](gpointer data) -> gboolean {
        auto* f = static_cast<Floor*>(data);
        webkit_web_view_evaluate_javascript(f->feed.view, "window.__frames = 0; 0", -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
        f->before = plinkard::bench::usage(getpid(), plinkard::bench::Edge::Start);
        f->started_ms = f->before.at_ms;
        const bool soak = f->every > 0;
        g_timeout_add(
            guint((soak ? f->every : f->seconds) * 1000),
            +[](gpointer data) -> gboolean {
              auto* f = static_cast<Floor*>(data);
              count_frames(*f, f->every > 0 ? step : finish);
              return G_SOURCE_CONTINUE;
            },
            f);
        return G_SOURCE_REMOVE;
      },
      f);
  gtk_main();
}
