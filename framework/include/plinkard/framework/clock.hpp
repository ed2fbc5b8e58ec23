#pragma once
// Time as the shell sees it. Every wait of the shell goes through a Clock so
// that tests run timers on a fake clock without sleeping.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace plinkard::fw {

class Clock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual time_point now() const = 0;

  // Waits on `cv` (with `lock` held) until `pred` holds or `deadline` passes on
  // this clock. Returns the last value of `pred`.
  virtual bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                          const std::function<bool()>& pred) = 0;

  bool wait_for(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, duration d,
                const std::function<bool()>& pred) {
    return wait_until(lock, cv, now() + d, pred);
  }
};

// The real monotonic clock.
class SteadyClock final : public Clock {
 public:
  time_point now() const override { return std::chrono::steady_clock::now(); }
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, time_point deadline,
                  const std::function<bool()>& pred) override {
    return cv.wait_until(lock, deadline, pred);
  }
};

// A sleep that another thread can cut short; the shell's timers are built on it.
class Sleeper {
 public:
  explicit Sleeper(Clock& clock) : clock_(clock) {}

  // False when cancelled before the time was up.
  bool sleep_for(Clock::duration d) { return sleep_until(clock_.now() + d); }
  bool sleep_until(Clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    clock_.wait_until(lock, cv_, deadline, [&] { return cancelled_ || clock_.now() >= deadline; });
    return !cancelled_;
  }
  void cancel() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancelled_ = true;
    }
    cv_.notify_all();
  }
  bool cancelled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cancelled_;
  }

 private:
  Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool cancelled_ = false;
};

}  // namespace plinkard::fw
