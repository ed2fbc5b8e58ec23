// The bridge against the real stand-in service, through the real launch and pipe.
#include <signal.h>

#include <cerrno>
#include <future>
#include <thread>

#include "fixture.hpp"
#include "plinkard/backend/delivery.hpp"
#include "plinkard/backend/texts.hpp"

namespace plinkard::backend::testing {
namespace {

using fw::memory::eventually;

using Service = Shell;

// The first `state.get` is what launches the service, so the variable has to be set before it: the
// child takes over the environment as it stands at launch.
TEST_F(Service, FirstStateStartsTheServiceWithItsCommandLineAndEnvironment) {
  setenv("OPENBLAS_NUM_THREADS", "4", 1);
  auto [ok, state] = request("main", "state.get");
  ASSERT_TRUE(ok) << state;
  EXPECT_TRUE(valid_state_snapshot(state, true));
  auto s = current();
  ASSERT_TRUE(s);
  EXPECT_EQ(state["_sessionId"], s->session_id);
  EXPECT_EQ(s->session_id.size(), 36u);
  EXPECT_NE(s->session_id, s->token);

  auto starts = log_records("start");
  ASSERT_EQ(starts.size(), 1u);
  const Json& st = starts[0];
  std::filesystem::path dir = PLINKARD_STAGE_BACKEND;
  // The working directory is compared with symbolic links resolved, because a process sees its own
  // directory that way. The script path in argv is compared as it was passed.
  EXPECT_EQ(st["cwd"], std::filesystem::canonical(dir).string());
  EXPECT_EQ(st["argv"].back(), (dir / "service.py").string());
  EXPECT_EQ(st["flags"], (Json{{"isolated", 1}, {"dontWriteBytecode", 1}, {"noSite", 1}}));
  EXPECT_EQ(st["env"]["OPENBLAS_NUM_THREADS"], "4");  // inherited, not replaced
  EXPECT_EQ(st["env"]["PYTHONDONTWRITEBYTECODE"], "1");

  // The line as written: sorted keys, compact, the session token (which the service accepted).
  auto requests = log_records("request");
  ASSERT_FALSE(requests.empty());
  std::string line = requests[0]["line"];
  EXPECT_TRUE(requests[0]["tokenOk"].get<bool>());
  // `rfind` with position 0 can match only at the start, so this is a prefix test. The id differs
  // per request, so the text before it and the text after it are checked apart.
  EXPECT_EQ(line.rfind(R"({"id":")", 0), 0u) << line;
  EXPECT_NE(line.find(R"(","method":"state.get","params":{},"token":"[redacted]","v":1})"), std::string::npos) << line;
}

TEST_F(Service, OpenblasThreadsDefaultsToOne) {
  unsetenv("OPENBLAS_NUM_THREADS");
  ASSERT_TRUE(request("main", "state.get").first);
  // `at(0)` throws if there is no start record, which fails the test instead of reading past the
  // end.
  EXPECT_EQ(log_records("start").at(0)["env"]["OPENBLAS_NUM_THREADS"], "1");
}

TEST_F(Service, ParamsReachTheServiceSortedAtEveryDepth) {
  // Whatever the service makes of them, the line shows the order.
  (void)request("main", "settings.patch", R"({"zeta":{"b":1,"a":[{"y":1,"x":2}]},"alpha":true})");
  // The loop passes when no record matches, so the flag proves that a `settings.patch` line was
  // really seen. Keys are given in reverse order at the top, in the nested object and in the
  // object inside the array.
  bool found = false;
  for (auto& r : log_records("request"))
    if (r["method"] == "settings.patch") {
      found = true;
      EXPECT_NE(r["line"].get<std::string>().find(R"("params":{"alpha":true,"zeta":{"a":[{"x":2,"y":1}],"b":1}})"),
                std::string::npos)
          << r["line"];
    }
  EXPECT_TRUE(found);
}

TEST_F(Service, TwoConcurrentFirstRequestsStartOneProcess) {
  // Both threads block on this one signal, so their calls overlap as closely as possible; without
  // it the first could finish before the second begins.
  std::promise<void> go;
  std::shared_future<void> ready = go.get_future().share();
  auto ensure = [&] {
    ready.wait();
    return ensure_backend(*backend, app());
  };
  auto a = std::async(std::launch::async, ensure);
  auto b = std::async(std::launch::async, ensure);
  go.set_value();
  auto ra = a.get(), rb = b.get();
  // An answered request shows that the service is up and running before its start records are
  // counted, and it must not launch a second process itself.
  ASSERT_TRUE(request("main", "state.get").first);
  ASSERT_TRUE(ra.ok()) << ra.error();
  ASSERT_TRUE(rb.ok()) << rb.error();
  // Equal pointers mean that the loser of the race was handed the winner's session, not an equal
  // copy.
  EXPECT_EQ(ra.value(), rb.value());
  EXPECT_EQ(backend->starts.load(), 1u);
  EXPECT_EQ(log_records("start").size(), 1u);
}

TEST_F(Service, ObjectResultsCarryTheShellsSessionOthersNone) {
  setenv("PLINKARD_STANDIN_FAULT_METHOD", "media.next", 1);
  setenv("PLINKARD_STANDIN_SCENARIO", "foreign-session", 1);
  auto s = ensure_backend(*backend, app());
  ASSERT_TRUE(s.ok());
  // `*s` takes the session pointer out of the result and the second star the session itself.
  // Calling the function directly skips the window command, so the reply is seen as the bridge
  // produced it.
  Reply r = send_controller_request(**s, "media.next", Json::object());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["_sessionId"], (*s)->session_id);  // the service's "not-this-session" replaced
}

// The session id is written into object results. A bare number has no place for it, so 42 must
// come through unchanged.
TEST_F(Service, NumberResultHasNoSession) {
  setenv("PLINKARD_STANDIN_SCENARIO", "number-result", 1);
  auto s = ensure_backend(*backend, app());
  ASSERT_TRUE(s.ok());
  Reply r = send_controller_request(**s, "media.next", Json::object());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, Json(42));
}

TEST_F(Service, RequestOfTheSizeLimitIsRefusedBeforeQueueing) {
  auto s = ensure_backend(*backend, app());
  ASSERT_TRUE(s.ok());
  // Has the length of the ids the bridge makes itself. The last check of this test holds only
  // while the two lengths agree.
  std::string id(36, 'x');
  auto base = build_request_line(id, "settings.patch", Json{{"pad", ""}}, (*s)->token);
  ASSERT_TRUE(base.ok());
  // `base` is a complete line with an empty pad. The letter `a` needs no JSON escape, so a pad of
  // n letters adds exactly n bytes. `fits` thus gives 65535 bytes before the newline, and `over`,
  // one letter longer, gives 65536 and is refused.
  std::size_t overhead = base->size() - 1;  // without "\n"
  Json fits{{"pad", std::string(kMaxRequestBytes - 1 - overhead, 'a')}};
  Json over{{"pad", std::string(kMaxRequestBytes - overhead, 'a')}};
  EXPECT_EQ(build_request_line(id, "settings.patch", fits, (*s)->token)->size(), kMaxRequestBytes);  // 65535 + "\n"

  Reply big = send_controller_request(**s, "settings.patch", over);
  EXPECT_EQ(big.ok() ? "" : big.error(), text::kTooLarge);
  // The refusal must come before the request is registered, or an entry that no reply can clear
  // would stay pending.
  EXPECT_EQ(pipe_pending_count(*(*s)->pipe), 0u);
  // What the service thinks of the padded settings does not matter here, so any answer except the
  // size refusal will do.
  Reply answered = send_controller_request(**s, "settings.patch", fits);
  EXPECT_NE(answered.ok() ? "" : answered.error(), text::kTooLarge);
  auto requests = log_records("request");
  ASSERT_FALSE(requests.empty());
  std::string line = requests.back()["line"];  // as the service read it, token masked
  // The log shows `[redacted]`, ten characters, in place of the token. Taking those off and adding
  // the token's length gives the length that was really sent, without the newline.
  EXPECT_EQ(line.size() - std::string("[redacted]").size() + (*s)->token.size(), kMaxRequestBytes - 1);
}

// ---- faults: each ends with its text and the next request recovers ---------------------

struct FaultCase {
  const char* scenario;
  const char* text;  // what the waiting request gets; null when it succeeds
  // True when the fault must cut the connection: the windows are told, and the next request gets a
  // new session id. When false, the same session has to go on.
  bool ends_session;
  const char* extra_env = nullptr;  // NAME=value
};

// Every case runs the same round: a healthy request, the faulty one, the check of its text and
// events, a recovering request, and a shutdown that clears the way for the next case.
TEST_F(Service, FaultScenariosEndWithTheirTextAndTheNextRequestRecovers) {
  const std::string disconnected = text::kOutputEnded;
  // C3 A9 is one two-byte UTF-8 character, so the expected text has 1000 characters in 2000 bytes.
  // The string must outlive `cases`, which keeps a bare pointer into it.
  const std::string long_e = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "\xC3\xA9";
    return s;
  }();
  const FaultCase cases[] = {
      {"oversize-line", text::kOutputEnded, true},
      {"limit-line", nullptr, false},
      {"limit-depth-line", nullptr, false},
      {"deep-line", text::kOutputEnded, true},
      {"blank-line", text::kOutputEnded, true},
      {"space-line", text::kOutputEnded, true},
      {"non-json-line", text::kOutputEnded, true},
      {"v-text", text::kOutputEnded, true},
      {"error-no-message", text::kRequestFailed, false},
      {"error-empty-message", "", false},
      {"crash", text::kOutputEnded, true},
      {"stderr-long", long_e.c_str(), true},
      {"stderr-overlong", "Stand-in diagnostic after an over-long line.", true},
      {"stray-reply", nullptr, false},
      {"unknown-event", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    // Set before the first request, because that request launches the service and the service
    // inherits the scenario from this process.
    setenv("PLINKARD_STANDIN_SCENARIO", c.scenario, 1);
    setenv("PLINKARD_STANDIN_FAULT_METHOD", "media.next", 1);
    auto [first_ok, first] = request("main", "state.get");
    ASSERT_TRUE(first_ok) << first;
    std::string sid = first["_sessionId"];
    // Events from the healthy start are dropped here, so the exact counts below belong to the
    // fault and the recovery.
    platform.clear_log();

    auto [ok, v] = request("main", "media.next");
    // The pointer is tested, not the text. `error-empty-message` has an empty string and must
    // still fail, while null means that the request succeeds.
    if (c.text) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(v, Json(c.text));
    } else {
      EXPECT_TRUE(ok) << v;
      EXPECT_EQ(v["_sessionId"], sid);
    }
    if (c.ends_session) {
      // The failed request may return before the windows have been told, so the event is waited
      // for.
      ASSERT_TRUE(eventually([&] { return !events("main", "controller-status").empty(); }));
      auto status = events("main", "controller-status").at(0).payload;
      // The whole payload is compared, so an extra field would fail too. It names the session that
      // ended, not its successor.
      EXPECT_EQ(status, (Json{{"connection", "disconnected"}, {"error", c.text}, {"sessionId", sid}}));
      EXPECT_EQ(events("main", "controller-status").size(), 1u);  // once
      // The small windows hear of it right after the main one.
      ASSERT_TRUE(eventually([&] { return !events("tray", "controller-status-tray").empty(); }));
      ASSERT_EQ(events("tray", "controller-status-tray").size(), 1u);
      // The small windows get one fixed text, whatever diagnostic the main window was given.
      EXPECT_EQ(events("tray", "controller-status-tray")[0].payload["error"], text::kSmallDisconnected);
    }

    // Cleared before the recovering request, since a replacement process would otherwise inherit
    // the same fault.
    unsetenv("PLINKARD_STANDIN_SCENARIO");
    auto [again_ok, again] = request("main", "state.get");
    ASSERT_TRUE(again_ok) << again;
    if (c.ends_session) {
      EXPECT_NE(again["_sessionId"], sid);
      // The replacement was started by an ordinary request, so the main window gets the event as
      // well, unlike after a restart it asked for itself. The event must be there by the time the
      // request returns.
      auto restarted = events("main", "controller-restarted");
      ASSERT_EQ(restarted.size(), 1u);
      EXPECT_EQ(restarted[0].payload["_sessionId"], again["_sessionId"]);
      EXPECT_EQ(events("tray", "controller-restarted-tray").size(), 1u);
    } else {
      EXPECT_EQ(again["_sessionId"], sid);
    }
    // The scenario is fixed when a process starts, so the next case needs a new one.
    ASSERT_TRUE(shutdown_backend(*backend, nullptr).ok());
  }
}

