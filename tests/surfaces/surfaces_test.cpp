/*
 * Exercises the "surface_window" command and the life of the mini player and the quick controls:
 * who may ask for what, where the windows are placed, and how hidden ones are retired. Pages call
 * in through the command, which either passes a request on to the main window or works on a
 * surface. A hidden surface gets a deadline of twelve seconds; the mini player's page must then
 * save and return a ticket before its window goes, while the quick controls go directly. Each mini
 * window has a generation number, so calls from an earlier page can be told apart. Opening and
 * retiring share the transition lock and the set of closing windows.
 */
#include "shell.hpp"

namespace plinkard::surfaces::testing {
namespace {

// `extra` is raw JSON text placed before the closing brace and must bring its own leading comma:
// "pin" with `,"enabled":true` gives {"action":"pin","enabled":true}. Nothing is escaped.
std::string action(const std::string& name, const std::string& extra = "") {
  return R"({"action":")" + name + "\"" + extra + "}";
}

// A shell with the mini player confirmed on and its window open (generation 1).
struct WithMini {
  // The policy has to be confirmed on first, since opening the mini player is refused without it.
  WithMini() {
    s.enable_mini();
    EXPECT_EQ(s.ok("main", "surface_window", action("mini")), Json(nullptr));
    EXPECT_TRUE(s.exists("mini"));
  }
  // Calls as the page of generation 1, whatever window exists now. After a rebuild this stands for
  // the old page.
  std::pair<bool, Json> mini(const std::string& name, const std::string& extra = "") {
    return s.call("mini", "surface_window", action(name, R"(,"miniGeneration":"1")" + extra));
  }
  Shell s;
};

// Reads the main window's pending request under the owner's lock, to see where an action was
// routed.
std::uint8_t pending_destination(Shell& s) { return (*s.owner().state.lock())->destination; }

// The rows run in order on one shell, so a row sees what earlier ones changed: "status" reports
// pinned before the later "pin" row turns it off. The generation must match as exact text; a
// missing one, "01" and "2" are all refused while generation 1 is open.
TEST(SurfaceWindow, AnswersOfEveryActionByCaller) {
  WithMini f;
  struct Case {
    const char* caller;
    std::string args;
    bool ok;
    Json answer;
  } cases[] = {
      {"toast", action("status"), false, "Unavailable from this window"},
      {"mini", action("mini", R"(,"miniGeneration":"1")"), false, "Unsupported surface action"},
      {"tray", action("tray"), false, "Unsupported surface action"},
      {"main", action("quit"), false, "Unsupported surface action"},
      {"main", action("dismiss"), false, "Unsupported surface action"},
      {"main", action("pin", R"(,"enabled":true)"), false, "Unsupported surface action"},
      {"tray", action("mini-draft", R"(,"enabled":true)"), false, "Unsupported surface action"},
      {"mini", action("bogus", R"(,"miniGeneration":"1")"), false, "Unsupported surface action"},
      {"mini", action("pin", R"(,"miniGeneration":"1")"), false, "Missing pin state"},
      {"mini", action("shade", R"(,"miniGeneration":"1")"), false, "Missing windowshade state"},
      {"mini", action("shape", R"(,"miniGeneration":"1")"), false, "Missing mini player shape"},
      {"mini", action("mini-draft", R"(,"miniGeneration":"1")"), false, "Missing save status"},
      {"mini", action("mini-saved", R"(,"miniGeneration":"1")"), false, "Missing checkpoint"},
      {"mini", action("status"), false, "Mini player instance changed"},
      {"mini", action("status", R"(,"miniGeneration":"01")"), false, "Mini player instance changed"},
      {"mini", action("status", R"(,"miniGeneration":"2")"), false, "Mini player instance changed"},
      {"mini", action("status", R"(,"miniGeneration":"1")"), true,
       Json::parse(R"({"visible":true,"shaded":false,"pinned":true})")},
      {"main", action("status"), true, Json::parse(R"({"visible":false,"shaded":false})")},
      {"mini", action("pin", R"(,"miniGeneration":"1","enabled":false)"), true, nullptr},
      {"mini", action("drag", R"(,"miniGeneration":"1")"), true, nullptr},
      {"mini", action("shade", R"(,"miniGeneration":"1","enabled":true)"), false, kNotBuiltText},
  };
  for (const auto& c : cases) {
    auto [ok, answer] = f.s.call(c.caller, "surface_window", c.args);
    EXPECT_EQ(ok, c.ok) << c.caller << " " << c.args;
    EXPECT_EQ(answer, c.answer) << c.caller << " " << c.args;
  }
  // Left behind by the "pin" row with `enabled` false. The status that follows must agree with the
  // real window, not with a remembered preference.
  EXPECT_FALSE(f.s.platform.window_state("mini")->always_on_top);
  EXPECT_EQ(f.mini("status").second["pinned"], false) << "the window's own keep-above state";
  auto log = f.s.platform.calls("mini");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](auto& c) { return c.op == "start_dragging"; }));
}

