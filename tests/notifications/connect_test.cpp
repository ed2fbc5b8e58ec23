/*
 * Takes a toast through its whole life with the surfaces' deadline thread running on a fake clock.
 * A controller notification shows the toast window, a first step of the clock hides it, and a
 * second one removes it. The test pumps main-thread work while it waits, because the deadlines are
 * handled on a thread of their own.
 */
#include <gtest/gtest.h>

#include "plinkard/core/commands.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/surfaces.hpp"

using namespace plinkard;
using namespace std::chrono_literals;

namespace {

// The toast's expiry and the window's retirement on the surfaces' own deadline thread.
TEST(Connected, TheDeadlineThreadExpiresTheToastAndRetiresItsWindow) {
  fw::memory::MemoryPlatform platform;
  fw::Builder b(platform);
  b.manage(surfaces::new_launch())
      .manage(notifications::new_notifications())
      .manage(surfaces::new_surfaces())
      .manage(surfaces::new_deadlines())
      .manage(surfaces::new_owner())
      .manage(surfaces::new_mini());
  fw::Context c;
  c.identifier = "test.notifications.connected";
  fw::WindowOptions main{"main"};
  main.visible = false;
  c.windows.push_back(main);
  auto app = std::move(b.build(c, {}, "/").value());
  fw::AppHandle& a = app->handle();
  ASSERT_TRUE(platform.start(nullptr));
  notifications::connect_notifications(a);
  ASSERT_TRUE(surfaces::start_idle_thread(a));
  {
    auto st = a.state<notifications::Notifications>().state.lock();
    (**st).session = "s1";
    (**st).preferences.desktop = true;
  }
  fw::Json notice{{"id", "n"},    {"key", "k"},          {"title", "Track changed"},
                  {"detail", ""}, {"category", "media"}, {"kind", "info"}};
  notifications::forward_controller_notification(a, "s1", notice);
  ASSERT_TRUE(platform.pump_until([&] {
    auto t = platform.window_state("toast");
    return t && t->visible;
  }));

  platform.clock().advance(2840ms);
  auto& deadlines = a.state<surfaces::Deadlines>();
  auto retirement_armed = [&] {
    // The deadline thread shares these slots, so they are read under their mutex.
    std::lock_guard<std::mutex> g(deadlines.mutex);
    return deadlines.slots[surfaces::kSlotToastRetirement].deadline.has_value();
  };
  // Hidden is not enough: the retirement must be armed before the clock moves again, or its
  // deadline would be counted from the later time and the next step would not reach it.
  ASSERT_TRUE(platform.pump_until([&] { return !platform.window_state("toast")->visible && retirement_armed(); }));
  platform.clock().advance(12s);
  EXPECT_TRUE(platform.pump_until([&] { return !platform.window_state("toast"); }));

  // The thread is told to stop before it is joined, and both happen while the application still
  // exists.
  surfaces::stop_deadlines(a);
  surfaces::join_idle_thread(a);
}

}  // namespace
