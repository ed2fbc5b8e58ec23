#pragma once
// The shell's window-side state: launch, surfaces, retirement deadlines, the
// main-window owner and the mini player policy. Each object lives for the
// whole process; the operations on them are in surfaces.hpp.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>

#include "plinkard/commands/commands.hpp"
#include "plinkard/framework/sync.hpp"

namespace plinkard::surfaces {

using fw::AppHandle;
using Instant = fw::Clock::time_point;

// ---- launch ------------------------------------------------------------------

inline constexpr int kPhaseWaiting = 0;
inline constexpr int kPhaseCard = 1;
inline constexpr int kPhaseRevealed = 2;
inline constexpr int kPhaseExiting = 3;
inline constexpr int kPhaseRevealing = 4;

class LaunchTimers;

class Launch {
 public:
  std::atomic<int> phase{kPhaseWaiting};
  // The launch's and the quit sequence's timers, cancelled together at exit.
  std::shared_ptr<LaunchTimers> timers;
};

// ---- surfaces ------------------------------------------------------------------

struct Shade {
  bool shaded = false;
  double saved_width = 0;  // logical inner size before shading
  double saved_height = 0;
};

struct MiniCheckpoint {
  std::uint64_t ticket_counter = 0;
  std::optional<Instant> pending_hidden_since;
  std::optional<Instant> acknowledged_hidden_since;
};

struct Visibility {
  std::optional<Instant> hidden_since;  // none while shown
};

// Where the mini player was when it was last retired, physical pixels.
struct MiniPlacement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline constexpr std::uint8_t kPinOff = 0;
inline constexpr std::uint8_t kPinOn = 1;
inline constexpr std::uint8_t kPinUnknown = 2;

// What the mini player's window shape, shade and frame need from the code that
// cuts regions and sizes the window. Unset hooks answer kNotBuiltText.
struct SurfaceHooks {
  // The "shade" action: collapse to the 104-pixel strip or restore.
  std::function<fw::Status(AppHandle&, fw::Window& mini, bool on)> set_mini_shade;
  // The "shape" action: the window region that follows the page's outline.
  std::function<fw::Status(AppHandle&, fw::Window& mini, const commands::MiniShape&)> apply_mini_shape;
  // Called for every new mini window before it is first shown.
  std::function<void(AppHandle&, const fw::WindowPtr& mini)> install_borderless_subclass;
};

inline constexpr const char* kNotBuiltText = "This part of Plinkard is not available in this build.";

class Surfaces {
 public:
  fw::PoisonableMutex<Shade> shade;
  fw::PoisonableMutex<MiniCheckpoint> mini_checkpoint;
  fw::PoisonableMutex<std::optional<Instant>> tray_focus_loss;
  fw::PoisonableMutex<Visibility> mini_visibility;
  fw::PoisonableMutex<Visibility> tray_visibility;
  fw::PoisonableMutex<std::optional<MiniPlacement>> saved_mini_placement;
  // Orders opening, retiring and the mini player's own actions. Taken only off
  // the main thread (there it is only tried), so the loop never waits on it.
  fw::PoisonableMutex<std::monostate> transition;
  std::atomic<bool> mini_draft{false};
  fw::PoisonableMutex<std::uint8_t> pin{kPinUnknown};

  SurfaceHooks hooks;
};

// ---- retirement deadlines ----------------------------------------------------------

inline constexpr int kSlotMemorySaver = 0;
inline constexpr int kSlotMini = 1;
inline constexpr int kSlotTray = 2;
inline constexpr int kSlotToastRetirement = 3;
inline constexpr int kSlotToastExpiry = 4;
inline constexpr int kSlotWatchdog = 5;
inline constexpr int kSlotCount = 6;

struct Slot {
  std::optional<Instant> deadline;
  std::uint64_t armed_generation = 0;
  std::uint8_t retries = 0;
};

// The toast window's jobs that the notifications install; unset: nothing happens.
struct DeadlineHooks {
  std::function<void(AppHandle&)> toast_retirement;  // slot 3
  std::function<void(AppHandle&)> toast_expiry;      // slot 4
};

class Deadlines {
 public:
  ~Deadlines();