TEST(SurfaceWindow, MainIsNotVisibleWhileMinimised) {
  Shell s;
  s.platform.edit_window("main", [](fw::memory::WindowState& w) {
    w.visible = true;
    w.minimized = true;
  });
  EXPECT_EQ(s.ok("main", "surface_window", action("status"))["visible"], false);
  // When the platform cannot say whether the window is minimised, it counts as not minimised. The
  // window is still minimised here, yet the status now says visible.
  s.platform.fail("main", "is_minimized", "no answer");
  EXPECT_EQ(s.ok("main", "surface_window", action("status"))["visible"], true);
}

// The same action leads to different places depending on the caller: "open" means MiniHome from
// the mini player but Home from the quick controls.
TEST(SurfaceWindow, RoutesToTheMainWindowWithTheCallersDestination) {
  struct Case {
    const char* caller;
    const char* name;
    std::uint8_t destination;
  } cases[] = {
      {"mini", "open", std::uint8_t(commands::MenuDestination::MiniHome)},
      {"mini", "settings", std::uint8_t(commands::MenuDestination::MiniSettings)},
      {"mini", "player", std::uint8_t(commands::MenuDestination::Player)},
      {"tray", "open", std::uint8_t(commands::MenuDestination::Home)},
      {"tray", "quit", std::uint8_t(commands::MenuDestination::Quit)},
      {"main", "settings", std::uint8_t(commands::MenuDestination::Settings)},
  };
  for (const auto& c : cases) {
    // Each case needs its own shell, because a request left pending, above all a quit, would
    // affect which later request is kept.
    WithMini f;
    // The quick controls are opened first so that the last check can see them being hidden.
    ASSERT_TRUE(f.s.ok("main", "surface_window", action("tray")).is_null());
    auto [ok, answer] = f.s.call(c.caller, "surface_window", action(c.name, R"(,"miniGeneration":"1")"));
    EXPECT_TRUE(ok) << answer.dump();
    EXPECT_EQ(pending_destination(f.s), c.destination) << c.caller << " " << c.name;
    EXPECT_FALSE(f.s.platform.window_state("tray")->visible) << "the quick controls give way";
  }
}

// Without a confirmed policy the action fails with a text meant for the user, and no window is
// built first and then taken away again. Revision 0 is the policy before any change.
TEST(SurfaceWindow, TheMiniPlayerNeedsTheConfirmedPolicy) {
  Shell s;
  auto [ok, answer] = s.call("main", "surface_window", action("mini"));
  EXPECT_FALSE(ok);
  EXPECT_EQ(answer, "The mini player is turned off. Enable it in Settings.");
  EXPECT_FALSE(s.exists("mini"));
  EXPECT_EQ(s.call("main", "mini_policy").second, Json::parse(R"({"enabled":false,"revision":0})"));
}

