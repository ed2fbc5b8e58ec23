/*
 * Exercises how a controller notice is checked, routed and shown, on an in-memory platform whose
 * clock the tests move by hand. A notice that passes the checks goes to the main window as a
 * "controller-notification" event or, when that window is hidden or minimized, to a separate toast
 * window as "desktop-toast". Env carries the session, preferences, pending toast and timers that
 * these steps share, so most cases set session and preferences before forwarding. The later tests
 * follow the toast window through expiry, hiding and retirement, then the self-test command.
 */
#include <gtest/gtest.h>

#include "env.hpp"
#include "../log_lines.hpp"

using namespace notify_test;
using fw::Json;

namespace {

// Counts copies, not bytes: 27 copies of a three-byte character make 81 bytes. A count of zero or
// less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Pins the limits from both sides where they matter: a title needs 1 to 80 bytes, and a detail
// passes at 240 and fails at 241. Unknown members are tolerated, while a missing kind, a wrong
// type or an unknown category spelling such as "Media" is refused.
TEST(Notice, ChecksCountUtf8Bytes) {
  // Starts from a fresh valid notice and changes one member, so a refused row can be blamed on
  // that member alone.
  auto with = [](const char* key, Json value) {
    Json n = notice();
    n[key] = std::move(value);
    return n;
  };
  Json missing = notice();
  missing.erase("kind");
  struct Case {
    Json notice;
    bool ok;
  } cases[] = {
      {notice(), true},
      {with("title", repeat("\xe2\x82\xac", 26)), true},   // 78 bytes
      {with("title", repeat("\xe2\x82\xac", 27)), false},  // 81 bytes in 27 characters
      {with("title", ""), false},
      {with("title", repeat("t", 80)), true},
      {with("id", repeat("i", 81)), false},
      {with("key", repeat("k", 65)), false},
      {with("detail", repeat("d", 240)), true},
      {with("detail", repeat("d", 241)), false},
      {with("kind", "warning"), false},
      {with("category", "Media"), false},
      {with("id", 7), false},
      {with("extra", Json::array()), true},
      {missing, false},
      {Json(nullptr), false},
      {Json::array(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(notifications::valid_notice(c.notice), c.ok) << c.notice.dump();
}

// Enabled, category and session are gates that come before the choice of window. A main window
// that is visible and not minimized then wins even with desktop toasts on; otherwise the desktop
// setting decides between a toast and nothing. The session id "test" skips the category and
// session gates but not the enabled one.
TEST(Flow, Routing) {
  enum Route { None, Main, Desktop };
  struct Case {
    const char* name;
    bool visible, minimized, desktop, enabled;
    std::vector<std::string> categories;
    std::string session;
    Route route;
  } cases[] = {
      {"visible main, desktop off", true, false, false, true, {"media"}, "s1", Main},
      {"visible main wins over desktop", true, false, true, true, {"media"}, "s1", Main},
      {"hidden main, desktop on", false, false, true, true, {"media"}, "s1", Desktop},
      {"minimized main, desktop on", true, true, true, true, {"media"}, "s1", Desktop},
      {"minimized main, desktop off", true, true, false, true, {"media"}, "s1", None},
      {"hidden main, desktop off", false, false, false, true, {"media"}, "s1", None},
      {"muted category", true, false, true, true, {"volume", "system"}, "s1", None},
      {"notice of an old session", true, false, true, true, {"media"}, "s0", None},
      {"notifications off", true, false, true, false, {"media"}, "s1", None},
      {"the test passes muted categories", false, false, true, true, {}, "test", Desktop},
      {"the test obeys enabled", true, false, true, false, {}, "test", None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Env for each row keeps events recorded for one route out of the counts of the next.
    Env env(c.visible);
    // Minimized is set apart from visible because a minimized window still counts as visible here:
    // the row with both true must go to the desktop, not to main.
    env.platform.edit_window("main", [&](fw::memory::WindowState& s) { s.minimized = c.minimized; });
    env.set_session("s1");
    env.set_preferences([&](notifications::Preferences& p) {
      p.desktop = c.desktop;
      p.enabled = c.enabled;
      p.categories = c.categories;
    });
    env.forward(c.session, notice());
    auto main = env.emitted("main", "controller-notification");
    auto toast = env.emitted("toast", "desktop-toast");
    // Both windows are counted in each row, so a notice delivered twice fails as surely as one
    // that is lost.
    EXPECT_EQ(main.size(), c.route == Main ? 1u : 0u);
    EXPECT_EQ(toast.size(), c.route == Desktop ? 1u : 0u);
    if (c.route == Main) {
      EXPECT_EQ(main[0].payload, (Json{{"sessionId", c.session}, {"notice", notice()}}));
    }
    if (c.route == Desktop) {
      // Just the notice member is compared, since the toast payload also carries the expiry time
      // and the preferences for the page.
      EXPECT_EQ(toast[0].payload["notice"], notice());
      EXPECT_TRUE(env.platform.window_state("toast")->visible);
    }
  }
}

TEST(Flow, InvalidNoticesAndQuittingAreDropped) {
  Env env;
  env.set_session("s1");
  Json long_title = notice();
  long_title["title"] = repeat("\xe2\x82\xac", 27);
  env.forward("s1", long_title);
  env.forward("s1", nullptr);
  // Set after the two malformed notices, so those must be dropped for their content. The last
  // notice is valid and its session matches, which leaves quitting as the reason for its drop.
  env.quitting = true;
  env.forward("s1", notice());
  EXPECT_TRUE(env.emitted("main", "controller-notification").empty());
}

// A desktop toast: main hidden, desktop on, session s1.
struct Desktop : testing::Test {
  // Env is a member with an initializer, so it already exists, with main hidden, when this body
  // runs. Without the desktop preference a hidden main window would mean no toast at all.
  Desktop() {
    env.set_session("s1");
    env.set_preferences([](notifications::Preferences& p) { p.desktop = true; });
  }
  // Returns a copy of the state at the time of the call, or nothing when the window does not
  // exist. Call it again after each step that may change the window; an earlier copy does not
  // follow.
  std::optional<fw::memory::WindowState> toast() { return env.platform.window_state("toast"); }
  Env env{false};
};

TEST_F(Desktop, TheToastWindowIsAClickThroughOverlay) {
  env.forward("s1", notice());
  auto t = toast();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->options.url, "index.html?surface=toast");
  EXPECT_EQ(t->options.title, "Plinkard notification");
  EXPECT_EQ(t->options.size, (fw::LogicalSize{420, 130}));
  // The options keep what the window was created with, while the fields beside them hold its
  // present state. That is why visible is false here and true a few lines below.
  EXPECT_FALSE(t->options.visible);  // created hidden, shown once it has the toast
  EXPECT_FALSE(t->options.decorations);
  EXPECT_FALSE(t->options.shadow);
  EXPECT_TRUE(t->options.transparent);
  EXPECT_TRUE(t->always_on_top);
  EXPECT_TRUE(t->skip_taskbar);
  EXPECT_FALSE(t->focusable);
  EXPECT_TRUE(t->ignore_cursor);
  EXPECT_TRUE(t->visible);
  // The toast arrives before the window shows.
  std::vector<std::string> ops;
  for (auto& c : env.platform.calls("toast")) ops.push_back(c.op);
  // The whole list is compared, so order counts: the window lets clicks through and stands at its
  // place before it is shown.
  EXPECT_EQ(ops, (std::vector<std::string>{"set_ignore_cursor_events", "set_position", "show"}));
}

// The 420 by 130 window keeps a margin of 24, and both are multiplied by the scale. At 1.5 the
// top-right x is 1920 - (420 + 24) * 1.5 = 1254 and y is 24 * 1.5 = 36. The bottom edge is that of
// the work area, not of the monitor: 1040 - 130 - 24 = 886.
TEST_F(Desktop, Placement) {
  struct Case {
    std::string position;
    double scale;
    fw::PhysicalPosition at;
  } cases[] = {
      {"top-right", 1.0, {1476, 24}},
      {"top-right", 1.5, {1254, 36}},
      {"bottom-left", 1.0, {24, 886}},
      {"bottom-right", 1.0, {1476, 886}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position + " at " + std::to_string(c.scale));
    // A separate Env makes each row create its toast anew under its own monitor and preferences,
    // instead of reusing the window of the row before.
    Env e(false);
    e.set_session("s1");
    e.platform.set_monitors({fw::Monitor{"one", {0, 0}, {1920, 1080}, {{0, 0}, {1920, 1040}}, c.scale}});
    e.set_preferences([&](notifications::Preferences& p) {
      p.desktop = true;
      p.position = c.position;
    });
    e.forward("s1", notice());
    ASSERT_TRUE(e.platform.window_state("toast"));
    EXPECT_EQ(e.platform.window_state("toast")->position, c.at);
  }
}

// Three notices walk down the order of fallbacks, each step removing the source used before it.
// The numbers 444 and 154 are the window size plus the margin: 420 + 24 and 130 + 24.
TEST_F(Desktop, ThePlaceFollowsTheMainWindowThenTheMiniPlayerThenThePrimaryMonitor) {
  fw::Monitor left{"left", {0, 0}, {1920, 1080}, {{0, 0}, {1920, 1040}}, 1.0};
  fw::Monitor right{"right", {1920, 0}, {2560, 1440}, {{1920, 40}, {2560, 1400}}, 1.0};
  env.platform.set_monitors({left, right}, 0);
  // x = 2200 lies on the right monitor, which spans 1920 to 4480. Main is hidden in this fixture,
  // yet its position still picks the monitor.
  env.platform.edit_window("main", [](fw::memory::WindowState& s) { s.position = {2200, 200}; });
  env.platform.edit_window("mini", [](fw::memory::WindowState& s) { s.position = {100, 100}; });
  env.forward("s1", notice("media", "a"));
  EXPECT_EQ(toast()->position, (fw::PhysicalPosition{1920 + 2560 - 444, 40 + 1400 - 154}));

  // With main unable to name its monitor, the mini player at 100,100 leads to the left one, giving
  // 1920 - 444 = 1476 and 1040 - 154 = 886.
  env.platform.fail("main", "current_monitor", "no monitor");
  env.forward("s1", notice("media", "b"));
  EXPECT_EQ(toast()->position, (fw::PhysicalPosition{1920 - 444, 1040 - 154}));

  env.platform.edit_window("mini", [](fw::memory::WindowState& s) { s.position = {3000, 900}; });
  env.platform.fail("mini", "current_monitor", "no monitor");
  // The second argument is the index of the primary monitor. It moves from 0 to 1, so the last
  // fallback leads to the right monitor.
  env.platform.set_monitors({left, right}, 1);
  env.forward("s1", notice("media", "c"));
  EXPECT_EQ(toast()->position, (fw::PhysicalPosition{1920 + 2560 - 444, 40 + 1400 - 154}));
}

TEST_F(Desktop, ABurstShowsOnlyTheNewestToastInOneWindow) {
  // The main thread does not run while the notices arrive, so the presenter
  // waits on the window system until all of them are in.
  for (int i = 1; i <= 20; ++i)
    notifications::forward_controller_notification(env.handle(), "s1", notice("media", "n" + std::to_string(i)));
  // Lets the queued window work run. By now the pending toast is the twentieth, so that is the one
  // the presenter finds.
  env.settle();
  auto toasts = env.emitted("toast", "desktop-toast");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].payload["notice"]["id"], "n20");
  EXPECT_EQ(env.created("toast"), 1u);
  // The generation counted the whole burst, although a single toast reached the window.
  EXPECT_EQ(env.pending()->generation, 20u);
}

// Two timers follow one another. Expiry is due after the 2600 ms duration plus 240 ms of motion,
// 2840 ms in all, and hides the window; that arms retirement, which destroys it 12 s later.
TEST_F(Desktop, ExpiryThenRetirementAfter12Seconds) {
  std::int64_t sent = env.wall();
  env.forward("s1", notice());
  auto toasts = env.emitted("toast", "desktop-toast");
  ASSERT_EQ(toasts.size(), 1u);
  // The page is told the end of the duration without the motion time, so the card can start to
  // leave at 2600 ms while the window stays up for the remaining 240.
  EXPECT_EQ(toasts[0].payload["expires"], sent + 2600);
  EXPECT_EQ(toasts[0].payload["preferences"]["motionMs"], 240);
  EXPECT_EQ(env.armed_in(ToastSlot::Expiry), fw::Clock::duration(2840ms));

  // One millisecond short of 2840 the toast must still be pending and visible; the next step lands
  // exactly on the deadline.
  env.advance(2839ms);
  EXPECT_TRUE(env.pending());
  EXPECT_TRUE(toast()->visible);
  env.advance(1ms);
  EXPECT_FALSE(env.pending());
  EXPECT_FALSE(toast()->visible);
  EXPECT_EQ(env.armed_in(ToastSlot::Retirement), fw::Clock::duration(12s));
  env.advance(12s);
  EXPECT_FALSE(toast());
}

TEST_F(Desktop, WithoutMotionTheToastExpiresAtItsDuration) {
  // The edit applies on top of the fixture's preferences, so desktop stays on. Turning motion off
  // removes the 240 ms from the expiry wait even though motionMs keeps its value.
  env.set_preferences([](notifications::Preferences& p) { p.motion = false; });
  env.forward("s1", notice());
  EXPECT_EQ(env.armed_in(ToastSlot::Expiry), fw::Clock::duration(2600ms));
}

TEST_F(Desktop, ANewToastWithinTheGraceReusesTheHiddenWindow) {
  env.forward("s1", notice("media", "a"));
  env.advance(2840ms);
  ASSERT_TRUE(env.armed_in(ToastSlot::Retirement));
  env.advance(11s);
  env.forward("s1", notice("media", "b"));
  // At 11 s the old retirement had 1 s left. Were it still armed, it would close the window under
  // the new toast, well before that toast's own 2840 ms are over.
  EXPECT_FALSE(env.armed_in(ToastSlot::Retirement));
  EXPECT_TRUE(toast()->visible);
  EXPECT_EQ(env.created("toast"), 1u);
  auto toasts = env.emitted("toast", "desktop-toast");
  ASSERT_EQ(toasts.size(), 2u);
  EXPECT_EQ(toasts[1].payload["notice"]["id"], "b");
}

// When destroy fails the window stays, and the retirement slot must be handed back for another try
// rather than forgotten.
TEST_F(Desktop, ARetirementThatCannotCloseIsRetried) {
  env.forward("s1", notice());
  env.platform.fail("toast", "destroy", "busy");
  env.advance(2840ms);
  env.advance(12s);
  EXPECT_TRUE(toast());
  EXPECT_EQ(env.retries, std::vector<ToastSlot>{ToastSlot::Retirement});
}

// A new session takes the old toast down at once instead of waiting for its expiry, but the hidden
// window keeps the usual 12 s of grace. The late notice from s1 no longer matches the session, so
// the event count stays at one.
TEST_F(Desktop, ANewSessionDropsThePendingToast) {
  env.forward("s1", notice());
  notifications::session_started(env.handle(), "s2");
  EXPECT_FALSE(env.pending());
  EXPECT_FALSE(env.armed_in(ToastSlot::Expiry));
  EXPECT_FALSE(toast()->visible);
  EXPECT_EQ(env.armed_in(ToastSlot::Retirement), fw::Clock::duration(12s));
  env.forward("s1", notice());
  EXPECT_EQ(env.emitted("toast", "desktop-toast").size(), 1u);
}

// Settings are given as an array in field order: enabled, desktop, durationMs, position,
// categories, motion, motionMs, distance. While desktop toasts remain possible the hidden window
// is kept 12 s for reuse; with either switch off its retirement is due at once.
TEST_F(Desktop, ASavedChangeDropsTheToast) {
  struct Case {
    std::string settings;
    fw::Clock::duration retire;
  } cases[] = {
      {R"([true,true,3000,"bottom-right",["media"],true,240,6.0])", 12s},
      {R"([true,false,2600,"bottom-right",["media"],true,240,6.0])", 0s},
      {R"([false,true,2600,"bottom-right",["media"],true,240,6.0])", 0s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    Env e(false);
    e.set_session("s1");
    e.set_preferences([](notifications::Preferences& p) { p.desktop = true; });
    e.forward("s1", notice());
    ASSERT_TRUE(e.platform.window_state("toast")->visible);
    auto [ok, value] = e.platform.invoke("main", "notification_preferences", R"({"settings":)" + c.settings + "}");
    EXPECT_TRUE(ok) << value;
    EXPECT_FALSE(e.pending());
    EXPECT_FALSE(e.armed_in(ToastSlot::Expiry));
    EXPECT_FALSE(e.platform.window_state("toast")->visible);
    EXPECT_EQ(e.armed_in(ToastSlot::Retirement), c.retire);
  }
}

// Breaks the presentation at three points: creating the window, making it click-through, and
// waiting for an older window to close. Each logs one warning, and none may keep the last notice
// from showing.
TEST_F(Desktop, FailuresToMakeTheWindowAreReportedAndLaterToastsStillShow) {
  env.platform.fail("app", "create_window", "no display");
  testing::internal::CaptureStderr();
  env.forward("s1", notice("media", "a"));
  EXPECT_EQ(log_without_times(testing::internal::GetCapturedStderr()),
            "warn notifications: Desktop notification unavailable: no display\n");
  EXPECT_TRUE(env.pending());
  // The notice stays pending, but the presenter must not remain marked as running after it gave
  // up.
  EXPECT_FALSE(env.presenting());

  env.platform.clear_failures();
  env.platform.fail("toast", "set_ignore_cursor_events", "no input shape");
  testing::internal::CaptureStderr();
  env.forward("s1", notice("media", "b"));
  EXPECT_EQ(log_without_times(testing::internal::GetCapturedStderr()),
            "warn notifications: Desktop notification unavailable: no input shape\n");
  // The window had been created when this step failed. It must not be left behind, since without
  // click-through it would take the user's clicks.
  EXPECT_FALSE(toast());

  env.platform.clear_failures();
  env.retiring = true;
  testing::internal::CaptureStderr();
  env.forward("s1", notice("media", "c"));
  EXPECT_EQ(
      log_without_times(testing::internal::GetCapturedStderr()),
      "warn notifications: Desktop notification unavailable: The previous notification window is still closing.\n");
  EXPECT_FALSE(toast());

  env.retiring = false;
  env.forward("s1", notice("media", "d"));
  ASSERT_TRUE(toast());
  EXPECT_TRUE(toast()->visible);
}

// With the lock poisoned no window is made, and the mark that a presenter is running has to be
// cleared on this path too.
TEST_F(Desktop, APoisonedPresenterLockDoesNotLeaveThePresenterMarkedRunning) {
  env.n().presenter.poison();
  env.forward("s1", notice());
  EXPECT_FALSE(env.presenting());
  EXPECT_FALSE(toast());
}

TEST_F(Desktop, ReadyAnswersTheShownToastOnlyToTheToastWindow) {
  env.forward("s1", notice());
  auto shown = env.emitted("toast", "desktop-toast").at(0).payload;
  // Other windows get a successful null rather than an error; the toast window gets the very
  // payload that was sent as the event.
  EXPECT_EQ(env.platform.invoke("main", "notification_ready", "{}"), (std::pair<bool, Json>{true, nullptr}));
  EXPECT_EQ(env.platform.invoke("mini", "notification_ready", "{}"), (std::pair<bool, Json>{true, nullptr}));
  EXPECT_EQ(env.platform.invoke("toast", "notification_ready", "{}"), (std::pair<bool, Json>{true, shown}));

  // Once the main window is back, the toast belongs there.
  env.platform.edit_window("main", [](fw::memory::WindowState& s) { s.visible = true; });
  EXPECT_EQ(env.platform.invoke("toast", "notification_ready", "{}"), (std::pair<bool, Json>{true, nullptr}));
  // Asking while main is visible also clears the shown mark. Hiding main again therefore does not
  // bring the toast back, as the next answer shows.
  EXPECT_FALSE(env.pending()->shown);
  env.platform.edit_window("main", [](fw::memory::WindowState& s) { s.visible = false; });
  EXPECT_EQ(env.platform.invoke("toast", "notification_ready", "{}"), (std::pair<bool, Json>{true, nullptr}));
}

TEST_F(Desktop, ReadyAnswersNullOnceTheToastHasExpired) {
  env.forward("s1", notice());
  // Exactly 2600 ms already counts as expired, although the job that clears the pending toast is
  // due 240 ms later.
  env.platform.clock().advance(2600ms);  // the card leaves; the expiry job has not run yet
  EXPECT_EQ(env.platform.invoke("toast", "notification_ready", "{}"), (std::pair<bool, Json>{true, nullptr}));
}

struct SelfTest : testing::Test {
  // The test notice is sent 200 ms after the command answers.
  void after_delay() {
    // The clock must have a waiter before it is moved, or the 200 ms would be counted from a later
    // start and the checks below would miss it.
    ASSERT_TRUE(env.platform.clock().await_waiters(1));
    env.advance(199ms);
    EXPECT_TRUE(env.platform.emitted().empty());
    env.advance(1ms);
    ASSERT_TRUE(env.platform.pump_until([&] { return !env.platform.emitted().empty(); }));
    env.settle();
  }
  Env env;
};

const Json kTestNotice = {{"id", "test"},
                          {"key", "test"},
                          {"title", "Notifications are ready"},
                          {"detail", "Spotify controls keep working in the background."},
                          {"category", "system"},
                          {"kind", "success"}};

// An empty category list mutes everything, so this also shows that the test notice passes the
// category gate.
TEST_F(SelfTest, DesktopTestMinimizesMainAndShowsTheToast) {
  env.set_preferences([](notifications::Preferences& p) {
    p.desktop = true;
    p.categories = {};
  });
  EXPECT_EQ(env.platform.invoke("main", "notification_test", R"({"desktop":true})"),
            (std::pair<bool, Json>{true, nullptr}));
  // Main is minimized before the delay begins. When the notice is sent 200 ms later, routing finds
  // no usable main window and picks the toast.
  EXPECT_TRUE(env.platform.window_state("main")->minimized);
  after_delay();
  auto toasts = env.emitted("toast", "desktop-toast");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].payload["notice"], kTestNotice);
  EXPECT_TRUE(env.platform.window_state("toast")->visible);
}

TEST_F(SelfTest, WithoutDesktopTheTestShowsInTheMainWindow) {
  EXPECT_EQ(env.platform.invoke("main", "notification_test", R"({"desktop":false})"),
            (std::pair<bool, Json>{true, nullptr}));
  EXPECT_FALSE(env.platform.window_state("main")->minimized);
  after_delay();
  auto main = env.emitted("main", "controller-notification");
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].payload, (Json{{"sessionId", "test"}, {"notice", kTestNotice}}));
}

// The rows follow the checks: calling window, enabled, desktop preference if a desktop test is
// asked for, then minimizing. A failure to minimize is answered with its own text.
TEST_F(SelfTest, Refusals) {
  struct Case {
    const char* label;
    bool enabled, desktop_pref, desktop_arg;
    const char* fail_minimize;
    std::string answer;
  } cases[] = {
      {"mini", true, true, true, nullptr, "Unavailable"},
      {"toast", true, true, false, nullptr, "Unavailable"},
      {"main", false, true, false, nullptr, "Enable notifications first"},
      {"main", true, false, true, nullptr, "Enable desktop notifications first"},
      {"main", true, true, true, "The window is busy.", "The window is busy."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Env e;
    e.set_preferences([&](notifications::Preferences& p) {
      p.enabled = c.enabled;
      p.desktop = c.desktop_pref;
    });
    if (c.fail_minimize) e.platform.fail("main", "minimize", c.fail_minimize);
    auto [ok, value] =
        e.platform.invoke(c.label, "notification_test", c.desktop_arg ? R"({"desktop":true})" : R"({"desktop":false})");
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, c.answer);
    EXPECT_EQ(e.platform.clock().waiters(), 0u);  // nothing was scheduled
  }
}

}  // namespace
