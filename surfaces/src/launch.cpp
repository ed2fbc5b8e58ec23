/*
 * Takes the main window from its first showing through the card intro to the exit. An atomic phase
 * decides between page commands, fallback timers, full screen and quitting: whoever moves it first
 * wins, and the others find their phase gone and do nothing. launch_card shapes the window to a
 * card, launch_reveal widens that region frame by frame and then lifts it, and run_quit_sequence
 * puts the card back before the program ends. Delayed steps run on LaunchTimers threads, whose
 * sleeps cancel_all can end early.
 */
#include "plinkard/surfaces/launch.hpp"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "plinkard/backend/backend.hpp"
#include "plinkard/framework/saturate.hpp"
#include "plinkard/surfaces/mini_shape.hpp"
#include "plinkard/surfaces/surfaces.hpp"
#include "plinkard/surfaces/window_state.hpp"

namespace plinkard::surfaces {

// ---- timers ----------------------------------------------------------------------

LaunchTimers::~LaunchTimers() {
  // Cancelling comes first so that sleeping threads wake up instead of holding the joins below for
  // their whole delay.
  cancel_all();
  std::list<Timer> timers;
  {
    std::lock_guard<std::mutex> g(mutex_);
    // The threads are joined without the mutex, because each takes it at its end to mark itself
    // done. Swapping a list moves no nodes, so the pointers the threads keep stay valid.
    timers.swap(timers_);
  }
  for (auto& t : timers)
    if (t.thread.joinable()) t.thread.join();
}

// Call with mutex_ held. A thread sets done as its last act under that mutex, so a done timer has
// already let go of it and the join cannot deadlock.
void LaunchTimers::reap_locked() {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->done) {
      if (it->thread.joinable()) it->thread.join();
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

// True means the job was scheduled or that the timers are cancelled and it will not run. False
// means no thread could be had, and the caller must cope without the job.
bool LaunchTimers::after(fw::Clock& clock, fw::Clock::duration delay, std::function<void()> job) {
  std::lock_guard<std::mutex> g(mutex_);
  reap_locked();
  if (cancelled_) return true;  // nothing is to run any more
  if (refuse_threads_.load()) return false;
  // A std::list keeps its elements in place while others come and go, so the thread may hold a
  // pointer to its own entry.
  Timer& t = timers_.emplace_back();
  t.sleeper = std::make_unique<fw::Sleeper>(clock);
  fw::Sleeper* sleeper = t.sleeper.get();
  Timer* self = &t;
  const auto deadline = clock.now() + delay;
  try {
    t.thread = std::thread([this, sleeper, self, deadline, job = std::move(job)] {
      pthread_setname_np(pthread_self(), "launch-timer");
      // The job runs without the mutex, so it may itself call after(). Its own entry is not done
      // yet at that time, so reap_locked will not try to join the running thread.
      if (sleeper->sleep_until(deadline)) job();
      std::lock_guard<std::mutex> done(mutex_);
      self->done = true;
    });
  } catch (const std::system_error&) {
    // The mutex has been held since the entry was added, so the last one is still the one whose
    // thread failed to start.
    timers_.pop_back();
    return false;
  }
  return true;
}

// Sleeps on the caller's own thread, yet cancel_all can end it. The sleeper lives on this stack,
// so it is listed and unlisted under the mutex and gone from the list before it is destroyed.
bool LaunchTimers::sleep(fw::Clock& clock, fw::Clock::duration d) {
  fw::Sleeper sleeper(clock);
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (cancelled_) return false;
    sleeps_.push_back(&sleeper);
  }
  bool slept = sleeper.sleep_for(d);
  std::lock_guard<std::mutex> g(mutex_);
  sleeps_.remove(&sleeper);
  return slept;
}

void LaunchTimers::cancel_all() {
  std::lock_guard<std::mutex> g(mutex_);
  // Final: nothing here clears the flag, so later calls of after() schedule nothing and sleep()
  // returns false at once.
  cancelled_ = true;
  for (auto& t : timers_) t.sleeper->cancel();
  for (auto* s : sleeps_) s->cancel();
}

std::size_t LaunchTimers::running() const {
  std::lock_guard<std::mutex> g(mutex_);
  return std::size_t(std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.done; }));
}

std::shared_ptr<LaunchTimers> new_launch_timers() { return std::make_shared<LaunchTimers>(); }

LaunchTimers& launch_timers(AppHandle& app) { return *app.state<Launch>().timers; }

// ---- the card ----------------------------------------------------------------------

