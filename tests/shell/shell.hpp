#pragma once
// A shell on the memory backend with the launch, tray, mini-window and
// full-screen pieces installed. No idle thread runs, so the only threads that
// wait on the fake clock are the ones a test starts.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "plinkard/backend/backend.hpp"
#include "plinkard/core/commands.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/launch.hpp"
#include "plinkard/surfaces/mini_shape.hpp"
#include "plinkard/surfaces/surfaces.hpp"

namespace plinkard::shell::testing {

using fw::Json;
using fw::memory::MemoryPlatform;
using namespace std::chrono_literals;
using namespace plinkard::surfaces;

inline std::string next_identifier() {
  static std::atomic<int> n{0};
  return "test.shell." + std::to_string(++n);
}

struct Shell {
  // `extra` installs further command bodies.
  explicit Shell(const std::function<void(core::CommandBodies&)>& extra = {}) {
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
    install_launch_commands(*bodies);
    if (extra) extra(*bodies);
    std::shared_ptr<const core::CommandBodies> cb = bodies;
    b.invoke_handler([cb](fw::AppHandle& app, fw::Invocation& call) { return core::dispatch_command(app, call, cb); });
    fw::Context c;
    c.identifier = next_identifier();
    fw::WindowOptions main{"main"};
    main.visible = false;
    main.size = fw::LogicalSize{1200, 800};
    c.windows.push_back(main);
    auto built = b.build(std::move(c), {"prog"}, "/");
    EXPECT_TRUE(built.ok());
    handle = std::move(built.value());
    app = handle->shared_handle();
    install_mini_shape_hooks(app->state<Surfaces>().hooks);
    EXPECT_TRUE(platform.start(nullptr).ok());
  }
  ~Shell() {
    launch_timers(*app).cancel_all();
    // A timer whose job had already begun may still be posting to the loop:
    // serve it until it has finished, before the app goes away under it.
    platform.pump_until([&] { return launch_timers(*app).running() == 0; });
    stop_deadlines(*app);
    app->request_exit(0);
    platform.pump_until([&] { return platform.exit_code().has_value(); });
  }

  std::pair<bool, Json> call(const std::string& label, const std::string& command, const std::string& args = "{}") {
    return platform.invoke(label, command, args);
  }
  bool until(const std::function<bool()>& pred) { return platform.pump_until(pred); }
  int phase() { return app->state<Launch>().phase.load(); }
  fw::memory::WindowState window(const std::string& label) { return *platform.window_state(label); }
  std::vector<fw::memory::Call> calls(const std::string& label, const std::string& op) {
    std::vector<fw::memory::Call> out;
    for (auto& c : platform.calls(label))
      if (c.op == op) out.push_back(c);
    return out;
  }
  std::size_t count(const std::string& label, const std::string& op) { return calls(label, op).size(); }

  // Moves the fake clock and waits (pumping the main thread) until every
  // timer that was due has done its work and the clock's waiters are back to `waiters`.
  void advance(fw::Clock::duration d, std::size_t waiters = 0) {
    platform.clock().advance(d);
    until([&] { return platform.clock().waiters() == waiters; });
    platform.pump_until([] { return false; }, 20ms);
  }

  // Runs `f` on the blocking pool and plays the window system meanwhile:
  // whenever the job sleeps on the clock, `between` runs and the clock moves by
  // `step`. `others` counts the other threads sleeping on the clock at that
  // moment (a timer that is still pending), so that their sleep is never taken
  // for the job's.
  template <class F>
  auto drive(F f, fw::Clock::duration step, const std::function<void()>& between = {},
             const std::function<std::size_t()>& others = {}) {
    auto waiters = [&] { return others ? others() : std::size_t(0); };
    auto future = app->blocking(std::move(f));
    auto& clock = platform.clock();
    auto ready = [&] { return future.wait_for(0s) == std::future_status::ready; };
    steps = 0;
    for (;;) {
      EXPECT_TRUE(until([&] { return ready() || clock.waiters() > waiters(); }));
      if (ready()) break;
      if (between) between();
      auto before = clock.waits_started();
      clock.advance(step);
      ++steps;
      EXPECT_TRUE(until([&] { return ready() || clock.waits_started() > before; }));
    }
    return future.get();
  }

  MemoryPlatform platform;
  std::unique_ptr<fw::App> handle;
  std::shared_ptr<fw::AppHandle> app;
  int steps = 0;  // clock steps of the last drive
};

// The bounding box of a region polygon: left, top, right, bottom.
inline std::array<std::int32_t, 4> bounds(const std::vector<fw::PhysicalPosition>& polygon) {
  std::array<std::int32_t, 4> b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (auto& p : polygon) {
    b[0] = std::min(b[0], p.x);
    b[1] = std::min(b[1], p.y);
    b[2] = std::max(b[2], p.x);
    b[3] = std::max(b[3], p.y);
  }
  return b;
}

}  // namespace plinkard::shell::testing
