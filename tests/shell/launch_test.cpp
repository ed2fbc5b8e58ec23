/*
 * Follows the main window from its hidden start through the intro card and the reveal to the quit
 * animation. The page's commands and the fallback timers both move one shared phase, and most
 * checks concern who gets there first: a window that is already revealed takes no new card, and a
 * late command changes nothing. The card is a window region, so tests read the region to see what
 * is showing. Timer tests wait for a sleeper, stop one millisecond short of the deadline, and then
 * step onto it.
 */
#include <filesystem>

#include "shell.hpp"

namespace plinkard::shell::testing {
namespace {

// At progress 0 and scale 1 the insets are (1200 - 464) / 2 = 368 and (800 - 288) / 2 = 256, and
// the far edges 1200 - 368 = 832 and 800 - 256 = 544. Half way, the insets and corners are halved:
// 184, 128 and 24. The scale enlarges the card, not the window: at 1.25 it is 580 x 360, which
// leaves 310 and 220. Corner sizes are diameters, hence 48 for 24-pixel corners.
TEST(IntroCard, GeometryOpensFromTheCentredCardToTheClientArea) {
  struct Case {
    fw::PhysicalSize inner;
    fw::PhysicalPosition offset;
    double scale, progress;
    CardGeometry want;
  } cases[] = {
      // A 464 x 288 card with 24-pixel corners in the middle.
      {{1200, 800}, {0, 0}, 1.0, 0.0, {368, 256, 832, 544, 48, 48}},
      {{1200, 800}, {0, 0}, 1.0, 1.0, {0, 0, 1200, 800, 0, 0}},
      {{1200, 800}, {0, 0}, 1.0, 0.5, {184, 128, 1016, 672, 24, 24}},
      {{1200, 800}, {0, 0}, 2.0, 0.0, {136, 112, 1064, 688, 96, 96}},
      {{1200, 800}, {0, 0}, 1.25, 0.0, {310, 220, 890, 580, 60, 60}},
      // A window smaller than the card is not inset.
      {{400, 200}, {0, 0}, 1.0, 0.0, {0, 0, 400, 200, 48, 48}},
      // The client area's offset inside the window.
      {{1200, 800}, {8, 31}, 1.0, 0.0, {376, 287, 840, 575, 48, 48}},
  };
  for (const auto& c : cases) {
    CardGeometry g = intro_card_geometry(c.inner, c.offset, c.scale, c.progress);
    SCOPED_TRACE(::testing::Message() << c.inner.width << "x" << c.inner.height << " s=" << c.scale
                                      << " p=" << c.progress);
    EXPECT_EQ(g.left, c.want.left);
    EXPECT_EQ(g.top, c.want.top);
    EXPECT_EQ(g.right, c.want.right);
    EXPECT_EQ(g.bottom, c.want.bottom);
    EXPECT_EQ(g.corner_width, c.want.corner_width);
    EXPECT_EQ(g.corner_height, c.want.corner_height);
  }
  // A NaN scale saturates to 0 instead of producing garbage.
  EXPECT_EQ(intro_card_geometry({1200, 800}, {0, 0}, std::nan(""), 0).corner_width, 0);
}

TEST(IntroCard, RegionIsTheRoundedCardAndFollowsResizes) {
  Shell s;
  auto main = s.app->get_window("main");
  ASSERT_TRUE(set_intro_card(*main, true, 0));
  auto region = s.window("main").region;
  // The bounds of the region are the card's rectangle, the same numbers as in the first geometry
  // case.
  EXPECT_EQ(bounds(region), (std::array<std::int32_t, 4>{368, 256, 832, 544}));
  EXPECT_GT(region.front().x, 368) << "the top-left corner is rounded off";

  // While the card shows, a resize keeps it centred in the new client area.
  s.app->state<Launch>().phase = kPhaseCard;
  s.platform.edit_window("main", [](auto& w) { w.size = {1600, 900}; });
  reapply_card(*s.app, *main);
  // The new insets are (1600 - 464) / 2 = 568 and (900 - 288) / 2 = 306; the card keeps its size.
  EXPECT_EQ(bounds(s.window("main").region), (std::array<std::int32_t, 4>{568, 306, 1032, 594}));
  s.app->state<Launch>().phase = kPhaseRevealed;
  // Compares call counts and not the region, because setting the same card again would look the
  // same.
  std::size_t before = s.count("main", "set_region");
  reapply_card(*s.app, *main);
  EXPECT_EQ(s.count("main", "set_region"), before) << "no card outside the card phase";

  ASSERT_TRUE(set_intro_card(*main, false, 0));
  EXPECT_TRUE(s.window("main").region.empty());
  s.platform.fail("main", "set_region", "no");
  // Cutting and removing report a region failure with the same text, while an error from reading
  // the size is passed on as it is.
  EXPECT_EQ(set_intro_card(*main, true, 0).error(), "Could not change intro bounds");
  EXPECT_EQ(set_intro_card(*main, false, 0).error(), "Could not change intro bounds");
  s.platform.fail("main", "inner_size", "The window is busy.");
  EXPECT_EQ(set_intro_card(*main, true, 0).error(), "The window is busy.");
}

TEST(LaunchCard, AnswersWhetherTheCardIsShown) {
  // The answer tells the page whether there is a card to animate. When cutting it fails, the
  // command still succeeds, answers false and goes straight to the revealed phase, so that the
  // window is not left hidden.
  struct Case {
    bool animate;
    bool region_fails;
    bool answer;
    int phase;
  } cases[] = {
      {true, false, true, kPhaseCard},
      {false, false, false, kPhaseRevealed},
      {true, true, false, kPhaseRevealed},  // a card that cannot be cut: the full window
  };
  for (const auto& c : cases) {
    Shell s;
    if (c.region_fails) s.platform.fail("main", "set_region", "no");
    auto [ok, answer] = s.call("main", "launch_card", c.animate ? R"({"animate":true})" : R"({"animate":false})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(answer, Json(c.answer)) << c.animate << c.region_fails;
    EXPECT_EQ(s.phase(), c.phase);
    EXPECT_TRUE(s.window("main").visible) << "the window is shown in every case";
    EXPECT_EQ(s.window("main").region.empty(), !c.answer);

    // A second card shows nothing new.
    std::size_t shows = s.count("main", "show");
    // Only the waiting phase accepts a card; by now the phase is card or revealed, so the request
    // is refused without showing the window again.
    EXPECT_EQ(s.call("main", "launch_card", R"({"animate":true})").second, Json(false));
    EXPECT_EQ(s.count("main", "show"), shows);
  }
  Shell other;
  EXPECT_EQ(other.call("mini", "launch_card", R"({"animate":true})").second, Json(false));
  // The phase stays at waiting, so the main window can still ask for its card.
  EXPECT_EQ(other.phase(), kPhaseWaiting);
}

TEST(LaunchReveal, SkipRemovesTheRegionAtOnce) {
  Shell s;
  EXPECT_EQ(s.call("main", "launch_reveal", R"({"skip":true})").second, Json(nullptr));
  // A reveal is accepted without a card, but leaves the window alone.
  EXPECT_EQ(s.count("main", "set_region"), 0u) << "no card, nothing to reveal";

  s.call("main", "launch_card", R"({"animate":true})");
  auto [ok, answer] = s.call("main", "launch_reveal", R"({"skip":true})");
  EXPECT_TRUE(ok);
  EXPECT_EQ(answer, Json(nullptr));
  EXPECT_EQ(s.phase(), kPhaseRevealed);
  EXPECT_TRUE(s.window("main").region.empty());

  // Removing the region fails: the error is the answer and the phase stays
  // "revealing", so that the fallback timer still opens the window.
  Shell f;
  f.call("main", "launch_card", R"({"animate":true})");
  f.platform.fail("main", "set_region", "no");
  EXPECT_EQ(f.call("main", "launch_reveal", R"({"skip":true})").second, Json("Could not change intro bounds"));
  EXPECT_EQ(f.phase(), kPhaseRevealing);
  f.platform.clear_failures();
  // The timer started with the card is still running. Once the region can be changed again, it
  // finishes the reveal that the command could not.
  f.platform.clock().advance(kCardRevealDelay);
  EXPECT_TRUE(f.until([&] { return f.phase() == kPhaseRevealed && f.window("main").region.empty(); }));
}

TEST(LaunchReveal, OpensTheCardOverAbout460Milliseconds) {
  Shell s;
  s.app->state<Launch>().phase = kPhaseCard;  // the card without its fallback timer
  auto main = s.app->get_window("main");
  ASSERT_TRUE(set_intro_card(*main, true, 0));
  // Drops the region call that cut the card, so that the log holds the reveal's calls alone.
  s.platform.clear_log();
  auto r = s.drive([&] { return launch_reveal(*s.app, false); }, kRevealFrame);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(s.phase(), kPhaseRevealed);
  // 32 frames make 448 ms, which is short of 460; the 33rd reaches 462.
  EXPECT_EQ(s.steps, 33) << "frames of 14 ms until 0.46 s have passed";

  auto frames = s.calls("main", "set_region");
  // One region for each of the 33 frames, and one call that removes it.
  ASSERT_EQ(frames.size(), 34u);
  EXPECT_TRUE(frames.back().arg.empty()) << "the last change removes the region";
  // The card opens outwards with every frame.
  int last_left = 369;
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    int left = INT32_MAX;
    // A region is a list of points; the smallest x is its left edge, which may stay or move left
    // but not go back.
    for (auto& p : frames[i].arg) left = std::min(left, p[0].get<int>());
    EXPECT_LE(left, last_left) << "frame " << i;
    last_left = left;
  }
  EXPECT_LT(last_left, 5) << "the last frame is almost the whole window";
}

TEST(LaunchTimersTest, WindowShownSevenSecondsAfterStartWhenThePageNeverAsks) {
  Shell s;
  start_main_window(*s.app, false);
  // The timer must be asleep before the clock moves, or its delay could start counting after the
  // advance.
  ASSERT_TRUE(s.platform.clock().await_waiters(1));
  s.platform.clock().advance(kStartupRevealDelay - 1ms);
  // Nothing can be awaited when nothing should happen, so the loop is pumped for a short real time
  // in which a timer job that came too early would show itself.
  s.platform.pump_until([] { return false; }, 30ms);
  EXPECT_FALSE(s.window("main").visible);
  EXPECT_EQ(s.phase(), kPhaseWaiting);
  s.platform.clock().advance(1ms);
  ASSERT_TRUE(s.until([&] { return s.window("main").visible; }));
  EXPECT_EQ(s.phase(), kPhaseRevealed);
  // The page answers late: nothing more happens.
  std::size_t shows = s.count("main", "show");
  EXPECT_EQ(s.call("main", "launch_card", R"({"animate":true})").second, Json(false));
  EXPECT_EQ(s.count("main", "show"), shows);
  // The fallback shows the full window; no card is cut on this path.
  EXPECT_EQ(s.count("main", "set_region"), 0u);
}

TEST(LaunchTimersTest, StartAtLogonShowsAtOnceAndLaterCardsAreRefused) {
  Shell s;
  // This flag skips the wait for the page: the window is shown in the start call itself, and the
  // revealed phase then refuses cards.
  s.app->state<backend::Backend>().startup_launch = true;
  start_main_window(*s.app);
  EXPECT_TRUE(s.window("main").visible);
  EXPECT_EQ(s.phase(), kPhaseRevealed);
  EXPECT_EQ(launch_timers(*s.app).running(), 0u) << "no timer with --startup";
  EXPECT_EQ(s.call("main", "launch_card", R"({"animate":true})").second, Json(false));
}

TEST(LaunchTimersTest, CardOpensTenSecondsLaterAndALateRevealChangesNothing) {
  Shell s;
  ASSERT_EQ(s.call("main", "launch_card", R"({"animate":true})").second, Json(true));
  ASSERT_TRUE(s.platform.clock().await_waiters(1));
  // The delay counts from the card, not from the start of the program. One millisecond short of
  // it, the card must still be there.
  s.platform.clock().advance(kCardRevealDelay - 1ms);
  s.platform.pump_until([] { return false; }, 30ms);
  EXPECT_EQ(s.phase(), kPhaseCard);
  s.platform.clock().advance(1ms);
  ASSERT_TRUE(s.until([&] { return s.window("main").region.empty(); }));
  EXPECT_EQ(s.phase(), kPhaseRevealed);

  std::size_t regions = s.count("main", "set_region");
  // The page may ask for the reveal after the timer has done it. It gets a normal answer, but the
  // finished phase keeps the animation from cutting the window again.
  EXPECT_EQ(s.call("main", "launch_reveal", R"({"skip":false})").second, Json(nullptr));
  EXPECT_EQ(s.count("main", "set_region"), regions) << "the window was revealed once";
}

TEST(LaunchTimersTest, FallbackDuringTheRevealLeavesNoCardBehind) {
  Shell s;
  ASSERT_EQ(s.call("main", "launch_card", R"({"animate":true})").second, Json(true));
  ASSERT_TRUE(s.platform.clock().await_waiters(1));
  // Leaves 50 ms on the timer. With frames of 14 ms it is due at the fourth, after 56 ms, well
  // before the reveal would end by itself.
  s.platform.clock().advance(kCardRevealDelay - 50ms);
  const auto fires = s.platform.clock().now() + 50ms;
  // The timer fires while the reveal is a few frames in; until then it sleeps
  // on the clock beside the reveal, and once due the reveal waits for its job
  // (a busy machine may wake the timer's thread late).
  auto timer_done = [&] { return launch_timers(*s.app).running() == 0; };
  auto r = s.drive([&] { return launch_reveal(*s.app, false); }, kRevealFrame,
                   [&] {
                     // Waiting here for the timer's job fixes the order: the next frame runs after
                     // the fallback has revealed the window. A frame that did not look at the
                     // phase would cut a card again, and nothing would remove it.
                     if (s.platform.clock().now() >= fires) {
                       EXPECT_TRUE(s.until(timer_done));
                     }
                   },
                   [&] { return launch_timers(*s.app).running(); });
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), Json(nullptr));
  EXPECT_EQ(s.phase(), kPhaseRevealed);
  EXPECT_TRUE(s.until([&] { return s.window("main").region.empty(); }));
  EXPECT_LT(s.steps, 33) << "the timer cut the reveal short";
}

