#pragma once
// The player's full screen: the main window is driven step by step, and after
// each step the shell waits until the window system reports the new state.
#include <chrono>
#include <optional>

#include "plinkard/commands/commands.hpp"
#include "plinkard/framework/framework.hpp"

namespace plinkard::surfaces {

using fw::AppHandle;

inline constexpr auto kSettleDeadline = std::chrono::seconds(1);
inline constexpr auto kSettlePoll = std::chrono::milliseconds(8);
inline constexpr int kSettleEqualPolls = 3;

inline constexpr const char* kFullscreenUnavailable = "Fullscreen state is unavailable";
inline constexpr const char* kDidNotFinishResizing =
    "Windows did not finish resizing the player. Exit fullscreen and try again.";

// Polls every 8 ms until `main` is (or is no longer) maximized, or 1 second passed.
fw::Status wait_unmaximized(fw::Clock& clock, fw::Window& main);
fw::Status wait_maximized(fw::Clock& clock, fw::Window& main);
fw::Status wait_left_fullscreen(fw::Clock& clock, fw::Window& main);
// Until the inner size read on three polls in a row is the same non-zero size
// (the monitor's size when entering on a known monitor) and the full-screen
// state is `fullscreen`; the webview is fitted to every new size on the way.
fw::Status wait_size_settled(fw::Clock& clock, fw::Window& main, bool fullscreen,
                             const std::optional<fw::Monitor>& monitor);

// "player_fullscreen" on the main window: nothing or an error text.
fw::Status player_fullscreen(AppHandle& app, fw::Window& main, bool enabled);
// The command body: runs on the blocking pool and answers null or the text.
void player_fullscreen_command(AppHandle& app, bool enabled, const fw::Answer& answer);
// Installs "player_fullscreen".
void install_fullscreen_command(commands::CommandBodies& bodies);

}  // namespace plinkard::surfaces