TEST_F(Service, ErrorStreamLinesAreMaskedCutAndDecoded) {
  struct Case {
    const char* scenario;
    // Gets the error text of the failed request, which is built from the service's error stream,
    // and the real token that must not appear in it.
    std::function<void(const std::string& reason, const std::string& token)> check;
  };
  const Case cases[] = {
      {"token-stderr",
       [](const std::string& r, const std::string& token) {
         EXPECT_EQ(r.find(token), std::string::npos) << r;
         // Two masks are required, so replacing just the first occurrence of the token would not
         // pass.
         auto first = r.find("[redacted]");
         // A failed ASSERT leaves only this lambda, not the test; the loop then goes on to shut
         // the service down.
         ASSERT_NE(first, std::string::npos) << r;
         EXPECT_NE(r.find("[redacted]", first + 1), std::string::npos) << r;
       }},
      {"stderr-bad-utf8",
       [](const std::string& r, const std::string&) {
         // EF BF BD is U+FFFD, the replacement character that stands where undecodable bytes were.
         EXPECT_NE(r.find("\xEF\xBF\xBD"), std::string::npos) << r;
         EXPECT_FALSE(Json(r).dump().empty());  // valid UTF-8, or dump would throw
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    setenv("PLINKARD_STANDIN_SCENARIO", c.scenario, 1);
    auto s = ensure_backend(*backend, app());
    ASSERT_TRUE(s.ok());
    Reply r = send_controller_request(**s, "media.next", Json::object());
    ASSERT_FALSE(r.ok());
    c.check(r.error(), (*s)->token);
    ASSERT_TRUE(shutdown_backend(*backend, nullptr).ok());
  }
}

// The process ends before it can answer, so the caller has to get the line it wrote to its error
// stream. Once the scenario is cleared, a plain request must be enough to start it again.
TEST_F(Service, ServiceThatExitsAtStartReportsItsErrorLine) {
  setenv("PLINKARD_STANDIN_SCENARIO", "exit-at-start", 1);
  auto [ok, v] = request("main", "state.get");
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, "Stand-in controller could not start (scripted failure).");
  unsetenv("PLINKARD_STANDIN_SCENARIO");
  auto [again, state] = request("main", "state.get");
  EXPECT_TRUE(again) << state;
}

TEST_F(Service, SixtyFourPendingPassAndTheSixtyFifthIsBusy) {
  setenv("PLINKARD_STANDIN_SCENARIO", "hold", 1);
  setenv("PLINKARD_STANDIN_FAULT_METHOD", "media.next", 1);
  setenv("PLINKARD_STANDIN_HOLD_COUNT", "64", 1);
  setenv("PLINKARD_STANDIN_HOLD_MS", "300", 1);
  auto s = ensure_backend(*backend, app());
  ASSERT_TRUE(s.ok());
  // Declared after `s`, so it is destroyed first. The futures' destructors wait for their threads,
  // which still use the session on an early return.
  std::vector<std::future<Reply>> held;
  for (int i = 0; i < 64; ++i)
    held.push_back(
        std::async(std::launch::async, [&] { return send_controller_request(**s, "media.next", Json::object()); }));
  // The extra request may go out only once all 64 are registered; earlier it could take one of
  // their places and pass.
  ASSERT_TRUE(eventually([&] { return pipe_pending_count(*(*s)->pipe) == 64; }));
  Reply busy = send_controller_request(**s, "media.next", Json::object());
  EXPECT_EQ(busy.ok() ? "" : busy.error(), text::kBusy);
  for (auto& f : held) {
    Reply r = f.get();
    EXPECT_TRUE(r.ok()) << r.error();
  }
  // The answered requests must have given their places back, or this one would be busy too.
  EXPECT_TRUE(send_controller_request(**s, "state.get", Json::object()).ok());
}

TEST_F(Service, UnansweredRequestTimesOutAtTenSecondsAndItsLateReplyIsDropped) {
  setenv("PLINKARD_STANDIN_SCENARIO", "late-reply", 1);
  setenv("PLINKARD_STANDIN_FAULT_METHOD", "media.next", 1);
  setenv("PLINKARD_STANDIN_LATE_MS", "3000", 1);
  auto s = ensure_backend(*backend, app());
  ASSERT_TRUE(s.ok());
  auto& clock = platform.clock();
  // Read before the request starts, so that the wait awaited below is the request's own. Advancing
  // the clock before that wait has begun would not count towards its timeout.
  auto waits = clock.waits_started();
  auto late =
      std::async(std::launch::async, [&] { return send_controller_request(**s, "media.next", Json::object()); });
  ASSERT_TRUE(clock.await_waits_started(waits));
  clock.advance(9999ms);
  // These 50 ms are real time, while the timeout runs on the test clock: 9999 ms must leave the
  // request waiting, and 1 ms more makes the full ten seconds.
  EXPECT_EQ(late.wait_for(50ms), std::future_status::timeout);  // not a moment early
  clock.advance(1ms);
  Reply r = late.get();
  EXPECT_EQ(r.ok() ? "" : r.error(), text::kTimedOut);
  // The entry goes away with the timeout, so a late reply has nothing to match and the place is
  // free again.
  EXPECT_EQ(pipe_pending_count(*(*s)->pipe), 0u);
  // The session goes on (a late reply, whenever it comes, finds no caller).
  Reply next = send_controller_request(**s, "state.get", Json::object());
  ASSERT_TRUE(next.ok()) << next.error();
  // One slow answer is not a broken connection, so the pipe must stay open.
  EXPECT_FALSE(pipe_is_disconnected(*(*s)->pipe));
}

TEST_F(Service, RestartSendsShutdownAndAnswersTheNewState) {
  auto [ok, first] = request("main", "state.get");
  ASSERT_TRUE(ok);
  auto [restarted, state] = platform.invoke("main", "controller_restart", "{}", 20s);
  ASSERT_TRUE(restarted) << state;
  EXPECT_NE(state["_sessionId"], first["_sessionId"]);
  EXPECT_TRUE(valid_state_snapshot(state, true));
  auto requests = log_records("request");
  bool shutdown_sent = false;
  for (auto& r : requests) shutdown_sent = shutdown_sent || r["method"] == "app.shutdown";
  EXPECT_TRUE(shutdown_sent);
  // The log spans both processes: one start for the first request and one for the restart.
  EXPECT_EQ(log_records("start").size(), 2u);
  // The user's restart answers the main window; only the small windows get the event.
  EXPECT_TRUE(events("main", "controller-restarted").empty());
  EXPECT_EQ(events("tray", "controller-restarted-tray").size(), 1u);
  EXPECT_EQ(events("mini", "controller-restarted-mini").size(), 1u);
}

TEST_F(Service, RestartRefusedWhileTheMainWindowIsNotReady) {
  // Stands for a main window that cannot take part. The refusal has to come before anything is
  // launched, hence the empty start log.
  backend->hooks.reset_checkpoint_if_alive = [](fw::AppHandle&) { return false; };
  auto [ok, v] = platform.invoke("main", "controller_restart", "{}");
  EXPECT_FALSE(ok);
  EXPECT_EQ(v, text::kMainUnavailable);
  EXPECT_TRUE(log_records("start").empty());
}

// A child whose kill never takes.
class Unkillable final : public os::ChildControl {
 public:
  explicit Unkillable(std::unique_ptr<os::ChildControl> real) : real_(std::move(real)) {}
  // Passed on unchanged, so a real exit is still noticed.
  bool try_wait() override { return real_->try_wait(); }
  // Counts the attempt and reports failure without touching the process.
  fw::Status kill() override {
    kills.fetch_add(1);
    return fw::error("Operation not permitted");
  }
  // Lets the test end the process for real, past the refusing `kill`.
  void really_kill() { (void)real_->kill(); }
  // Atomic because the restart's thread adds to it while the test thread polls it.
  std::atomic<int> kills{0};

 private:
  std::unique_ptr<os::ChildControl> real_;
};

TEST_F(Service, ChildThatWillNotExitFailsTheRestartAndNothingNewStarts) {
  setenv("PLINKARD_STANDIN_SCENARIO", "ignore-shutdown", 1);
  // Borrowed: the wrapper belongs to the session's child handle, so this pointer is good only
  // while that session is kept.
  Unkillable* child = nullptr;
  backend->launch.wrap_child = [&](std::unique_ptr<os::ChildControl> c) {
    auto u = std::make_unique<Unkillable>(std::move(c));
    child = u.get();
    return u;
  };
  auto [ok, first] = request("main", "state.get");
  ASSERT_TRUE(ok) << first;
  platform.clear_log();

  auto& clock = platform.clock();
  // The stop has two waits on the test clock, three seconds for a willing exit and one more after
  // the kill. The count is read before each, so each advance happens only once its wait is under
  // way.
  auto waits = clock.waits_started();
  auto restart = std::async(std::launch::async, [&] { return restart_backend(*backend, app()); });
  ASSERT_TRUE(clock.await_waits_started(waits));
  waits = clock.waits_started();
  clock.advance(3s);
  // Exactly one kill, and only after the three seconds have run out.
  ASSERT_TRUE(eventually([&] { return child->kills.load() == 1; }));
  ASSERT_TRUE(clock.await_waits_started(waits));  // the second after the kill
  clock.advance(1s);
  auto r = restart.get();
  EXPECT_EQ(r.ok() ? "" : r.error(), text::kNotExited);
  // Still the one start from the first request: a new service must not run beside an old one that
  // may be alive.
  EXPECT_EQ(log_records("start").size(), 1u);
  auto status = events("main", "controller-status");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].payload["error"], text::kNotExited);
  EXPECT_EQ(current()->session_id, first["_sessionId"]);  // left in place for the next try

  // With the old process really gone, the next request can finish the stop that failed and launch
  // a successor.
  child->really_kill();
  // The hook holds references to locals of this test, and the next launch should get an ordinary
  // child.
  backend->launch.wrap_child = nullptr;
  unsetenv("PLINKARD_STANDIN_SCENARIO");
  auto [again, state] = request("main", "state.get");
  EXPECT_TRUE(again) << state;
}

