/*
 * Covers how the program starts: the --startup argument, the registered states, the hand-over from
 * a second start to a running one, and the building of the context. Program runs core::run_main on
 * its own thread and its constructor returns at once, so a test has to wait with eventually before
 * it touches the app. Starts find each other through the context's identifier, so each test that
 * starts the program uses its own.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

#include "plinkard/backend/backend.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/launch.hpp"
#include "plinkard/surfaces/state.hpp"

using namespace plinkard;
using fw::memory::MemoryPlatform;

namespace {

fw::Context test_context(const std::string& id) {
  fw::Context c;
  c.identifier = id;
  fw::WindowOptions main{"main"};
  main.visible = false;
  c.windows.push_back(main);
  return c;
}

// The flag counts at any position, even the first, but only as a whole argument in this exact
// case: "--startup=1" and "--startup " with a trailing blank do not match.
TEST(Startup, StartupArgument) {
  struct Case {
    std::vector<std::string> args;
    bool startup;
  } cases[] = {
      {{"/opt/plinkard/quorvane_v2"}, false},
      {{"/opt/plinkard/quorvane_v2", "--startup"}, true},
      {{"--startup", "/opt/plinkard/quorvane_v2"}, true},
      {{"prog", "a", "--startup", "b"}, true},
      {{"prog", "--startup=1"}, false},
      {{"prog", "x--startup"}, false},
      {{"prog", "--Startup"}, false},
      {{"prog", "--startup "}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(backend::new_backend(c.args)->startup_launch.load(), c.startup) << c.args.back();
}

// Runs the program on the memory backend on its own thread.
struct Program {
  explicit Program(std::vector<std::string> args, std::string id) {
    thread = std::thread([this, args, id] {
      code = core::run_main(platform, args, "/work", [id] { return test_context(id); });
      done = true;
    });
  }
  ~Program() {
    // A test that ended the run has already joined the thread, and a second join would throw.
    if (thread.joinable()) {
      if (auto a = platform.app()) a->request_exit(0);
      thread.join();
    }
  }
  MemoryPlatform platform;
  std::thread thread;
  std::atomic<int> code{-1};
  std::atomic<bool> done{false};
};

TEST(Startup, RegistersTheSevenStatesInOrderAndRunsUntilExit) {
  Program p({"prog", "--startup"}, "test.startup.order");
  ASSERT_TRUE(fw::memory::eventually([&] { return p.platform.tray().has_value(); })) << "setup ran";
  auto app = p.platform.app();
  // The whole list is compared, so an added, missing or moved state fails the test.
  const auto& order = app->config().state.order();
  std::vector<std::type_index> expected = {
      typeid(surfaces::Launch),   typeid(backend::Backend),    typeid(notifications::Notifications),
      typeid(surfaces::Surfaces), typeid(surfaces::Deadlines), typeid(surfaces::Owner),
      typeid(surfaces::Mini)};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(app->state<backend::Backend>().startup_launch.load());
  EXPECT_EQ(app->state<surfaces::Launch>().phase.load(), 2) << "a start at logon shows the main window at once";
  EXPECT_FALSE(app->state<surfaces::Owner>().quitting.load());
  // The code 3 differs from both the initial -1 and a plain 0, so finding it shows that it came
  // back through run_main.
  app->request_exit(3);
  p.thread.join();
  EXPECT_EQ(p.code.load(), 3);
}

TEST(Startup, SecondStartHandsOverItsArgumentsAndEnds) {
  Program first({"prog"}, "test.startup.second");
  ASSERT_TRUE(fw::memory::eventually([&] { return first.platform.window_state("main").has_value(); }));
  // The page answers as the main window's page would.
  auto page = [&](const std::string& cmd, const std::string& args) { return first.platform.invoke("main", cmd, args); };
  auto pending = [&] { return page("main_ready", "{}"); };
  // main_ready answers with the waiting request, or null when there is none, and main_opened with
  // the request's id settles it.
  auto settle = [&] {
    auto [ok, v] = pending();
    if (ok && v.is_object()) (void)page("main_opened", "{\"id\":" + std::to_string(v["id"].get<std::uint64_t>()) + "}");
  };
  // Clears what the first start may have left, so that the request seen below belongs to the
  // second start.
  settle();

  MemoryPlatform second;
  // Can run on the test's thread, because a start that finds its identifier in use hands over and
  // returns.
  int code =
      core::run_main(second, {"prog", "--something"}, "/elsewhere", [] { return test_context("test.startup.second"); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(second.app(), nullptr) << "the second start built nothing";
  fw::Json request;
  // The second start may return before the first program has dealt with the hand-over, hence the
  // polling.
  ASSERT_TRUE(fw::memory::eventually([&] {
    auto [ok, v] = pending();
    request = v;
    return ok && v.is_object() && v["destination"] == "restore";
  })) << request.dump();
  // Once this is settled, a request still pending at the end could only come from the third start.
  settle();

  // A start at logon leaves the running copy alone.
  MemoryPlatform third;
  EXPECT_EQ(core::run_main(third, {"prog", "--startup"}, "/", [] { return test_context("test.startup.second"); }), 0);
  ASSERT_TRUE(first.platform.app()->run_on_main([] { return true; }).ok());  // the hand-over has run
  EXPECT_EQ(pending(), (std::pair<bool, fw::Json>{true, nullptr}));
}

TEST(Startup, ContextFailureEndsWith101) {
  // EXPECT_EXIT runs the call in a child process, so the exit with 101 does not end the test run.
  EXPECT_EXIT(core::build_context_on_big_stack([]() -> fw::Context { throw std::runtime_error("bad table"); }),
              testing::ExitedWithCode(101), "generated application context failed during creation");
}

TEST(Startup, ContextIsBuiltOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  // The function runs on the builder's thread, so pthread_self means that thread. The call returns
  // the finished context, so stack is filled in by then.
  auto ctx = core::build_context_on_big_stack([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    fw::Context c;
    c.identifier = "built";
    return c;
  });
  EXPECT_EQ(ctx.identifier, "built");
  EXPECT_GE(stack, 8u * 1024u * 1024u);
}

}  // namespace