// With a size of 480 x 390, the default corner works out at x = 1432 and y = 638. That placement
// is only for a newly built window; one that exists keeps its position when it is shown again,
// even after being moved to 100, 100.
TEST(OpenSurface, BuildsTheMiniPlayerAndTheQuickControlsAsDescribed) {
  WithMini f;
  auto mini = *f.s.platform.window_state("mini");
  EXPECT_EQ(mini.options.url, "index.html?surface=mini&miniGeneration=1");
  EXPECT_EQ(mini.options.title, "Plinkard Mini Player");
  EXPECT_EQ(mini.size, (fw::PhysicalSize{480, 390}));
  EXPECT_FALSE(mini.options.decorations);
  EXPECT_TRUE(mini.options.transparent);
  EXPECT_TRUE(mini.skip_taskbar);
  EXPECT_FALSE(mini.shadow);
  EXPECT_TRUE(mini.always_on_top) << "a pin state not yet known counts as on";
  EXPECT_TRUE(mini.visible);
  // Bottom-right of the 1920 x 1040 work area: 8 from the right, 12 above the bottom.
  EXPECT_EQ(mini.position, (fw::PhysicalPosition{1920 - 480 - 8, 1040 - 390 - 12}));
  EXPECT_EQ(f.s.events("mini", "surface-visible").back().payload, Json(true));

  EXPECT_TRUE(f.s.ok("main", "surface_window", action("tray")).is_null());
  auto tray = *f.s.platform.window_state("tray");
  EXPECT_EQ(tray.options.url, "index.html?surface=tray");
  EXPECT_EQ(tray.options.title, "Plinkard Quick Controls");
  EXPECT_TRUE(tray.always_on_top);
  EXPECT_FALSE(tray.resizable);
  EXPECT_TRUE(tray.shadow);

  // An existing mini window is shown where it is.
  f.s.platform.edit_window("mini", [](fw::memory::WindowState& w) {
    w.visible = false;
    w.position = {100, 100};
  });
  EXPECT_TRUE(f.s.ok("tray", "surface_window", action("mini")).is_null());
  EXPECT_EQ(f.s.platform.window_state("mini")->position, (fw::PhysicalPosition{100, 100}));
  EXPECT_TRUE(f.s.platform.window_state("mini")->visible);
}

TEST(OpenSurface, PlacesTheQuickControlsNearTheClickAndNeverShrinksThem) {
  Shell s;
  // A short monitor at 1.5: the panel is cut to the work area minus 16·s.
  s.platform.set_monitors({fw::Monitor{"M", {0, 0}, {1600, 560}, {{0, 0}, {1600, 520}}, 1.5}});
  // The click at 1500, 540 would put the top at 540 - 496 - 18 = 26 and the bottom at 522, below
  // the work area. The panel is moved up to 16 instead, so its bottom lies at 512; its left edge
  // comes out at 957.
  ASSERT_TRUE(open_surface(*s.app, "tray", std::nullopt, Anchor{1500, 540}).ok());
  auto first = *s.platform.window_state("tray");
  // The 24 is 16 at scale 1.5. Uncut, the panel would be 855 high, far more than the 520 of the
  // work area, while the width of 570 fits and is kept.
  const std::uint32_t h = 520 - 24;                   // 496
  EXPECT_EQ(first.size, (fw::PhysicalSize{570, h}));  // 380 x 570 logical at 1.5, cut in height
  // Right edge 18·s right of the click; the bottom kept 8 inside the work area.
  EXPECT_EQ(first.position, (fw::PhysicalPosition{1500 - 570 + 27, 520 - 496 - 8}));
  ASSERT_TRUE(set_surface_visible(*s.app, *s.app->get_window("tray"), false).ok());
  // Opening again after hiding must start from the intended size, not cut the already shortened
  // height a second time. Here 496 has to stay 496.
  ASSERT_TRUE(open_surface(*s.app, "tray", std::nullopt, Anchor{1500, 540}).ok());
  EXPECT_EQ(s.platform.window_state("tray")->size, first.size);

  // On a roomy monitor the panel sits 18·s right of the click and 12·s above it.
  Shell t;
  ASSERT_TRUE(open_surface(*t.app, "tray", std::nullopt, Anchor{1000, 900}).ok());
  // No limit applies here, so the offsets show directly at scale 1: left edge 638, top 318.
  EXPECT_EQ(t.platform.window_state("tray")->position, (fw::PhysicalPosition{1000 - 380 + 18, 900 - 570 - 12}));
}

