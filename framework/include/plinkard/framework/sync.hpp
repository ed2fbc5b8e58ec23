#pragma once
// A mutex that remembers when an exception left a guarded section, so that
// later users can refuse to work on state that may be half-changed.
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace plinkard::fw {

template <class T>
class PoisonableMutex;

// Access to the guarded value; poisons the mutex when destroyed during unwinding.
template <class T>
class PoisonGuard {
 public:
  PoisonGuard(PoisonableMutex<T>& m, std::unique_lock<std::mutex> lock)
      : m_(&m), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
  PoisonGuard(PoisonGuard&& o) noexcept : m_(o.m_), lock_(std::move(o.lock_)), exceptions_(o.exceptions_) {
    o.m_ = nullptr;
  }
  PoisonGuard& operator=(PoisonGuard&&) = delete;
  ~PoisonGuard() {
    if (m_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) m_->poison();
  }

  T& operator*() { return m_->value_; }
  T* operator->() { return &m_->value_; }
  std::unique_lock<std::mutex>& lock() { return lock_; }

 private:
  PoisonableMutex<T>* m_;
  std::unique_lock<std::mutex> lock_;
  int exceptions_;
};

template <class T>
class PoisonableMutex {
 public:
  PoisonableMutex() = default;
  explicit PoisonableMutex(T value) : value_(std::move(value)) {}

  // Empty when the mutex is poisoned: the caller answers its "unavailable" text.
  std::optional<PoisonGuard<T>> lock() {
    std::unique_lock<std::mutex> l(mutex_);
    if (poisoned_.load()) return std::nullopt;
    return PoisonGuard<T>(*this, std::move(l));
  }
  // Never waits: empty when the lock is held elsewhere or poisoned.
  std::optional<PoisonGuard<T>> try_lock() {
    std::unique_lock<std::mutex> l(mutex_, std::try_to_lock);
    if (!l.owns_lock() || poisoned_.load()) return std::nullopt;
    return PoisonGuard<T>(*this, std::move(l));
  }
  // What `read` answers about the value, under the lock; empty when
  // poisoned. For readers that change nothing, so an exception in them leaves
  // nothing half-changed and needs no guard.
  template <class F>
  auto read(F read) -> std::optional<decltype(read(std::declval<const T&>()))> {
    std::lock_guard<std::mutex> l(mutex_);
    if (poisoned_.load()) return std::nullopt;
    return read(static_cast<const T&>(value_));
  }
  // Takes the lock even when poisoned (for paths that use a stated default).
  PoisonGuard<T> lock_ignoring_poison() { return PoisonGuard<T>(*this, std::unique_lock<std::mutex>(mutex_)); }

  bool is_poisoned() const { return poisoned_.load(); }
  void poison() { poisoned_.store(true); }
  std::mutex& native() { return mutex_; }

 private:
  friend class PoisonGuard<T>;
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace plinkard::fw
