/*
 * Checks what clicks on the tray icon and choices in its menu do to the quick controls panel, the
 * main window and the mini player. Clicks enter through on_tray_click, which may finish its work
 * later, or through toggle_quick_controls, after which the panel can be checked at once. Results
 * are read from the fake platform's windows and events, and from the destination left for the main
 * window's owner. Each table row gets a fresh shell, so no panel or clock time carries over.
 */
#include "plinkard/surfaces/tray.hpp"
#include "shell.hpp"
#include "../log_lines.hpp"

namespace plinkard::shell::testing {
namespace {

fw::TrayClick click(fw::MouseButton b, fw::ButtonState st, std::int32_t x = 1800, std::int32_t y = 1060) {
  fw::TrayClick c;
  c.button = b;
  c.state = st;
  c.position = {x, y};
  return c;
}

// A panel that was never created counts as not visible.
bool tray_visible(Shell& s) {
  auto w = s.platform.window_state("tray");
  return w && w->visible;
}

// Counts showing and hiding alike, since both emit this event and differ in the payload.
std::size_t visibility_events(Shell& s, const std::string& label) {
  std::size_t n = 0;
  for (auto& e : s.platform.emitted(label)) n += e.event == "surface-visible";
  return n;
}

// A click on the icon, waiting for the work it started to end with the
// panel's "surface-visible": whether the panel now shows.
bool click_and_wait(Shell& s, const fw::TrayClick& c = click(fw::MouseButton::Left, fw::ButtonState::Up)) {
  // Taken before the click, because the panel may have emitted events from earlier clicks; one
  // more than this marks the end of the new work.
  std::size_t before = visibility_events(s, "tray");
  on_tray_click(*s.app, c);
  EXPECT_TRUE(s.until([&] { return visibility_events(s, "tray") > before; }));
  return tray_visible(s);
}

// Reads the destination without consuming it, so a test can look more than once.
std::uint8_t pending_destination(Shell& s) { return (*s.app->state<Owner>().state.lock())->destination; }

TEST(TrayClicks, OnlyALeftReleaseTogglesThePanel) {
  using B = fw::MouseButton;
  using S = fw::ButtonState;
  struct Case {
    B button;
    S state;
    bool opens;
  } cases[] = {
      {B::Left, S::Up, true},     {B::Left, S::Down, false}, {B::Right, S::Up, false},
      {B::Right, S::Down, false}, {B::Middle, S::Up, false},
  };
  for (const auto& c : cases) {
    Shell s;
    if (c.opens) {
      ASSERT_TRUE(click_and_wait(s, click(c.button, c.state)));
      // Right edge 18 pixels right of the click, bottom 12 above it, inside the work area.
      auto w = s.window("tray");
      EXPECT_EQ(w.position.x + std::int32_t(w.size.width), 1818);
      // The click at y 1060 would put the bottom at 1060 - 12 = 1048, but the work area ends at
      // 1040, so the margin wins and the bottom is 1032.
      EXPECT_EQ(w.position.y + std::int32_t(w.size.height), 1040 - 8) << "kept 8 pixels inside the work area";
    } else {
      on_tray_click(*s.app, click(c.button, c.state));
      // The condition is never true, so this runs for the full 30 ms and gives work started by
      // mistake time to show itself.
      s.platform.pump_until([] { return false; }, 30ms);
      EXPECT_FALSE(s.platform.window_state("tray").has_value()) << int(c.button) << int(c.state);
    }
  }
}

TEST(TrayClicks, ClickClosesAnOpenPanelAndTheNextOpensItAgain) {
  Shell s;
  EXPECT_TRUE(click_and_wait(s));
  EXPECT_FALSE(click_and_wait(s));
  EXPECT_EQ(s.platform.emitted("tray").back().payload, Json(false));
  EXPECT_TRUE(click_and_wait(s));
}

TEST(TrayClicks, AClickRightAfterThePanelLostFocusLeavesItClosed) {
  // The limit is exactly 220 ms: one nanosecond less still leaves the panel closed. Without this
  // pause, a click on the icon of an open panel would first hide it through the focus loss and
  // then open it again.
  struct Case {
    fw::Clock::duration since_focus_loss;
    bool opens;
  } cases[] = {{0ms, false}, {219ms, false}, {219999999ns, false}, {220ms, true}, {2s, true}};
  for (const auto& c : cases) {
    Shell s;
    toggle_quick_controls(*s.app, 1800, 1060);  // open, then lose focus as a click outside would
    ASSERT_TRUE(tray_visible(s));
    record_tray_focus_loss(*s.app);
    ASSERT_TRUE(set_surface_visible(*s.app, *s.app->get_window("tray"), false));
    // Moves the fake clock, so the 2 s row costs no real waiting.
    s.platform.clock().advance(c.since_focus_loss);
    std::size_t shows = s.count("tray", "show");
    toggle_quick_controls(*s.app, 1800, 1060);
    EXPECT_EQ(tray_visible(s), c.opens) << std::chrono::nanoseconds(c.since_focus_loss).count();
    EXPECT_EQ(s.count("tray", "show"), shows + (c.opens ? 1 : 0));
  }
}

TEST(TrayClicks, PanelThatCannotOpenFallsBackToTheSettingsPage) {
  Shell s;
  s.platform.fail("app", "create_window", "No more windows.");
  ::testing::internal::CaptureStderr();
  toggle_quick_controls(*s.app, 10, 10);
  EXPECT_EQ(log_without_times(::testing::internal::GetCapturedStderr()),
            "warn surfaces: Quick controls unavailable: No more windows.\n");
  // The failed panel leaves a request for the settings page with the main window's owner instead
  // of dropping the click.
  EXPECT_EQ(pending_destination(s), std::uint8_t(commands::MenuDestination::Settings));
}

TEST(TrayMenu, ChoicesReachTheMainWindowOwner) {
  struct Case {
    const char* id;
    std::uint8_t destination;
  } cases[] = {
      {"show", std::uint8_t(commands::MenuDestination::Restore)},
      {"quit", std::uint8_t(commands::MenuDestination::Quit)},
      {"settings", kNoDestination},  // not a menu item
      {"", kNoDestination},
  };
  for (const auto& c : cases) {
    Shell s;
    // The panel is opened first so that hiding it can be observed; an id the menu does not know
    // must leave it open.
    toggle_quick_controls(*s.app, 1800, 1060);
    ASSERT_TRUE(tray_visible(s));
    on_tray_menu(*s.app, c.id);
    EXPECT_EQ(pending_destination(s), c.destination) << c.id;
    EXPECT_EQ(tray_visible(s), c.destination == kNoDestination) << "a choice hides the panel: " << c.id;
  }
}

TEST(TrayMenu, OpenMiniPlayerOnlyWhileThePolicyIsOn) {
  Shell s;
  on_tray_menu(*s.app, "mini");
  s.platform.pump_until([] { return false; }, 30ms);
  EXPECT_FALSE(s.platform.window_state("mini").has_value()) << "the policy is not confirmed on";

  auto set = s.app->blocking([&] { return set_policy(*s.app, true, std::nullopt); });
  // Polls the future with a zero wait instead of blocking on it.
  ASSERT_TRUE(s.until([&] { return set.wait_for(0s) == std::future_status::ready; }));
  on_tray_menu(*s.app, "mini");
  ASSERT_TRUE(s.until([&] { return visibility_events(s, "mini") == 1; }));
  EXPECT_TRUE(s.window("mini").visible);
  // Waited for separately, because the border is removed by a task on the main thread that may run
  // after the window is shown.
  EXPECT_TRUE(s.until([&] { return s.window("mini").border_suppressed; }));
}

}  // namespace
}  // namespace plinkard::shell::testing
