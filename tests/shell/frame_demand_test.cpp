/*
 * Drives the frame demand pass against fake windows and a fake service, and checks what the
 * service is asked and what the main page is told. Window states and the mini player's hook go
 * into a pass; a JSON request travels through a command pipe to the service thread, and the reply
 * decides both the demand that is now known and how the pass ends. Times come from the fake clock,
 * so schedules can be compared exactly. The first tests call single passes on the test thread; the
 * later ones run the loop and real watcher threads.
 */
#include <filesystem>
#include <fstream>
#include <thread>

#include "plinkard/backend/frame_demand.hpp"
#include "plinkard/backend/pipe.hpp"
#include "shell.hpp"

namespace plinkard::shell::testing {
namespace {

using backend::FrameDemandState;
using backend::PassEnd;

// The service end of a session's pipe: answers every request with `reply`
// and notes what it was asked and when (on the fake clock).
struct FakeService {
  struct Seen {
    std::string method;
    Json params;
    fw::Clock::time_point at;
  };

  // The thread starts in the body, when the members are already initialised, because serve() uses
  // the session, the mutex and `reply` straight away.
  explicit FakeService(fw::Clock& clock) : clock(clock) {
    session->session_id = "11111111-1111-4111-8111-111111111111";
    session->token = "22222222-2222-4222-8222-222222222222";
    session->pipe = std::make_shared<backend::CommandPipe>(clock);
    thread = std::thread([this] { serve(); });
  }
  ~FakeService() {
    // Disconnecting makes pipe_next_outgoing return nothing, which ends serve(); without it the
    // join would wait forever. A test may have closed the pipe before.
    close();
    thread.join();
  }
  void close() { backend::pipe_disconnect(*session->pipe, std::nullopt, "Plinkard's audio service is disconnected."); }
  void serve() {
    auto pipe = session->pipe;
    while (auto line = backend::pipe_next_outgoing(*pipe)) {
      Json request = Json::parse(*line);
      backend::Reply r = fw::error("unset");
      {
        // The request is noted before its reply is handed over, so once a pass has its answer the
        // test also finds the request in `seen`. The lock covers `reply` too, which answer() may
        // replace while this thread runs.
        std::lock_guard<std::mutex> g(mutex);
        seen.push_back({request["method"], request["params"], clock.now()});
        r = reply(request["params"]);
      }
      // The id leads back to the caller that waits for this reply; with nothing pending under it,
      // the reply is dropped.
      if (auto slot = backend::pipe_take_pending(*pipe, request["id"])) slot->put(std::move(r));
    }
  }
  void answer(std::function<backend::Reply(const Json& params)> f) {
    std::lock_guard<std::mutex> g(mutex);
    reply = std::move(f);
  }
  // Returns a copy, since the service thread may add to the list while the test reads.
  std::vector<Seen> requests() {
    std::lock_guard<std::mutex> g(mutex);
    return seen;
  }
  std::vector<Json> demands() {
    std::vector<Json> out;
    for (auto& r : requests()) out.push_back(r.params);
    return out;
  }

