// The floor of the visualizer benchmark: a bare page in the same WebKitGTK,
// in a window of the same size, drawing 64 bars a frame on a canvas of the
// visualizer's size at the same frame ceiling. Prints its painted rate and
// its web process's CPU per painted frame. With "receive" it draws nothing and
// is given a frame message 30 times a second as the shell may hand them over
// (as a script to evaluate, or through the shell's extension in the web
// process), and parses each: what receiving the frames costs a bare page,
// beside what it costs with none. Last, the page runs a timer at the same
// rate, as a painter's frame, with and without reading each frame from the
// shell's slot where it was written instead of sent: what reading one costs.
// Usage: bench_visualizer_floor <canvas width> <canvas height> [fps] [between|with: a stepping strip box beside it,
//                                                                     gl: the bars drawn with WebGL2]
//        bench_visualizer_floor receive [ms between messages (33)] [seconds of each (5)]
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

#include "../common/bars.hpp"
#include "../common/measure.hpp"
#include "../common/view.hpp"
#include "../../framework/gtk/src/logic.hpp"
#include "../../framework/gtk/web-extension/messages.hpp"
#include "../page_frames/frames.hpp"
#include "plinkard/framework/latest_slot.hpp"

#include <gio/gunixfdlist.h>

using namespace plinkard;

namespace {

constexpr int kSeconds = 5;
// The web process's CPU from its threads' scheduler times, and from /proc's 10 ms ticks to compare.
bench::WebCpuWatch* watch = nullptr;
double cpu0_ticks = 0;

void run_js(WebKitWebView* view, const char* body, GAsyncReadyCallback done) {
  webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, done, nullptr);
}

// ---- receiving ---------------------------------------------------------------

// How a frame message is handed to the page, as the shell hands it over, or
// written to the slot for the page's timer to read ("ticking" is the timer
// alone); each road taken twice, interleaved, so drift on the machine hits all.
enum class Road { None, Script, Extension, Ticking, Slot };
constexpr Road kRoads[] = {Road::None,   Road::Script,    Road::Extension, Road::Ticking, Road::Slot,
                           Road::Script, Road::Extension, Road::Ticking,   Road::Slot};
constexpr const char* kRoadNames[] = {"idle", "script", "extension", "ticking", "slot"};
constexpr std::size_t kRoadCount = std::size(kRoadNames);

struct Receiving {
  WebKitWebView* view = nullptr;
  std::string message;
  bool extension = false;  // the page said it takes messages through the extension
  std::size_t road = 0;    // in kRoads
  int every_ms = 33, seconds = 5;
  double t0 = 0, cpu0 = 0;
  std::unique_ptr<fw::LatestSlotMemory> slot;
  int sent[kRoadCount] = {};                                 // by Road
  double cpu_ms[kRoadCount] = {}, wall_ms[kRoadCount] = {};  // by Road
} receiving;

