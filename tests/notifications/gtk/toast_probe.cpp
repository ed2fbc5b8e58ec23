// The program as it ships with a probe thread: the main window is hidden, the
// stand-in service sends a notice (a volume cycle), and the toast window must
// show it at its place, then leave and be retired. Each check is reported on
// standard output as "TOAST ok <check>" or "TOAST fail <check>: why".
#include <cstdlib>
#include <mutex>
#include <thread>

#include "../../gtk/probe.hpp"
#include "plinkard/backend/backend.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/surfaces.hpp"

using namespace plinkard;
using namespace std::chrono_literals;
using fw::Json;
using xvfb::check;
using xvfb::pixel;
using xvfb::say;
using xvfb::until;

namespace {

std::mutex g_notice_mutex;
std::optional<Json> g_notice;
std::string g_screenshot;

// The toast's page answers within 5 s or not at all.
fw::Result<Json> page(fw::Window& w, const std::string& body) { return xvfb::page(w, body, 5s); }

void probe(fw::AppHandle& app) {
  auto finish = [&app] {
    (void)backend::shutdown_backend(app.state<backend::Backend>(), &app);
    app.request_exit(xvfb::g_failures.load() == 0 ? 0 : 1);
  };
  auto main = app.get_window("main");
  if (!check("main-window-exists", main != nullptr)) return finish();
  // Give the launch its moment, then put the main window away as the tray would.
  until([&] { return main->is_visible().value_or(false); }, 10s);
  (void)main->hide();
  check("main-window-hidden", until([&] { return !main->is_visible().value_or(true); }, 5s));

  // The main page tells the shell its notification choices when it starts;
  // then the user turns desktop toasts on in the top-right corner.
  auto& n = app.state<notifications::Notifications>();
  until([&] { return n.revision.load() >= 1; }, 10s);
  auto pushed =
      page(*main,
           "return await __PLINKARD__.invoke('notification_preferences', {settings: {enabled: true,"
           " desktop: true, durationMs: 2600, position: 'top-right', categories: ['volume', 'actions', 'media',"
           " 'system'], motion: true, motionMs: 240, distance: 6}});");
  if (!check("desktop-toasts-turned-on", pushed && pushed->is_null(), pushed ? pushed->dump() : pushed.error()))
    return finish();

  auto session = backend::ensure_backend(app.state<backend::Backend>(), app);
  if (!check("service-started", session.ok(), session ? "" : session.error())) return finish();
  backend::Reply reply = backend::send_controller_request(**session, "volume.cycle", Json::object());
  (void)reply;
  bool noticed = until(
      [] {
        std::lock_guard<std::mutex> g(g_notice_mutex);
        return g_notice.has_value();
      },
      10s);
  if (!check("service-sent-a-notice", noticed)) return finish();
  Json notice;
  {
    std::lock_guard<std::mutex> g(g_notice_mutex);
    notice = *g_notice;
  }

  fw::WindowPtr toast;
  bool shown = until(
      [&] {
        toast = app.get_window("toast");
        return toast && toast->is_visible().value_or(false);
      },
      10s);
  if (!check("toast-window-shown", shown)) return finish();
  const auto shown_at = std::chrono::steady_clock::now();  // the times below count from here
  check("toast-window-not-focused", !toast->is_focused().value_or(true));

  auto monitor = main->current_monitor();
  if (check("monitor-found", monitor && monitor->has_value())) {
    fw::PhysicalPosition expected = notifications::toast_position(**monitor, "top-right");
    auto at = toast->outer_position();
    check("toast-at-its-place", at && *at == expected,
          at ? "at " + std::to_string(at->x) + "," + std::to_string(at->y) + ", expected " +
                   std::to_string(expected.x) + "," + std::to_string(expected.y)
             : at.error());
  }

  const std::string title = notice.value("title", "");
  bool drawn = until(
      [&] {
        auto r =
            page(*toast, "const t = document.querySelector('.toast-card strong'); return t ? t.textContent : null;");
        return r && *r == title;
      },
      10s);
  check("card-shows-the-notice", drawn, "title " + title);
  auto look = page(*toast,
                   "const c = document.querySelector('.toast-card');"
                   "return c && {detail: c.querySelector('p').textContent, root: document.documentElement.className,"
                   " pointer: getComputedStyle(c).pointerEvents};");
  check("card-detail-and-surface",
        look && look->is_object() && (*look)["detail"] == notice.value("detail", "") &&
            (*look)["root"].get<std::string>().find("desktop-toast-surface") != std::string::npos &&
            (*look)["pointer"] == "none",
        look ? look->dump() : look.error());
  // The card is on the screen where the window stands: its pixels, not the
  // desktop's, inside it, and the desktop just beside the window. A busy
  // machine may paint late: pictures are taken for up to 2.2 s (the toast
  // stays 2.6 s).
  if (!g_screenshot.empty()) {
    auto box = page(*toast,
                    "const r = document.querySelector('.toast-card').getBoundingClientRect();"
                    "return [r.left, r.top, r.width, r.height, devicePixelRatio];");
    auto at = toast->outer_position();
    if (check("card-measured", box && box->is_array() && box->size() == 5 && at.ok(),
              box ? box->dump() : box.error())) {
      const double dpr = (*box)[4].get<double>();
      const int y = at->y + int(((*box)[1].get<double>() + (*box)[3].get<double>() / 2) * dpr);
      const int inside = at->x + int(((*box)[0].get<double>() + (*box)[2].get<double>() - 10) * dpr);
      const int outside = at->x - 10;
      std::string card, desktop;
      bool taken = false, seen = false;
      for (int attempt = 0; attempt < 11 && !seen; ++attempt) {
        std::this_thread::sleep_for(200ms);
        taken = xvfb::screenshot(g_screenshot);
        if (!taken) continue;
        card = pixel(g_screenshot, inside, y), desktop = pixel(g_screenshot, outside, y);
        seen = !card.empty() && card != desktop;
      }
      check("screenshot", taken, g_screenshot);
      check("toast-pixels-on-screen", seen,
            "card " + card + " at " + std::to_string(inside) + "," + std::to_string(y) + ", desktop " + desktop);
    }
  }

  // 2.6 s on screen, 0.24 s to leave, then hidden; the window goes 12 s later.
  auto seconds = [&] {
    return std::to_string(
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown_at)
                   .count() /
               1000.0) +
           " s";
  };
  bool hidden = until([&] { return !toast->is_visible().value_or(true); }, 8s);
  check("toast-hidden-after-expiry", hidden && app.get_window("toast") != nullptr, seconds());
  bool retired = until([&] { return app.get_window("toast") == nullptr; }, 20s);
  check("toast-window-retired-after-12-seconds", retired && std::chrono::steady_clock::now() - shown_at > 12s,
        seconds());
  finish();
}