namespace {

std::atomic<int>& phase_of(AppHandle& app) { return app.state<Launch>().phase; }

// Moves the phase to revealed when it is one of `from`; true when this call moved it.
bool reveal_from(std::atomic<int>& phase, std::initializer_list<int> from) {
  int p = phase.load();
  // A failed exchange loads the current phase into p. The loop therefore repeats after a spurious
  // failure and stops once the phase has left the listed ones.
  while (std::find(from.begin(), from.end(), p) != from.end())
    if (phase.compare_exchange_weak(p, kPhaseRevealed)) return true;
  return false;
}

// Runs a phase check with its region change on the main thread, where every
// other region change of the intro runs too: a reveal frame can then never
// land after a timer has already removed the card.
fw::Status on_main(AppHandle& app, const std::function<fw::Status()>& f) {
  auto r = app.run_on_main(f);
  // Two failures can occur: the call may not get through to the main thread, or the function
  // itself may return an error.
  if (!r) return fw::error(r.error());
  return *r;
}

}  // namespace

// At progress 0 the card measures 464 by 288 at scale 1, centred; at 1 it fills the area with
// square corners. For a 1264 by 888 area without offset, progress 0 gives insets of 400 and 300,
// thus left 400, top 300, right 864, bottom 588. An area smaller than the card gets insets of
// zero.
CardGeometry intro_card_geometry(fw::PhysicalSize inner, fw::PhysicalPosition offset, double s, double p) {
  const double w = inner.width, h = inner.height;
  const double closed = 1.0 - p;
  const auto hinset = fw::round_i32(std::max(w - 464.0 * s, 0.0) * closed * 0.5);
  const auto vinset = fw::round_i32(std::max(h - 288.0 * s, 0.0) * closed * 0.5);
  const auto corner = fw::truncate_i32(48.0 * s * closed);
  CardGeometry g;
  // The rounded rectangle's far edges are exclusive, as in a polygon.
  g.left = fw::truncate_i32(double(offset.x) + hinset);
  g.top = fw::truncate_i32(double(offset.y) + vinset);
  g.right = fw::truncate_i32(double(offset.x) + w - hinset);
  g.bottom = fw::truncate_i32(double(offset.y) + h - vinset);
  g.corner_width = corner;
  g.corner_height = corner;
  return g;
}

fw::Status set_intro_card(fw::Window& window, bool on, double progress) {
  if (!on) {
    // An empty polygon lifts the region, which shows the whole window again.
    if (!window.set_region({})) return fw::error(kCouldNotChangeIntroBounds);
    return {};
  }
  auto area = page_area(window);
  if (!area) return fw::error(area.error());
  auto scale = window.scale_factor();
  if (!scale) return fw::error(scale.error());

  CardGeometry g = intro_card_geometry(area->size, area->offset, *scale, progress);
  if (g.right <= g.left || g.bottom <= g.top) return fw::error(kCouldNotShapeIntro);
  const auto cw = std::uint32_t(std::int64_t(g.right) - g.left);
  const auto ch = std::uint32_t(std::int64_t(g.bottom) - g.top);
  // The corner ellipse never exceeds the card.
  CornerRadii r{std::min(g.corner_width / 2.0, cw / 2.0), std::min(g.corner_height / 2.0, ch / 2.0)};
  auto polygon = rounded_outline(cw, ch, {r, r, r, r}, {g.left, g.top});
  if (polygon.size() < 3) return fw::error(kCouldNotShapeIntro);
  if (!window.set_region(polygon)) return fw::error(kCouldNotChangeIntroBounds);
  return {};
}

// ---- the launch ----------------------------------------------------------------------

void start_main_window(AppHandle& app, bool started_at_logon) {
  auto& phase = phase_of(app);
  if (started_at_logon) {
    // Setting the phase first makes a later launch_card return false, so a logon start gets no
    // intro.
    phase.store(kPhaseRevealed);
    if (auto main = app.get_window("main")) (void)main->show();
    return;
  }
  AppHandle* a = &app;
  launch_timers(app).after(app.clock(), kStartupRevealDelay, [a] {
    // A page that never asked for the card still gets its window.
    if (!reveal_from(phase_of(*a), {kPhaseWaiting})) return;
    if (auto main = a->get_window("main")) (void)main->show();
  });
}

void start_main_window(AppHandle& app) { start_main_window(app, app.state<backend::Backend>().startup_launch.load()); }

bool launch_card(AppHandle& app, bool animate) {
  auto& phase = phase_of(app);
  int expected = kPhaseWaiting;
  // Only the first call gets past this; a repeated one, or one after the fallback timer fired,
  // returns false.
  if (!phase.compare_exchange_strong(expected, kPhaseCard)) return false;
  auto main = app.get_window("main");
  bool shown_as_card = false;
  if (animate && main && set_intro_card(*main, true, 0)) {
    AppHandle* a = &app;
    launch_timers(app).after(app.clock(), kCardRevealDelay, [a] {
      // A page that never reveals gets the full window.
      (void)on_main(*a, [a]() -> fw::Status {
        // Both phases are accepted, so this also ends a reveal that has started but not finished.
        if (!reveal_from(phase_of(*a), {kPhaseCard, kPhaseRevealing})) return {};
        if (auto m = a->get_window("main")) return set_intro_card(*m, false, 0);
        return {};
      });
    });
    shown_as_card = true;
  } else {
    // With no card shown the phase goes straight to revealed, and a later launch_reveal has
    // nothing to animate.
    reveal_from(phase, {kPhaseCard});
  }
  if (main) {
    (void)main->show();
    // The client size is only final once the window is visible.
    if (shown_as_card && phase.load() == kPhaseCard) (void)set_intro_card(*main, true, 0);
  }
  return shown_as_card;
}