  std::mutex mutex;  // the state lock
  std::condition_variable cv;
  std::array<Slot, kSlotCount> slots{};
  std::uint64_t next_generation = 0;
  bool stopped = false;
  std::uint64_t wakes = 0;  // bumped on every notification, so waits see it

  fw::PoisonableMutex<std::set<std::string>> closing;  // labels being destroyed

  std::thread thread;  // "surface-idle"
  DeadlineHooks hooks;
};

// ---- the main-window owner -----------------------------------------------------------

inline constexpr std::uint8_t kNoDestination = 255;
inline constexpr std::uint8_t kReadyLoading = 0;
inline constexpr std::uint8_t kReadyLoaded = 1;
inline constexpr std::uint8_t kReadyCommitted = 2;
inline constexpr std::uint8_t kReadyDestroyed = 3;

struct WorkspaceSlot {
  double scroll_top = 0;
  std::uint8_t page = commands::kNoPage;
};

struct OwnerState {
  std::optional<std::string> checkpoint_token;  // the controller session of a running checkpoint
  Instant checkpoint_started_at{};
  double checkpoint_scroll_top = 0;
  std::uint8_t checkpoint_page = commands::kNoPage;
  std::uint64_t checkpoint_id = 0;
  std::optional<Instant> requested_at;
  WorkspaceSlot saved_workspace;
  WorkspaceSlot request_workspace;
  std::uint64_t request_id = 0;
  std::uint8_t destination = kNoDestination;
  std::uint64_t counter = 0;
  bool opened = false;
  bool shown = false;
  std::uint8_t ready = kReadyLoading;
};

// What the owner needs of the controller bridge.
// The defaults are the safe answers: no session, never quiet, pipe busy, so the
// memory saver never destroys the main window until the bridge is wired in.
struct OwnerHooks {
  // The current session's id when it is idle, without blocking; none otherwise.
  std::function<std::optional<std::string>(AppHandle&)> idle_session_id;
  // Whether the session with this id is still current and quiet (may ask the service).
  std::function<bool(AppHandle&, const std::string& session_id)> quiescent_session;
  // Tries the bridge's locks without waiting; when the pipe is connected with
  // no request pending or queued, runs `commit` under them and answers what it
  // answers. Busy or disconnected: false, and `commit` is not run.
  std::function<bool(AppHandle&, const std::function<bool()>& commit)> with_idle_pipe;
  // Cancels a shortcut recording that the hidden main window can no longer finish.
  std::function<void(AppHandle&)> cancel_capture_when_hidden;
};

class Owner {
 public:
  fw::PoisonableMutex<OwnerState> state;
  fw::PoisonableMutex<std::monostate> rebuild;
  std::atomic<bool> quitting{false};
  std::atomic<bool> keep_running{false};
  std::atomic<bool> warning_showing{false};
  std::atomic<bool> transitions_off{false};  // turned off by disable_transitions

  OwnerHooks hooks;
};

// ---- the mini player policy ------------------------------------------------------------

inline constexpr std::uint8_t kPolicyOff = 0;
inline constexpr std::uint8_t kPolicyOn = 1;
inline constexpr std::uint8_t kPolicyUnknown = 2;

struct MiniMenu {
  fw::MenuPtr menu;  // the tray menu, once handed over
  fw::MenuItem item{"mini", "Open mini player"};
  bool has_mini = false;
};

struct MiniState {
  std::uint8_t enabled = kPolicyUnknown;
  bool confirmed = false;
  std::uint64_t revision = 0;
  std::uint64_t generation = 0;
  bool claimed = false;
  std::uint64_t instance_revision = 0;
};

class Mini {
 public:
  fw::PoisonableMutex<MiniMenu> menu;
  fw::PoisonableMutex<MiniState> state;
  fw::PoisonableMutex<std::monostate> write;
};

std::shared_ptr<Launch> new_launch();
std::shared_ptr<Surfaces> new_surfaces();
std::shared_ptr<Deadlines> new_deadlines();
std::shared_ptr<Owner> new_owner();
std::shared_ptr<Mini> new_mini();

void install_surface_commands(commands::CommandBodies& bodies);

}  // namespace plinkard::surfaces
