#pragma once
// The "frame-demand" watcher: one thread per service session that looks at
// the main window and the mini player every 150 ms, tells the main page when
// its visibility changes and tells the service when frames stop or start
// being worth producing.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "plinkard/backend/backend.hpp"

namespace plinkard::backend {

inline constexpr auto kFrameDemandPeriod = std::chrono::milliseconds(150);
inline constexpr auto kFrameDemandBackOff = std::chrono::seconds(1);

// A window as the watcher sees it; an unreadable query is none.
struct WindowProbe {
  std::optional<bool> visible;
  std::optional<bool> minimized;
};
// None when no window has that label.
std::optional<WindowProbe> window_visibility_probe(AppHandle& app, const std::string& label);

// What one watcher remembers between passes.
struct FrameDemandState {
  std::optional<bool> main_visibility_sent;  // none: not yet known
  std::optional<bool> demand_known = true;   // the service starts with frames wanted
};

enum class PassEnd { Continue, BackOff, Stop };

// One pass after the 150 ms pause: Stop when the session is gone or its pipe closed.
PassEnd frame_demand_pass(AppHandle& app, const std::weak_ptr<ServiceSession>& session, FrameDemandState& state);

// The watcher's loop; `pause` sleeps and answers false when the watcher must end.
void run_frame_demand(AppHandle& app, const std::weak_ptr<ServiceSession>& session,
                      const std::function<bool(fw::Clock::duration)>& pause);

// The watcher threads of every session. When it goes away (with the bridge's
// hooks), sleeping watchers are woken and joined.
class FrameDemandWatchers {
 public:
  FrameDemandWatchers() = default;
  FrameDemandWatchers(const FrameDemandWatchers&) = delete;
  FrameDemandWatchers& operator=(const FrameDemandWatchers&) = delete;
  ~FrameDemandWatchers();

  // Starts the thread "frame-demand" for `session`; false when it could not.
  bool start(AppHandle& app, std::weak_ptr<ServiceSession> session);
  // Wakes and ends every watcher, then waits for them.
  void stop_all();
  std::size_t running() const;

 private:
  struct Watcher {
    std::unique_ptr<fw::Sleeper> sleeper;
    std::thread thread;
    bool done = false;
  };
  void reap_locked();

  mutable std::mutex mutex_;
  std::list<Watcher> watchers_;
  bool stopped_ = false;
};

// Sets the bridge's `start_frame_demand` hook to start watchers kept by `watchers`.
void install_frame_demand(Backend& backend, const std::shared_ptr<FrameDemandWatchers>& watchers);
void install_frame_demand(Backend& backend);

}  // namespace plinkard::backend
