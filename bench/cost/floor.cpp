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
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../common/view.hpp"
#include "usage.hpp"

namespace {

using Json = nlohmann::json;

const char* kBars =
    "<!doctype html><html><body style='margin:0;background:#0e1015;overflow:hidden'>"
    "<canvas id=c style='display:block;width:100vw;height:100vh'></canvas><script>"
    "const c = document.getElementById('c'); const g = c.getContext('2d'); let bands = null, due = false;"
    "window.__frames = 0;"
    "function draw() { due = false; window.__frames += 1;"
    "  if (c.width !== innerWidth || c.height !== innerHeight) { c.width = innerWidth; c.height = innerHeight; }"
    "  g.fillStyle = '#121520'; g.fillRect(0, 0, c.width, c.height); g.fillStyle = '#a9baff';"
    "  const w = c.width / 64;"
    "  for (let i = 0; i < 64; i++) { const v = bands[i] || 0; g.fillRect(i * w, c.height * (1 - v), w * 0.8, "
    "c.height * v); } }"
    "window.__frame = (text) => { bands = JSON.parse(text).bands; if (!due) { due = true; requestAnimationFrame(draw); "
    "} };"
    "</script></body></html>";

const char* kStill =
    "<!doctype html><html><body style='margin:0;background:#0e1015'><script>window.__frames = 0; let last = null;"
    "window.__frame = (text) => { last = JSON.parse(text); window.__frames += 1; };</script></body></html>";

struct Floor {
  WebKitWebView* view = nullptr;
  GIOChannel* to_service = nullptr;
  std::string mode;
  bool frames() const { return mode != "blank"; }
  double seconds = 60;
  double every = 0;
  double started_ms = 0;
  plinkard::bench::Usage before;
  std::string line;
};

void send(Floor& f, const std::string& method, const Json& params) {
  static int id = 0;
  std::string text =
      Json{
          {"v", 1}, {"id", "floor-" + std::to_string(++id)}, {"token", "floor"}, {"method", method}, {"params", params}}
          .dump() +
      "\n";
  gsize written = 0;
  g_io_channel_write_chars(f.to_service, text.data(), gssize(text.size()), &written, nullptr);
  g_io_channel_flush(f.to_service, nullptr);
}

// Each frame event goes to the page as the shell posts a page message.
gboolean on_service(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& f = *static_cast<Floor*>(data);
  gchar* text = nullptr;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) return G_SOURCE_REMOVE;
  if (!text) return G_SOURCE_CONTINUE;
  std::string line(text, length);
  g_free(text);
  if (!f.frames() || line.find("\"event\":\"frame\"") == std::string::npos) return G_SOURCE_CONTINUE;
  Json message = Json::parse(line, nullptr, false);
  if (!message.is_object() || !message.contains("data")) return G_SOURCE_CONTINUE;
  plinkard::bench::call_with_text(f.view, "window.__frame && window.__frame(text);", message["data"].dump());
  return G_SOURCE_CONTINUE;
}

bool start_service(Floor& f, const char* self) {
  std::filesystem::path dir = std::filesystem::absolute(self).parent_path() / "backend";
  std::string script = (dir / "service.py").string();
  gchar* argv[] = {const_cast<gchar*>("python3"),
                   const_cast<gchar*>("-I"),
                   const_cast<gchar*>("-B"),
                   const_cast<gchar*>("-S"),
                   script.data(),
                   nullptr};
  gchar** envp = g_environ_setenv(g_get_environ(), "QUORVANE_TOKEN", "floor", TRUE);
  gint in = -1, out = -1;
  GError* error = nullptr;
  std::string cwd = dir.string();
  bool ok =
      g_spawn_async_with_pipes(cwd.c_str(), argv, envp, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                               nullptr, nullptr, nullptr, &in, &out, nullptr, &error);
  g_strfreev(envp);
  if (!ok) {
    std::fprintf(stderr, "cost floor: the service did not start: %s\n", error->message);
    g_error_free(error);
    return false;
  }
  f.to_service = g_io_channel_unix_new(in);
  GIOChannel* from = g_io_channel_unix_new(out);
  g_io_add_watch(from, GIOCondition(G_IO_IN | G_IO_HUP), on_service, &f);
  send(f, "state.get", Json::object());
  send(f, "frames.demand", {{"enabled", f.frames()}});
  if (f.mode == "still") send(f, "media.toggle", Json::object());  // paused: the frames carry silence
  return true;
}

std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The figures since the last line, which start the next span.
void sample(Floor& f, double frames) {
  auto after = plinkard::bench::usage(getpid());
  const double s = (after.at_ms - f.before.at_ms) / 1000;
  std::string out = "floor=" + f.mode;
  if (f.every > 0) out += " at=" + fmt((after.at_ms - f.started_ms) / 1000);
  for (auto& [kind, ms] : after.cpu_ms) out += " " + kind + "=" + fmt((ms - f.before.cpu_ms[kind]) / s / 10);
  out += " total=" + fmt((after.total_ms() - f.before.total_ms()) / s / 10);
  out += " web_pss_start=" + std::to_string(f.before.web_pss_kb / 1024) +
         " web_pss_end=" + std::to_string(after.web_pss_kb / 1024) + " frames=" + fmt(frames / s);
  plinkard::bench::report(out);
  std::fflush(nullptr);
  f.before = after;
}

// Asks the page for its frame count (and resets it), then `next(floor, frames)`.
void count_frames(Floor& f, void (*next)(Floor&, double)) {
  struct Ask {
    Floor* floor;
    void (*next)(Floor&, double);
  };
  webkit_web_view_evaluate_javascript(
      f.view, "(() => { const n = window.__frames; window.__frames = 0; return n; })()", -1, nullptr, nullptr, nullptr,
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
  f->view = plinkard::bench::floor_window(std::atoi(argv[1]), std::atoi(argv[2]));
  webkit_web_view_load_html(f->view, f->mode == "bars" ? kBars : kStill, "about:blank");
  if (!start_service(*f, argv[0])) return 1;
  f->every = argc > 5 ? std::atof(argv[5]) : 0;
  // Three seconds to settle, as the program's runs, then the measured span.
  g_timeout_add(
      3000,
      +[](gpointer data) -> gboolean {
        auto* f = static_cast<Floor*>(data);
        webkit_web_view_evaluate_javascript(f->view, "window.__frames = 0; 0", -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
        f->before = plinkard::bench::usage(getpid());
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