TEST(OpenSurface, RefusalsBeforeAnyWindowIsBuilt) {
  WithMini f;
  Shell& s = f.s;
  std::uint64_t revision = *policy_revision_if_enabled(*s.app);
  // Opening the mini player needs the policy revision the caller acted on. An older one, or none
  // at all, is refused, because the preference may have been turned off in between.
  EXPECT_EQ(open_surface(*s.app, "mini", revision - 1, std::nullopt).error(), "Mini preference changed");
  EXPECT_EQ(open_surface(*s.app, "mini", std::nullopt, std::nullopt).error(), "Mini preference changed");
  (*s.app->state<Deadlines>().closing.lock())->insert("mini");
  // "mini" was put into the closing set by hand, as if its retirement were under way. Showing the
  // window now would hand the user something that is about to vanish.
  EXPECT_EQ(open_surface(*s.app, "mini", revision, std::nullopt).error(),
            "This player is closing. Open it again in a moment.");
  // Destroys the window from a pool job. The open that follows succeeds although the test never
  // takes "mini" out of the closing set itself.
  s.on_pool([&] { return s.app->get_window("mini")->destroy().ok(); });
  EXPECT_TRUE(open_surface(*s.app, "mini", revision, std::nullopt).ok()) << "a second try after the window went";
  // The refused attempts used up no generation: the first window had 1 and this one gets 2.
  EXPECT_EQ(s.platform.window_state("mini")->options.url, "index.html?surface=mini&miniGeneration=2");

  s.platform.fail("app", "create_window", "no more windows");
  EXPECT_EQ(open_surface(*s.app, "tray", std::nullopt, std::nullopt).error(), "no more windows");
  begin_quit(*s.app);
  EXPECT_EQ(open_surface(*s.app, "tray", std::nullopt, std::nullopt).error(), "Plinkard is closing");
}

// Opening must give up at once when another thread holds the transition lock. If it waited, this
// test would hang, since the lock is released only after the call has returned.
TEST(OpenSurface, TheMainThreadNeverWaitsForARetirement) {
  Shell s;
  std::promise<void> held, release;
  auto holder = std::async(std::launch::async, [&] {
    auto g = s.app->state<Surfaces>().transition.lock();
    held.set_value();
    release.get_future().wait();
  });
  // Waits until the other thread really has the lock; without this the open could win the race and
  // succeed.
  held.get_future().wait();
  // A tray click handled on the main thread while a retirement holds the transition.
  EXPECT_EQ(open_surface(*s.app, "tray", std::nullopt, Anchor{100, 100}).error(), "Window creation unavailable");
  release.set_value();
  holder.get();
  EXPECT_TRUE(open_surface(*s.app, "tray", std::nullopt, Anchor{100, 100}).ok());
}

TEST(Retirement, QuickControlsGoAfterTwelveHiddenSeconds) {
  Shell s;
  ASSERT_TRUE(s.ok("main", "surface_window", action("tray")).is_null());
  ASSERT_TRUE(s.ok("tray", "surface_window", action("dismiss")).is_null());
  EXPECT_EQ(s.events("tray", "surface-visible").back().payload, Json(false));
  // The deadline counts from hiding, so 11 s leave one second. The next 2 s pass the original time
  // without effect because showing the window disarmed the slot.
  EXPECT_EQ(*armed(s, kSlotTray), 12s);
  tick(s, 11s);
  // Shown again before the time is up: the deadline is cancelled.
  ASSERT_TRUE(s.ok("main", "surface_window", action("tray")).is_null());
  EXPECT_FALSE(armed(s, kSlotTray));
  tick(s, 2s);
  EXPECT_TRUE(s.exists("tray"));

  // Hiding again starts a fresh twelve seconds; the 11 s spent hidden before do not count.
  ASSERT_TRUE(s.ok("tray", "surface_window", action("dismiss")).is_null());
  tick(s, 12s);
  ASSERT_TRUE(s.until([&] { return !s.exists("tray"); }));
  // After retirement the name must no longer be marked as closing, or the quick controls could not
  // be opened again.
  EXPECT_TRUE(may_open(*s.app, "tray"));
}

