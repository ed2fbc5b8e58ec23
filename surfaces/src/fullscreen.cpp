/*
 * Takes the main window into and out of full screen and answers once the window has settled. The
 * command runs on a worker because the wait functions sleep between their checks of the window.
 * player_fullscreen holds the backend's fullscreen lock from start to end, so two switches cannot
 * interleave. The optional behind that lock remembers whether the window was maximized; it is
 * filled on entering and cleared once leaving has fully succeeded. Entering also saves the window
 * state and ends the launch intro.
 */
#include "plinkard/surfaces/fullscreen.hpp"

#include <functional>

#include "plinkard/backend/backend.hpp"
#include "plinkard/surfaces/launch.hpp"
#include "plinkard/surfaces/window_state.hpp"

namespace plinkard::surfaces {

namespace {

// Checks `done` now and then every 8 ms for up to a second; an error of a
// window query ends the wait with its text.
fw::Status poll_until(fw::Clock& clock, const std::function<fw::Result<bool>()>& done) {
  const auto start = clock.now();
  fw::Sleeper sleeper(clock);
  for (;;) {
    // Asked before the deadline is tested, so the condition is checked at least once, and one that
    // comes true during the last sleep still succeeds.
    auto r = done();
    if (!r) return fw::error(r.error());
    if (*r) return {};
    if (clock.now() - start >= kSettleDeadline) return fw::error(kDidNotFinishResizing);
    sleeper.sleep_for(kSettlePoll);
  }
}

fw::Status fit_webview(fw::Window& main, fw::PhysicalSize size) {
  return main.set_webview_bounds(fw::PhysicalRect{{0, 0}, size});
}

}  // namespace

fw::Status wait_unmaximized(fw::Clock& clock, fw::Window& main) {
  return poll_until(clock, [&]() -> fw::Result<bool> {
    auto m = main.is_maximized();
    if (!m) return fw::error(m.error());
    return !*m;
  });
}

fw::Status wait_maximized(fw::Clock& clock, fw::Window& main) {
  return poll_until(clock, [&] { return main.is_maximized(); });
}

fw::Status wait_left_fullscreen(fw::Clock& clock, fw::Window& main) {
  return poll_until(clock, [&]() -> fw::Result<bool> {
    auto f = main.is_fullscreen();
    if (!f) return fw::error(f.error());
    return !*f;
  });
}

// Waits until the inner size stops changing and the full screen flag agrees. The size may move in
// several steps, so the webview is refitted at each new one.
fw::Status wait_size_settled(fw::Clock& clock, fw::Window& main, bool fullscreen,
                             const std::optional<fw::Monitor>& monitor) {
  std::optional<fw::PhysicalSize> last;
  int same = 0;
  return poll_until(clock, [&]() -> fw::Result<bool> {
    auto size = main.inner_size();
    if (!size) return fw::error(size.error());
    if (last && *last == *size) {
      ++same;
    } else {
      // A new size counts as its own first reading: the readings A, A, B, B leave the count at 2
      // for B, not 4.
      same = 1;
      last = *size;
      if (fw::Status s = fit_webview(main, *size); !s) return fw::error(s.error());
    }
    if (size->width == 0 || size->height == 0 || same < kSettleEqualPolls) return false;
    // On entering, a steady size is not enough, since the window may rest at an old size first.
    // Without a known monitor this test is skipped.
    if (fullscreen && monitor && !(*size == monitor->size)) return false;
    auto f = main.is_fullscreen();
    if (!f) return fw::error(f.error());
    return *f == fullscreen;
  });
}

fw::Status player_fullscreen(AppHandle& app, fw::Window& main, bool enabled) {
  auto& backend = app.state<backend::Backend>();
  auto memory = backend.fullscreen.lock();
  if (!memory) return fw::error(kFullscreenUnavailable);
  std::optional<bool>& was_maximized = **memory;
  fw::Clock& clock = app.clock();

  // Leaving is a no-op only if nothing is remembered and the window is not full screen. A window
  // that became full screen some other way is still taken out of it.
  if (!enabled && !was_maximized) {
    auto f = main.is_fullscreen();
    if (!f) return fw::error(f.error());
    if (!*f) return {};
  }
  auto monitor = main.current_monitor();
  if (!monitor) return fw::error(monitor.error());

  // Transitions would animate every intermediate step; they come back on
  // whatever way this ends.
  const bool transitions_off = main.set_transitions_enabled(false).ok();
  // Kept in a lambda so that each early return still passes the line that turns the transitions
  // back on.
  auto steps = [&]() -> fw::Status {
    if (enabled) {
      // Recorded on the first entry only. If a maximized window was unmaximized and a later step
      // failed, a second attempt would otherwise record false and leaving would not maximize it
      // again.
      if (!was_maximized) {
        surfaces::save_window_state(app, main);
        auto m = main.is_maximized();
        if (!m) return fw::error(m.error());
        was_maximized = *m;
      }
      auto m = main.is_maximized();
      if (!m) return fw::error(m.error());
      if (*m) {
        if (fw::Status s = main.unmaximize(); !s) return s;
        if (fw::Status s = wait_unmaximized(clock, main); !s) return s;
      }
      // The window goes full screen on the monitor it is on.
      if (fw::Status s = main.set_fullscreen(true); !s) return s;
    } else {
      if (fw::Status s = main.set_fullscreen(false); !s) return s;
      if (fw::Status s = wait_left_fullscreen(clock, main); !s) return s;
      // An empty optional does not equal true, so a window with no remembered state is not
      // maximized.
      if (was_maximized == true) {
        if (fw::Status s = main.maximize(); !s) return s;
        if (fw::Status s = wait_maximized(clock, main); !s) return s;
      }
    }
    if (fw::Status s = wait_size_settled(clock, main, enabled, *monitor); !s) return s;
    if (!enabled) {
      // Forgotten only after every step has worked; a failed leave keeps the memory for the next
      // attempt.
      was_maximized.reset();
      return {};
    }
    if (fw::Status s = surfaces::end_intro_for_fullscreen(app); !s) return s;
    auto size = main.inner_size();
    if (!size) return fw::error(size.error());
    // Fitted once more, as the size may have changed since the last poll.
    return fit_webview(main, *size);
  };
  fw::Status result = steps();
  if (transitions_off) (void)main.set_transitions_enabled(true);
  return result;
}

void player_fullscreen_command(AppHandle& app, bool enabled, const fw::Answer& answer) {
  AppHandle* a = &app;
  app.spawn_blocking([a, enabled, answer] {
    auto main = a->get_window("main");
    if (!main) return void(answer.reject("Main window unavailable"));
    fw::Status s = player_fullscreen(*a, *main, enabled);
    if (s) answer.resolve(nullptr);
    else answer.reject(s.error());
  });
}

void install_fullscreen_command(commands::CommandBodies& bodies) {
  bodies.player_fullscreen = player_fullscreen_command;
}

}  // namespace plinkard::surfaces
