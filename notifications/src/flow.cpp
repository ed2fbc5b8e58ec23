// The notification flow: routing of notices, the toast window and its presenter,
// expiry and retirement, and the ready and test commands.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "internal.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/framework/log.hpp"
#include "plinkard/framework/saturate.hpp"

namespace plinkard::notifications {

using namespace std::chrono_literals;

namespace detail {

// Without a hook the application counts as not quitting.
bool quitting(AppHandle& app, Notifications& n) { return n.hooks.quitting && n.hooks.quitting(app); }

void arm_slot(AppHandle& app, Notifications& n, ToastSlot slot, fw::Clock::duration delay) {
  if (n.hooks.arm_slot) n.hooks.arm_slot(app, slot, delay);
}

void cancel_slot(AppHandle& app, Notifications& n, ToastSlot slot) {
  if (n.hooks.cancel_slot) n.hooks.cancel_slot(app, slot);
}

void retry_slot(AppHandle& app, Notifications& n, ToastSlot slot) {
  if (n.hooks.retry_slot) n.hooks.retry_slot(app, slot);
}

// When no toast window exists nothing is armed. The result of hiding is ignored because the
// retirement job checks visibility and hides again.
void hide_and_retire(AppHandle& app, Notifications& n, std::optional<fw::Clock::duration> delay) {
  fw::WindowPtr w = app.get_window("toast");
  if (!w) return;
  (void)w->hide();
  arm_slot(app, n, ToastSlot::Retirement, delay.value_or(fw::Clock::duration::zero()));
}

}  // namespace detail

namespace {

using detail::hide_and_retire;
using detail::quitting;

constexpr const char* kToast = "toast";

void report(const std::string& text) { fw::log::warn("notifications", "Desktop notification unavailable: " + text); }

// A missing key or a value that is not a string fails even when `min` is 0; an empty string then
// passes.
bool text_within(const Json& notice, const char* key, std::size_t min, std::size_t max) {
  auto it = notice.find(key);
  if (it == notice.end() || !it->is_string()) return false;
  std::size_t bytes = it->get_ref<const std::string&>().size();
  return bytes >= min && bytes <= max;
}

bool text_one_of(const Json& notice, const char* key, std::initializer_list<std::string_view> names) {
  auto it = notice.find(key);
  if (it == notice.end() || !it->is_string()) return false;
  const std::string& s = it->get_ref<const std::string&>();
  return std::find(names.begin(), names.end(), s) != names.end();
}

std::uint64_t wall_now_ms(Notifications& n) {
  std::int64_t ms =
      n.hooks.wall_ms
          ? n.hooks.wall_ms()
          : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  // A time before 1970 becomes 0, since a negative value would wrap to a huge unsigned one and
  // make each toast look expired.
  return ms < 0 ? 0 : std::uint64_t(ms);
}

// The comparison subtracts instead of adding, so the check itself cannot overflow: with `a` at the
// maximum minus 1 and `b` at 5 the result is the maximum.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Visible and not minimized; any failed query counts as hidden.
bool main_visible(AppHandle& app) {
  fw::WindowPtr w = app.get_window("main");
  if (!w) return false;
  auto visible = w->is_visible();
  auto minimized = w->is_minimized();
  return visible.ok() && minimized.ok() && *visible && !*minimized;
}

// Needs the state lock held by the caller. A toast stops being current when a newer one replaces
// it, when its session ends (except the self-test's), when the preferences change, or at the
// expiry moment itself: with `expires` 10000, 9999 is current and 10000 is not.
bool still_current(AppHandle& app, Notifications& n, const ToastState& s, std::uint64_t generation,
                   std::uint64_t now_ms) {
  if (quitting(app, n)) return false;
  if (!s.pending || s.pending->generation != generation) return false;
  if (now_ms >= s.pending->expires) return false;
  if (s.pending->session != "test" && s.pending->session != s.session) return false;
  return s.pending->preferences == s.preferences;
}

// Takes the state lock for this one check, so the answer may be outdated as soon as it returns;
// that is why `present` asks again after its slow steps.
bool still_current_now(AppHandle& app, Notifications& n, std::uint64_t generation) {
  auto st = n.state.lock();
  return st && still_current(app, n, **st, generation, wall_now_ms(n));
}

void emit_main(AppHandle& app, const std::string& session, const Json& notice) {
  if (fw::WindowPtr w = app.get_window("main"))
    (void)w->emit("controller-notification", Json{{"sessionId", session}, {"notice", notice}});
}

Json desktop_payload(const PendingToast& t) {
  return Json{
      {"notice", t.notice}, {"expires", t.expires}, {"preferences", Json::parse(encode_preferences(t.preferences))}};
}

bool close_and_wait(AppHandle& app, Notifications& n, const fw::WindowPtr& w) {
  if (n.hooks.close_and_wait) return n.hooks.close_and_wait(app, w);
  // The label is copied first because the lookups below need it after the window has been
  // destroyed.
  const std::string label = w->label();
  if (!w->destroy()) return false;
  fw::Sleeper sleeper(app.clock());
  // The window is looked up 201 times with 200 pauses of 10 ms between, which gives the 2 s limit;
  // the last lookup is not followed by a pause.
  for (int i = 0;; ++i) {
    if (!app.get_window(label)) return true;
    if (i == 200) return false;
    sleeper.sleep_for(10ms);
  }
}

// Prefers the monitor the user's own windows are on. With no result the caller leaves the toast
// window where it is.
std::optional<fw::Monitor> choose_monitor(AppHandle& app) {
  for (const char* label : {"main", "mini"}) {
    if (fw::WindowPtr w = app.get_window(label)) {
      auto m = w->current_monitor();
      if (m && m->has_value()) return **m;
    }
  }
  auto primary = app.primary_monitor();
  if (primary && primary->has_value()) return **primary;
  return std::nullopt;
}

// One pass of the presenter for the copied toast.
void present(AppHandle& app, Notifications& n, const PendingToast& toast) {
  const std::uint64_t generation = toast.generation;
  // `toast` is a copy taken before this pass, so only its generation tells whether it is still the
  // pending one.
  if (!still_current_now(app, n, generation)) return;
  if (main_visible(app)) {
    if (still_current_now(app, n, generation)) emit_main(app, toast.session, toast.notice);
    return;
  }
  // The label is still taken by the closing window, so this pass gives up; the toast stays pending
  // until it expires or is replaced.
  if (n.hooks.being_retired && n.hooks.being_retired(app, kToast)) {
    report("The previous notification window is still closing.");
    return;
  }
  fw::WindowPtr win = app.get_window(kToast);
  if (!win) {
    auto created = app.create_window(toast_window_options(app));
    if (!created) {
      report(created.error());
      return;
    }
    win = *created;
    // Clicks go to whatever lies below the toast.
    fw::Status through = win->set_ignore_cursor_events(true);
    if (!through) {
      // A window that cannot let clicks through is removed while still hidden, so a later toast
      // starts with a new one.
      close_and_wait(app, n, win);
      report(through.error());
      return;
    }
  }
  // Creating the window takes time, and `session_started` can clear the toast meanwhile. With
  // nothing pending, the hidden window would have no retirement armed, so that is done here; a
  // newer toast is left to the next pass.
  if (!still_current_now(app, n, generation)) {
    bool none_pending = false;
    if (auto st = n.state.lock()) none_pending = !(**st).pending;
    if (none_pending) hide_and_retire(app, n, kRetireDelay);
    return;
  }
  if (auto monitor = choose_monitor(app))
    (void)win->set_position(fw::Position(toast_position(*monitor, toast.preferences.position)));

  // Window queries and emits stay outside the state lock. Only the choice of route is made under
  // it, from a fresh check.
  const bool visible = main_visible(app);
  enum class Route { Main, Stale, Desktop } route;
  Json payload;
  {
    auto st = n.state.lock();
    if (!st) return;
    ToastState& s = **st;
    bool current = still_current(app, n, s, generation, wall_now_ms(n));
    if (visible && current) {
      route = Route::Main;
    } else if (!current) {
      route = Route::Stale;
    } else {
      // Set before the emit: `notification_ready` hands out the payload only while this is set, so
      // a toast page that asks once it has loaded still gets the notice.
      s.pending->shown = true;
      payload = desktop_payload(*s.pending);
      route = Route::Desktop;
    }
  }
  if (route == Route::Main) return emit_main(app, toast.session, toast.notice);
  if (route == Route::Stale) return;
  (void)win->emit("desktop-toast", payload);
  (void)win->show();
  bool gone = false;
  // `session_started` does not wait for the presenter lock, so it may have hidden the window just
  // before `show` brought it back. Hiding again keeps an old notice off the screen.
  if (auto st = n.state.lock()) gone = !(**st).pending;
  if (gone) hide_and_retire(app, n, kRetireDelay);
}

void set_presenting(Notifications& n, bool on) {
  if (auto st = n.state.lock()) (**st).presenting = on;
}

// At most one runs; each pass shows the newest pending toast.
void run_presenter(AppHandle& app) {
  auto& n = app.state<Notifications>();
  std::optional<std::uint64_t> handled;
  for (;;) {
    // Released at the end of each pass, which lets a waiting save or job in between two toasts.
    auto presenter = n.presenter.lock();
    if (!presenter) {
      // Never leave the flag set: the next toast must be able to start a presenter.
      set_presenting(n, false);
      return;
    }
    PendingToast toast;
    {
      auto st = n.state.lock();
      if (!st) return;
      ToastState& s = **st;
      // Ends when nothing new is pending: after generation 7, a pending 8 gets another pass, a
      // pending 7 does not. The flag is cleared under the same lock as the check, so a notice
      // queued right after sees it cleared and starts a new presenter.
      if (!s.pending || (handled && s.pending->generation == *handled)) {
        s.presenting = false;
        return;
      }
      toast = *s.pending;
      handled = toast.generation;
    }
    // A failing pass is reported inside the guarded section, so it neither
    // poisons the presenter lock nor ends the presenter with its flag set.
    try {
      present(app, n, toast);
    } catch (const std::exception& e) {
      report(e.what());
    } catch (...) {
      report("unexpected failure");
    }
  }
}

Json test_notice() {
  return Json{{"id", "test"},
              {"key", "test"},
              {"title", "Notifications are ready"},
              {"detail", "Spotify controls keep working in the background."},
              {"category", "system"},
              {"kind", "success"}};
}

}  // namespace

bool valid_notice(const Json& notice) {
  // Each key must be present, though all texts but the title may be empty. Extra keys are let
  // through.
  return notice.is_object() && text_within(notice, "id", 0, 80) && text_within(notice, "key", 0, 64) &&
         text_within(notice, "title", 1, 80) && text_within(notice, "detail", 0, 240) &&
         text_one_of(notice, "category", {"media", "actions", "volume", "system"}) &&
         text_one_of(notice, "kind", {"success", "error", "info"});
}

fw::WindowOptions toast_window_options(const AppHandle& app) {
  const auto& name = app.context().product_name;
  fw::WindowOptions o;
  o.label = kToast;
  o.url = "index.html?surface=toast";
  o.title = (name && !name->empty() ? *name : std::string("Plinkard")) + " notification";
  o.size = fw::LogicalSize{420, 130};
  // Created hidden so that it can be made click-through and positioned before it is first shown.
  o.visible = false;
  o.decorations = false;
  o.shadow = false;
  o.transparent = true;
  o.background = fw::Color{0, 0, 0, 0};
  o.always_on_top = true;
  o.skip_taskbar = true;
  o.focus = false;
  o.focusable = false;
  o.resizable = false;
  o.maximizable = false;
  o.minimizable = false;
  o.drag_drop = false;
  return o;
}

// Works in 64 bits and saturates only at the end, so the sums cannot overflow. At scale 1.5 the
// card is 630 by 195 with a margin of 36; on a 1920 by 1040 work area at the origin,
// "bottom-right" gives x = 1920 - 630 - 36 = 1254 and y = 1040 - 195 - 36 = 809.
fw::PhysicalPosition toast_position(const fw::Monitor& monitor, const std::string& position) {
  const double s = monitor.scale_factor;
  const std::int64_t w = fw::truncate_i32(420 * s), h = fw::truncate_i32(130 * s), m = fw::truncate_i32(24 * s);
  const fw::PhysicalRect& area = monitor.work_area;
  const std::int64_t left = area.position.x, top = area.position.y;
  const std::int64_t right = left + std::int64_t(area.size.width), bottom = top + std::int64_t(area.size.height);
  std::int64_t x = right - w - m, y = bottom - h - m;  // "bottom-right"
  // Each name moves one axis away from the bottom-right default, which also serves unknown names.
  if (position == "bottom-left") x = left + m;
  if (position == "top-right") y = top + m;
  return {fw::saturate_i32(x), fw::saturate_i32(y)};
}

void forward_controller_notification(AppHandle& app, const std::string& session, const Json& notice) {
  auto& n = app.state<Notifications>();
  if (!valid_notice(notice) || quitting(app, n)) return;
  const bool visible = main_visible(app);
  enum class Route { None, Main, Desktop } route = Route::None;
  bool start_presenter = false;
  {
    auto st = n.state.lock();
    if (!st) return;
    ToastState& s = **st;
    const Preferences& p = s.preferences;
    const std::string& category = notice["category"].get_ref<const std::string&>();
    // The self-test skips the session and category checks but not the master switch. A notice from
    // an earlier session is dropped.
    bool passes =
        p.enabled && (session == "test" || (session == s.session && std::find(p.categories.begin(), p.categories.end(),
                                                                              category) != p.categories.end()));
    if (passes && visible) {
      route = Route::Main;
    } else if (passes && p.desktop) {
      route = Route::Desktop;
      // The deadline includes the motion time, the expiry does not: with the defaults the card
      // starts to leave after 2600 ms and the toast may be dropped after 2840 ms.
      const std::uint64_t stay = saturating_add(p.duration_ms, p.motion ? p.motion_ms : 0);
      PendingToast t;
      t.session = session;
      t.notice = notice;
      t.preferences = p;
      t.deadline = app.clock().now() + std::chrono::milliseconds(stay);
      t.generation = ++s.toast_counter;
      t.expires = saturating_add(wall_now_ms(n), p.duration_ms);
      s.pending = std::move(t);
      // Checked and set in one locked step, so two notices arriving together cannot both start a
      // presenter; a running one picks up the new toast.
      start_presenter = !s.presenting;
      s.presenting = true;
      // The window is needed again, so its pending retirement is called off. Both slot calls
      // happen under the state lock, which keeps them in step with `pending` when
      // `session_started` cancels the expiry.
      detail::cancel_slot(app, n, ToastSlot::Retirement);
      detail::arm_slot(app, n, ToastSlot::Expiry, std::chrono::milliseconds(stay));
    }
  }
  if (route == Route::Main) emit_main(app, session, notice);
  if (start_presenter) {
    // The task keeps only the address, so the handle must outlive it.
    AppHandle* a = &app;
    app.spawn_blocking([a] { run_presenter(*a); });
  }
}

// Takes only the state lock and so does not wait for a presenter pass; the pass notices the
// cleared toast through its own checks.
void session_started(AppHandle& app, const std::string& session) {
  auto& n = app.state<Notifications>();
  {
    auto st = n.state.lock();
    if (!st) return;
    (**st).session = session;
    (**st).pending.reset();
    detail::cancel_slot(app, n, ToastSlot::Expiry);
  }
  hide_and_retire(app, n, kRetireDelay);
}

void toast_expiry_job(AppHandle& app) {
  auto& n = app.state<Notifications>();
  auto presenter = n.presenter.lock();
  if (!presenter) return;
  bool dropped = false;
  {
    auto st = n.state.lock();
    if (!st) return;
    ToastState& s = **st;
    // The run may belong to a toast that has since been replaced; the newer one has its own
    // deadline and is kept until then.
    if (s.pending && app.clock().now() >= s.pending->deadline) {
      s.pending.reset();
      dropped = true;
    }
  }
  // Nothing below needs the presenter, so it is freed before the window calls.
  presenter.reset();
  if (dropped) hide_and_retire(app, n, kRetireDelay);
}

void toast_retirement_job(AppHandle& app) {
  auto& n = app.state<Notifications>();
  // Held until the end, so no presenter pass can show or reuse the window while it is being
  // closed.
  auto presenter = n.presenter.lock();
  if (!presenter) return;
  {
    auto st = n.state.lock();
    // A toast waiting to be shown still needs the window.
    if (!st || (**st).pending) return;
  }
  fw::WindowPtr w = app.get_window(kToast);
  if (!w) return;
  auto visible = w->is_visible();
  // A failed query counts as visible, so the window is hidden in doubt.
  if (!visible.ok() || *visible) (void)w->hide();
  if (!close_and_wait(app, n, w)) detail::retry_slot(app, n, ToastSlot::Retirement);
}

Json notification_ready(AppHandle& app, const std::string& label) {
  auto& n = app.state<Notifications>();
  if (label != kToast || quitting(app, n)) return nullptr;
  const bool visible = main_visible(app);
  auto st = n.state.lock();
  if (!st) return nullptr;
  ToastState& s = **st;
  const std::uint64_t now = wall_now_ms(n);
  if (!s.pending || !s.pending->shown || !still_current(app, n, s, s.pending->generation, now)) return nullptr;
  if (visible) {
    // With the main window back in view, the card is not handed out again unless a presenter pass
    // marks it shown.
    s.pending->shown = false;
    return nullptr;
  }
  return desktop_payload(*s.pending);
}

fw::Status notification_test(AppHandle& app, const std::string& label, bool desktop) {
  if (label != "main") return fw::error("Unavailable");
  auto& n = app.state<Notifications>();
  Preferences p;
  {
    auto st = n.state.lock();
    if (!st) return fw::error(kSetupUnavailable);
    // Copied so that the window calls below run without the lock.
    p = (**st).preferences;
  }
  if (!p.enabled) return fw::error("Enable notifications first");
  if (desktop) {
    if (!p.desktop) return fw::error("Enable desktop notifications first");
    // Minimized, the main window counts as hidden and the test takes the desktop route.
    fw::WindowPtr main = app.get_window("main");
    if (!main) return fw::error("Main window unavailable");
    fw::Status minimized = main->minimize();
    if (!minimized) return minimized;
  }
  AppHandle* a = &app;
  app.spawn_blocking([a] {
    // Gives the minimizing time to take effect, since the route depends on the main window's
    // visibility when the notice is forwarded. Success is returned before that and means only that
    // the test was started.
    fw::Sleeper(a->clock()).sleep_for(200ms);
    forward_controller_notification(*a, "test", test_notice());
  });
  return {};
}

}  // namespace plinkard::notifications