  fw::Clock& clock;
  backend::SessionPtr session = std::make_shared<backend::ServiceSession>();
  std::mutex mutex;
  std::vector<Seen> seen;
  // Unless a test calls answer(), the service agrees: it echoes the value it was asked for.
  std::function<backend::Reply(const Json&)> reply = [](const Json& params) -> backend::Reply {
    return Json{{"enabled", params["enabled"]}, {"_sessionId", "11111111-1111-4111-8111-111111111111"}};
  };
  std::thread thread;
};

// Two windows, a service and the state carried from pass to pass. The field order matters: the
// service needs the shell's clock, and on destruction its thread is joined before the shell goes
// away.
struct Watch {
  Watch() {
    // The hook holds `this`, so a Watch has to stay where it was built. The flag is atomic because
    // a watcher thread may call the hook while the test changes it.
    s.app->state<backend::Backend>().hooks.mini_wants_frames = [this](fw::AppHandle&) { return mini_wants.load(); };
    fw::WindowOptions mini{"mini"};
    mini.visible = false;
    EXPECT_TRUE(s.app->create_window(mini).ok());
  }
  // Runs one pass on the calling thread. If the pass asks the service, it returns after the reply,
  // so the results can be checked at once.
  PassEnd pass() { return backend::frame_demand_pass(*s.app, service.session, state); }
  void main(bool visible, bool minimized) {
    s.platform.edit_window("main", [=](auto& w) { w.visible = visible, w.minimized = minimized; });
  }
  void mini(bool visible, bool minimized) {
    s.platform.edit_window("mini", [=](auto& w) { w.visible = visible, w.minimized = minimized; });
  }
  // Collects the payloads in the order they were sent; an emit that failed leaves no entry here.
  std::vector<Json> visibility() {
    std::vector<Json> out;
    for (auto& e : s.platform.emitted("main"))
      if (e.event == "main-visibility") out.push_back(e.payload);
    return out;
  }

