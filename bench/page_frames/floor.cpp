// The floor of the page-frame benchmark: a bare WebKitGTK page that is given
// the same message text as the shell hands it over and parses it, with nothing
// of the shell around it.
#include "../common/bare.hpp"
#include "frames.hpp"

using namespace plinkard;

namespace {

// State shared by the GTK callbacks, which run one after another on the main loop. idle0 and
// t_idle open the idle span, and idle_rate is CPU milliseconds per wall millisecond over it. c0,
// t0 and o0 are taken just before the burst.
struct Run {
  WebKitWebView* view = nullptr;
  std::string message;
  double idle0 = 0, t_idle = 0, idle_rate = 0, c0 = 0, t0 = 0, o0 = 0;
  bool started = false;
};

Run run;

void poll() {
  // The count comes back asynchronously, so the callback either arms another poll 20 ms later or
  // reports and ends the process. A failed evaluation gives a null value, which counts as 0 and
  // leads to another poll.
  webkit_web_view_evaluate_javascript(
      run.view, bench::kCountExpression, -1, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer) {
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        double n = value ? jsc_value_to_double(value) : 0;
        if (value) g_object_unref(value);
        if (n < bench::kPageFrames) {
          g_timeout_add(
              20, +[](gpointer) -> gboolean { return poll(), G_SOURCE_REMOVE; }, nullptr);
          return;
        }
        // Takes out what the idle page would have used over the same time. With 600 ms of CPU in
        // 1000 ms of wall time at an idle rate of 0.1, 500 ms are left, and over 3000 frames that
        // is about 167 us each. process_us has no idle share taken out.
        double cpu = bench::shell_and_page_cpu_ms() - run.c0 - run.idle_rate * (bench::epoch_ms() - run.t0);
        bench::report("frame_us=" + std::to_string(cpu * 1000 / bench::kPageFrames) +
                      " process_us=" + std::to_string((bench::own_cpu_ms() - run.o0) * 1000 / bench::kPageFrames));
        // _exit skips the stdio flush, so buffered output has to go out first.
        std::fflush(nullptr);
        _exit(0);
      },
      nullptr);
}

gboolean burst(gpointer) {
  run.idle_rate = (bench::shell_and_page_cpu_ms() - run.idle0) / (bench::epoch_ms() - run.t_idle);
  run.c0 = bench::shell_and_page_cpu_ms();
  run.o0 = bench::own_cpu_ms();
  run.t0 = bench::epoch_ms();
  // The calls are all issued before the first poll, so polling adds nothing to the sending loop.
  for (int i = 0; i < bench::kPageFrames; ++i) bench::call_with_text(run.view, "window.__bare(text);", run.message);
  poll();
  return G_SOURCE_REMOVE;
}

void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // load-changed fires for several stages of a load; started lets only one finished load begin the
  // timers.
  if (event != WEBKIT_LOAD_FINISHED || run.started) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || std::string(uri) != "plinkard://localhost/") return;
  run.started = true;
  g_timeout_add(
      1000,
      +[](gpointer) -> gboolean {
        run.idle0 = bench::shell_and_page_cpu_ms();
        run.t_idle = bench::epoch_ms();
        g_timeout_add(1000, burst, nullptr);
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  run.message = "{\"plinkard\":\"controller-frame\",\"payload\":" + bench::page_frame_payload() + "}";
  const std::string receiver = std::string(
                                   "window.__benchFrames = 0;"
                                   "window.__bare = (text) => {"
                                   "  const d = JSON.parse(text);"
                                   "  if (d && d.plinkard === 'controller-frame' && d.payload && "
                                   "      d.payload.sessionId === '") +
                               bench::kBenchSession +
                               "') window.__benchFrames++;"
                               "};";
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script = webkit_user_script_new(receiver.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  // Injected at document start, so the counter and __bare exist before the finished load starts
  // the clock. The manager keeps its own reference, which is why the script can be released next.
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  run.view = bench::bare_window(content, "index.html");
  g_signal_connect(run.view, "load-changed", G_CALLBACK(loaded), nullptr);
  // A bare page: nothing of the program's interface runs in it.
  webkit_web_view_load_html(run.view, "<!doctype html><title>floor</title>", "plinkard://localhost/");
  gtk_main();
}