// Call it off the main thread, as it sleeps between frames. A call outside the card phase answers
// null without an error.
fw::Result<fw::Json> launch_reveal(AppHandle& app, bool skip) {
  auto& phase = phase_of(app);
  int expected = kPhaseCard;
  if (!phase.compare_exchange_strong(expected, kPhaseRevealing)) return fw::Json(nullptr);
  auto& clock = app.clock();
  auto& timers = launch_timers(app);
  auto main = app.get_window("main");
  const auto start = clock.now();
  while (!skip && main && phase.load() == kPhaseRevealing) {
    const double t = std::chrono::duration<double>(clock.now() - start) / kRevealDuration;
    if (t >= 1) break;
    const double closed = 1.0 - t;
    // Starts fast and slows towards the end: halfway through, closed is 0.5, its fourth power
    // 0.0625, and the progress already 0.9375.
    const double progress = 1.0 - closed * closed * closed * closed;
    // By value: a main thread that answers too late must find nothing gone.
    fw::Status frame = on_main(app, [&phase, main, progress]() -> fw::Status {
      if (phase.load() != kPhaseRevealing) return {};
      return set_intro_card(*main, true, progress);
    });
    // A failed frame or a cancelled sleep only ends the animation; the card is still removed
    // below.
    if (!frame) break;
    if (!timers.sleep(clock, kRevealFrame)) break;
  }
  // When a timer or full screen revealed the window meanwhile, this is a no-op.
  fw::Status removed = on_main(app, [&phase, main]() -> fw::Status {
    if (phase.load() != kPhaseRevealing) return {};
    if (main)
      if (fw::Status s = set_intro_card(*main, false, 0); !s) return s;
    // The phase moves only after the region is lifted. If lifting fails it stays at revealing, so
    // the card timer, when still pending, can try again.
    reveal_from(phase, {kPhaseRevealing});
    return {};
  });
  if (!removed) return fw::error(removed.error());
  return fw::Json(nullptr);
}

void reapply_card(AppHandle& app, fw::Window& main) {
  // Only for the resting card: during a reveal the next frame sets the region anyway, and in the
  // other phases progress 0 would be wrong.
  if (phase_of(app).load() == kPhaseCard) (void)set_intro_card(main, true, 0);
}

fw::Status end_intro_for_fullscreen(AppHandle& app) {
  AppHandle* a = &app;
  return on_main(app, [a]() -> fw::Status {
    // The exiting phase is not listed, so going full screen cannot remove the card that the quit
    // sequence put up.
    if (!reveal_from(phase_of(*a), {kPhaseWaiting, kPhaseCard, kPhaseRevealing})) return {};
    if (auto main = a->get_window("main")) return set_intro_card(*main, false, 0);
    return {};
  });
}

// ---- the quit sequence ------------------------------------------------------------------

void run_quit_sequence(AppHandle& app, bool animated) {
  // The exchange lets only the first call through. It also stops a running reveal, whose frames do
  // nothing in any phase but their own.
  if (phase_of(app).exchange(kPhaseExiting) == kPhaseExiting) return;
  if (auto main = app.get_window("main")) {
    // Saved before the window is shaped to the card and hidden.
    save_window_state(app, *main);
    // The window shrinks to the card while the page plays its closing animation.
    (void)on_main(app, [main] { return set_intro_card(*main, true, 0); });
  }
  AppHandle* a = &app;
  auto exit = [a] {
    if (auto main = a->get_window("main")) (void)main->hide();
    a->request_exit(0);
  };
  // Without a timer the program would stay quitting and never end: end it now.
  if (!launch_timers(app).after(app.clock(), animated ? kQuitDelayAnimated : kQuitDelayPlain, exit)) exit();
}

void controller_exit(AppHandle& app, bool animated) {
  begin_quit(app);
  run_quit_sequence(app, animated);
}

void install_launch_commands(commands::CommandBodies& bodies) {
  bodies.launch_card = [](AppHandle& app, bool animate) { return launch_card(app, animate); };
  bodies.controller_exit = [](AppHandle& app, bool animated) { controller_exit(app, animated); };
  bodies.launch_reveal = [](AppHandle& app, bool skip, const fw::Answer& answer) {
    AppHandle* a = &app;
    // The reveal sleeps and hands its frames to the main thread, so it gets a worker and answers
    // when done.
    app.spawn_blocking([a, skip, answer] {
      auto r = launch_reveal(*a, skip);
      if (r) answer.resolve(*r);
      else answer.reject(r.error());
    });
  };
}

}  // namespace plinkard::surfaces
