/*
 * Exercises the in-memory platform, its hand-driven clock and the poisonable mutex without a
 * display. Window changes and closes take effect as the test pumps the platform, so each test
 * decides when the main thread's work runs. Fixture supplies an app with one hidden window whose
 * handlers refuse some closes and exits, and the window tests build on those refusals.
 */
#include <gtest/gtest.h>

#include <thread>

#include "plinkard/framework/memory.hpp"
#include "plinkard/framework/sync.hpp"

using namespace plinkard::fw;
using namespace std::chrono_literals;
using memory::MemoryPlatform;

namespace {

// The handlers capture this, so a Fixture has to stay where it was built. They keep "main" open on
// a close request and refuse any exit request that carries no code.
struct Fixture {
  Fixture() {
    Builder b(platform);
    Context c;
    c.identifier = "test.memory";
    WindowOptions main{"main"};
    main.visible = false;
    main.size = LogicalSize{1440, 940};
    c.windows.push_back(main);
    c.access.grants["plugin:window|minimize"] = {"main"};
    b.on_window_event([this](Window& w, WindowEvent& e) {
      events.push_back(w.label() + ":" + std::to_string(int(e.kind)));
      if (w.label() == "main" && e.kind == WindowEventKind::CloseRequested) e.prevent_close();
    });
    app = std::move(b.build(c, {}, "/").value());
    (void)platform.start([this](AppHandle&, RunEvent& e) {
      runs.push_back(int(e.kind));
      if (e.kind == RunEventKind::ExitRequested && !e.exit_code) e.prevent_exit();
    });
  }
  // Declared before app, so it is destroyed after the app that was built on it.
  MemoryPlatform platform;
  std::unique_ptr<App> app;
  std::vector<std::string> events;
  std::vector<int> runs;
};

TEST(FakeClock, SleepersWakeOnlyWhenTimeIsAdvanced) {
  memory::FakeClock clock;
  Sleeper sleeper(clock);
  std::atomic<bool> woke{false};
  std::thread t([&] {
    EXPECT_TRUE(sleeper.sleep_for(10s));
    woke = true;
  });
  // The sleeper must be waiting before time moves; a sleep begun after the advance would count its
  // ten seconds from the later time and the join would hang.
  ASSERT_TRUE(clock.await_waiters(1));
  clock.advance(9s);
  // Real time, not the fake clock's: it gives a thread woken too early the chance to set the flag.
  // The last second then makes 9 + 1 = 10, exactly the deadline.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(woke.load());
  clock.advance(1s);
  t.join();
  EXPECT_TRUE(woke.load());
}

TEST(FakeClock, CancelCutsASleepShort) {
  memory::FakeClock clock;
  Sleeper sleeper(clock);
  // sleep_for tells the two endings apart: true when the time ran out, false when it was
  // cancelled.
  std::thread t([&] { EXPECT_FALSE(sleeper.sleep_for(1h)); });
  ASSERT_TRUE(clock.await_waiters(1));
  sleeper.cancel();
  t.join();
}

TEST(MemoryBackend, WorkerChangesRunOnTheMainThreadWhenPumped) {
  Fixture f;
  auto main = f.app->handle().get_window("main");
  std::atomic<bool> shown{false};
  std::thread worker([&] {
    EXPECT_TRUE(main->show().ok());
    shown = true;
  });
  // Pumping here is what lets the worker's show() finish, so it has to come before the join.
  EXPECT_TRUE(f.platform.pump_until([&] { return shown.load(); }));
  worker.join();
  EXPECT_TRUE(f.platform.window_state("main")->visible);
  EXPECT_EQ(f.platform.window_state("main")->size, (PhysicalSize{1440, 940}));
}

TEST(MemoryBackend, InjectedFailuresAndTheCallLog) {
  Fixture f;
  auto main = f.app->handle().get_window("main");
  f.platform.fail("main", "hide", "hide refused");
  EXPECT_EQ(main->hide().error(), "hide refused");
  f.platform.fail("main", "is_visible", "no answer");
  EXPECT_FALSE(main->is_visible().ok());
  f.platform.clear_failures();
  EXPECT_TRUE(main->hide().ok());
  auto calls = f.platform.calls("main");
  // Three operations were asked for, two of them refused, yet the log holds two entries, the last
  // being the hide that succeeded.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].op, "hide");
  EXPECT_TRUE(main->emit("controller-state", Json{{"a", 1}}).ok());
  ASSERT_EQ(f.platform.emitted("main").size(), 1u);
  f.platform.edit_window("main", [](memory::WindowState& s) { s.page_accepts_messages = false; });
  EXPECT_FALSE(main->post_message("{}").ok());
}

// A close by the user asks the handler first, which keeps "main" and lets "mini" go; destroy()
// removes "main" in spite of that handler. An exit with code 4 then passes, since the fixture
// refuses only requests without one.
TEST(MemoryBackend, CloseDestroyAndExit) {
  Fixture f;
  auto& app = f.app->handle();
  ASSERT_TRUE(app.create_window(WindowOptions{"mini"}).ok());
  EXPECT_FALSE(app.create_window(WindowOptions{"mini"}).ok()) << "labels are unique";
  f.platform.user_close("main");
  f.platform.user_close("mini");
  f.platform.pump();
  EXPECT_NE(app.get_window("main"), nullptr) << "the handler kept it";
  EXPECT_EQ(app.get_window("mini"), nullptr);
  ASSERT_TRUE(app.get_window("main")->destroy().ok());
  // The last window went: the exit request without a code was refused.
  EXPECT_FALSE(f.platform.exit_code());
  app.request_exit(4);
  f.platform.pump();
  EXPECT_EQ(f.platform.exit_code(), 4);
  EXPECT_FALSE(app.post_to_main([] {}).ok()) << "the loop has ended";
}

TEST(MemoryBackend, BuiltInCommandsAreCheckedByLabel) {
  Fixture f;
  ASSERT_TRUE(f.app->handle().create_window(WindowOptions{"mini"}).ok());
  // The fixture grants minimize to "main" alone. An unknown command gets a different refusal, even
  // from "main".
  EXPECT_EQ(f.platform.invoke("mini", "plugin:window|minimize", "{}"),
            (std::pair<bool, Json>{false, "Command plugin:window|minimize not allowed by ACL"}));
  EXPECT_EQ(f.platform.invoke("main", "nope", "{}"), (std::pair<bool, Json>{false, "Command nope not found"}));
}

// The exception unwinds through the guard, which marks the mutex. The 2 written before the throw
// stays, but only lock_ignoring_poison still reaches it; a guard released normally leaves the
// mutex usable.
TEST(PoisonableMutex, AnExceptionInsideTheSectionPoisonsIt) {
  PoisonableMutex<int> m(1);
  try {
    auto g = m.lock();
    **g = 2;
    throw std::runtime_error("half done");
  } catch (const std::exception&) {
  }
  EXPECT_TRUE(m.is_poisoned());
  EXPECT_FALSE(m.lock().has_value());
  EXPECT_EQ(*m.lock_ignoring_poison(), 2);
  EXPECT_FALSE(m.read([](const int& v) { return v; }).has_value()) << "a reader finds it poisoned too";
  PoisonableMutex<int> clean;
  { auto g = clean.lock(); }
  EXPECT_FALSE(clean.is_poisoned());
  EXPECT_EQ(clean.read([](const int& v) { return v + 1; }), 1);
}

}  // namespace
