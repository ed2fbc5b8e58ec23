#pragma once
// The launch of the main window and the quit animation: the intro card cut
// out of the window, its opening, the safety timers that reveal the window
// when the page never does, and the shrink back to the card before exit.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "plinkard/surfaces/state.hpp"

namespace plinkard::surfaces {

// Short-lived timer threads of the launch and the quit sequence. Every wait
// goes through the app's clock and can be cut short, so that nothing sleeps
// past the end of the program. Managed state: register `new_launch_timers()`.
class LaunchTimers {
 public:
  LaunchTimers() = default;
  LaunchTimers(const LaunchTimers&) = delete;
  LaunchTimers& operator=(const LaunchTimers&) = delete;
  ~LaunchTimers();

  // Runs `job` on a thread of its own once `delay` has passed on `clock`;
  // never when cancelled first. False when no thread could be started (the
  // job is then not run).
  bool after(fw::Clock& clock, fw::Clock::duration delay, std::function<void()> job);
  // As when the system has no threads left: later timers cannot start.
  void refuse_threads_for_testing() { refuse_threads_.store(true); }
  // A cancellable sleep for the caller's own thread: false when cancelled.
  bool sleep(fw::Clock& clock, fw::Clock::duration d);
  // Wakes every timer and sleep; no job runs afterwards.
  void cancel_all();
  // Timer threads not yet finished.
  std::size_t running() const;

 private:
  struct Timer {
    std::unique_ptr<fw::Sleeper> sleeper;
    std::thread thread;
    bool done = false;
  };
  void reap_locked();

  mutable std::mutex mutex_;
  std::list<Timer> timers_;
  std::atomic<bool> refuse_threads_{false};
  std::list<fw::Sleeper*> sleeps_;
  bool cancelled_ = false;
};

std::shared_ptr<LaunchTimers> new_launch_timers();
// The timers kept by the `Launch` state.
LaunchTimers& launch_timers(AppHandle& app);

inline constexpr auto kStartupRevealDelay = std::chrono::seconds(7);
inline constexpr auto kCardRevealDelay = std::chrono::seconds(10);
inline constexpr auto kRevealDuration = std::chrono::milliseconds(460);
inline constexpr auto kRevealFrame = std::chrono::milliseconds(14);
inline constexpr auto kQuitDelayAnimated = std::chrono::milliseconds(2300);
inline constexpr auto kQuitDelayPlain = std::chrono::milliseconds(800);

inline constexpr const char* kCouldNotShapeIntro = "Could not shape intro";
inline constexpr const char* kCouldNotChangeIntroBounds = "Could not change intro bounds";

// The card's outline for a window of inner size (w, h) at `scale`, opened by
// `progress` (0 closed card, 1 the whole client area), in window pixels.
struct CardGeometry {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  std::int32_t corner_width = 0, corner_height = 0;       // the corner ellipse
};
CardGeometry intro_card_geometry(fw::PhysicalSize inner, fw::PhysicalPosition inner_offset, double scale,
                                 double progress);

// With `on` false the region is removed; with `on` true the card at `progress` is cut out.
fw::Status set_intro_card(fw::Window& window, bool on, double progress);

// From the setup hook once "main" exists: with "--startup" the window is shown
// at once (phase revealed); otherwise it is shown 7 seconds later when the page
// never asked for the card.
void start_main_window(AppHandle& app, bool started_at_logon);
// The same, reading "--startup" from the bridge's start-up flag.
void start_main_window(AppHandle& app);

// "launch_card" (from "main" only): whether the card is shown.
bool launch_card(AppHandle& app, bool animate);
// The blocking half of "launch_reveal": null, or an error text.
fw::Result<fw::Json> launch_reveal(AppHandle& app, bool skip);
// Every resize of "main": keeps the card centred while it is shown.
void reapply_card(AppHandle& app, fw::Window& main);
// Before "main" enters full screen: the intro ends (unless the program quits).
fw::Status end_intro_for_fullscreen(AppHandle& app);
// "controller_exit" (from "main" only): quitting, then the quit sequence.
void controller_exit(AppHandle& app, bool animated);
// Shrinks the window to the card, then hides it and ends the program with 0.
void run_quit_sequence(AppHandle& app, bool animated);

// Installs "launch_card", "launch_reveal" and "controller_exit".
void install_launch_commands(commands::CommandBodies& bodies);

}  // namespace plinkard::surfaces
