#pragma once
// The test shell: the subsystems' state and the surface commands on the memory
// backend, with what a suite needs beyond them (see ShellOptions). tests/shell
// and tests/surfaces each give it the defaults of their suite.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "plinkard/backend/backend.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/core/commands.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/launch.hpp"
#include "plinkard/surfaces/mini_shape.hpp"
#include "plinkard/surfaces/surfaces.hpp"

namespace plinkard::testing {

using fw::Json;
using fw::memory::MemoryPlatform;
using namespace std::chrono_literals;

inline std::string next_identifier() {
  static std::atomic<int> n{0};
  return "test.shell." + std::to_string(++n);
}

struct ShellOptions {
  // The launch commands and the mini window's shape hooks.
  bool launch = false;
  // The idle thread on the fake clock, the tray with its menu, and the two
  // run-event duties the surfaces rely on (a destroyed main window, exit
  // refused while it is gone). Without it no idle thread runs, so the only
  // threads that wait on the fake clock are the ones a test starts.
  bool idle = false;
  std::optional<std::string> product;                        // the context's product name
  std::function<void(commands::CommandBodies&)> extra = {};  // further command bodies
};

struct Shell {
  explicit Shell(ShellOptions options) : options_(std::move(options)) {
    using namespace plinkard::surfaces;
    fw::Builder b(platform);
    b.manage(new_launch())
        .manage(backend::new_backend({"prog"}))
        .manage(notifications::new_notifications())
        .manage(new_surfaces())
        .manage(new_deadlines())
        .manage(new_owner())
        .manage(new_mini());
    auto bodies = std::make_shared<commands::CommandBodies>();
    install_surface_commands(*bodies);
    if (options_.launch) install_launch_commands(*bodies);
    if (options_.extra) options_.extra(*bodies);
    std::shared_ptr<const commands::CommandBodies> cb = bodies;
    b.invoke_handler([cb](fw::AppHandle& app, fw::Invocation& call) { return core::dispatch_command(app, call, cb); });
    if (options_.idle) {
      b.setup([](fw::AppHandle& app) -> fw::Status {
        fw::Status started = start_idle_thread(app);
        if (!started) return started;
        auto menu = app.create_menu({{"show", "Open Plinkard"},
                                     {"cycle", "Cycle volume"},
                                     {"mute", "Mute / restore Spotify"},
                                     {"quit", "Quit"}});
        if (!menu) return fw::error(menu.error());
        load_policy(app, *menu);
        return app.create_tray({.tooltip = "Plinkard", .menu = *menu}).ok() ? fw::Status() : fw::error("no tray");
      });
    }
    fw::Context c;
    c.identifier = next_identifier();
    c.product_name = options_.product;
    fw::WindowOptions main{"main"};
    main.visible = false;
    main.size = fw::LogicalSize{1200, 800};
    c.windows.push_back(main);
    auto built = b.build(std::move(c), {"prog"}, "/");
    EXPECT_TRUE(built.ok());
    handle = std::move(built.value());
    app = handle->shared_handle();
    if (options_.launch) install_mini_shape_hooks(app->state<Surfaces>().hooks);
    fw::RunEventHandler duties;
    if (options_.idle) {
      duties = [](fw::AppHandle& a, fw::RunEvent& ev) {
        if (ev.kind == fw::RunEventKind::WindowDestroyed && ev.label == "main") main_destroyed(a);
        if (ev.kind == fw::RunEventKind::ExitRequested && !ev.exit_code && a.state<Owner>().keep_running.load() &&
            !a.state<Owner>().quitting.load())
          ev.prevent_exit();
      };
    }
    EXPECT_TRUE(platform.start(duties).ok());
  }
  ~Shell() {
    using namespace plinkard::surfaces;
    if (options_.launch) {
      launch_timers(*app).cancel_all();
      // A timer whose job had already begun may still be posting to the loop:
      // serve it until it has finished, before the app goes away under it.
      platform.pump_until([&] { return launch_timers(*app).running() == 0; });
    }
    stop_deadlines(*app);
    if (options_.idle) join_idle_thread(*app);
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
  int phase() { return app->state<surfaces::Launch>().phase.load(); }
  fw::memory::WindowState window(const std::string& label) { return *platform.window_state(label); }
  std::vector<fw::memory::Call> calls(const std::string& label, const std::string& op) {
    std::vector<fw::memory::Call> out;
    for (auto& c : platform.calls(label))
      if (c.op == op) out.push_back(c);
    return out;
  }
  std::size_t count(const std::string& label, const std::string& op) { return calls(label, op).size(); }
  std::vector<fw::memory::Emitted> events(const std::string& label, const std::string& event) {
    std::vector<fw::memory::Emitted> out;
    for (auto& e : platform.emitted(label))
      if (e.event == event) out.push_back(e);
    return out;
  }
  bool exists(const std::string& label) { return app->get_window(label) != nullptr; }
  // The policy confirmed on by the main page, as at the start of every run.
  void enable_mini() { ok("main", "mini_policy", R"({"enabled":true})"); }
  surfaces::Owner& owner() { return app->state<surfaces::Owner>(); }

  // Moves the fake clock and lets what fell due do its work. With the idle
  // thread the main thread is pumped a while; without it, until the clock's
  // waiters are back to `waiters`.
  void advance(fw::Clock::duration d, std::size_t waiters = 0) {
    platform.clock().advance(d);
    if (options_.idle) {
      platform.pump_until([] { return false; }, 30ms);
      return;
    }
    until([&] { return platform.clock().waiters() == waiters; });
    platform.pump_until([] { return false; }, 20ms);
  }

  // Runs `f` on the blocking pool while the main thread keeps pumping.
  template <class F>
  auto on_pool(F f) {
    auto future = app->blocking(std::move(f));
    until([&] { return future.wait_for(0s) == std::future_status::ready; });
    return future.get();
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

 private:
  ShellOptions options_;
};

}  // namespace plinkard::testing
