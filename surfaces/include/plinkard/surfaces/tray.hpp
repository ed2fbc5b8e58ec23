#pragma once
// The tray icon's click handler and the tray menu's choice handler. Both run
// on the main thread and only start work: whatever waits runs on the blocking pool.
#include <string>

#include "plinkard/surfaces/state.hpp"

namespace plinkard::surfaces {

// A click that follows the panel's loss of focus this closely is the click
// that took the focus away: it must not reopen the panel.
inline constexpr auto kTrayRefocusGuard = std::chrono::milliseconds(220);

// The tray icon: a left click, on release, toggles the quick controls panel.
void on_tray_click(AppHandle& app, const fw::TrayClick& click);
// The tray menu: "show", "mini", "cycle", "mute", "quit"; other ids are ignored.
void on_tray_menu(AppHandle& app, const std::string& item_id);
// Hides the panel when it shows, else opens it next to (x, y) (physical pixels).
void toggle_quick_controls(AppHandle& app, double x, double y);

}  // namespace plinkard::surfaces