TEST(EndIntro, FullScreenEndsTheIntroUnlessQuitting) {
  for (int from : {kPhaseWaiting, kPhaseCard, kPhaseRevealing, kPhaseRevealed, kPhaseExiting}) {
    Shell s;
    auto main = s.app->get_window("main");
    // The region is cut for each phase, even where no card would be showing, so that a call that
    // leaves the region alone can be told from one that removes it.
    ASSERT_TRUE(set_intro_card(*main, true, 0));
    s.app->state<Launch>().phase = from;
    EXPECT_TRUE(end_intro_for_fullscreen(*s.app));
    // Waiting, card and revealing end with the region removed. When revealed there is nothing left
    // to end, and when exiting the region belongs to the quit animation and must stay.
    const bool ended = from != kPhaseExiting && from != kPhaseRevealed;
    EXPECT_EQ(s.phase(), from == kPhaseExiting ? kPhaseExiting : kPhaseRevealed) << from;
    EXPECT_EQ(s.window("main").region.empty(), ended) << from;
  }
}

TEST(QuitSequence, ShrinksToTheCardThenExitsOnce) {
  // Both ways of quitting cut the card and save the geometry; they differ in how long the window
  // stays before the program exits.
  struct Case {
    bool animated;
    fw::Clock::duration delay;
  } cases[] = {{true, kQuitDelayAnimated}, {false, kQuitDelayPlain}};
  for (const auto& c : cases) {
    Shell s;
    s.platform.edit_window("main", [](auto& w) { w.visible = true; });
    // Set by hand, so no card timer is running and the quit timer is the only one counted below.
    s.app->state<Launch>().phase = kPhaseRevealed;
    const char* args = c.animated ? R"({"animated":true})" : R"({"animated":false})";
    EXPECT_EQ(s.call("main", "controller_exit", args).second, Json(nullptr));
    EXPECT_TRUE(s.app->state<Owner>().quitting.load());
    EXPECT_EQ(s.phase(), kPhaseExiting);
    EXPECT_TRUE(std::filesystem::exists(s.app->app_data_dir() / "window-v1.json")) << "geometry saved first";
    EXPECT_EQ(bounds(s.window("main").region), (std::array<std::int32_t, 4>{368, 256, 832, 544}));
    // A second quit runs nothing more.
    EXPECT_EQ(s.call("main", "controller_exit", args).second, Json(nullptr));
    // A second timer or a second region call would mean that the quit sequence had started twice.
    EXPECT_EQ(launch_timers(*s.app).running(), 1u);
    EXPECT_EQ(s.count("main", "set_region"), 1u);

    s.platform.clock().advance(c.delay - 1ms);
    s.platform.pump_until([] { return false; }, 30ms);
    // Until the delay is over, the window stays visible and no exit code is set, which leaves time
    // for the animation.
    EXPECT_FALSE(s.platform.exit_code().has_value());
    EXPECT_TRUE(s.window("main").visible);
    s.platform.clock().advance(1ms);
    ASSERT_TRUE(s.until([&] { return s.platform.exit_code().has_value(); }));
    EXPECT_EQ(*s.platform.exit_code(), 0);
    EXPECT_FALSE(s.window("main").visible);
  }
  // When no timer thread can start, the program still ends, at once.
  Shell starved;
  starved.platform.edit_window("main", [](auto& w) { w.visible = true; });
  starved.app->state<Launch>().phase = kPhaseRevealed;
  // Without a thread there is nobody to wait out the delay. The clock is not moved in this part,
  // so the exit must come without it.
  launch_timers(*starved.app).refuse_threads_for_testing();
  EXPECT_EQ(starved.call("main", "controller_exit", R"({"animated":true})").second, Json(nullptr));
  ASSERT_TRUE(starved.until([&] { return starved.platform.exit_code().has_value(); }));
  EXPECT_EQ(*starved.platform.exit_code(), 0);
  EXPECT_FALSE(starved.window("main").visible);

  Shell other;
  // The mini window gets the same null answer as the main one, so the quitting flag has to show
  // that nothing was started.
  EXPECT_EQ(other.call("mini", "controller_exit", R"({"animated":true})").second, Json(nullptr));
  EXPECT_FALSE(other.app->state<Owner>().quitting.load()) << "only the main window may quit";
}

}  // namespace
}  // namespace plinkard::shell::testing
