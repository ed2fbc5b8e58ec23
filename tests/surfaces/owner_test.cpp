/*
 * Exercises how the main window is opened, watched, hidden and unloaded, against a fake platform
 * and a fake clock. A request gets a number, the window is shown, and the page must confirm that
 * number before a ten-second watchdog runs out; otherwise the user gets a message box. The memory
 * saver runs the other way: hiding the window asks its page for a checkpoint, and after twelve
 * idle seconds the window is destroyed until the next request rebuilds it. These paths share one
 * locked owner state and the deadline slots, so the tests move the clock with `tick` and poll with
 * `until` where work finishes on another thread.
 */
#include "shell.hpp"

namespace plinkard::surfaces::testing {
namespace {

// Copies the state while the temporary guard holds the lock, so a test can compare several fields
// from one moment. Call it again inside a polling lambda, since an old copy never changes.
OwnerState owner_state(Shell& s) { return **s.owner().state.lock(); }

// A window without any state counts as not visible, so this can be polled while the main window is
// destroyed.
bool main_visible(Shell& s) {
  auto st = s.platform.window_state("main");
  return st && st->visible;
}

// A page that has loaded: "main_ready" with nothing pending.
void page_loaded(Shell& s) { EXPECT_EQ(s.ok("main", "main_ready"), Json(nullptr)); }

TEST(OpenRequests, ShownThenConfirmedFinishesTheRequest) {
  Shell s;
  page_loaded(s);
  request_main(*s.app, "settings");
  ASSERT_TRUE(s.until([&] { return !s.events("main", "main-open").empty(); }));
  EXPECT_TRUE(main_visible(s));
  EXPECT_EQ(s.events("main", "main-open")[0].payload,
            Json::parse(R"({"id":1,"destination":"settings","workspace":null})"));
  EXPECT_EQ(s.events("main", "main-visibility").back().payload, Json(true));
  EXPECT_TRUE(armed(s, kSlotWatchdog).has_value());

  // The confirmation must carry the number of the pending request. It arrives after the show step
  // here, so it ends the request at once, with no wait before the checks.
  s.ok("main", "main_opened", R"({"id":1})");
  EXPECT_EQ(owner_state(s).destination, kNoDestination);
  EXPECT_FALSE(armed(s, kSlotWatchdog)) << "a finished request needs no watchdog";

  // The page confirming first: the show step then finishes without "main-open".
  request_main(*s.app, "player");
  // Numbers go up by one per accepted request, so the confirmation below has to say 2.
  EXPECT_EQ(owner_state(s).request_id, 2u);
  s.ok("main", "main_opened", R"({"id":2})");
  // Confirmed early, the request ends only once the show step has run as well, hence the wait. The
  // event count staying at 1 shows that the page was not asked to open a second time.
  ASSERT_TRUE(s.until([&] { return owner_state(s).destination == kNoDestination; }));
  EXPECT_EQ(s.events("main", "main-open").size(), 1u);
}

// Checks which of two requests made back to back stays pending, and that the number changes
// exactly when the destination is replaced. A new number matters because a late confirmation of
// the replaced request must not finish its successor.
TEST(OpenRequests, WhichRequestWins) {
  struct Case {
    const char* pending;
    const char* next;
    const char* kept;
    bool renumbered;
  } cases[] = {
      {"settings", "restore", "settings", false},  // "restore" never replaces
      {"home", "quit", "quit", true},
      {"quit", "home", "quit", false},  // nothing replaces a pending quit
      {"quit", "restore", "quit", false},
      {"home", "settings", "settings", true},
      {"restore", "mini-home", "mini-home", true},
      {"home", "Home", "home", false},  // unknown names are ignored
  };
  // The stored destination is used as an index into this array, so the order must follow the
  // numeric values of the destinations.
  const char* names[] = {"restore", "home", "settings", "player", "mini-home", "mini-settings", "quit"};
  for (const auto& c : cases) {
    Shell s;
    request_main(*s.app, c.pending);
    std::uint64_t first = owner_state(s).request_id;
    request_main(*s.app, c.next);
    OwnerState st = owner_state(s);
    EXPECT_STREQ(names[st.destination], c.kept) << c.pending << " then " << c.next;
    EXPECT_EQ(st.request_id != first, c.renumbered) << c.pending << " then " << c.next;
  }
}

TEST(OpenRequests, MainReadyHandsOverThePendingRequest) {
  Shell s;
  request_main(*s.app, "home");  // before the page has loaded: nothing is shown yet
  s.platform.pump();
  // The page collects the early request as the answer to its own "main_ready" call, and that call
  // also sets off showing the window. The request stays pending until "main_opened", just as with
  // a page that was already loaded.
  EXPECT_EQ(s.ok("main", "main_ready"), Json::parse(R"({"id":1,"destination":"home","workspace":null})"));
  ASSERT_TRUE(s.until([&] { return main_visible(s) && owner_state(s).shown; }));
  s.ok("main", "main_opened", R"({"id":1})");
  EXPECT_EQ(s.ok("main", "main_ready"), Json(nullptr)) << "nothing pending any more";
  // The command answers the main window only; the mini player's page must not be able to take over
  // a request.
  EXPECT_EQ(s.call("mini", "main_ready").second, Json("Unavailable from this window"));
}

TEST(Watchdog, WarnsAfterTenSecondsOnceAndRetriesAfterTheBoxCloses) {
  Shell s("Plinkard");
  page_loaded(s);
  request_main(*s.app, "home");
  ASSERT_TRUE(s.until([&] { return !s.events("main", "main-open").empty(); }));
  s.ok("main", "main_opened", R"({"id":0})");  // an older id is ignored

  // 9999 ms and then 1 ms make exactly 10 s, which pins the limit from both sides: no box just
  // before it, one box on it.
  tick(s, 9999ms);
  EXPECT_EQ(s.platform.open_message_boxes(), 0u);
  tick(s, 1ms);
  ASSERT_TRUE(s.until([&] { return s.platform.open_message_boxes() == 1; }));
  auto boxes = s.platform.calls("app");
  auto box = std::find_if(boxes.begin(), boxes.end(), [](auto& c) { return c.op == "message_box_wait"; });
  ASSERT_NE(box, boxes.end());
  EXPECT_EQ(box->arg["title"], "Plinkard");
  EXPECT_EQ(box->arg["text"], "The main window did not respond. Try Open again from the tray, or choose Quit.");
  EXPECT_EQ(box->arg["buttons"], "ok");
  // Giving up on the request uses a number too. The request was 1, so the cancelling message
  // carries 2, and a page still working on 1 can tell that it is out of date.
  EXPECT_EQ(s.events("main", "main-checkpoint").back().payload, Json::parse(R"({"id":2,"cancelOnly":true})"));
  EXPECT_EQ(owner_state(s).destination, kNoDestination);

  // A second time-out while the box is open shows no second box.
  request_main(*s.app, "settings");
  ASSERT_TRUE(s.until([&] { return s.events("main", "main-open").size() == 2; }));
  tick(s, 10s);
  // Running an empty job on the pool gives a wrongly queued second box its turn, so the count
  // below is not just taken too early.
  s.on_pool([] { return 0; });
  EXPECT_EQ(s.platform.open_message_boxes(), 1u);
  EXPECT_NE(owner_state(s).destination, kNoDestination) << "the request stays while the box is open";

  // Closing the box with a request pending arms a new watchdog and shows again.
  request_main(*s.app, "player");
  ASSERT_TRUE(s.until([&] { return s.events("main", "main-open").size() == 3; }));
  ASSERT_TRUE(s.platform.answer_message_box(true));
  // The clock has not moved since the box was answered, so a newly armed watchdog shows its full
  // 10 s. The request pending from before would have less or no time left.
  ASSERT_TRUE(s.until(
      [&] { return !s.owner().warning_showing.load() && armed(s, kSlotWatchdog) && *armed(s, kSlotWatchdog) == 10s; }));
  EXPECT_EQ(s.events("main", "main-open").back().payload["destination"], "player");
}

// A page that hangs must not be able to block quitting. After the time-out the user is asked
// instead, and Yes ends the program with exit code 0 without any confirmation from the page.
TEST(Watchdog, AnUnansweredQuitAsksAndYesQuits) {
  Shell s;
  page_loaded(s);
  request_main(*s.app, "quit");
  tick(s, 10s);
  ASSERT_TRUE(s.until([&] { return s.platform.open_message_boxes() == 1; }));
  auto calls = s.platform.calls("app");
  auto box = std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.op == "message_box_wait"; });
  EXPECT_EQ(box->arg["text"], "The main window did not respond. Quit Plinkard and stop its global shortcuts?");
  EXPECT_EQ(box->arg["buttons"], "yes-no");
  s.platform.answer_message_box(true);
  ASSERT_TRUE(s.until([&] { return s.platform.exit_code().has_value(); }));
  EXPECT_EQ(*s.platform.exit_code(), 0);
  EXPECT_TRUE(s.owner().quitting.load());
  // Once `quitting` is set, a new request is dropped rather than stored, so nothing can bring the
  // window back during shutdown.
  request_main(*s.app, "home");
  EXPECT_EQ(owner_state(s).destination, kNoDestination) << "no requests while quitting";
}

