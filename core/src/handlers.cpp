// Setup hook, run and window events, and the second-instance callback.
#include <cstdio>

#include "plinkard/backend/backend.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/launch.hpp"
#include "plinkard/surfaces/surfaces.hpp"
#include "plinkard/surfaces/tray.hpp"
#include "plinkard/surfaces/window_state.hpp"
#include "plinkard/framework/log.hpp"

namespace plinkard::core {

// An absent name and an empty one are treated alike, so the tooltip and the "Open ..." menu item
// get non-empty text either way.
std::string product_name(const fw::Context& context) {
  return context.product_name && !context.product_name->empty() ? *context.product_name : "Plinkard";
}

// Runs once the managed states exist, and connects the hooks first so that the later steps find
// them in place. A failed idle thread, menu or tray is returned as an error, which makes the GTK
// run loop log it and return 1 without starting. Unloaded notification preferences only cost a
// warning.
fw::Status setup_app(fw::AppHandle& app) {
  wire_subsystems(app);

  if (fw::Status s = surfaces::start_idle_thread(app); !s) return s;

  if (fw::Status s = notifications::load_preferences(app); !s)
    fw::log::warn("notifications", "Desktop toasts unavailable: " + s.error());

  surfaces::restore_window_state(app);
  surfaces::start_main_window(app);

  const std::string name = product_name(app.context());
  // The menu is created before the tray because load_policy needs it and may still add an item.
  // The ids, not the visible texts, are what on_tray_menu receives.
  auto menu = app.create_menu(
      {{"show", "Open " + name}, {"cycle", "Cycle volume"}, {"mute", "Mute / restore Spotify"}, {"quit", "Quit"}});
  if (!menu) return fw::error(menu.error());
  // The policy decides whether "Open mini player" goes in as the second item.
  surfaces::load_policy(app, *menu);

  fw::TrayOptions tray;
  tray.tooltip = name;
  tray.menu = *menu;
  tray.menu_on_left_click = false;
  tray.icon_png = app.context().default_icon_png;
  tray.on_menu = [](fw::AppHandle& a, const std::string& id) { surfaces::on_tray_menu(a, id); };
  tray.on_click = [](fw::AppHandle& a, const fw::TrayClick& click) { surfaces::on_tray_click(a, click); };
  auto icon = app.create_tray(std::move(tray));
  if (!icon) return fw::error(icon.error());
  return {};
}

namespace {

// Hiding "tray" and "mini" goes through the surfaces' bookkeeping.
void hide_surface(fw::AppHandle& app, const std::string& label) {
  // A label without a window is skipped, and the outcome of hiding is deliberately dropped.
  if (auto w = app.get_window(label)) (void)surfaces::set_surface_visible(app, *w, false);
}

}  // namespace

// Sorts events by window label; other labels and event kinds fall through untouched. For "tray"
// and "mini" a close is cancelled and turned into a hide, so the window survives to be shown
// again.
void on_window_event(fw::AppHandle& app, fw::Window& window, fw::WindowEvent& event) {
  const std::string label = window.label();
  using K = fw::WindowEventKind;
  if (label == "tray") {
    if (event.kind == K::Focused && !event.focused) {
      surfaces::record_tray_focus_loss(app);
      hide_surface(app, label);
    } else if (event.kind == K::CloseRequested) {
      event.prevent_close();
      hide_surface(app, label);
    }
  } else if (label == "mini") {
    if (event.kind == K::CloseRequested) {
      event.prevent_close();
      hide_surface(app, label);
    }
  } else if (label == "main") {
    if (event.kind == K::CloseRequested) {
      // Saved ahead of the branch, so both hiding and quitting keep the latest placement. The
      // close is cancelled even when quitting: the window then still exists when the Exit event
      // looks it up.
      surfaces::save_window_state(app, window);
      event.prevent_close();
      if (!app.state<backend::Backend>().close_to_tray.load()) {
        // Marks the quit before asking for it. The request carries code 0, and having a code at
        // all is what lets it past the ExitRequested check.
        surfaces::begin_quit(app);
        app.request_exit(0);
      } else {
        surfaces::hide_main(app, true);
      }
    } else if (event.kind == K::Resized) {
      surfaces::keep_in_work_area(window);
      if (app.state<surfaces::Launch>().phase.load() == 1) surfaces::reapply_card(app, window);
    }
  }
}

void on_run_event(fw::AppHandle& app, fw::RunEvent& event) {
  auto& owner = app.state<surfaces::Owner>();
  switch (event.kind) {
    // An exit is held back only if it has no code, keep_running is set and quitting is not. Losing
    // the last window yields no code and is stopped; request_exit(0) has one and goes through.
    case fw::RunEventKind::ExitRequested:
      // The last window went while the owner keeps the program resident.
      if (!event.exit_code && owner.keep_running.load() && !owner.quitting.load()) event.prevent_exit();
      break;
    case fw::RunEventKind::Exit: {
      // Repeated here for exits that did not come through the close button or a signal. Timers are
      // cancelled before the window state is saved and the backend shut down, and a failed
      // shutdown is logged without stopping the exit.
      surfaces::begin_quit(app);
      surfaces::launch_timers(app).cancel_all();
      if (auto main = app.get_window("main")) surfaces::save_window_state(app, *main);
      if (fw::Status s = backend::shutdown_backend(app.state<backend::Backend>(), nullptr); !s)
        fw::log::error("backend", s.error());
      break;
    }
    case fw::RunEventKind::WindowDestroyed:
      if (event.label == "main") surfaces::main_destroyed(app);
      break;
    default: break;
  }
}

// Posts the quit so that begin_quit runs on the main thread. Posting fails once the event loop has
// ended, and then only the log shows it.
void on_quit_signal(fw::AppHandle& app, int) {
  fw::AppHandle* a = &app;
  fw::Status posted = app.post_to_main([a] {
    surfaces::begin_quit(*a);
    a->request_exit(0);
  });
  if (!posted) fw::log::error("core", "Could not quit on the signal: " + posted.error());
}

void on_second_instance(fw::AppHandle& app, const std::vector<std::string>& args, const std::string&) {
  for (const auto& a : args)
    if (a == "--startup") return;  // a start at logon never brings a window forward
  surfaces::route_from_surface(app, "restore");
}

void hide_if_started_minimised(fw::AppHandle& app, bool start_minimised) {
  // Only the first state of the process may act.
  if (!app.state<backend::Backend>().startup_launch.exchange(false)) return;
  if (start_minimised && app.get_window("main")) surfaces::hide_main(app, false);
}

}  // namespace plinkard::core
