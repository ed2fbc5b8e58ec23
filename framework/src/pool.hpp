/*
 * Runs submitted jobs in order of arrival on threads started on demand, up to a maximum. One mutex
 * guards the queue, the idle count and the stop flag, and is released while a job runs, so jobs
 * may submit more jobs.
 */
#pragma once
// A growing pool of worker threads shared by both backends.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plinkard/framework/log.hpp"

namespace plinkard::fw::detail {

class ThreadPool {
 public:
  ThreadPool(std::string name, std::size_t max_threads) : name_(std::move(name)), max_(max_threads) {}
  ~ThreadPool() { shutdown(); }

  void submit(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Once shutdown has begun, a new job is dropped silently.
    if (stopping_) return;
    queue_.push_back(std::move(job));
    // A thread is added only when no worker is waiting, so a pool used lightly stays small.
    if (idle_ == 0 && threads_.size() < max_) {
      threads_.emplace_back([this] { work(); });
    }
    lock.unlock();
    cv_.notify_one();
  }

  // Lets queued jobs finish and joins every worker.
  void shutdown() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    cv_.notify_all();
    // Joined without the mutex, since workers need it to drain the queue and leave.
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++idle_;
      cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      --idle_;
      // Waking with an empty queue means stopping; queued jobs are still taken first.
      if (queue_.empty()) return;
      auto job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        job();
      } catch (const std::exception& e) {
        log::error(name_, std::string("job failed: ") + e.what());
      } catch (...) {
        log::error(name_, "job failed");
      }
      lock.lock();
    }
  }

  std::string name_;
  std::size_t max_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace plinkard::fw::detail