TEST(Retirement, TheMiniPlayerSavesItsStateFirstAndComesBackWhereItWas) {
  WithMini f;
  Shell& s = f.s;
  s.platform.edit_window("mini", [](fw::memory::WindowState& w) {
    w.position = {300, 200};
    w.size = {500, 400};
  });
  ASSERT_TRUE(f.mini("dismiss").first);
  // When the time is up, the mini player is not destroyed yet. Its page is sent ticket "1" and has
  // 2 s to report that it has saved.
  tick(s, 12s);
  ASSERT_TRUE(s.until([&] { return !s.events("mini", "mini-checkpoint").empty(); }));
  EXPECT_EQ(s.events("mini", "mini-checkpoint").back().payload, Json("1"));
  EXPECT_TRUE(s.exists("mini")) << "the page saves before its window goes";

  EXPECT_TRUE(f.mini("mini-saved", R"(,"ticket":"0")").first) << "a stale ticket is no error";
  EXPECT_EQ(*armed(s, kSlotMini), 2s) << "and changes nothing";
  // Only the current ticket lets the window go. The wait is needed because the window is removed
  // after the command has answered.
  ASSERT_TRUE(f.mini("mini-saved", R"(,"ticket":"1")").first);
  ASSERT_TRUE(s.until([&] { return !s.exists("mini"); }));
  EXPECT_EQ(f.mini("status").second, Json("Mini player unavailable")) << "a page that outlived its window";

  ASSERT_TRUE(s.ok("main", "surface_window", action("mini")).is_null());
  // Position and size come from the window that was retired, not from the default corner. The new
  // generation in the URL keeps calls from the old page from being taken for this one.
  auto again = *s.platform.window_state("mini");
  EXPECT_EQ(again.position, (fw::PhysicalPosition{300, 200}));
  EXPECT_EQ(again.size, (fw::PhysicalSize{500, 400}));
  EXPECT_EQ(again.options.url, "index.html?surface=mini&miniGeneration=2");
}

// Each unanswered request leads to another with a new ticket, after 2, 4 and 8 s. The fourth arms
// nothing more, so an unresponsive page keeps its window, and whatever it holds, rather than
// losing it.
TEST(Retirement, APageThatNeverAnswersKeepsItsWindow) {
  WithMini f;
  Shell& s = f.s;
  ASSERT_TRUE(f.mini("dismiss").first);
  tick(s, 12s);
  for (auto [ticket, next] : {std::pair{"1", 2s}, {"2", 4s}, {"3", 8s}}) {
    // Turns the ticket's digit into the number of events expected so far: ticket "2" goes with two
    // events.
    ASSERT_TRUE(s.until([&] { return s.events("mini", "mini-checkpoint").size() == std::size_t(ticket[0] - '0'); }));
    EXPECT_EQ(s.events("mini", "mini-checkpoint").back().payload, Json(ticket));
    // Read without a wait, so the slot must already be armed by the time the event can be seen.
    EXPECT_EQ(*armed(s, kSlotMini), next);
    tick(s, next);
  }
  ASSERT_TRUE(s.until([&] { return s.events("mini", "mini-checkpoint").size() == 4; }));
  EXPECT_FALSE(armed(s, kSlotMini));
  EXPECT_TRUE(s.exists("mini"));
  // Shown again, the old tickets are void.
  ASSERT_TRUE(s.ok("main", "surface_window", action("mini")).is_null());
  // Showing the window has ended the retirement, so even the latest ticket no longer counts. It is
  // accepted without an error and arms nothing.
  EXPECT_TRUE(f.mini("mini-saved", R"(,"ticket":"4")").first);
  EXPECT_FALSE(armed(s, kSlotMini));
}

