#pragma once
// The controller service as the shell keeps it: its session, pipe and flags,
// and the start, restart and stop of the service.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plinkard/backend/pipe.hpp"
#include "plinkard/backend/runtime.hpp"
#include "plinkard/commands/commands.hpp"
#include "plinkard/framework/sync.hpp"
#include "plinkard/os/process.hpp"

namespace plinkard::backend {

using fw::AppHandle;
using fw::Result;
using fw::Status;

struct ServiceSession;

// What the bridge asks of the other subsystems. Start-up wires these to the
// real functions before the first request; the defaults keep a shell without
// them safe (no mini player traffic, no notices).
struct BackendHooks {
  // The main-window owner's quitting flag.
  std::function<bool(AppHandle&)> quitting = [](AppHandle&) { return false; };
  // The owner's readiness check; ends a running memory-saver checkpoint.
  std::function<bool(AppHandle&)> reset_checkpoint_if_alive = [](AppHandle&) { return true; };
  // The mini player policy's current generation, or its error text.
  std::function<Result<std::uint64_t>(AppHandle&)> mini_current_generation = [](AppHandle&) -> Result<std::uint64_t> {
    return fw::error("Mini player unavailable");
  };
  // The mini player policy is on: its "-mini" events may be sent.
  std::function<bool(AppHandle&)> mini_allowed = [](AppHandle&) { return false; };
  // The mini player shows frames (policy on and not shaded).
  std::function<bool(AppHandle&)> mini_wants_frames = [](AppHandle&) { return false; };
  // A new session begins (before the service starts): the notifications
  // forget the old session's notice and hide their toast.
  std::function<void(AppHandle&, const std::string& session_id)> session_started = [](AppHandle&, const std::string&) {
  };
  // A notice of the service ("data" of a "notification" event, or null).
  std::function<void(AppHandle&, const std::string& session_id, const Json& notice)> notification =
      [](AppHandle&, const std::string&, const Json&) {};
  // Runs on the main thread for the first state of a session while the
  // process was started at logon. Default: take the flag, hide "main".
  std::function<void(AppHandle&, bool start_minimised)> hide_if_started_minimised;
  // Starts the "frame-demand" watcher for a session; false when it could not.
  std::function<bool(AppHandle&, std::weak_ptr<ServiceSession>)> start_frame_demand =
      [](AppHandle&, const std::weak_ptr<ServiceSession>&) { return false; };
};

// Where the service comes from.
struct LaunchSettings {
  // Default: the folder "backend" beside the program's own file.
  std::optional<std::filesystem::path> backend_dir;
  RuntimePlatform runtime = kHostRuntime;
  // Tests wrap the child to see or change how a stop treats it.
  std::function<std::unique_ptr<os::ChildControl>(std::unique_ptr<os::ChildControl>)> wrap_child;
};

// Counts the pipe threads still running, so that a test (or an orderly exit)
// can wait for them.
class ThreadCount {
 public:
  void enter();
  void leave();
  bool wait_zero(std::chrono::milliseconds timeout);
  int running() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  int running_ = 0;
};

// One run of the service.
struct ServiceSession {
  std::string session_id;
  std::string token;
  std::shared_ptr<CommandPipe> pipe;
  std::shared_ptr<std::atomic<bool>> capturing = std::make_shared<std::atomic<bool>>(false);
  fw::PoisonableMutex<std::unique_ptr<os::ChildControl>> child;
  fw::PoisonableMutex<std::monostate> shortcut;  // serializes "hotkey.capture" and "hotkey.cancel"
};

using SessionPtr = std::shared_ptr<ServiceSession>;

class Backend {
 public:
  fw::PoisonableMutex<SessionPtr> current;  // the main lock and what it guards
  std::atomic<std::uint64_t> starts{0};
  fw::PoisonableMutex<std::monostate> lifecycle;
  // Follows the service's "/behavior/closeToTray".
  std::atomic<bool> close_to_tray{false};
  // Set when the process was started with "--startup"; taken once.
  std::atomic<bool> startup_launch{false};
  // The player full-screen memory: whether "main" was maximized before the shell made it full screen.
  fw::PoisonableMutex<std::optional<bool>> fullscreen;

  BackendHooks hooks;
  LaunchSettings launch;
  std::shared_ptr<ThreadCount> threads = std::make_shared<ThreadCount>();
};

// The starting value: no session; `startup_launch` when any argument is exactly "--startup".
std::shared_ptr<Backend> new_backend(const std::vector<std::string>& args);

// The session of a running service, starting or replacing it when needed.
Result<SessionPtr> ensure_backend(Backend& backend, AppHandle& app);
// Stops the service, starts a new one and answers its state.
Result<Json> restart_backend(Backend& backend, AppHandle& app);
// Stops the service; without an app nothing is sent to the windows.
Status shutdown_backend(Backend& backend, AppHandle* app);
// Only with the lifecycle lock held.
Result<SessionPtr> start_backend(Backend& backend, AppHandle& app);
Status stop_session(ServiceSession& session, AppHandle* app);

SessionPtr session_if_current(Backend& backend, const std::string& session_id);
// The current session when nothing is going on; never waits for a lock.
SessionPtr idle_session(Backend& backend);
std::optional<std::string> idle_session_id(Backend& backend);
// The idle session with that id whose state shows nothing in progress.
SessionPtr quiescent_session(Backend& backend, const std::string& session_id);

// The session machinery on a given program: spawns it, starts the writer and
// both readers, and returns the session (not installed as current).
struct SessionLaunch {
  os::SpawnRequest spawn;
  std::string session_id;
  std::string token;
  fw::Clock* clock = nullptr;  // default: the app's clock
};
Result<SessionPtr> launch_session(Backend& backend, AppHandle& app, SessionLaunch launch);

// The environment the service starts with.
std::vector<std::string> service_environment(std::vector<std::string> shell_env, const std::string& token);

// Waits (in real time, bounded) until every pipe thread has ended.
bool wait_for_pipe_threads(Backend& backend, std::chrono::milliseconds timeout);

// Sends one request and waits for its reply (10 seconds); no method check.
Reply send_controller_request(ServiceSession& session, const std::string& method, const Json& params);

// Waits for `child` to exit until `deadline`, checking at least every 25 ms.
bool wait_child_exit_until(os::ChildControl& child, fw::Clock& clock, fw::Clock::time_point deadline);
Status ensure_previous_backend_exited(os::ChildControl& child, fw::Clock& clock, fw::Clock::time_point deadline);

void install_backend_commands(commands::CommandBodies& bodies);

}  // namespace plinkard::backend