TEST_F(Service, StopOfADeadServiceWritesNoShutdownLine) {
  setenv("PLINKARD_STANDIN_SCENARIO", "crash", 1);
  auto s = ensure_backend(*backend, app());
  ASSERT_TRUE(s.ok());
  EXPECT_FALSE(send_controller_request(**s, "media.next", Json::object()).ok());
  // Waits until the end of the output has been noticed; a stop that came earlier could still take
  // the service for alive.
  ASSERT_TRUE(eventually([&] { return pipe_is_disconnected(*(*s)->pipe); }));
  EXPECT_TRUE(stop_session(**s, &app()).ok());
  for (auto& r : log_records("request")) EXPECT_NE(r["method"], "app.shutdown");
}

TEST_F(Service, ADeadServiceIsReapedAsSoonAsItsOutputEnds) {
  pid_t pid = 0;
  // Used here just to look: the child is handed back as it came, after its pid has been noted.
  backend->launch.wrap_child = [&](std::unique_ptr<os::ChildControl> c) {
    // The interface has no pid, so the concrete type is needed. If the cast fails, pid stays 0 and
    // the check below stops the test.
    if (auto* p = dynamic_cast<os::ChildProcess*>(c.get())) pid = p->pid();
    return c;
  };
  setenv("PLINKARD_STANDIN_SCENARIO", "crash", 1);
  auto s = ensure_backend(*backend, app());
  ASSERT_TRUE(s.ok());
  // Pid 0 would make `::kill` address the test's own process group, and the wait for ESRCH would
  // mean nothing.
  ASSERT_GT(pid, 0);
  EXPECT_FALSE(send_controller_request(**s, "media.next", Json::object()).ok());
  ASSERT_TRUE(eventually([&] { return pipe_is_disconnected(*(*s)->pipe); }));
  // A zombie still answers a null signal; a reaped child is gone from the table.
  EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }))
      << "the dead service is still a zombie";
  backend->launch.wrap_child = nullptr;
  unsetenv("PLINKARD_STANDIN_SCENARIO");
  auto [again, state] = request("main", "state.get");
  EXPECT_TRUE(again) << state;
}