TEST(Retirement, UnsavedPreferencesKeepTheMiniPlayerUntilThePolicyTurnsOff) {
  WithMini f;
  Shell& s = f.s;
  ASSERT_TRUE(f.mini("mini-draft", R"(,"enabled":true)").first);
  ASSERT_TRUE(f.mini("dismiss").first);
  ASSERT_TRUE(f.mini("mini-draft", R"(,"enabled":true)").first);  // the page still holds them
  // A page holding unsaved changes gets no deadline at all, so the window survives the 30 s that
  // follow.
  EXPECT_FALSE(armed(s, kSlotMini));
  tick(s, 30s);
  EXPECT_TRUE(s.exists("mini"));

  // Saved: the rest of the 12 seconds is long over, so retirement starts at once.
  ASSERT_TRUE(f.mini("mini-draft", R"(,"enabled":false)").first);
  ASSERT_TRUE(s.until([&] { return s.events("mini", "mini-checkpoint").size() == 1; }));
  // A draft reported in the middle of retirement stops it: the pending wait is disarmed, and the
  // ticket already handed out no longer lets the window go.
  ASSERT_TRUE(f.mini("mini-draft", R"(,"enabled":true)").first);
  EXPECT_FALSE(armed(s, kSlotMini));
  // A refusal would carry an error text, so an answer that is not a string shows that the late
  // ticket is passed over quietly.
  EXPECT_FALSE(f.mini("mini-saved", R"(,"ticket":"1")").second.is_string()) << "ignored while the draft is held";
  EXPECT_FALSE(armed(s, kSlotMini));

  // Turning the policy off overrides the draft. The window must be gone by the time the command
  // returns, as the check below does not wait.
  EXPECT_EQ(s.ok("main", "mini_policy", R"({"enabled":false})")["enabled"], false);
  EXPECT_FALSE(s.exists("mini")) << "turned off, it goes with its draft";
  EXPECT_FALSE(mini_wants_frames(*s.app));
}

TEST(Surfaces, HidingTheMiniPlayerEndsTheMemorySaverCheckpoint) {
  WithMini f;
  Shell& s = f.s;
  (*s.owner().state.lock())->checkpoint_token = "session";
  // Checkpoint token and deadline are set by hand, as if the saver were waiting with main hidden.
  // Hiding the mini player must clear both, since the saver may unload main only while the mini
  // player shows.
  arm_slot(*s.app, kSlotMemorySaver, 5s);
  ASSERT_TRUE(f.mini("dismiss").first);
  EXPECT_FALSE((*s.owner().state.lock())->checkpoint_token);
  EXPECT_FALSE(armed(s, kSlotMemorySaver));
  // Hiding alone does not stop the frames; that takes the policy being off, a shaded player or a
  // quitting program.
  EXPECT_TRUE(mini_wants_frames(*s.app)) << "hidden but allowed and not shaded";
}

TEST(Surfaces, TheOutputReadersFrameCheckAnswersAsTheSharedOne) {
  WithMini f;
  Shell& s = f.s;
  // The check is fetched once and used through the changes below, so it has to read the current
  // state on each call and not keep what it saw when it was made.
  auto check = mini_frames_check(*s.app);
  auto both = [&] {
    bool answer = check(*s.app);
    EXPECT_EQ(answer, mini_wants_frames(*s.app));
    return answer;
  };
  EXPECT_TRUE(both());
  (*s.app->state<Surfaces>().shade.lock())->shaded = true;
  EXPECT_FALSE(both()) << "shaded";
  // A poisoned lock can no longer be read. The two locks fall back in opposite directions: an
  // unreadable shade counts as not shaded, so frames continue, while an unreadable policy counts
  // as off and stops them.
  s.app->state<Surfaces>().shade.poison();
  EXPECT_TRUE(both()) << "a shade that cannot be read keeps no frames away";
  s.owner().quitting.store(true);
  EXPECT_FALSE(both()) << "quitting";
  // Cleared again so that the last answer depends on the policy alone.
  s.owner().quitting.store(false);
  s.app->state<Mini>().state.poison();
  EXPECT_FALSE(both()) << "a policy that cannot be read";
}

}  // namespace
}  // namespace plinkard::surfaces::testing
