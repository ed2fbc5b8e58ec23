// The main window owner: numbered open requests confirmed by the page, the
// watchdog and its warning, and the memory saver that unloads the hidden
// main window and rebuilds it with the page's checkpoint.
#include <chrono>

#include "internal.hpp"
#include "plinkard/backend/backend.hpp"
#include "plinkard/surfaces/window_state.hpp"

namespace plinkard::surfaces {

using namespace std::chrono_literals;

namespace {

constexpr auto kOpenLimit = 10s;
constexpr auto kSaverLimit = 12s;
constexpr auto kReportLimit = 11s;

using Guard = fw::PoisonGuard<OwnerState>;

// A poisoned owner counts as unavailable: nothing proceeds.
std::optional<Guard> lock_state(AppHandle& app) { return app.state<Owner>().state.lock(); }

// The index is cast to commands::MenuDestination in open_request, so the order of the names must
// match that enum. An unknown name gives nothing, and request_main then ignores the call.
std::optional<std::uint8_t> destination_number(const std::string& name) {
  static const char* names[] = {"restore", "home", "settings", "player", "mini-home", "mini-settings", "quit"};
  for (std::uint8_t i = 0; i < 7; ++i)
    if (name == names[i]) return i;
  return std::nullopt;
}

// Reads the request's fields without locking, so the caller must hold the owner lock. The
// workspace is added only when a page was saved, which is how a rebuilt page gets back to where
// the unloaded one was.
commands::OpenRequest open_request(const OwnerState& s) {
  commands::OpenRequest r;
  r.id = s.request_id;
  r.destination = commands::MenuDestination(s.destination);
  if (s.request_workspace.page != commands::kNoPage)
    r.workspace = commands::Workspace{commands::Page(s.request_workspace.page), s.request_workspace.scroll_top};
  return r;
}

Json to_json(const commands::OJson& v) { return Json::parse(v.dump()); }

// Called with the owner lock held, once the window has been shown and the page has confirmed the
// request, in either order. The saved workspace is dropped here because the page has now received
// it.
void finish_request(AppHandle& app, OwnerState& s) {
  s.destination = kNoDestination;
  s.saved_workspace.page = commands::kNoPage;
  s.requested_at.reset();
  cancel_slot(app, kSlotWatchdog);
}

// Tests whether the hidden page may be unloaded: its token still stands, it is loaded, no request
// waits, it has reported its workspace, and 12 seconds have passed since hiding. The caller holds
// the owner lock. It is asked again at each stage of run_memory_saver, because any of this can
// change between the locks.
bool checkpoint_complete(AppHandle& app, const OwnerState& s) {
  return s.checkpoint_token && s.ready == kReadyLoaded && s.destination == kNoDestination &&
         app.clock().now() - s.checkpoint_started_at >= kSaverLimit && s.checkpoint_page != commands::kNoPage;
}

bool launch_revealed(AppHandle& app) { return app.state<Launch>().phase.load() == kPhaseRevealed; }

void show_task(AppHandle& app);
void unresponsive(AppHandle& app, std::uint64_t token);

// On the main thread: show the window for the request of generation `token`.
void show_step(AppHandle& app, const fw::WindowPtr& window, std::uint64_t token) {
  auto& owner = app.state<Owner>();
  {
    auto g = lock_state(app);
    if (!g) return;
    const OwnerState& s = **g;
    // The counter moves on with each new request, hide and cancelled request, so a step queued for
    // an older generation stops here. A window whose page is still loading also stops here;
    // main_ready_command starts the task again.
    if (s.counter != token || s.destination == kNoDestination || s.shown || s.ready != kReadyLoaded) return;
  }
  if (owner.quitting.load()) return;
  // The window calls run without the owner lock, which is why the state is looked up a second time
  // further down.
  Status st = window->show();
  if (st) st = window->unminimize();
  // A window that cannot be shown goes straight to the warning instead of waiting for the
  // watchdog.
  if (!st) return unresponsive(app, token);
  owner.keep_running.store(false);
  (void)window->set_focus();
  (void)window->emit("main-visibility", true);
  std::optional<commands::OpenRequest> announce;
  {
    auto g = lock_state(app);
    if (!g) return;
    OwnerState& s = **g;
    // The request may have been replaced or dropped during the window calls; only the same
    // generation is marked as shown.
    if (s.counter == token && s.destination != kNoDestination) {
      s.shown = true;
      // A request ends when it is both shown and opened. If the page has confirmed already, it
      // ends here; otherwise the page is told, and main_opened_command ends it.
      if (s.opened) finish_request(app, s);
      else announce = open_request(s);
    }
    // Hiding the window in the meantime clears the destination, and then there is nothing left for
    // the watchdog to guard.
    if (s.destination == kNoDestination) cancel_slot(app, kSlotWatchdog);
  }
  if (announce) (void)window->emit("main-open", to_json(commands::open_request_json(*announce)));
}

// On the blocking pool: rebuild the window when the memory saver unloaded it,
// then hand the show step to the main thread.
void show_task_body(AppHandle& app) {
  auto& owner = app.state<Owner>();
  // Held through the whole rebuild, so that two tasks cannot create the window side by side.
  auto rebuild = owner.rebuild.lock();
  if (!rebuild) return;
  std::uint64_t token = 0;
  bool build = false;
  {
    auto g = lock_state(app);
    if (!g) return;
    OwnerState& s = **g;
    // Committed means that run_memory_saver is about to destroy the window. The request is not
    // lost: main_destroyed, or the failure path of the destroy, starts this task again.
    if (s.destination == kNoDestination || s.ready == kReadyCommitted || owner.quitting.load()) return;
    token = s.counter;
    if (s.ready == kReadyDestroyed) {
      // Set under the lock before building, so that the new page's ready call finds Loading and
      // can turn it into Loaded.
      s.ready = kReadyLoading;
      build = true;
    }
  }
  fw::WindowPtr window;
  if (build) {
    const fw::WindowOptions* config = nullptr;
    for (const auto& w : app.context().windows)
      if (w.label == "main") config = &w;
    Result<fw::WindowPtr> built =
        config ? app.create_window(*config) : Result<fw::WindowPtr>(fw::error("no main window configured"));
    if (!built) {
      // Back to Destroyed, so that the next request tries to build again instead of waiting for a
      // page that will never load.
      if (auto g = lock_state(app)) (*g)->ready = kReadyDestroyed;
      rebuild.reset();
      return unresponsive(app, token);
    }
    window = *built;
    restore_window_state(app);
  } else {
    window = app.get_window("main");
    if (!window) return;
  }
  AppHandle* a = &app;
  (void)app.post_to_main([a, window, token] { show_step(*a, window, token); });
}

void show_task(AppHandle& app) {
  AppHandle* a = &app;
  app.spawn_blocking([a] { show_task_body(*a); });
}

// After the warning box closed (`yes` for Yes to the quit question).
void warning_closed(AppHandle& app, bool quit_confirmed) {
  // Lowers the flag that holds back further warnings, then looks for a request made while the box
  // was open. Its own watchdog may have run out unheard in that time, so it gets the full 10
  // seconds and a fresh show. After a confirmed quit the quitting flag is set and the restart is
  // skipped.
  auto& owner = app.state<Owner>();
  if (quit_confirmed) {
    begin_quit(app);
    app.request_exit(0);
  }
  owner.warning_showing.store(false);
  bool pending = false;
  if (auto g = lock_state(app)) pending = (*g)->destination != kNoDestination;
  if (pending && !owner.quitting.load()) {
    arm_slot(app, kSlotWatchdog, kOpenLimit);
    show_task(app);
  }
}

void warn(AppHandle& app, std::uint8_t destination) {
  if (app.state<Owner>().quitting.load()) return warning_closed(app, false);
  const std::string title = detail::product_name(app);
  const bool quit = destination == std::uint8_t(commands::MenuDestination::Quit);
  const char* text = quit ? "The main window did not respond. Quit Plinkard and stop its global shortcuts?"
                          : "The main window did not respond. Try Open again from the tray, or choose Quit.";
  const auto buttons = quit ? fw::MessageButtons::YesNo : fw::MessageButtons::Ok;
  // An empty result means that no answer could be waited for, and the next way of asking is tried.
  // Each path ends in warning_closed, which must run or the warning flag would stay up and silence
  // later warnings.
  auto yes = app.message_box_wait(title, text, fw::MessageKind::Warning, buttons);
  if (yes) return warning_closed(app, quit && *yes);
  // A window system without waiting boxes still asks, and hears the answer later.
  AppHandle* a = &app;
  Status asked = app.message_box_answered(title, text, fw::MessageKind::Warning, buttons, [a, quit](bool answer) {
    a->spawn_blocking([a, quit, answer] { warning_closed(*a, quit && answer); });
  });
  if (asked) return;
  // Nothing that can answer: at least the warning is seen.
  (void)app.message_box(title, text, fw::MessageKind::Warning);
  warning_closed(app, false);
}

void unresponsive(AppHandle& app, std::uint64_t token) {
  auto& owner = app.state<Owner>();
  if (owner.quitting.load()) return;
  // Lets one warning through at a time. Whoever raises the flag must see it lowered: at once if
  // the request has gone, otherwise through warning_closed.
  if (owner.warning_showing.exchange(true)) return;
  std::uint64_t cancel_id = 0;
  std::uint8_t destination = kNoDestination;
  {
    auto g = lock_state(app);
    // A request's id is the counter value at which it was made. When the two differ, the caller's
    // token belongs to something newer or older, and no warning is due.
    if (!g || (*g)->destination == kNoDestination || (*g)->request_id != token) {
      owner.warning_showing.store(false);
      return;
    }
    OwnerState& s = **g;
    destination = s.destination;
    s.requested_at.reset();
    // Moves the generation on, so that a queued show step for the given-up request does nothing.
    // If request 7 times out, the counter becomes 8, a step holding 7 stops, and the page is told
    // of the cancel under id 8.
    cancel_id = ++s.counter;
    s.destination = kNoDestination;
  }
  detail::emit_to(app, "main", "main-checkpoint", to_json(commands::cancel_request_json({cancel_id, true})));
  AppHandle* a = &app;
  // The box can stay open for long, so it waits on the blocking pool and not on the caller's
  // thread.
  app.spawn_blocking([a, destination] { warn(*a, destination); });
}

}  // namespace

bool is_quitting(AppHandle& app) { return app.state<Owner>().quitting.load(); }

void begin_quit(AppHandle& app) {
  // Set before the deadlines are stopped, so that work already under way sees it at its next
  // check.
  app.state<Owner>().quitting.store(true);
  stop_deadlines(app);
}

void request_main(AppHandle& app, const std::string& name) {
  auto destination = destination_number(name);
  if (!destination || is_quitting(app)) return;
  // A start-minimised hide still to come must not undo this request.
  app.state<backend::Backend>().startup_launch.store(false);
  fw::Clock::duration left = kOpenLimit;
  {
    auto g = lock_state(app);
    if (!g) return;
    OwnerState& s = **g;
    // Any request ends a running checkpoint: the window is wanted again and must not be unloaded.
    s.checkpoint_token.reset();
    const std::uint8_t restore = std::uint8_t(commands::MenuDestination::Restore);
    const std::uint8_t quit = std::uint8_t(commands::MenuDestination::Quit);
    // A pending request is replaced unless the new one is a plain restore or the pending one is
    // quit. With "settings" pending, "restore" leaves it as it is and "home" takes its place; with
    // "quit" pending, nothing replaces it.
    if (s.destination == kNoDestination || (*destination != restore && s.destination != quit)) {
      s.request_id = ++s.counter;
      // Copied, not moved: the saved workspace stays until the request finishes, so that a
      // replacing request still carries it.
      s.request_workspace = s.saved_workspace;
      s.destination = *destination;
      s.opened = s.shown = false;
      s.requested_at = app.clock().now();
    }
    // A request merged into a pending one keeps the first one's time, so repeated clicks do not
    // put the watchdog off.
    left = s.requested_at ? detail::remaining(app, *s.requested_at, kOpenLimit) : kOpenLimit;
  }
  cancel_slot(app, kSlotMemorySaver);
  arm_slot(app, kSlotWatchdog, left);
  show_task(app);
}

void run_watchdog(AppHandle& app) {
  std::optional<std::uint64_t> token;
  {
    auto g = lock_state(app);
    if (!g) return;
    const OwnerState& s = **g;
    // The age is measured again here, so a slot that runs early, or for a request since replaced,
    // raises no warning.
    if (s.requested_at && app.clock().now() - *s.requested_at >= kOpenLimit) token = s.counter;
  }
  // Called after the lock is released, because unresponsive takes the same lock itself.
  if (token) unresponsive(app, *token);
}

void hide_main(AppHandle& app, bool consider_memory_saver) {
  auto& owner = app.state<Owner>();
  if (owner.quitting.load()) return;
  fw::WindowPtr window = app.get_window("main");
  // If hiding fails, the state below stays untouched and a pending request lives on.
  if (!window || !window->hide()) return;

  std::optional<std::string> token;
  // The memory saver is considered only while the mini player is on screen.
  if (consider_memory_saver && launch_revealed(app) && mini_showing(app)) {
    auto on = memory_saver_setting(app, std::nullopt);
    if (on && *on && owner.hooks.idle_session_id) token = owner.hooks.idle_session_id(app);
  }
  std::uint64_t id = 0;
  bool kept = false;
  {
    auto g = lock_state(app);
    if (!g) return;
    OwnerState& s = **g;
    id = ++s.counter;
    // Worked out before the destination is cleared below, so a hide that interrupts a request
    // never starts a checkpoint. A workspace still waiting to reach its page also prevents one,
    // since the page's own report would not yet reflect it.
    kept = s.ready == kReadyLoaded && s.destination == kNoDestination && s.saved_workspace.page == commands::kNoPage &&
           token && !token->empty();
    s.checkpoint_token = kept ? token : std::nullopt;
    s.checkpoint_started_at = app.clock().now();
    s.checkpoint_page = commands::kNoPage;
    s.checkpoint_id = id;
    s.destination = kNoDestination;
    s.requested_at.reset();
  }
  cancel_slot(app, kSlotMemorySaver);
  cancel_slot(app, kSlotWatchdog);
  (void)window->emit("main-visibility", false);
  // Both this hook and the events run after the owner lock has been released.
  if (owner.hooks.cancel_capture_when_hidden) owner.hooks.cancel_capture_when_hidden(app);
  (void)window->emit("main-checkpoint", to_json(commands::cancel_request_json({id, !kept})));
}

// Without a visible mini player the main window is not to be unloaded, so the checkpoint ends with
// it.
void mini_hidden(AppHandle& app) {
  bool had = false;
  if (auto g = lock_state(app)) {
    had = (*g)->checkpoint_token.has_value();
    (*g)->checkpoint_token.reset();
  }
  if (had) cancel_slot(app, kSlotMemorySaver);
}

// Drops a running checkpoint and returns true while the main page is loading or loaded. A
// committed or destroyed window gives false and is left alone.
bool reset_checkpoint_if_alive(AppHandle& app) {
  if (is_quitting(app)) return false;
  bool alive = false, had = false;
  {
    auto g = lock_state(app);
    if (!g) return false;
    alive = (*g)->ready == kReadyLoading || (*g)->ready == kReadyLoaded;
    if (alive) {
      had = (*g)->checkpoint_token.has_value();
      (*g)->checkpoint_token.reset();
    }
  }
  if (had) cancel_slot(app, kSlotMemorySaver);
  return alive;
}

void main_destroyed(AppHandle& app) {
  auto& owner = app.state<Owner>();
  bool rebuild = false;
  {
    auto g = lock_state(app);
    if (!g) return;
    OwnerState& s = **g;
    s.ready = kReadyDestroyed;
    s.checkpoint_token.reset();
    s.opened = false;
    if (s.destination != kNoDestination) {
      // A new id for the same destination: a late confirmation from the destroyed page no longer
      // matches, and queued show steps are out of date.
      s.request_id = ++s.counter;
      if (!owner.quitting.load()) {
        owner.keep_running.store(true);
        // The rebuild runs on what is left of the request's original time, not on a new limit.
        arm_slot(app, kSlotWatchdog,
                 s.requested_at ? detail::remaining(app, *s.requested_at, kOpenLimit) : fw::Clock::duration::zero());
        rebuild = true;
      }
    }
  }
  if (rebuild) show_task(app);
}

bool mini_showing(AppHandle& app) {
  if (!mini_allowed(app)) return false;
  auto w = app.get_window("mini");
  if (!w) return false;
  auto v = w->is_visible();
  // A failed query counts as not showing, which errs towards keeping the main window loaded.
  return v && *v;
}

Result<Json> main_ready_command(AppHandle& app) {
  if (is_quitting(app)) return fw::error(commands::kUnavailableFromWindow);
  std::optional<commands::OpenRequest> pending;
  {
    auto g = lock_state(app);
    if (!g) return fw::error("Main window unavailable");
    OwnerState& s = **g;
    const std::uint8_t was = s.ready;
    if (s.ready == kReadyLoading) s.ready = kReadyLoaded;
    // Only Loading turns into Loaded, but a page that reports again while Loaded still receives a
    // request it has not confirmed.
    if (was == kReadyCommitted || was == kReadyDestroyed || s.destination == kNoDestination || s.opened)
      return Json(nullptr);
    pending = open_request(s);
  }
  // The earlier show step may have stopped because the page was not loaded, so the task is started
  // once more.
  show_task(app);
  return to_json(commands::open_request_json(*pending));
}

void main_opened_command(AppHandle& app, std::uint64_t id) {
  auto g = lock_state(app);
  if (!g) return;
  OwnerState& s = **g;
  // The id ties the confirmation to the current request; a late one for a replaced request is
  // ignored.
  if (s.opened || s.ready != kReadyLoaded || s.destination == kNoDestination || id != s.request_id) return;
  s.opened = true;
  // If the window is not shown yet, show_step finds `opened` set and finishes the request instead.
  if (s.shown) finish_request(app, s);
}

// The first report after hiding records the page and its scroll position and arms the saver for 12
// seconds after the hide. Later reports must match it exactly: a page that moved, or one that
// sends no workspace, loses the checkpoint. A first report that is late, names another page or has
// a scroll position outside 0 to 10,000,000 loses it as well.
void main_checkpoint_command(AppHandle& app, std::uint64_t id, const std::optional<commands::Workspace>& workspace) {
  std::optional<fw::Clock::duration> arm;
  {
    auto g = lock_state(app);
    if (!g) return;
    OwnerState& s = **g;
    // Reports for an earlier hide carry an older id and are ignored.
    if (!s.checkpoint_token || id != s.checkpoint_id) return;
    if (s.checkpoint_page == commands::kNoPage) {
      const auto elapsed = detail::whole_seconds(app.clock().now() - s.checkpoint_started_at);
      const bool page_ok =
          workspace && (workspace->page == commands::Page::Home || workspace->page == commands::Page::Volume ||
                        workspace->page == commands::Page::Hotkeys);
      const bool scroll_ok = workspace && workspace->scroll_top >= 0 && workspace->scroll_top <= 10'000'000;
      if (workspace && elapsed <= kReportLimit && page_ok && scroll_ok) {
        s.checkpoint_scroll_top = workspace->scroll_top;
        s.checkpoint_page = std::uint8_t(workspace->page);
        arm = detail::remaining(app, s.checkpoint_started_at, kSaverLimit);
      } else {
        s.checkpoint_token.reset();
      }
    } else if (!workspace || std::uint8_t(workspace->page) != s.checkpoint_page ||
               workspace->scroll_top != s.checkpoint_scroll_top) {
      s.checkpoint_token.reset();
    }
  }
  if (arm) arm_slot(app, kSlotMemorySaver, *arm);
}

void run_memory_saver(AppHandle& app) {
  auto& owner = app.state<Owner>();
  if (owner.quitting.load()) return;
  std::string token;
  std::uint64_t id = 0;
  {
    auto g = lock_state(app);
    if (!g || !checkpoint_complete(app, **g)) return;
    token = *(*g)->checkpoint_token;
    id = (*g)->checkpoint_id;
  }

  // The hook is asked without the owner lock, so the checkpoint can change meanwhile. If the
  // session is busy, a retry is set only when the same checkpoint still stands.
  const bool quiet = owner.hooks.quiescent_session && owner.hooks.quiescent_session(app, token);
  if (!quiet) {
    bool still = false;
    if (auto g = lock_state(app)) still = checkpoint_complete(app, **g) && (*g)->checkpoint_id == id;
    if (still) retry_slot(app, kSlotMemorySaver);
    return;
  }

  fw::WindowPtr window = app.get_window("main");
  if (!launch_revealed(app) || !window || owner.quitting.load() || !mini_showing(app)) return;
  auto on = memory_saver_setting(app, std::nullopt);
  if (!on || !*on) return;
  auto visible = window->is_visible();
  auto fullscreen = window->is_fullscreen();
  // An unreadable answer counts the same as a visible or full-screen window: it is not unloaded.
  if (!visible || *visible || !fullscreen || *fullscreen) return;

  // Commit only when nothing waits: no lock is waited for here.
  auto commit = [&app, &owner, id]() -> bool {
    auto& m = owner.state;
    // If the lock is taken, this attempt is given up, which avoids a deadlock with whatever the
    // pipe hook holds.
    std::unique_lock<std::mutex> l(m.native(), std::try_to_lock);
    if (!l.owns_lock() || m.is_poisoned()) return false;
    Guard g(m, std::move(l));
    OwnerState& s = *g;
    // Everything is tested again under the lock, because the checks above ran without it. From
    // Committed on, show_task_body leaves the window alone until the destroy has been settled.
    if (owner.quitting.load() || !checkpoint_complete(app, s) || s.checkpoint_id != id) return false;
    s.checkpoint_token.reset();
    s.saved_workspace = WorkspaceSlot{s.checkpoint_scroll_top, s.checkpoint_page};
    s.ready = kReadyCommitted;
    return true;
  };
  if (!owner.hooks.with_idle_pipe || !owner.hooks.with_idle_pipe(app, commit)) return;

  // Raised before the destroy and lowered again if that fails. After a successful one it stays up
  // until show_step has the window on screen.
  owner.keep_running.store(true);
  if (window->destroy()) return;
  owner.keep_running.store(false);
  if (auto g = lock_state(app)) {
    OwnerState& s = **g;
    // The window survived, so its page is still live and needs no saved workspace; a request that
    // arrived meanwhile loses its copy too. That request was turned away while Committed, so the
    // show task is started again, and it returns at once if nothing is pending.
    if (s.ready == kReadyCommitted) s.ready = kReadyLoaded;
    s.saved_workspace.page = commands::kNoPage;
    if (s.destination != kNoDestination) s.request_workspace.page = commands::kNoPage;
  }
  show_task(app);
}

// Returns true only when this call turned the transitions off, so the caller can tell whether it
// is the one to turn them on again.
Result<bool> disable_transitions(AppHandle& app, fw::Window& window) {
  auto& owner = app.state<Owner>();
  if (owner.transitions_off.load()) return false;
  Status st = window.set_transitions_enabled(false);
  if (!st) return fw::error(st.error());
  owner.transitions_off.store(true);
  return true;
}

Status enable_transitions(AppHandle& app, fw::Window& window) {
  auto& owner = app.state<Owner>();
  Status st = window.set_transitions_enabled(true);
  if (st) owner.transitions_off.store(false);
  return st;
}

Result<bool> mini_memory_saver_command(AppHandle& app, std::optional<bool> enabled) {
  if (is_quitting(app)) return fw::error(commands::kUnavailableFromWindow);
  // Changing the setting in either direction ends a running checkpoint; reading it leaves the
  // checkpoint alone.
  if (enabled && !reset_checkpoint_if_alive(app)) return fw::error("Main window unavailable");
  return memory_saver_setting(app, enabled);
}

}  // namespace plinkard::surfaces
