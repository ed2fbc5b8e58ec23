/*
 * Turns tray icon clicks and tray menu choices into actions on the program's surfaces and volume.
 * A left-button release toggles the quick controls at the click point, while a menu id routes to
 * another surface, opens the mini one or sends a volume request. Work passed to spawn_blocking
 * carries a raw pointer to the app, so the app must outlive those tasks.
 */
#include "plinkard/surfaces/tray.hpp"

#include <cstdio>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/request.hpp"
#include "plinkard/surfaces/surfaces.hpp"
#include "plinkard/framework/log.hpp"

namespace plinkard::surfaces {

namespace {

// The service is started when needed; the reply and any error are dropped.
void send_volume(AppHandle& app, const char* method, fw::Json params) {
  // `method` is kept as a bare pointer, so it must outlive the task; both callers pass string
  // literals.
  AppHandle* a = &app;
  app.spawn_blocking([a, method, params = std::move(params)] {
    auto& backend = a->state<backend::Backend>();
    auto session = backend::ensure_backend(backend, *a);
    if (!session) return;
    (void)backend::dispatch_controller_request(**session, method, params);
  });
}

}  // namespace

void toggle_quick_controls(AppHandle& app, double x, double y) {
  if (auto tray = app.get_window("tray")) {
    auto visible = tray->is_visible();
    if (visible && *visible) {
      (void)set_surface_visible(app, *tray, false);
      return;
    }
  }
  // A click that itself took focus from the tray window must not open it again, so a recent enough
  // focus loss ends the toggle here.
  if (auto lost = tray_focus_loss(app); lost && app.clock().now() - *lost < kTrayRefocusGuard) return;
  Status opened = open_surface(app, "tray", std::nullopt, Anchor{x, y});
  if (!opened) {
    fw::log::warn("surfaces", "Quick controls unavailable: " + opened.error());
    route_from_surface(app, "settings");
  }
}

void on_tray_click(AppHandle& app, const fw::TrayClick& click) {
  // Acting on the release alone gives one toggle per click, not a second one for the press.
  if (click.button != fw::MouseButton::Left || click.state != fw::ButtonState::Up) return;
  AppHandle* a = &app;
  const double x = click.position.x, y = click.position.y;
  app.spawn_blocking([a, x, y] { toggle_quick_controls(*a, x, y); });
}

void on_tray_menu(AppHandle& app, const std::string& id) {
  if (id == "show") {
    route_from_surface(app, "restore");
  } else if (id == "mini") {
    auto revision = policy_revision_if_enabled(app);
    if (!revision) return;
    AppHandle* a = &app;
    const std::uint64_t r = *revision;
    app.spawn_blocking([a, r] { (void)open_surface(*a, "mini", r, std::nullopt); });
  } else if (id == "cycle") {
    send_volume(app, "volume.cycle", fw::Json::object());
  } else if (id == "mute") {
    send_volume(app, "volume.action", fw::Json{{"action", "mute"}});
  } else if (id == "quit") {
    route_from_surface(app, "quit");
  }
}

}  // namespace plinkard::surfaces
