#pragma once
// A shell on the memory backend with the surfaces' state and commands, the
// idle thread running on the fake clock, and the two run-event duties the
// surfaces rely on (a destroyed main window, exit refused while it is gone).
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "plinkard/backend/backend.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/surfaces.hpp"

namespace plinkard::surfaces::testing {

using fw::Json;
using fw::memory::MemoryPlatform;
using namespace std::chrono_literals;

inline std::string next_identifier() {
  static std::atomic<int> n{0};
  return "test.surfaces." + std::to_string(++n);
}

struct Shell {
  explicit Shell(std::optional<std::string> product = std::nullopt) {
    fw::Builder b(platform);
    b.manage(new_launch())
        .manage(backend::new_backend({"prog"}))
        .manage(notifications::new_notifications())
        .manage(new_surfaces())
        .manage(new_deadlines())
        .manage(new_owner())
        .manage(new_mini());
    auto bodies = std::make_shared<core::CommandBodies>();
    install_surface_commands(*bodies);
    std::shared_ptr<const core::CommandBodies> cb = bodies;
    b.invoke_handler([cb](fw::AppHandle& app, fw::Invocation& call) { return core::dispatch_command(app, call, cb); });
    b.setup([](fw::AppHandle& app) -> fw::Status {
      Status started = start_idle_thread(app);
      if (!started) return started;
      auto menu = app.create_menu(
          {{"show", "Open Plinkard"}, {"cycle", "Cycle volume"}, {"mute", "Mute / restore Spotify"}, {"quit", "Quit"}});
      if (!menu) return fw::error(menu.error());
      load_policy(app, *menu);
      return app.create_tray({.tooltip = "Plinkard", .menu = *menu}).ok() ? Status() : fw::error("no tray");
    });
    fw::Context c;
    c.identifier = next_identifier();
    c.product_name = product;
    fw::WindowOptions main{"main"};
    main.visible = false;
    main.size = fw::LogicalSize{1200, 800};
    c.windows.push_back(main);
    auto built = b.build(std::move(c), {"prog"}, "/");
    EXPECT_TRUE(built.ok());
    handle = std::move(built.value());
    app = handle->shared_handle();
    EXPECT_TRUE(platform
                    .start([](fw::AppHandle& a, fw::RunEvent& ev) {
                      if (ev.kind == fw::RunEventKind::WindowDestroyed && ev.label == "main") main_destroyed(a);
                      if (ev.kind == fw::RunEventKind::ExitRequested && !ev.exit_code &&
                          a.state<Owner>().keep_running.load() && !a.state<Owner>().quitting.load())
                        ev.prevent_exit();
                    })
                    .ok());
  }
  ~Shell() {
    stop_deadlines(*app);
    join_idle_thread(*app);
    // Ending the loop makes late window calls of pool jobs fail at once.
    app->request_exit(0);
    platform.pump_until([&] { return platform.exit_code().has_value(); });
  }

  std::pair<bool, Json> call(const std::string& label, const std::string& command, const std::string& args = "{}") {
    return platform.invoke(label, command, args);
  }
  // The answer of a call that must succeed.
  Json ok(const std::string& label, const std::string& command, const std::string& args = "{}") {
    auto [good, value] = call(label, command, args);
    EXPECT_TRUE(good) << command << " " << args << ": " << value.dump();
    return value;
  }
  bool until(const std::function<bool()>& pred) { return platform.pump_until(pred); }
  // Moves the fake clock and lets the idle thread and the pool catch up.
  void advance(fw::Clock::duration d) {
    platform.clock().advance(d);
    platform.pump_until([] { return false; }, 30ms);
  }
  // Runs `f` on the blocking pool while the main thread keeps pumping.
  template <class F>
  auto on_pool(F f) {
    auto future = app->blocking(std::move(f));
    until([&] { return future.wait_for(0s) == std::future_status::ready; });
    return future.get();
  }
  std::vector<fw::memory::Emitted> events(const std::string& label, const std::string& event) {
    std::vector<fw::memory::Emitted> out;
    for (auto& e : platform.emitted(label))
      if (e.event == event) out.push_back(e);
    return out;
  }
  bool exists(const std::string& label) { return app->get_window(label) != nullptr; }
  // The policy confirmed on by the main page, as at the start of every run.
  void enable_mini() { ok("main", "mini_policy", R"({"enabled":true})"); }
  Owner& owner() { return app->state<Owner>(); }

  MemoryPlatform platform;
  std::unique_ptr<fw::App> handle;
  std::shared_ptr<fw::AppHandle> app;
};

}  // namespace plinkard::surfaces::testing

namespace plinkard::surfaces::testing {

// When the slot fires, counted from now; none when it is not armed.
inline std::optional<fw::Clock::duration> armed(Shell& s, int slot) {
  auto& d = s.app->state<Deadlines>();
  std::lock_guard<std::mutex> g(d.mutex);
  const auto& deadline = d.slots[std::size_t(slot)].deadline;
  if (!deadline) return std::nullopt;
  return *deadline - s.app->clock().now();
}

// Moves the fake clock and waits until the idle thread has looked at the slots again.
inline void tick(Shell& s, fw::Clock::duration d) {
  auto& clock = s.platform.clock();
  auto before = clock.waits_started();
  clock.advance(d);
  bool due = false;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    auto left = armed(s, slot);
    due = due || (left && *left <= fw::Clock::duration::zero());
  }
  // A due slot is handed over before the thread waits again.
  if (due) clock.await_waits_started(before);
  s.platform.pump();
}

}  // namespace plinkard::surfaces::testing
