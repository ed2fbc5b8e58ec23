/*
 * Checks the deadline slots: arming, firing, backing off on retry, cancelling and stopping. A hook
 * replaces the real work of a slot and records the fake clock's time, while the test moves that
 * clock forward and waits for the effect. Hooks have to be set before their slot is armed. Slots
 * are watched through armed, which gives the time left or nothing.
 */
#include <mutex>
#include <vector>

#include "shell.hpp"

namespace plinkard::surfaces::testing {
namespace {

// Shared between the hook and the test, which can run on different threads, hence the mutex around
// the list.
struct Fired {
  std::mutex m;
  std::vector<fw::Clock::time_point> at;
  std::size_t count() {
    std::lock_guard<std::mutex> g(m);
    return at.size();
  }
};

TEST(Deadlines, RetriesBackOffTwoFourEightSecondsThenStop) {
  Shell s;
  auto fired = std::make_shared<Fired>();
  s.app->state<Deadlines>().hooks.toast_expiry = [fired](fw::AppHandle& app) {
    {
      std::lock_guard<std::mutex> g(fired->m);
      fired->at.push_back(app.clock().now());
    }
    // Acts as work that fails each time. The lock is already released here, so it is not held
    // during the call.
    retry_slot(app, kSlotToastExpiry);
  };
  const auto t0 = s.app->clock().now();
  arm_slot(*s.app, kSlotToastExpiry, 1s);
  // The steps add up to firings at 1, 3, 7 and 15 seconds after the start.
  for (auto step : {1s, 2s, 4s, 8s}) {
    tick(s, step);
    // The next step may come only after the retry is armed, since its delay counts from the
    // clock's time at that moment. The fourth firing arms nothing, so the count ends that wait.
    ASSERT_TRUE(s.until([&] { return armed(s, kSlotToastExpiry).has_value() || fired->count() == 4; }));
  }
  ASSERT_TRUE(s.until([&] { return fired->count() == 4; }));
  std::vector<fw::Clock::duration> offsets;
  for (auto t : fired->at) offsets.push_back(t - t0);
  EXPECT_EQ(offsets, (std::vector<fw::Clock::duration>{1s, 3s, 7s, 15s}));
  EXPECT_FALSE(armed(s, kSlotToastExpiry)) << "after the third retry nothing more is armed";

  // A new arm resets the counter: the back-off starts again at 2 seconds.
  arm_slot(*s.app, kSlotToastExpiry, 0s);
  tick(s, 0s);
  ASSERT_TRUE(s.until([&] { return fired->count() == 5 && armed(s, kSlotToastExpiry).has_value(); }));
  EXPECT_EQ(*armed(s, kSlotToastExpiry), 2s);
}

TEST(Deadlines, ReArmingReplacesTheDeadlineAndCancelDisarms) {
  Shell s;
  auto fired = std::make_shared<Fired>();
  s.app->state<Deadlines>().hooks.toast_retirement = [fired](fw::AppHandle& app) {
    std::lock_guard<std::mutex> g(fired->m);
    fired->at.push_back(app.clock().now());
  };
  arm_slot(*s.app, kSlotToastRetirement, 5s);
  tick(s, 4s);
  // At 4 s the deadline moves from 5 s to 9 s. One second later nothing has fired and 4 s are
  // left.
  arm_slot(*s.app, kSlotToastRetirement, 5s);  // just before it fires
  tick(s, 1s);
  EXPECT_EQ(fired->count(), 0u);
  EXPECT_EQ(*armed(s, kSlotToastRetirement), 4s);
  tick(s, 4s);
  ASSERT_TRUE(s.until([&] { return fired->count() == 1; }));

  arm_slot(*s.app, kSlotToastRetirement, 3s);
  cancel_slot(*s.app, kSlotToastRetirement);
  EXPECT_FALSE(armed(s, kSlotToastRetirement));
  retry_slot(*s.app, kSlotToastRetirement);
  EXPECT_EQ(*armed(s, kSlotToastRetirement), 2s) << "a cancelled slot starts its back-off afresh";
}

TEST(Deadlines, NothingIsArmedOrFiredAfterStop) {
  Shell s;
  auto fired = std::make_shared<Fired>();
  s.app->state<Deadlines>().hooks.toast_expiry = [fired](fw::AppHandle& app) {
    std::lock_guard<std::mutex> g(fired->m);
    fired->at.push_back(app.clock().now());
  };
  arm_slot(*s.app, kSlotToastExpiry, 1s);
  begin_quit(*s.app);
  join_idle_thread(*s.app);  // the thread ends at its next wake-up
  arm_slot(*s.app, kSlotToastExpiry, 1s);
  // Uses a slot that was never armed, so a value found there could come from this call alone.
  retry_slot(*s.app, kSlotToastRetirement);
  EXPECT_FALSE(armed(s, kSlotToastRetirement));
  s.platform.clock().advance(5s);
  s.platform.pump();
  EXPECT_EQ(fired->count(), 0u);
}

}  // namespace
}  // namespace plinkard::surfaces::testing
