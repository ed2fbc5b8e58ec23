/*
 * Builds a small application on the memory backend and replaces the notifications' hooks with ones
 * the test controls. Arming a slot only records a time on the fake clock, and advance later runs
 * the jobs that have come due. Work for the main thread runs when the test pumps it, which settle
 * does until the presenter is finished. The hooks and the test share the slot records under one
 * mutex.
 */
#pragma once
// The notifications on the memory backend: a main window, a fake clock that
// also drives the wall clock, and a scheduler whose slots fire when the test
// moves time.
#include <map>
#include <mutex>

#include "plinkard/core/commands.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/notifications/notifications.hpp"

namespace notify_test {

using namespace plinkard;
using namespace std::chrono_literals;
using notifications::Notifications;
using notifications::ToastSlot;

inline constexpr std::int64_t kWallStart = 1'767'225'600'000;  // 2026-01-01 UTC

struct Env {
  explicit Env(bool main_visible = true) {
    fw::Builder b(platform);
    b.manage(notifications::new_notifications());
    auto bodies = std::make_shared<commands::CommandBodies>();
    notifications::install_notification_commands(*bodies);
    std::shared_ptr<const commands::CommandBodies> cb = bodies;
    b.invoke_handler([cb](fw::AppHandle& a, fw::Invocation& c) { return core::dispatch_command(a, c, cb); });
    fw::Context c;
    c.identifier = "test.notifications";
    c.product_name = "Plinkard";
    fw::WindowOptions main{"main"};
    main.visible = main_visible;
    main.size = fw::LogicalSize{1200, 800};
    c.windows.push_back(main);
    c.windows.push_back(fw::WindowOptions{"mini"});
    app = std::move(b.build(c, {}, "/").value());
    start = platform.clock().now();
    auto& h = n().hooks;
    h.quitting = [this](fw::AppHandle&) { return quitting.load(); };
    h.arm_slot = [this](fw::AppHandle&, ToastSlot s, fw::Clock::duration d) {
      std::lock_guard<std::mutex> g(mutex);
      armed[s] = platform.clock().now() + d;
    };
    h.cancel_slot = [this](fw::AppHandle&, ToastSlot s) {
      std::lock_guard<std::mutex> g(mutex);
      armed.erase(s);
    };
    h.retry_slot = [this](fw::AppHandle&, ToastSlot s) {
      std::lock_guard<std::mutex> g(mutex);
      retries.push_back(s);
    };
    h.being_retired = [this](fw::AppHandle&, const std::string& l) { return l == "toast" && retiring.load(); };
    // Wall time is the fixed start plus the time the fake clock has moved, so after advancing 2 s
    // it reads kWallStart + 2000.
    h.wall_ms = [this] {
      return kWallStart + std::chrono::duration_cast<std::chrono::milliseconds>(platform.clock().now() - start).count();
    };
    (void)platform.start(nullptr);
  }
  // Presenter work still under way is finished here, while the application and the hooks' data
  // exist.
  ~Env() { settle(); }

  fw::AppHandle& handle() { return app->handle(); }
  Notifications& n() { return handle().state<Notifications>(); }
  std::int64_t wall() { return n().hooks.wall_ms(); }

  // When `slot` is armed to fire, as an offset from now.
  std::optional<fw::Clock::duration> armed_in(ToastSlot s) {
    std::lock_guard<std::mutex> g(mutex);
    auto it = armed.find(s);
    if (it == armed.end()) return std::nullopt;
    // The offset is negative when the slot's time has passed without its job having run.
    return it->second - platform.clock().now();
  }

  // Moves time; due slots run their job here, on the main thread, as the
  // scheduler's pool task would.
  void advance(fw::Clock::duration d) {
    // The clock makes its whole step first, and the due jobs then run in order of their times.
    // With slots armed for 3 s and 5 s, advancing by 10 s runs the 3 s job first, but both see the
    // clock at 10 s.
    platform.clock().advance(d);
    for (;;) {
      std::optional<ToastSlot> due;
      {
        std::lock_guard<std::mutex> g(mutex);
        for (auto& [s, at] : armed)
          if (at <= platform.clock().now() && (!due || at < armed[*due])) due = s;
        // The slot is removed before its job runs, so the job can arm it anew. The lock is
        // released by then too, because the arming hooks take the same mutex and it cannot be
        // locked twice by one thread.
        if (due) armed.erase(*due);
      }
      if (!due) break;
      if (*due == ToastSlot::Expiry) notifications::toast_expiry_job(handle());
      else notifications::toast_retirement_job(handle());
    }
    settle();
  }

  bool presenting() {
    auto st = n().state.lock_ignoring_poison();
    return st->presenting;
  }
  std::optional<notifications::PendingToast> pending() {
    auto st = n().state.lock_ignoring_poison();
    return st->pending;
  }
  void set_session(const std::string& s) {
    auto st = n().state.lock_ignoring_poison();
    st->session = s;
  }
  void set_preferences(const std::function<void(notifications::Preferences&)>& edit) {
    auto st = n().state.lock_ignoring_poison();
    edit(st->preferences);
  }

  // Runs main-thread work until the presenter has finished.
  void settle() {
    // The presenter needs main-thread work to make progress, so waiting has to pump it. The extra
    // pump afterwards runs what is still queued once presenting has turned false.
    ASSERT_TRUE(platform.pump_until([&] { return !presenting(); }));
    platform.pump();
  }

  void forward(const std::string& session, const fw::Json& notice) {
    notifications::forward_controller_notification(handle(), session, notice);
    settle();
  }

  std::vector<fw::memory::Emitted> emitted(const std::string& label, const std::string& event) {
    std::vector<fw::memory::Emitted> out;
    for (auto& e : platform.emitted(label))
      if (e.event == event) out.push_back(e);
    return out;
  }
  std::size_t created(const std::string& label) {
    std::size_t k = 0;
    for (auto& c : platform.calls("app"))
      if (c.op == "create_window" && c.arg["label"] == label) ++k;
    return k;
  }

  // Declared before the application so that it is destroyed after it.
  fw::memory::MemoryPlatform platform;
  std::unique_ptr<fw::App> app;
  fw::Clock::time_point start;
  std::atomic<bool> quitting{false};
  std::atomic<bool> retiring{false};
  std::mutex mutex;
  std::map<ToastSlot, fw::Clock::time_point> armed;
  std::vector<ToastSlot> retries;
};

inline fw::Json notice(std::string category = "media", std::string id = "n1") {
  return fw::Json{{"id", id},
                  {"key", "media"},
                  {"title", "Track changed"},
                  {"detail", "Tides Over Glass"},
                  {"category", category},
                  {"kind", "info"}};
}

}  // namespace notify_test