// One message by `road`: the script the shell evaluates, or the user message to its extension.
void send(Road road) {
  const std::string_view pieces[] = {receiving.message};
  if (road == Road::Script) {
    const std::string script = fw::gtk::detail::message_script(pieces);
    webkit_web_view_evaluate_javascript(receiving.view, script.data(), gssize(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  } else if (road == Road::Extension) {
    GVariant* text = g_variant_new_string(receiving.message.c_str());
    webkit_web_view_send_message_to_page(
        receiving.view, webkit_user_message_new(fw::gtk::detail::kExtensionMessage, text), nullptr, nullptr, nullptr);
  } else if (road == Road::Slot) {
    (void)receiving.slot->writer().write(pieces);
  }
}

// The page's timer for the ticking and slot roads ("none" stops it).
void set_timer(const char* what) {
  const std::string body = std::string("window.__benchTimer('") + what + "'); return true;";
  run_js(receiving.view, body.c_str(), nullptr);
}

void next_road();

gboolean tick(gpointer) {
  const auto road = std::size_t(kRoads[receiving.road]);
  send(kRoads[receiving.road]);
  if (kRoads[receiving.road] != Road::None && kRoads[receiving.road] != Road::Ticking) ++receiving.sent[road];
  const double elapsed = bench::epoch_ms() - receiving.t0;
  if (elapsed < receiving.seconds * 1000) return G_SOURCE_CONTINUE;
  receiving.cpu_ms[road] += bench::web_cpu_ms_fine(getpid()) - receiving.cpu0;
  receiving.wall_ms[road] += elapsed;
  if (kRoads[receiving.road] == Road::Ticking || kRoads[receiving.road] == Road::Slot) set_timer("none");
  ++receiving.road;
  next_road();
  return G_SOURCE_REMOVE;
}

// Each road's CPU per second and, past the idle page's, per message.
std::string receive_fields(int taken) {
  std::string out =
      "floor_receive_taken=" + std::to_string(taken) + " floor_receive_extension=" + (receiving.extension ? "1" : "0");
  auto rate = [](Road road) {
    const auto r = std::size_t(road);
    return receiving.wall_ms[r] > 0 ? receiving.cpu_ms[r] / receiving.wall_ms[r] : 0;
  };
  for (std::size_t road = 0; road < kRoadCount; ++road) {
    if (receiving.wall_ms[road] <= 0) continue;
    const double per_ms = receiving.cpu_ms[road] / receiving.wall_ms[road];
    char line[200];
    std::snprintf(line, sizeof line, " floor_receive_%s_ms_per_s=%.3f", kRoadNames[road], per_ms * 1000);
    out += line;
    if (receiving.sent[road] == 0) continue;
    // A frame read from the slot is set against the same page's timer without it.
    const double beside = rate(Road(road) == Road::Slot ? Road::Ticking : Road::None);
    std::snprintf(line, sizeof line, " floor_receive_%s_ms_per_message=%.4f floor_receive_%s_sent=%d", kRoadNames[road],
                  (per_ms - beside) * receiving.wall_ms[road] / receiving.sent[road], kRoadNames[road],
                  receiving.sent[road]);
    out += line;
  }
  return out;
}

void next_road() {
  auto needs_extension = [](Road road) { return road == Road::Extension || road == Road::Slot; };
  while (receiving.road < std::size(kRoads) && needs_extension(kRoads[receiving.road]) &&
         !(receiving.extension && (kRoads[receiving.road] != Road::Slot || receiving.slot)))
    ++receiving.road;
  if (receiving.road == std::size(kRoads)) {
    run_js(
        receiving.view, "return window.__benchFrames;", +[](GObject* source, GAsyncResult* result, gpointer) {
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          const int taken = value ? int(jsc_value_to_double(value)) : 0;
          if (value) g_object_unref(value);
          bench::report(receive_fields(taken));
          std::fflush(nullptr);
          _exit(0);
        });
    return;
  }
  const Road road = kRoads[receiving.road];
  if (road == Road::Ticking || road == Road::Slot) set_timer(road == Road::Slot ? "pull" : "tick");
  receiving.t0 = bench::epoch_ms();
  receiving.cpu0 = bench::web_cpu_ms_fine(getpid());
  g_timeout_add(guint(receiving.every_ms), tick, nullptr);
}

// The receiving floor: for `seconds` each, no messages, then one every
// `every_ms` as a script and as many through the extension, twice, after the
// same settling.
int receive(int every_ms, int seconds) {
  receiving.every_ms = every_ms;
  receiving.seconds = seconds;
  receiving.message = "{\"plinkard\":\"controller-frame\",\"payload\":" + bench::page_frame_payload() + "}";
  WebKitWebContext* context = webkit_web_context_get_default();
  char exe[4096] = {};
  if (readlink("/proc/self/exe", exe, sizeof exe - 1) > 0)
    if (auto folder = fw::gtk::detail::page_extension_folder(exe))
      webkit_web_context_set_web_extensions_directory(context, folder->c_str());
  // A channel as the shell's: its message function parses the text it is given, and its timer reads the
  // slot as a painter's frame does, parsing what it gets.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(
      "window.__benchFrames = 0; const pull = window.__plinkardPull; delete window.__plinkardPull;"
      "const take = (text) => { const d = JSON.parse(text); if (d && d.payload) window.__benchFrames++; };"
      "let timer = 0; window.__benchTimer = (what) => { clearInterval(timer); if (what === 'none') return;"
      "  timer = setInterval(() => { if (what !== 'pull') return; const got = pull && pull();"
      "    if (typeof got === 'string') take(got.slice(got.indexOf('\\n') + 1)); }, 33); };"
      "Object.defineProperty(window, '__PLINKARD__', { value: Object.freeze({ __message: take }) });",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  receiving.view = bench::floor_window(bench::kMainWidth, bench::kMainHeight, context, content);
  // At an address of the app's own origin: the extension hands messages only to its pages.
  webkit_web_view_load_html(receiving.view, "<!doctype html><title>floor</title>",
                            (std::string(fw::gtk::detail::kOrigin) + "/").c_str());
  g_timeout_add(
      4000,
      +[](gpointer) -> gboolean {
        // Greeted as the shell greets a page, with the slot for its frames.
        receiving.slot = fw::LatestSlotMemory::create();
        GUnixFDList* fds = g_unix_fd_list_new();
        if (receiving.slot) (void)g_unix_fd_list_append(fds, receiving.slot->fd(), nullptr);
        WebKitUserMessage* hello =
            webkit_user_message_new_with_fd_list(fw::gtk::detail::kExtensionHello, g_variant_new_uint64(1), fds);
        g_object_unref(fds);
        webkit_web_view_send_message_to_page(
            receiving.view, hello, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer) {
              WebKitUserMessage* reply =
                  webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
              GVariant* ready = reply ? webkit_user_message_get_parameters(reply) : nullptr;
              receiving.extension =
                  ready && g_variant_is_of_type(ready, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(ready);
              if (reply) g_object_unref(reply);
              next_road();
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
  if (argc > 1 && std::string(argv[1]) == "receive")
    return receive(argc > 2 ? std::atoi(argv[2]) : 33, argc > 3 ? std::atoi(argv[3]) : 5);
  const int w = argc > 1 ? std::atoi(argv[1]) : 600;
  const int h = argc > 2 ? std::atoi(argv[2]) : 96;
  const int fps = argc > 3 ? std::atoi(argv[3]) : 30;
  WebKitWebView* view = bench::floor_window(bench::kMainWidth, bench::kMainHeight);
  const std::string extra = argc > 4 ? argv[4] : "";
  const bool gl = extra == "gl";
  webkit_web_view_load_html(view, bench::bars_page(w, h, fps, gl ? "" : extra, gl ? "gl" : "2d").c_str(),
                            "about:blank");
  // Settle as the program does, then count paints and CPU over the same window.
  g_timeout_add(
      4000,
      +[](gpointer v) -> gboolean {
        run_js(WEBKIT_WEB_VIEW(v), "window.paints = 0; return 0;", nullptr);
        watch = new bench::WebCpuWatch(getpid());
        g_timeout_add(
            20,
            +[](gpointer) -> gboolean {
              watch->poll();
              return G_SOURCE_CONTINUE;
            },
            nullptr);
        cpu0_ticks = bench::web_cpu_ms(getpid());
        g_timeout_add(
            kSeconds * 1000,
            +[](gpointer v2) -> gboolean {
              run_js(
                  WEBKIT_WEB_VIEW(v2), "return window.paints;", +[](GObject* source, GAsyncResult* result, gpointer) {
                    JSCValue* value =
                        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                    const double paints = value ? jsc_value_to_double(value) : 0;
                    if (value) g_object_unref(value);
                    const double cpu = watch->ms();
                    const double ticks = bench::web_cpu_ms(getpid()) - cpu0_ticks;
                    char line[200];
                    std::snprintf(line, sizeof line, "floor_fps=%.3f floor_cpu_ms=%.3f floor_cpu_ms_ticks=%.3f",
                                  paints / kSeconds, paints > 0 ? cpu / paints : 0, paints > 0 ? ticks / paints : 0);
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