TEST_F(Service, StateEventsReachEachWindowUnderItsName) {
  ASSERT_TRUE(request("main", "state.get").first);
  // Changes the state, so the service sends the event that is spread to the windows.
  ASSERT_TRUE(request("main", "media.toggle").first);
  ASSERT_TRUE(eventually([&] { return !events("main", "controller-state").empty(); }));
  ASSERT_TRUE(eventually([&] { return !events("tray", "controller-state-tray").empty(); }));
  auto main_state = events("main", "controller-state").back().payload;
  auto tray_state = events("tray", "controller-state-tray").back().payload;
  EXPECT_EQ(main_state["sessionId"], current()->session_id);
  // The revision is given beside the data too and must agree with the one inside it.
  EXPECT_EQ(main_state["revision"], main_state["data"]["_revision"]);
  EXPECT_NE(main_state["data"]["hotkeys"], Json::array({"", "", "", ""}));
  // The tray's copy has the four shortcuts blanked, while the main window's copy keeps its own.
  EXPECT_EQ(tray_state["data"]["hotkeys"], Json::array({"", "", "", ""}));
  EXPECT_TRUE(events("other", "controller-state").empty());
}

TEST_F(Service, FramesGoToVisibleWindowsAsPageMessages) {
  ASSERT_TRUE(request("main", "state.get").first);
  ASSERT_TRUE(eventually([&] {
    // The choice below sends labels other than "main" to the `mini` counter, but what is added is
    // 0 unless the label is one of the two.
    int main = 0, mini = 0;
    for (auto& p : platform.posted()) (p.label == "main" ? main : mini) += p.label == "main" || p.label == "mini";
    return main > 2 && mini > 2;
  }));
  auto posted = platform.posted();
  Json m = Json::parse(posted.back().text);
  // The newest message may belong to either window, so both names are accepted.
  EXPECT_TRUE(m["plinkard"] == "controller-frame" || m["plinkard"] == "controller-frame-mini");
  EXPECT_EQ(m["payload"]["sessionId"], current()->session_id);
  EXPECT_EQ(m["payload"]["frame"]["bands"].size(), 64u);

  // Two ways of being out of sight, one per window: minimized while still marked visible, and not
  // visible at all. Either must stop the frames.
  platform.edit_window("mini", [](fw::memory::WindowState& s) { s.minimized = true; });
  platform.edit_window("main", [](fw::memory::WindowState& s) { s.visible = false; });
  // After one round trip every frame read before the change has been handled;
  // after a second, nothing new may have gone out.
  ASSERT_TRUE(request("main", "state.get").first);
  auto count = platform.posted().size();
  ASSERT_TRUE(request("main", "media.toggle").first);
  ASSERT_TRUE(request("main", "state.get").first);
  EXPECT_EQ(platform.posted().size(), count);
}

}  // namespace
}  // namespace plinkard::backend::testing