// The shipped program with the notifications connected.
void connect(fw::AppConfig& config) {
  auto setup = config.on_setup;
  config.on_setup = [setup](fw::AppHandle& app) -> fw::Status {
    if (setup) {
      fw::Status s = setup(app);
      if (!s) return s;
    }
    // What the setup hook does for the notifications, in case it does not yet.
    fw::Status loaded = notifications::load_preferences(app);
    if (!loaded) std::fprintf(stderr, "Desktop toasts unavailable: %s\n", loaded.error().c_str());
    notifications::connect_notifications(app);
    fw::Status idle = surfaces::start_idle_thread(app);
    if (!idle) return idle;
    auto& hooks = app.state<backend::Backend>().hooks;
    hooks.session_started = [](fw::AppHandle& a, const std::string& id) { notifications::session_started(a, id); };
    hooks.notification = [](fw::AppHandle& a, const std::string& id, const Json& notice) {
      {
        std::lock_guard<std::mutex> g(g_notice_mutex);
        if (!g_notice) g_notice = notice;
      }
      notifications::forward_controller_notification(a, id, notice);
    };
    return {};
  };
}

}  // namespace

int main(int argc, char** argv) {
  xvfb::g_prefix = "TOAST";
  if (argc > 1) g_screenshot = argv[1];
  xvfb::run_program(argc, argv, {argv[0]}, probe, connect);
}