// A failed show skips the ten seconds: the clock is never moved here, yet the box appears. Closing
// it must clear `warning_showing`, since that flag holds back further boxes.
TEST(Watchdog, AWindowThatCannotBeShownWarnsAtOnce) {
  Shell s;
  page_loaded(s);
  s.platform.fail("main", "show", "show failed");
  request_main(*s.app, "home");
  ASSERT_TRUE(s.until([&] { return s.platform.open_message_boxes() == 1; }));
  s.platform.answer_message_box(true);
  ASSERT_TRUE(s.until([&] { return !s.owner().warning_showing.load(); }));
}

// Covers the second way of asking. When "message_box_wait" fails, the same text and buttons go out
// through "message_box_answered", and the answer must have the same effect: Yes quits for "quit",
// while OK only closes the warning for "home".
TEST(Watchdog, WithoutWaitingBoxesTheQuestionCanStillBeAnswered) {
  struct Case {
    const char* destination;
    const char* text;
    const char* buttons;
  } cases[] = {
      {"quit", "The main window did not respond. Quit Plinkard and stop its global shortcuts?", "yes-no"},
      {"home", "The main window did not respond. Try Open again from the tray, or choose Quit.", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    Shell s;
    page_loaded(s);
    s.platform.fail("app", "message_box_wait", "not here");
    request_main(*s.app, c.destination);
    tick(s, 10s);
    ASSERT_TRUE(s.until([&] { return s.platform.open_message_boxes() == 1; }));
    auto calls = s.platform.calls("app");
    auto box = std::find_if(calls.begin(), calls.end(), [](auto& x) { return x.op == "message_box_answered"; });
    ASSERT_NE(box, calls.end());
    EXPECT_EQ(box->arg["text"], c.text);
    EXPECT_EQ(box->arg["buttons"], c.buttons);
    // The flag has to stay set until the answer comes, not merely until the box has been put up,
    // or another time-out could open a second one.
    EXPECT_TRUE(s.owner().warning_showing.load()) << "open until answered";
    ASSERT_TRUE(s.platform.answer_message_box(true));
    ASSERT_TRUE(s.until([&] { return !s.owner().warning_showing.load(); }));
    EXPECT_EQ(s.platform.exit_code().has_value(), std::string(c.destination) == "quit");
    EXPECT_EQ(s.owner().quitting.load(), std::string(c.destination) == "quit");
  }
}

// With both answering kinds of box failing, a plain "message_box" is the last resort. It brings no
// answer back, so `warning_showing` must clear by itself; nothing in this test answers the box.
TEST(Watchdog, WithoutAnyAnsweringBoxTheWarningIsStillShown) {
  Shell s;
  page_loaded(s);
  s.platform.fail("app", "message_box_wait", "not here");
  s.platform.fail("app", "message_box_answered", "not here either");
  request_main(*s.app, "home");
  tick(s, 10s);
  ASSERT_TRUE(s.until([&] {
    auto calls = s.platform.calls("app");
    return std::any_of(calls.begin(), calls.end(), [](auto& c) {
      return c.op == "message_box" &&
             c.arg["text"] == "The main window did not respond. Try Open again from the tray, or choose Quit.";
    });
  }));
  ASSERT_TRUE(s.until([&] { return !s.owner().warning_showing.load(); }));
}

TEST(FullScreen, TransitionsAreTurnedOffOnceAndBackOn) {
  Shell s;
  auto main = s.app->get_window("main");
  // The value tells whether this call made the change: true the first time, false when transitions
  // were off already. A failure is reported separately, with the platform's own text.
  EXPECT_EQ(*disable_transitions(*s.app, *main), true);
  EXPECT_EQ(*disable_transitions(*s.app, *main), false) << "already off";
  EXPECT_FALSE(s.platform.window_state("main")->transitions);
  EXPECT_TRUE(enable_transitions(*s.app, *main).ok());
  EXPECT_TRUE(s.platform.window_state("main")->transitions);
  s.platform.fail("main", "set_transitions_enabled", "refused");
  EXPECT_EQ(disable_transitions(*s.app, *main).error(), "refused");
}

TEST(HideMain, CancelsThePendingRequest) {
  Shell s;
  page_loaded(s);
  request_main(*s.app, "home");
  ASSERT_TRUE(s.until([&] { return main_visible(s); }));
  // Hiding ends the request as a confirmation would, and also disarms its watchdog, which would
  // otherwise warn about a window the user has just closed. The memory saver's conditions are not
  // set up here, so the checkpoint message only cancels, even though `true` was passed.
  hide_main(*s.app, true);
  EXPECT_FALSE(main_visible(s));
  EXPECT_EQ(owner_state(s).destination, kNoDestination);
  EXPECT_FALSE(armed(s, kSlotWatchdog));
  EXPECT_EQ(s.events("main", "main-visibility").back().payload, Json(false));
  EXPECT_EQ(s.events("main", "main-checkpoint").back().payload, Json::parse(R"({"id":2,"cancelOnly":true})"));
}

// The memory saver: main hidden while the mini player shows, the session idle.
struct Saver {
  // The hooks capture `this` and read the members below on each call, so a test can change the
  // session's answers after construction. For the same reason a `Saver` must not be copied or
  // moved.
  Saver() {
    s.app->state<Launch>().phase.store(kPhaseRevealed);
    auto& hooks = s.owner().hooks;
    hooks.idle_session_id = [this](fw::AppHandle&) { return session; };
    // Counts the call before answering, so a refusal counts too. The tests use the number to tell
    // how often the saver has tried to unload.
    hooks.quiescent_session = [this](fw::AppHandle&, const std::string& id) {
      ++quiescent_calls;
      return quiet.load() && id == "session-1";
    };
    // The commit step runs only while the pipe is idle; a busy pipe returns false without calling
    // it, which leaves the window alone.
    hooks.with_idle_pipe = [this](fw::AppHandle&, const std::function<bool()>& commit) {
      return pipe_idle.load() && commit();
    };
    page_loaded(s);
    // The mini player has to be allowed before it can be opened, and it has to be showing before
    // the saver will consider unloading the main window.
    s.enable_mini();
    EXPECT_EQ(s.ok("main", "surface_window", R"({"action":"mini"})"), Json(nullptr));
    EXPECT_TRUE(mini_showing(*s.app));
  }
  // Hides the main window and answers its checkpoint request.
  std::uint64_t hide_and_report(const std::string& workspace = R"({"page":"volume","scrollTop":40})") {
    // Passing an empty workspace leaves the checkpoint unanswered; the returned id then lets the
    // test answer later or not at all. The id is read from the newest event because earlier
    // actions may have sent checkpoint messages too.
    hide_main(*s.app, true);
    Json cp = s.events("main", "main-checkpoint").back().payload;
    EXPECT_EQ(cp["cancelOnly"], false);
    std::uint64_t id = cp["id"];
    if (!workspace.empty())
      s.ok("main", "main_checkpoint", R"({"id":)" + std::to_string(id) + R"(,"workspace":)" + workspace + "}");
    return id;
  }
  Shell s;
  // The session reported as idle. Resetting it makes the hook report none, and hiding the window
  // then starts no checkpoint.
  std::optional<std::string> session = "session-1";
  // Atomic, like the members below, so that a test can change or poll it while the saver's job is
  // using the hooks.
  std::atomic<bool> quiet{true};
  std::atomic<bool> pipe_idle{true};
  std::atomic<int> quiescent_calls{0};
};

TEST(MemorySaver, UnloadsAfterTwelveIdleSecondsAndRebuildsWithTheCheckpoint) {
  Saver f;
  Shell& s = f.s;
  f.hide_and_report();
  // The twelve seconds are armed once the page's checkpoint has been accepted; 11 s leave the
  // window in place and the twelfth removes it.
  EXPECT_EQ(*armed(s, kSlotMemorySaver), 12s);
  tick(s, 11s);
  EXPECT_TRUE(s.exists("main"));
  tick(s, 1s);
  ASSERT_TRUE(s.until([&] { return !s.exists("main"); }));
  // Without this flag, losing the main window could end the program. It stays set until the window
  // has been rebuilt, and is checked again as cleared further down.
  EXPECT_TRUE(s.owner().keep_running.load());
  EXPECT_EQ(owner_state(s).ready, kReadyDestroyed);
  EXPECT_FALSE(s.platform.exit_code().has_value()) << "the mini player keeps the program alive";

  // The next open rebuilds the window; its page gets the checkpoint back.
  s.platform.clear_log();
  request_main(*s.app, "restore");
  // The rebuilt window gets its stored geometry back.
  ASSERT_TRUE(s.until([&] {
    auto placed = s.platform.calls("main");
    return std::any_of(placed.begin(), placed.end(), [](auto& c) { return c.op == "set_position"; });
  }));
  Json answer = s.ok("main", "main_ready");
  EXPECT_EQ(answer["destination"], "restore");
  EXPECT_EQ(answer["workspace"], Json::parse(R"({"page":"volume","scrollTop":40.0})"));
  ASSERT_TRUE(s.until([&] { return main_visible(s) && !s.events("main", "main-open").empty(); }));
  EXPECT_FALSE(s.owner().keep_running.load());
  s.ok("main", "main_opened", std::string(R"({"id":)") + answer["id"].dump() + "}");
  // The saved page must be gone after the confirmation, or a later open would jump back to an old
  // place.
  EXPECT_EQ(owner_state(s).saved_workspace.page, commands::kNoPage) << "the checkpoint is used once";
}

// Each refusal by the session doubles the wait: tries come at 12, 14, 18 and 26 s after the
// checkpoint. The fourth refusal arms nothing more, so the window stays loaded.
TEST(MemorySaver, ABusySessionRetriesAfterTwoFourAndEightSeconds) {
  Saver f;
  Shell& s = f.s;
  f.quiet = false;
  f.hide_and_report();
  tick(s, 12s);
  for (auto [calls, next] : {std::pair{1, 2s}, {2, 4s}, {3, 8s}}) {
    // Both conditions are needed: the counter goes up inside the hook, before the job has had a
    // chance to arm the next wait.
    ASSERT_TRUE(s.until([&] { return f.quiescent_calls.load() == calls && armed(s, kSlotMemorySaver); }));
    EXPECT_EQ(*armed(s, kSlotMemorySaver), next);
    tick(s, next);
  }
  ASSERT_TRUE(s.until([&] { return f.quiescent_calls.load() == 4; }));
  EXPECT_FALSE(armed(s, kSlotMemorySaver));
  EXPECT_TRUE(s.exists("main"));
}

TEST(MemorySaver, KeepsTheWindowWithoutAValidCheckpoint) {
  struct Case {
    const char* name;
    std::string workspace;  // empty: the page never answers
    fw::Clock::duration answer_after;
  } cases[] = {
      {"unanswered", "", 0s},
      {"settings page", R"({"page":"settings","scrollTop":0})", 0s},
      {"negative scroll", R"({"page":"home","scrollTop":-1})", 0s},
      {"scroll too far", R"({"page":"hotkeys","scrollTop":10000001})", 0s},
      {"too late", R"({"page":"home","scrollTop":0})", 12s},
  };
  for (const auto& c : cases) {
    Saver f;
    Shell& s = f.s;
    // No case answers at this point, so each can choose its own moment and content below.
    std::uint64_t id = f.hide_and_report("");
    if (!c.workspace.empty()) {
      // Moves the clock without waiting for the idle thread. In the "too late" case the answer
      // arrives exactly at 12 s and is already refused.
      s.platform.clock().advance(c.answer_after);
      s.ok("main", "main_checkpoint", R"({"id":)" + std::to_string(id) + R"(,"workspace":)" + c.workspace + "}");
    }
    EXPECT_FALSE(armed(s, kSlotMemorySaver)) << c.name;
    // An unusable answer closes the checkpoint for good. The unanswered case is left out of this
    // check, because there the token may still be waiting for its page.
    EXPECT_FALSE(owner_state(s).checkpoint_token && !c.workspace.empty()) << c.name << ": the checkpoint ends";
    // 13 s is past the twelve-second wait, so a deadline armed by mistake would have fired. The
    // zero count below shows that the session was not even asked.
    tick(s, 13s);
    EXPECT_TRUE(s.exists("main")) << c.name;
    EXPECT_EQ(f.quiescent_calls.load(), 0) << c.name;
  }
}

TEST(MemorySaver, NoCheckpointWithoutAnIdleSessionOrWithTheSaverOff) {
  {
    Saver f;
    f.session.reset();
    hide_main(*f.s.app, true);
    EXPECT_EQ(f.s.events("main", "main-checkpoint").back().payload["cancelOnly"], true);
  }
  {
    Saver f;
    // The command answers with the setting now in force; the call without arguments reads it back
    // unchanged.
    EXPECT_EQ(f.s.ok("main", "mini_memory_saver", R"({"enabled":false})"), Json(false));
    EXPECT_EQ(f.s.ok("main", "mini_memory_saver"), Json(false));
    hide_main(*f.s.app, true);
    EXPECT_EQ(f.s.events("main", "main-checkpoint").back().payload["cancelOnly"], true);
  }
  {
    Saver f;
    hide_main(*f.s.app, false);  // the start-minimised hide never starts one
    EXPECT_EQ(f.s.events("main", "main-checkpoint").back().payload["cancelOnly"], true);
  }
}

// The session may be quiet while the pipe becomes busy just before the commit. The commit must
// then not run, and the window keeps its loaded page.
TEST(MemorySaver, ABusyPipeAtCommitKeepsTheWindow) {
  Saver f;
  Shell& s = f.s;
  f.pipe_idle = false;
  f.hide_and_report();
  tick(s, 12s);
  ASSERT_TRUE(s.until([&] { return f.quiescent_calls.load() == 1; }));
  s.on_pool([] { return 0; });  // the saver's job has had its turn
  EXPECT_TRUE(s.exists("main"));
  EXPECT_EQ(owner_state(s).ready, kReadyLoaded);
}

// When the platform refuses to destroy the window, the unload has to leave no trace: the page
// counts as loaded, `keep_running` is clear and the saved workspace is dropped.
TEST(MemorySaver, AFailedDestroyKeepsThePageAlive) {
  Saver f;
  Shell& s = f.s;
  s.platform.fail("main", "destroy", "cannot destroy");
  f.hide_and_report();
  tick(s, 12s);
  ASSERT_TRUE(s.until([&] { return f.quiescent_calls.load() == 1 && owner_state(s).ready == kReadyLoaded; }));
  EXPECT_TRUE(s.exists("main"));
  EXPECT_FALSE(s.owner().keep_running.load());
  EXPECT_EQ(owner_state(s).saved_workspace.page, commands::kNoPage) << "no stale checkpoint for the next open";
}

TEST(MemorySaver, ARebuildThatFailsWarnsAtOnce) {
  Saver f;
  Shell& s = f.s;
  f.hide_and_report();
  tick(s, 12s);
  ASSERT_TRUE(s.until([&] { return !s.exists("main"); }));
  s.platform.fail("app", "create_window", "out of windows");
  request_main(*s.app, "settings");
  ASSERT_TRUE(s.until([&] { return s.platform.open_message_boxes() == 1; }));
  // The state has to stay "destroyed" after the failed attempt, because that is what makes the
  // next request build a window instead of showing a missing one.
  EXPECT_EQ(owner_state(s).ready, kReadyDestroyed);
  s.platform.clear_failures();
  s.platform.answer_message_box(true);
  ASSERT_TRUE(s.until([&] { return !s.owner().warning_showing.load(); }));
  request_main(*s.app, "settings");
  ASSERT_TRUE(s.until([&] { return s.exists("main"); })) << "the next open tries again";
}

TEST(MemorySaver, ResetCheckpointIfAlive) {
  Saver f;
  Shell& s = f.s;
  f.hide_and_report();
  // True means that the program is not quitting and the checkpoint has been dropped along with its
  // deadline. After `begin_quit` the answer is false, and the saver's command is refused even to
  // the main window.
  EXPECT_TRUE(reset_checkpoint_if_alive(*s.app));
  EXPECT_FALSE(owner_state(s).checkpoint_token);
  EXPECT_FALSE(armed(s, kSlotMemorySaver));
  begin_quit(*s.app);
  EXPECT_FALSE(reset_checkpoint_if_alive(*s.app));
  EXPECT_EQ(s.call("main", "mini_memory_saver").second, Json("Unavailable from this window"));
}

}  // namespace
}  // namespace plinkard::surfaces::testing
