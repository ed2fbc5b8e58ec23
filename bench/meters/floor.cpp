// The bare windows of the meter benchmark, driven line by line on standard
// input and answering each line with one BENCH line:
//   bench_meters_floor             the floor: the drawing benchmarks' 64-bar page
//     bars <width> <height> <fps>    shows it at that canvas size and ceiling
//   bench_meters_floor --url <address of the meter look page>
//     meter <skin> <variant> <width> <height>   shows that meter alone at that size
//   both:
//     measure <seconds>              painted frames a second and web-process CPU per painted frame
//     hide                           hides the window: its page paints nothing until shown again
// Both windows are made as the program's main window is. The driver keeps one
// of each for the whole run, so their pages are loaded and warmed once.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../common/bars.hpp"
#include "../common/measure.hpp"
#include "../common/view.hpp"

namespace {

struct Floor {
  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;
  std::string shown;     // the bars page's size and rate now loaded
  bool loading = false;  // a load was asked for: answer once it has finished
  double seconds = 0;
  double cpu0 = 0;
};

Floor floor_state;

double web_cpu_ms() { return plinkard::bench::web_cpu_ms(getpid()); }

void answer(const std::string& fields) { plinkard::bench::report(fields); }

// Runs `body` as an async function in the page; `done` gets its value as a number (NaN on failure).
void call(const std::string& body, void (*done)(double)) {
  webkit_web_view_call_async_javascript_function(
      floor_state.view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        double v = value && jsc_value_is_number(value) ? jsc_value_to_double(value) : __builtin_nan("");
        if (error) {
          std::fprintf(stderr, "page: %s\n", error->message);
          g_error_free(error);
        }
        if (value) g_object_unref(value);
        if (data) reinterpret_cast<void (*)(double)>(data)(v);
      },
      reinterpret_cast<gpointer>(done));
}

void show() {
  if (!gtk_widget_get_visible(floor_state.window)) gtk_widget_show_all(floor_state.window);
}

void measure(double seconds) {
  floor_state.seconds = seconds;
  call(
      "window.paints = 0; return 0;", +[](double) {
        floor_state.cpu0 = web_cpu_ms();
        g_timeout_add(
            guint(floor_state.seconds * 1000),
            +[](gpointer) -> gboolean {
              call(
                  "return window.paints;", +[](double frames) {
                    const double cpu = web_cpu_ms() - floor_state.cpu0;
                    const double s = floor_state.seconds;
                    if (!(frames >= 0)) frames = 0;
                    answer("fps=" + std::to_string(frames / s) + " cpu_ms_per_frame=" +
                           std::to_string(frames > 0 ? cpu / frames : 0) + " cpu_pct=" + std::to_string(cpu / s / 10));
                  });
              return G_SOURCE_REMOVE;
            },
            nullptr);
      });
}

void command(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "bars") {
    int w = 0, h = 0, fps = 0;
    in >> w >> h >> fps;
    const std::string key = std::to_string(w) + "x" + std::to_string(h) + "@" + std::to_string(fps);
    show();
    if (key == floor_state.shown) return answer("ready=1");
    floor_state.shown = key;
    floor_state.loading = true;
    webkit_web_view_load_html(floor_state.view, plinkard::bench::bars_page(w, h, fps).c_str(), "about:blank");
  } else if (verb == "meter") {
    std::string skin;
    int variant = 0, w = 0, h = 0;
    in >> skin >> variant >> w >> h;
    show();
    call(
        "return window.__benchShow('" + skin + "', " + std::to_string(variant) + ", " + std::to_string(w) + ", " +
            std::to_string(h) + ");",
        +[](double ok) { answer(ok == 1 ? "ready=1" : "ready=0"); });
  } else if (verb == "measure") {
    double seconds = 0;
    in >> seconds;
    measure(seconds > 0 ? seconds : 4);
  } else if (verb == "hide") {
    gtk_widget_hide(floor_state.window);
    answer("hidden=1");
  } else {
    answer("error=unknown");
  }
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* text = nullptr;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    std::fflush(nullptr);
    _exit(0);
  }
  if (text) {
    std::string line(text, length);
    g_free(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) command(line);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool url = argc >= 3 && std::string(argv[1]) == "--url";
  floor_state.view = plinkard::bench::floor_window(plinkard::bench::kMainWidth, plinkard::bench::kMainHeight);
  floor_state.window = gtk_widget_get_toplevel(GTK_WIDGET(floor_state.view));
  g_signal_connect(floor_state.view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_FINISHED && floor_state.loading) {
                       floor_state.loading = false;
                       answer("ready=1");
                     }
                   }),
                   nullptr);
  // The look page answers once it has loaded; the bars page is loaded by its first command.
  if (url) {
    floor_state.loading = true;
    webkit_web_view_load_uri(floor_state.view, argv[2]);
  } else {
    answer("ready=1");
  }
  GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
  gtk_main();
}
