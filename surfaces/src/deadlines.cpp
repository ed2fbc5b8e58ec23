// The deadline table, the thread "surface-idle" that fires it, and the
// retirement of hidden surfaces.
#include <pthread.h>

#include <chrono>
#include <system_error>

#include "internal.hpp"

namespace plinkard::surfaces {

using namespace std::chrono_literals;

namespace {

constexpr auto kHiddenLimit = 12s;

// The callers here hold d.mutex while they wake. Because the counter moves under that lock,
// idle_loop can compare it with its snapshot and notice a change even if the notify came before it
// began to wait.
void wake(Deadlines& d) {
  ++d.wakes;
  d.cv.notify_all();
}

// Runs on a worker that idle_loop spawned, so a slow retirement does not hold up the other
// deadlines. A slot that fires during quitting is dropped, and an unset hook is skipped.
void run_slot(AppHandle& app, int slot) {
  if (is_quitting(app)) return;
  auto& d = app.state<Deadlines>();
  switch (slot) {
    case kSlotMemorySaver: run_memory_saver(app); break;
    case kSlotMini: retire_surface(app, "mini"); break;
    case kSlotTray: retire_surface(app, "tray"); break;
    case kSlotToastRetirement:
      if (d.hooks.toast_retirement) d.hooks.toast_retirement(app);
      break;
    case kSlotToastExpiry:
      if (d.hooks.toast_expiry) d.hooks.toast_expiry(app);
      break;
    case kSlotWatchdog: run_watchdog(app); break;
    default: break;
  }
}

void idle_loop(AppHandle* app, Deadlines* d) {
  fw::Clock& clock = app->clock();
  std::unique_lock<std::mutex> lock(d->mutex);
  for (;;) {
    if (d->stopped) return;
    int chosen = -1;
    // Finds the earliest armed slot. The comparison is strict, so of two equal deadlines the lower
    // slot number fires first and the other follows on the next pass.
    for (int i = 0; i < kSlotCount; ++i) {
      const auto& s = d->slots[std::size_t(i)];
      if (s.deadline && (chosen < 0 || *s.deadline < *d->slots[std::size_t(chosen)].deadline)) chosen = i;
    }
    // The snapshot is taken under the same lock as the scan. Any arm, cancel or stop after this
    // point changes the counter or the flag, ends the wait and causes a fresh scan. With nothing
    // armed, the 24 hour wait simply starts over.
    std::uint64_t seen = d->wakes;
    auto changed = [d, seen] { return d->stopped || d->wakes != seen; };
    if (chosen < 0) {
      clock.wait_until(lock, d->cv, clock.now() + 24h, changed);
      continue;
    }
    Instant deadline = *d->slots[std::size_t(chosen)].deadline;
    if (deadline > clock.now()) {
      clock.wait_until(lock, d->cv, deadline, changed);
      continue;
    }
    // Cleared before the job starts, so one arming fires once. It also lets the job call
    // retry_slot, which does nothing while the slot still has a deadline.
    d->slots[std::size_t(chosen)].deadline.reset();
    // The job may take this mutex itself through arm_slot or retry_slot, so it is not held across
    // the spawn. Slots can change meanwhile, which is why the loop scans again from the start.
    lock.unlock();
    app->spawn_blocking([app, chosen] { run_slot(*app, chosen); });
    lock.lock();
  }
}

// An empty result alone would not tell a surface that is not hidden from a poisoned lock, so the
// flag reports the latter. Any label but "mini" reads the tray's state.
std::optional<Instant> hidden_since(Surfaces& s, const std::string& label, bool& poisoned) {
  auto g = (label == "mini" ? s.mini_visibility : s.tray_visibility).lock();
  poisoned = !g;
  if (!g) return std::nullopt;
  return (*g)->hidden_since;
}

}  // namespace

// The inner scope releases the mutex before the join, because the idle thread needs it to see the
// stop flag and leave its loop.
Deadlines::~Deadlines() {
  {
    std::lock_guard<std::mutex> g(mutex);
    stopped = true;
    wake(*this);
  }
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

// Does nothing while a thread is already held. The thread keeps plain pointers to the app and the
// table, so both must outlive it.
Status start_idle_thread(AppHandle& app) {
  auto& d = app.state<Deadlines>();
  if (d.thread.joinable()) return {};
  try {
    d.thread = std::thread([a = &app, dp = &d] {
      pthread_setname_np(pthread_self(), "surface-idle");
      idle_loop(a, dp);
    });
  } catch (const std::system_error& e) {
    return fw::error(e.what());
  }
  return {};
}

// Replaces an earlier deadline of the slot and gives it its full set of retries again. A negative
// delay counts as zero and fires at once; an unknown slot or a stopped table is ignored.
void arm_slot(AppHandle& app, int slot, fw::Clock::duration delay) {
  if (slot < 0 || slot >= kSlotCount) return;
  auto& d = app.state<Deadlines>();
  std::lock_guard<std::mutex> g(d.mutex);
  if (d.stopped) return;
  auto& s = d.slots[std::size_t(slot)];
  s.retries = 0;
  s.deadline = app.clock().now() + std::max(delay, fw::Clock::duration::zero());
  s.armed_generation = ++d.next_generation;
  wake(d);
}

// Takes back only a deadline that has not fired yet: once idle_loop has cleared it and spawned the
// job, that job still runs.
void cancel_slot(AppHandle& app, int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  auto& d = app.state<Deadlines>();
  std::lock_guard<std::mutex> g(d.mutex);
  auto& s = d.slots[std::size_t(slot)];
  s.retries = 0;
  bool was = s.deadline.has_value();
  s.deadline.reset();
  if (was) wake(d);
}

void retry_slot(AppHandle& app, int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  auto& d = app.state<Deadlines>();
  std::lock_guard<std::mutex> g(d.mutex);
  auto& s = d.slots[std::size_t(slot)];
  // A deadline set by someone else in the meantime wins over the retry.
  if (d.stopped || s.deadline || s.retries >= 3) return;
  ++s.retries;
  // The counter was just raised, so the waits are 2, 4 and 8 seconds. A fourth call gives up until
  // arm_slot or cancel_slot sets the counter back to zero.
  s.deadline = app.clock().now() + std::chrono::seconds(1 << s.retries);
  s.armed_generation = ++d.next_generation;
  wake(d);
}

// Only raises the flag and wakes the thread. Deadlines still pending will not fire, since the loop
// tests the flag before it looks at the slots.
void stop_deadlines(AppHandle& app) {
  auto& d = app.state<Deadlines>();
  std::lock_guard<std::mutex> g(d.mutex);
  d.stopped = true;
  wake(d);
}

// Call stop_deadlines first, as the loop has no other way out, and do not hold the table's mutex
// here or the thread cannot finish.
void join_idle_thread(AppHandle& app) {
  auto& d = app.state<Deadlines>();
  if (d.thread.joinable() && d.thread.get_id() != std::this_thread::get_id()) d.thread.join();
}

// A label in the closing set blocks a new window only while the old one still exists. An entry
// left behind by a close_and_wait that timed out is cleared here once its window has gone.
bool may_open(AppHandle& app, const std::string& label) {
  auto g = app.state<Deadlines>().closing.lock();
  if (!g) return false;
  if (!(*g)->count(label)) return true;
  if (app.get_window(label)) return false;
  (*g)->erase(label);
  return true;
}

bool close_and_wait(AppHandle& app, const fw::WindowPtr& window) {
  auto& d = app.state<Deadlines>();
  const std::string label = window->label();
  bool first = false;
  {
    auto g = d.closing.lock();
    if (!g) return false;
    // Several callers may wait for the same label, but only the one that inserted it calls
    // destroy. After a timeout the label stays in the set, so may_open goes on refusing while the
    // window exists.
    first = (*g)->insert(label).second;
  }
  // The destroy goes to the main thread: no lock is held across it.
  if (first) {
    Status s = window->destroy();
    if (!s) {
      if (auto g = d.closing.lock()) (*g)->erase(label);
      return false;
    }
    // Released as soon as the destroy is accepted, so mini_allowed is already false while the
    // window is still going away.
    if (label == "mini") release_instance(app);
  }
  fw::Clock& clock = app.clock();
  const Instant end = clock.now() + 2s;
  fw::Sleeper sleeper(clock);
  for (;;) {
    if (!app.get_window(label)) {
      if (auto g = d.closing.lock()) (*g)->erase(label);
      return true;
    }
    if (clock.now() >= end) return false;
    sleeper.sleep_for(std::min<fw::Clock::duration>(10ms, end - clock.now()));
  }
}

void retire_surface(AppHandle& app, const std::string& label) {
  auto& s = app.state<Surfaces>();
  const bool mini = label == "mini";
  const int slot = mini ? kSlotMini : kSlotTray;
  // On the main thread a busy lock gives nothing, and this retirement is then skipped rather than
  // waited for.
  auto transition = detail::take_transition(app);
  if (!transition) return;

  // A mini player that is no longer allowed goes regardless of a draft, of how long it was hidden,
  // or of being visible, and it is not asked for a checkpoint.
  const bool forced = mini && !mini_allowed(app);
  bool poisoned = false;
  const std::optional<Instant> since = hidden_since(s, label, poisoned);
  if (poisoned) return;
  const bool draft = mini && s.mini_draft.load();
  if (draft || forced) {
    if (!forced) return;
  } else if (!since || app.clock().now() - *since < kHiddenLimit) {
    return;
  }

  fw::WindowPtr window = app.get_window(label);
  if (!window) {
    if (mini) release_instance(app);
    return;
  }
  if (!forced) {
    auto visible = window->is_visible();
    if (!visible) {
      retry_slot(app, slot);
      return;
    }
    if (*visible) return;  // shown again meanwhile
    bool again_poisoned = false;
    // If the surface was shown and hidden again while its visibility was being asked, the stamp
    // differs from the first one and this retirement no longer applies.
    if (hidden_since(s, label, again_poisoned) != since || again_poisoned) return;
  } else {
    (void)window->hide();
    (void)window->emit("surface-visible", false);
  }

  if (mini && !forced) {
    std::string ticket;
    {
      auto cp = s.mini_checkpoint.lock();
      if (!cp) return;
      // The page's acknowledgement must belong to this very hide. One from an earlier hide has
      // another stamp, so a new ticket is issued; an empty ticket below means the state is already
      // saved.
      if ((*cp)->acknowledged_hidden_since != since) {
        auto& n = (*cp)->ticket_counter;
        // Skips zero on wrap-around: after UINT64_MAX comes 1.
        n = n == UINT64_MAX ? 1 : n + 1;
        (*cp)->pending_hidden_since = since;
        ticket = std::to_string(n);
      }
    }
    if (!ticket.empty()) {
      // The page saves its state and answers "mini-saved"; until then retry.
      retry_slot(app, slot);
      (void)window->emit("mini-checkpoint", ticket);
      return;
    }
  }

  if (mini) {
    // Read before the window is destroyed, and stored only as a pair, so a failed query leaves the
    // earlier placement as it was.
    auto pos = window->outer_position();
    auto size = window->inner_size();
    if (pos && size) {
      if (auto p = s.saved_mini_placement.lock()) **p = MiniPlacement{pos->x, pos->y, size->width, size->height};
    }
  }

  if (close_and_wait(app, window)) {
    if (mini) release_instance(app);
    if (auto v = (mini ? s.mini_visibility : s.tray_visibility).lock()) (*v)->hidden_since.reset();
  } else {
    retry_slot(app, slot);
  }
}

}  // namespace plinkard::surfaces
