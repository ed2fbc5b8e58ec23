#pragma once
// Notices of the service shown as toasts, and the user's preferences for them.
//
// A notice goes to the main window while it is visible; when the main window is
// hidden or minimized and desktop toasts are on, it goes to our own borderless
// toast window ("toast"); otherwise it is dropped.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plinkard/commands/commands.hpp"
#include "plinkard/framework/sync.hpp"

namespace plinkard::notifications {

using fw::AppHandle;
using fw::Json;

// ---- preferences -------------------------------------------------------------

// Field order is the order of the stored keys and of the array form.
struct Preferences {
  bool enabled = true;
  bool desktop = false;
  std::uint64_t duration_ms = 2600;
  std::string position = "bottom-right";
  std::vector<std::string> categories{"volume", "actions", "media", "system"};
  bool motion = true;
  std::uint64_t motion_ms = 240;
  double distance = 6.0;

  // Field by field; `distance` by numeric equality.
  bool operator==(const Preferences&) const = default;
};

inline constexpr const char* kPreferencesFile = "notification-preferences.json";
inline constexpr const char* kPreferencesTemp = "notification-preferences.tmp";
inline constexpr std::size_t kPreferencesFileLimit = 4096;  // this size and above is ignored

inline constexpr const char* kInvalidPreferences = "Invalid notification preferences";
inline constexpr const char* kSetupUnavailable = "Notification setup unavailable";
inline constexpr const char* kCouldNotRead = "Could not read notification preferences";

Preferences default_preferences();
bool validate_preferences(const Preferences& p);

// Reads the JSON form (an object with the eight keys, or an array of the eight
// values); the error is the JSON reader's description of the problem. Range
// rules are `validate_preferences`'s.
fw::Result<Preferences> read_preferences(const commands::OJson& value);
// A whole document: duplicate keys and trailing content are refused too.
fw::Result<Preferences> parse_preferences(const std::string& text);
// The compact stored form, keys in field order.
std::string encode_preferences(const Preferences& p);
commands::OJson preferences_json(const Preferences& p);

// ---- notices and toasts --------------------------------------------------------

// The notice checks, lengths in UTF-8 bytes.
bool valid_notice(const Json& notice);

struct PendingToast {
  std::string session;  // "test" for the self-test
  Json notice;
  Preferences preferences;         // in force when queued
  fw::Clock::time_point deadline;  // when the expiry job may drop it
  std::uint64_t generation = 0;
  std::uint64_t expires = 0;  // wall-clock ms when the card starts to leave
  bool shown = false;
};

// The two slots of the surfaces' retirement scheduler that run our jobs.
enum class ToastSlot : int { Retirement = 3, Expiry = 4 };

inline constexpr std::chrono::seconds kRetireDelay{12};

// What the notifications need from other parts of the shell. The defaults keep
// the flow safe on their own: nothing quits, no label is being retired, slots are
// not scheduled (a toast then stays until a newer one, a save or a new session
// replaces it, and the hidden window is kept).
struct Hooks {
  // The main window owner's quitting flag.
  std::function<bool(AppHandle&)> quitting;
  // Deadlines: arm a slot after a delay, cancel it, retry it with its back-off
  // (2, 4, 8 s). The armed slot runs `toast_retirement_job` (slot 3) or
  // `toast_expiry_job` (slot 4) on the blocking pool.
  std::function<void(AppHandle&, ToastSlot, fw::Clock::duration)> arm_slot;
  std::function<void(AppHandle&, ToastSlot)> cancel_slot;
  std::function<void(AppHandle&, ToastSlot)> retry_slot;
  // True while a window of this label is being destroyed.
  std::function<bool(AppHandle&, const std::string& label)> being_retired;
  // Destroys the window and waits (bounded) for it to go; true when gone.
  // Default: destroy, then poll the label every 10 ms for up to 2 s.
  std::function<bool(AppHandle&, const fw::WindowPtr&)> close_and_wait;
  // Wall-clock milliseconds since 1970 (negative before it). Default: the system clock.
  std::function<std::int64_t()> wall_ms;
};

struct ToastState {
  Preferences preferences;
  std::string session;  // current controller session, empty at start
  std::uint64_t toast_counter = 0;
  std::optional<PendingToast> pending;
  bool presenting = false;
};

class Notifications {
 public:
  // Bumped by every save so that an older, slower save never wins.
  std::atomic<std::uint64_t> revision{0};
  // Serialises the presenter, saves and the two jobs; always taken before `state`.
  fw::PoisonableMutex<std::monostate> presenter;
  fw::PoisonableMutex<ToastState> state;
  // Set while the application is built, before anything runs.
  Hooks hooks;
};

std::shared_ptr<Notifications> new_notifications();

// ---- entry points -----------------------------------------------------------------

// Start-up: the stored preferences, or the defaults. Fails only when the file
// exists, is small enough and cannot be read ("Could not read notification preferences").
fw::Status load_preferences(AppHandle& app);
// Writes and applies `p` when `revision` is still the newest; runs on the blocking pool.
fw::Status save_preferences(AppHandle& app, const Preferences& p, std::uint64_t revision);

// A notice of the service (the pipe reader, with its own session; `notice` is
// the event's "data", null when absent) or of the self-test (session "test").
void forward_controller_notification(AppHandle& app, const std::string& session, const Json& notice);
// A new controller session begins: older notices no longer count.
void session_started(AppHandle& app, const std::string& session);

// The scheduler's slot jobs.
void toast_expiry_job(AppHandle& app);
void toast_retirement_job(AppHandle& app);

// Command bodies.
Json notification_ready(AppHandle& app, const std::string& label);
fw::Status notification_test(AppHandle& app, const std::string& label, bool desktop);
void notification_preferences_command(AppHandle& app, const std::string& label, const commands::OJson& settings,
                                      const fw::Answer& answer);

void install_notification_commands(commands::CommandBodies& bodies);

// Puts the hooks on the surfaces' deadlines (slots 3 and 4), their closing of
// windows and the owner's quitting flag, and gives the deadlines our two jobs.
// Call once in the setup hook, before the service can send a notice.
void connect_notifications(AppHandle& app);

// The toast window's options.
fw::WindowOptions toast_window_options(const AppHandle& app);
// Where the toast window goes on `monitor` for `position`, in physical pixels.
fw::PhysicalPosition toast_position(const fw::Monitor& monitor, const std::string& position);

}  // namespace plinkard::notifications