  Shell s;
  FakeService service{s.app->clock()};
  FrameDemandState state;
  std::atomic<bool> mini_wants{false};
};

Json demand(bool on) { return Json{{"enabled", on}}; }

TEST(FrameDemand, MainShownFromTheStartNeverAsksThenFollowsMinimizeAndRestore) {
  Watch w;
  w.main(true, false);
  // A fresh state takes the demand as true, and a shown main window wants the same, so there is no
  // difference to send.
  EXPECT_EQ(w.pass(), PassEnd::Continue);
  EXPECT_EQ(w.pass(), PassEnd::Continue);
  EXPECT_TRUE(w.service.demands().empty()) << "the service starts with frames wanted";
  EXPECT_EQ(w.visibility(), std::vector<Json>{true}) << "sent once, on the first pass";

  // A minimized window counts as not visible even though its visible flag is set. Two passes make
  // one request, because the second finds the demand already known.
  w.main(true, true);
  w.pass();
  w.pass();
  EXPECT_EQ(w.service.demands(), std::vector<Json>{demand(false)});
  w.main(true, false);
  w.pass();
  EXPECT_EQ(w.service.demands(), (std::vector<Json>{demand(false), demand(true)}));
  EXPECT_EQ(w.visibility(), (std::vector<Json>{true, false, true}));
}

TEST(FrameDemand, TheMiniPlayerKeepsFramesWhileItShowsThem) {
  Watch w;
  // With the main window hidden the demand rests on the mini player alone: the hook must agree and
  // the window must be visible and not minimized.
  w.main(false, false);
  w.mini(true, false);
  w.mini_wants = true;
  w.pass();
  EXPECT_TRUE(w.service.demands().empty()) << "the mini player still wants frames";
  EXPECT_EQ(w.visibility(), std::vector<Json>{false});

  // Each step turns the demand around (false, true, false, true, false), so each pass adds exactly
  // one request to `want`.
  struct Step {
    const char* what;
    bool wants, visible, minimized;
    bool demand;
  } steps[] = {
      {"policy off or shaded", false, true, false, false}, {"policy on again", true, true, false, true},
      {"mini minimized", true, true, true, false},         {"mini restored", true, true, false, true},
      {"mini hidden", true, false, false, false},
  };
  std::vector<Json> want;
  for (const auto& st : steps) {
    w.mini_wants = st.wants;
    w.mini(st.visible, st.minimized);
    EXPECT_EQ(w.pass(), PassEnd::Continue);
    want.push_back(demand(st.demand));
    EXPECT_EQ(w.service.demands(), want) << st.what;
  }
  ASSERT_TRUE(w.s.app->get_window("mini")->destroy());
  w.mini_wants = true;
  // The last step left the demand at false. Setting the known value to true makes false a change
  // again.
  w.state.demand_known = true;
  w.pass();
  EXPECT_EQ(w.service.demands().back(), demand(false)) << "no mini window, no frames";
}

TEST(FrameDemand, UnreadableWindowStates) {
  // The flags are the real window states, and nothing is minimized. In the first three rows the
  // real state would give the opposite demand, so the result comes from the fallback; in the last,
  // counting the mini player as minimized would give false.
  struct Case {
    const char* label;
    const char* op;
    bool main_visible, mini_visible;
    bool demand;
  } cases[] = {
      {"main", "is_visible", false, false, true},    // an unreadable visibility counts as shown
      {"main", "is_minimized", true, false, false},  // an unreadable minimized main window counts as minimized
      {"mini", "is_visible", false, false, true},
      {"mini", "is_minimized", false, true, true},  // ... but the mini player as not minimized
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.op);
    Watch w;
    w.mini_wants = true;
    w.main(c.main_visible, false);
    w.mini(c.mini_visible, false);
    w.s.platform.fail(c.label, c.op, "The window does not answer.");
    w.state.demand_known.reset();  // so that the demand is always sent
    w.pass();
    EXPECT_EQ(w.service.demands(), std::vector<Json>{demand(c.demand)});
  }
}

TEST(FrameDemand, RepliesWithoutABooleanAndErrorsAreAskedAgain) {
  struct Case {
    const char* what;
    std::function<backend::Reply(const Json&)> reply;
  } cases[] = {
      {"no enabled", [](const Json&) -> backend::Reply { return Json::object(); }},
      {"a text",
       [](const Json&) -> backend::Reply {
         return Json{{"enabled", "false"}};
       }},
      {"not an object", [](const Json&) -> backend::Reply { return Json(false); }},
      {"an error",
       [](const Json&) -> backend::Reply {
         return fw::error("Plinkard is busy. Wait for pending commands to finish.");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Watch w;
    w.main(false, false);
    w.service.answer(c.reply);
    // None of these replies tells what the service now does, so the known demand is cleared. An
    // empty value differs from whatever is wanted, which makes the next pass ask again.
    EXPECT_EQ(w.pass(), PassEnd::BackOff);
    EXPECT_EQ(w.state.demand_known, std::nullopt);
    EXPECT_EQ(w.pass(), PassEnd::BackOff);
    EXPECT_EQ(w.service.demands().size(), 2u) << "sent again while the demand is unknown";
  }
  // The service's own word is what it now has.
  Watch w;
  w.main(false, false);
  // The pass asks for false and is told true. It stores the answer, not its own request, so the
  // next pass still sees a difference.
  w.service.answer([](const Json&) -> backend::Reply { return Json{{"enabled", true}}; });
  EXPECT_EQ(w.pass(), PassEnd::Continue);
  EXPECT_EQ(w.state.demand_known, true);
  w.pass();
  EXPECT_EQ(w.service.demands().size(), 2u) << "asked again: the service still sends frames";
}

TEST(FrameDemand, AFailedVisibilitySendIsRetried) {
  Watch w;
  w.main(true, false);
  w.s.platform.fail("main", "emit", "The page is gone.");
  w.pass();
  // The value is stored after a successful send; storing it earlier would leave the page
  // uninformed until the next change.
  EXPECT_EQ(w.state.main_visibility_sent, std::nullopt);
  w.s.platform.clear_failures();
  w.pass();
  EXPECT_EQ(w.visibility(), std::vector<Json>{true});
  EXPECT_EQ(w.state.main_visibility_sent, true);
}

TEST(FrameDemand, EndsWithItsSession) {
  Watch w;
  // A minimized main window would normally cause both a request and an event, so the empty lists
  // below show that the pass stops before either.
  w.main(true, true);
  w.service.close();
  EXPECT_EQ(w.pass(), PassEnd::Stop);
  EXPECT_TRUE(w.service.demands().empty());
  EXPECT_TRUE(w.visibility().empty());

  FrameDemandState state;
  // The temporary shared pointer dies at the end of this statement, so the weak pointer has
  // expired: a session that is gone stops the watcher like a closed one.
  std::weak_ptr<backend::ServiceSession> dropped = std::make_shared<backend::ServiceSession>();
  EXPECT_EQ(backend::frame_demand_pass(*w.s.app, dropped, state), PassEnd::Stop);
}

// The loop's own schedule: each pause moves the fake clock by what it asks for.
TEST(FrameDemand, PausesOneSecondMoreAfterABadReply) {
  for (bool bad : {true, false}) {
    Watch w;
    w.main(false, false);
    if (bad) w.service.answer([](const Json&) -> backend::Reply { return Json::object(); });
    std::vector<fw::Clock::duration> pauses;
    auto& clock = w.s.platform.clock();
    const auto start = clock.now();
    backend::run_frame_demand(*w.s.app, w.service.session, [&](fw::Clock::duration d) {
      pauses.push_back(d);
      // The seventh pause ends the loop, so six pauses let it go on. With good replies that is six
      // passes and one request.
      if (pauses.size() > 6) return false;
      clock.advance(d);
      return true;
    });
    std::vector<fw::Clock::duration> at;
    for (auto& r : w.service.requests()) at.push_back(r.at - start);
    if (bad) {
      // The loop pauses before its first pass, and a bad reply adds a pause of its own: 150 ms,
      // then 150 + 1000 + 150 = 1300 ms, then 2450 ms.
      EXPECT_EQ(pauses, (std::vector<fw::Clock::duration>{150ms, 1s, 150ms, 1s, 150ms, 1s, 150ms}));
      EXPECT_EQ(at, (std::vector<fw::Clock::duration>{150ms, 1300ms, 2450ms}));
    } else {
      EXPECT_EQ(pauses, std::vector<fw::Clock::duration>(7, 150ms));
      EXPECT_EQ(at, std::vector<fw::Clock::duration>{150ms}) << "asked only when the demand changes";
    }
  }
}

// Reads the thread names Linux keeps for this process. If a thread ends during the walk, its file
// cannot be read, `n` stays empty and the search goes on.
bool thread_named(const std::string& name) {
  for (auto& t : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(t.path() / "comm");
    std::string n;
    std::getline(comm, n);
    if (n == name) return true;
  }
  return false;
}

TEST(FrameDemand, ThreadRunsEveryPeriodUntilThePipeCloses) {
  Watch w;
  w.main(false, false);
  auto watchers = std::make_shared<backend::FrameDemandWatchers>();
  auto& b = w.s.app->state<backend::Backend>();
  backend::install_frame_demand(b, watchers);
  ASSERT_TRUE(b.hooks.start_frame_demand(*w.s.app, w.service.session));
  auto& clock = w.s.platform.clock();
  // The watcher must be asleep on the fake clock before the clock moves; otherwise its period
  // could start after the advance and not run out.
  ASSERT_TRUE(clock.await_waiters(1));
  EXPECT_TRUE(thread_named("frame-demand"));
  clock.advance(backend::kFrameDemandPeriod);
  ASSERT_TRUE(fw::memory::eventually([&] { return w.service.requests().size() == 1; }));
  EXPECT_EQ(w.service.demands()[0], demand(false));

  w.service.close();
  // The watcher notices at its next pass.
  ASSERT_TRUE(fw::memory::eventually([&] {
    // Moves the clock only while somebody sleeps on it, and repeats, since the watcher may be
    // between two pauses when the pipe closes.
    if (clock.waiters() > 0) clock.advance(backend::kFrameDemandPeriod);
    return watchers->running() == 0;
  }));
}

TEST(FrameDemand, StoppingWakesASleepingWatcher) {
  Watch w;
  backend::FrameDemandWatchers watchers;
  ASSERT_TRUE(watchers.start(*w.s.app, w.service.session));
  ASSERT_TRUE(w.s.platform.clock().await_waiters(1));
  // The clock is not moved here, so the stop itself has to wake the watcher. It has also ended by
  // the time stop_all() returns.
  watchers.stop_all();
  EXPECT_EQ(watchers.running(), 0u);
  EXPECT_FALSE(watchers.start(*w.s.app, w.service.session)) << "no new watcher after the stop";
}

}  // namespace
}  // namespace plinkard::shell::testing
