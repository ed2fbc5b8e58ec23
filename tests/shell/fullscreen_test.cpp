/*
 * Runs the player's fullscreen command against a simulated window system and checks the window,
 * the remembered state and the order of the side effects. The command changes the window, then
 * polls its size until it has settled, while a callback between the polls plays the window system
 * and resizes the window. The shared memory holds whether the window was maximized before
 * entering, and leaving uses it to restore that state. Transitions are off while the window
 * changes and come back on even when the command fails.
 */
#include <filesystem>

#include "plinkard/surfaces/fullscreen.hpp"
#include "shell.hpp"

namespace plinkard::shell::testing {
namespace {

constexpr fw::PhysicalSize kNormal{1200, 800};
constexpr fw::PhysicalSize kMaximized{1920, 1040};
constexpr fw::PhysicalSize kMonitor{1920, 1080};

// The window system between two polls: the window takes the size of its state.
std::function<void()> settling(Shell& s) {
  // Fullscreen is tested before maximized, so a window with both flags set gets the monitor's
  // size. The callback refers to the shell, which must outlive it.
  return [&s] {
    s.platform.edit_window("main", [](auto& w) {
      w.size = w.fullscreen ? kMonitor : w.maximized ? kMaximized : kNormal;
    });
  };
}

// `between` runs between two size polls, which is where a test can let the window settle or
// misbehave.
fw::Status fullscreen(Shell& s, bool enabled, const std::function<void()>& between) {
  auto main = s.app->get_window("main");
  return s.drive([&s, main, enabled] { return surfaces::player_fullscreen(*s.app, *main, enabled); },
                 surfaces::kSettlePoll, between);
}

// Empty means no fullscreen entry is remembered; otherwise the value says whether the window was
// maximized before it.
std::optional<bool> memory(Shell& s) { return *s.app->state<backend::Backend>().fullscreen.lock_ignoring_poison(); }

// The arguments in call order, so "[false,true]" reads as off, then on again.
Json transitions(Shell& s) {
  Json out = Json::array();
  for (auto& c : s.calls("main", "set_transitions_enabled")) out.push_back(c.arg);
  return out;
}

// Sets size and state together, so that the starting size fits the state the command finds.
void shown(Shell& s, bool maximized) {
  s.platform.edit_window("main", [maximized](auto& w) {
    w.visible = true;
    w.maximized = maximized;
    w.size = maximized ? kMaximized : kNormal;
  });
}

TEST(PlayerFullscreen, EntersAndLeavesBackToTheStateBefore) {
  for (bool maximized : {false, true}) {
    SCOPED_TRACE(maximized ? "from maximized" : "from normal");
    Shell s;
    shown(s, maximized);
    ASSERT_TRUE(fullscreen(s, true, settling(s)));
    auto w = s.window("main");
    EXPECT_TRUE(w.fullscreen);
    EXPECT_FALSE(w.maximized);
    EXPECT_EQ(s.count("main", "unmaximize"), maximized ? 1u : 0u);
    // The first poll comes before any wait, so four polls have three waits between them. The size
    // must be read three times in a row before it counts as settled.
    EXPECT_EQ(s.steps, 3) << "one poll on the old size, then three on the monitor's";
    EXPECT_EQ(w.webview_bounds, (fw::PhysicalRect{{0, 0}, kMonitor}));
    EXPECT_EQ(memory(s), maximized);
    EXPECT_TRUE(std::filesystem::exists(s.app->app_data_dir() / "window-v1.json"));
    EXPECT_EQ(transitions(s), Json::parse("[false,true]"));

    ASSERT_TRUE(fullscreen(s, false, settling(s)));
    w = s.window("main");
    EXPECT_FALSE(w.fullscreen);
    EXPECT_EQ(w.maximized, maximized);
    EXPECT_EQ(w.size, maximized ? kMaximized : kNormal);
    EXPECT_EQ(w.webview_bounds, (fw::PhysicalRect{{0, 0}, w.size}));
    EXPECT_EQ(memory(s), std::nullopt) << "leaving clears the memory";
    EXPECT_EQ(transitions(s), Json::parse("[false,true,false,true]"));
  }
}

TEST(PlayerFullscreen, LeavingWhenNeverEnteredDoesNothing) {
  Shell s;
  shown(s, false);
  // The memory is empty and the window is not fullscreen, so the command succeeds without a single
  // poll.
  ASSERT_TRUE(fullscreen(s, false, settling(s)));
  EXPECT_EQ(s.steps, 0);
  EXPECT_TRUE(s.platform.calls("main").empty()) << "not even the transitions are touched";
}

TEST(PlayerFullscreen, EnteringTwiceKeepsTheFirstMemoryAndSavesOnce) {
  Shell s;
  shown(s, true);
  ASSERT_TRUE(fullscreen(s, true, settling(s)));
  auto file = s.app->app_data_dir() / "window-v1.json";
  // Removing the file makes a second save visible: it would appear again.
  std::filesystem::remove(file);
  ASSERT_TRUE(fullscreen(s, true, settling(s)));
  EXPECT_FALSE(std::filesystem::exists(file)) << "geometry is saved on the first entry only";
  // Entering has unmaximized the window, so a second entry that stored the state anew would
  // remember false, and leaving would no longer maximize it.
  EXPECT_EQ(memory(s), true) << "the window was maximized before the first entry";
}

TEST(PlayerFullscreen, AWindowThatNeverSettlesFailsAfterOneSecond) {
  // The growing window is 1920 wide at n = 20 and so matches the monitor for one poll, which is
  // not enough to count as settled. The third case is steady, but at 1040 instead of 1080 pixels
  // high: the size must be both steady and right.
  struct Case {
    const char* name;
    std::function<void(Shell&, int)> between;
  } cases[] = {
      {"keeps growing",
       [](Shell& s, int n) { s.platform.edit_window("main", [n](auto& w) {
                               w.size = {1900u + n, 1080};
                             }); }},
      {"oscillates",
       [](Shell& s, int n) { s.platform.edit_window("main", [n](auto& w) { w.size = n % 2 ? kMonitor : kNormal; }); }},
      {"settles on the wrong size",
       [](Shell& s, int) { s.platform.edit_window("main", [](auto& w) { w.size = kMaximized; }); }},
      {"settles at zero", [](Shell& s, int) { s.platform.edit_window("main", [](auto& w) {
                                                w.size = {0, 0};
                                              }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s;
    shown(s, false);
    int n = 0;
    fw::Status r = fullscreen(s, true, [&] { c.between(s, n++); });
    EXPECT_EQ(r.error(), "Windows did not finish resizing the player. Exit fullscreen and try again.");
    // 125 polls of 8 ms make 1000 ms.
    EXPECT_EQ(s.steps, 125) << "8 ms polls for one second";
    EXPECT_EQ(transitions(s), Json::parse("[false,true]")) << "transitions are back on";
    // False is not the same as empty here: the window was normal before, and a later leave still
    // finds that an entry was begun.
    EXPECT_EQ(memory(s), false) << "the memory keeps what it had when the wait failed";
  }
}

TEST(PlayerFullscreen, WindowErrorsEndTheCommandWithTransitionsBackOn) {
  struct Case {
    const char* op;
    bool enabled;
    // Such a failure leaves no transition calls at all; a later one must show the pair, or the
    // window would stay without transitions.
    bool before_transitions;  // the failing query comes before the transitions are turned off
  } cases[] = {{"is_maximized", true, false},
               {"set_fullscreen", true, false},
               {"inner_size", true, false},
               {"is_fullscreen", false, true},
               {"current_monitor", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    Shell s;
    shown(s, false);
    if (!c.enabled) s.platform.edit_window("main", [](auto& w) { w.fullscreen = true; });
    s.platform.fail("main", c.op, "The window is busy.");
    EXPECT_EQ(fullscreen(s, c.enabled, settling(s)).error(), "The window is busy.");
    EXPECT_EQ(transitions(s), Json::parse(c.before_transitions ? "[]" : "[false,true]"));
  }
  Shell p;
  // A poisoned lock is reported as an error and the remembered value is not used.
  p.app->state<backend::Backend>().fullscreen.poison();
  EXPECT_EQ(fullscreen(p, true, settling(p)).error(), "Fullscreen state is unavailable");
}

TEST(PlayerFullscreen, EnteringEndsTheIntroCard) {
  Shell s;
  shown(s, false);
  // The phase and the region are set by hand, which gives a showing card without its timer. If the
  // region stayed, it would cut the fullscreen window down to the card.
  s.app->state<Launch>().phase = kPhaseCard;
  ASSERT_TRUE(set_intro_card(*s.app->get_window("main"), true, 0));
  ASSERT_TRUE(fullscreen(s, true, settling(s)));
  EXPECT_EQ(s.phase(), kPhaseRevealed);
  EXPECT_TRUE(s.window("main").region.empty());
}

TEST(PlayerFullscreen, TheCommandAnswersFromTheBlockingPool) {
  Shell s([](commands::CommandBodies& b) { surfaces::install_fullscreen_command(b); });
  shown(s, false);
  // The command waits between polls, so its call has to be driven with the clock like the direct
  // calls above. The refusal for the mini window comes before any poll and needs no driving.
  auto [ok, answer] = s.drive([&] { return s.platform.invoke("main", "player_fullscreen", R"({"enabled":true})"); },
                              surfaces::kSettlePoll, settling(s));
  EXPECT_TRUE(ok);
  EXPECT_EQ(answer, Json(nullptr));
  EXPECT_TRUE(s.window("main").fullscreen);
  EXPECT_EQ(s.call("mini", "player_fullscreen", R"({"enabled":false})").second, Json("Unavailable from this window"));
}

}  // namespace
}  // namespace plinkard::shell::testing
