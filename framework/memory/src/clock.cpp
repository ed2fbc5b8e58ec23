// The fake clock: time moves only when the test says so.
#include <thread>

#include "plinkard/framework/memory.hpp"

namespace plinkard::fw::memory {

using namespace std::chrono_literals;

// Starts at 1000 hours, or 3.6e15 ns, so subtracting a shorter duration from the first reading
// still gives a positive time.
FakeClock::FakeClock() : now_ns_(std::chrono::duration_cast<std::chrono::nanoseconds>(1000h).count()) {}

Clock::time_point FakeClock::now() const { return time_point(std::chrono::nanoseconds(now_ns_.load())); }

// The caller must hold lock. The loop wakes every 2 ms of real time, so a notification that
// arrives between the check and the sleep costs only a short delay.
bool FakeClock::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                           const std::function<bool()>& pred) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    waiting_.insert(&cv);
    ++waiter_count_;
  }
  waits_started_.fetch_add(1);
  while (!pred() && now() < deadline) cv.wait_for(lock, 2ms);
  {
    std::lock_guard<std::mutex> g(mutex_);
    waiting_.erase(&cv);
    --waiter_count_;
  }
  // Asks the predicate again, so the result can be true even if the deadline has passed.
  return pred();
}

// Moves the time before notifying, so woken waiters already read the new value.
void FakeClock::advance(duration d) {
  now_ns_.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
  std::lock_guard<std::mutex> g(mutex_);
  for (auto* cv : waiting_) cv->notify_all();
}

std::size_t FakeClock::waiters() const {
  std::lock_guard<std::mutex> g(mutex_);
  return waiter_count_;
}

std::uint64_t FakeClock::waits_started() const { return waits_started_.load(); }

bool FakeClock::await_waiters(std::size_t n, std::chrono::milliseconds timeout) const {
  return eventually([&] { return waiters() >= n; }, timeout);
}

// Needs strictly more than count: take waits_started() before the action, and a reading of 3 waits
// for the fourth wait.
bool FakeClock::await_waits_started(std::uint64_t count, std::chrono::milliseconds timeout) const {
  return eventually([&] { return waits_started() > count; }, timeout);
}

// Uses real time, and tests pred at least once even with a zero timeout.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace plinkard::fw::memory
