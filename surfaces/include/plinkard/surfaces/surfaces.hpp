#pragma once
// Operations on the surfaces, the main-window owner, the mini player policy
// and the retirement deadlines. Every function finds its state through `app`
// (or is handed the states it reads).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "plinkard/surfaces/state.hpp"

namespace plinkard::surfaces {

using fw::Json;
using fw::Result;
using fw::Status;

// ---- retirement deadlines ------------------------------------------------------

// Starts the thread "surface-idle"; fails with the thread's error.
Status start_idle_thread(AppHandle& app);
void arm_slot(AppHandle& app, int slot, fw::Clock::duration delay);
void cancel_slot(AppHandle& app, int slot);
// Re-arms a disarmed slot after 2, 4, then 8 seconds; then nothing until armed or cancelled.
void retry_slot(AppHandle& app, int slot);
// No slot fires afterwards; the thread ends at its next wake-up.
void stop_deadlines(AppHandle& app);
// Waits for the thread to end after stop_deadlines (tests and shutdown).
void join_idle_thread(AppHandle& app);
// False while `label`'s window is being destroyed.
bool may_open(AppHandle& app, const std::string& label);
// Destroys the window and waits up to 2 seconds for it to go; true when gone.
bool close_and_wait(AppHandle& app, const fw::WindowPtr& window);
// Closes "mini" or "tray" when it stayed hidden (or the mini player is no longer allowed).
void retire_surface(AppHandle& app, const std::string& label);

// ---- surfaces ----------------------------------------------------------------------

struct Anchor {
  double x = 0;
  double y = 0;
};

// Creates (when needed), places and shows "mini" or "tray". For the tray icon
// and the tray menu handlers; from the main thread it never waits on a busy
// transition (it answers "Window creation unavailable").
Status open_surface(AppHandle& app, const std::string& label, std::optional<std::uint64_t> expected_revision,
                    std::optional<Anchor> anchor);
// Shows (show, unminimise, focus) or hides a surface, with its bookkeeping and
// "surface-visible". For the window-event handler's close and focus-loss cases.
Status set_surface_visible(AppHandle& app, fw::Window& window, bool visible);
// Hides the quick controls panel when it exists, then request_main(destination).
void route_from_surface(AppHandle& app, const std::string& destination);
// The frame-demand watcher and the frame delivery ask this for "mini".
bool mini_wants_frames(AppHandle& app);
// The same with the app's states found once, for the output reader, which
// asks on every frame.
std::function<bool(AppHandle&)> mini_frames_check(AppHandle& app);
void seed_pin_state(AppHandle& app, bool pinned);
// Records when the quick controls panel lost the focus (window-event handler)
// and reads it back (tray icon toggle).
void record_tray_focus_loss(AppHandle& app);
std::optional<Instant> tray_focus_loss(AppHandle& app);
// The body of "surface_window" after the two opening actions.
Result<Json> surface_window_action(AppHandle& app, const commands::SurfaceWindowArgs& args);

// ---- the main-window owner ---------------------------------------------------------

// The one entry for showing the main window: "restore", "home", "settings",
// "player", "mini-home", "mini-settings", "quit"; other names are ignored.
void request_main(AppHandle& app, const std::string& destination);
// Sets `quitting` and stops the deadlines.
void begin_quit(AppHandle& app);
// Hides the main window to the tray; with `consider_memory_saver` a checkpoint may start.
void hide_main(AppHandle& app, bool consider_memory_saver);
void mini_hidden(AppHandle& app);
// For the bridge before a controller request: false while quitting or while the
// page is not alive; ends a running memory-saver checkpoint.
bool reset_checkpoint_if_alive(AppHandle& app);
// The run-event handler: the window "main" was destroyed.
void main_destroyed(AppHandle& app);
bool mini_showing(AppHandle& app);
bool is_quitting(AppHandle& app);

// Full screen: turns the main window's transitions off when they are still on
// and answers whether it changed them; enable_transitions turns them back on.
Result<bool> disable_transitions(AppHandle& app, fw::Window& window);
Status enable_transitions(AppHandle& app, fw::Window& window);

Result<Json> main_ready_command(AppHandle& app);
void main_opened_command(AppHandle& app, std::uint64_t id);
void main_checkpoint_command(AppHandle& app, std::uint64_t id, const std::optional<commands::Workspace>& workspace);
Result<bool> mini_memory_saver_command(AppHandle& app, std::optional<bool> enabled);

// Slot jobs of the owner (run by the deadlines on the blocking pool).
void run_watchdog(AppHandle& app);
void run_memory_saver(AppHandle& app);

// ---- the mini player policy -------------------------------------------------------

inline constexpr const char* kPolicyFile = "mini-policy-v1.json";
inline constexpr const char* kMemoryFile = "mini-memory-v1.json";

// A stored policy file as read: missing, valid (its value), invalid, or an error.
struct PolicyRead {
  enum Kind { Missing, Valid, Invalid, Failed } kind = Missing;
  bool enabled = false;
  std::string error;  // Invalid and Failed
};
PolicyRead read_policy_file(const std::filesystem::path& path);
Status write_policy_file(const std::filesystem::path& dir, const std::string& file_name, bool enabled);

// At start-up: reads the stored policy and keeps the tray menu for later changes.
void load_policy(AppHandle& app, fw::MenuPtr tray_menu);
// Changes the policy (blocking pool): {"enabled", "revision"} or an error text.
Result<Json> set_policy(AppHandle& app, bool enabled, std::optional<bool> pinned);
// {"enabled", "revision"} as the page reads it.
Result<Json> read_policy(AppHandle& app);
Result<std::uint64_t> policy_revision_if_enabled(AppHandle& app);
bool mini_allowed(AppHandle& app);
bool mini_allowed_with(const Owner& owner, Mini& mini);
Result<std::uint64_t> claim_instance(AppHandle& app, std::uint64_t revision, bool new_window);
void release_instance(AppHandle& app);
// For the bridge: the current mini player's generation, or why there is none.
Result<std::uint64_t> current_generation(AppHandle& app);
Result<std::uint64_t> check_generation(AppHandle& app, const std::optional<std::string>& mini_generation);
// The memory saver's setting in "mini-memory-v1.json" ("missing" means on).
Result<bool> memory_saver_setting(AppHandle& app, std::optional<bool> new_value);

// ---- task command bodies -------------------------------------------------------------

void mini_policy_command(AppHandle& app, const std::string& label, std::optional<bool> enabled,
                         std::optional<bool> pinned, fw::Answer answer);
void surface_window_command(AppHandle& app, commands::SurfaceWindowArgs args, fw::Answer answer);

}  // namespace plinkard::surfaces