namespace plinkard::backend::testing {
namespace {

TEST_F(Service, IdleAndQuiescentSessionsNeverWaitForTheShell) {
  EXPECT_EQ(idle_session(*backend), nullptr);  // no service yet
  auto [ok, state] = request("main", "state.get");
  ASSERT_TRUE(ok) << state;
  std::string sid = state["_sessionId"];
  EXPECT_EQ(idle_session_id(*backend), sid);
  // The caller names the session it means, so an id that is not the current one gives null even
  // when nothing is going on.
  EXPECT_EQ(quiescent_session(*backend, sid), current());
  EXPECT_EQ(quiescent_session(*backend, "another"), nullptr);

  // Holds a lock on another thread (trying a mutex its own thread holds is undefined).
  auto hold_on_thread = [](auto& mutex) {
    // `held` reports that the lock is taken and `release` asks for it back. They are shared
    // because the returned function and the thread use them after this lambda has ended.
    auto held = std::make_shared<std::promise<void>>(), release = std::make_shared<std::promise<void>>();
    auto t = std::make_shared<std::thread>([&mutex, held, release] {
      auto g = mutex.lock();
      held->set_value();
      release->get_future().wait();
    });
    // Returning earlier would let the check run before the lock is really held.
    held->get_future().wait();
    // `std::function` needs a copyable callable and a thread cannot be copied, hence the shared
    // pointer to it.
    return std::function<void()>([t, release] {
      release->set_value();
      // After the join the guard is gone, so the caller can count on the lock being free.
      t->join();
    });
  };
  struct Case {
    const char* what;
    std::function<std::function<void()>()> hold;  // returns the release
  };
  const Case busy[] = {
      {"lifecycle held", [&] { return hold_on_thread(backend->lifecycle); }},
      {"main lock held", [&] { return hold_on_thread(backend->current); }},
      {"shortcut lock held", [&] { return hold_on_thread(current()->shortcut); }},
      {"full screen entered",
       [&] {
         **backend->fullscreen.lock() = true;
         // Release empties the value instead of setting it to false. The guard that set it was a
         // temporary, so it is the value, not a held lock, that makes the session busy.
         return std::function<void()>([&] { backend->fullscreen.lock().value()->reset(); });
       }},
      {"recording a shortcut",
       [&] {
         current()->capturing->store(true);
         return std::function<void()>([&] { current()->capturing->store(false); });
       }},
  };
  SessionPtr s = current();
  for (const auto& c : busy) {
    auto release = c.hold();
    // Null must come back at once. A call that waited for one of these locks would hang here,
    // since the release comes after it.
    EXPECT_EQ(idle_session(*backend), nullptr) << c.what;
    release();
    // The same session must be offered again, so being busy neither ended nor replaced it.
    EXPECT_EQ(idle_session(*backend), s) << c.what;
  }
}

}  // namespace
}  // namespace plinkard::backend::testing
