// The frame-demand watcher with "main" hidden and the mini player minimised,
// for 10 seconds of real time: the frames the service still produces after
// the watcher's first pass (target: zero) and the watcher's CPU time.
// The service is a model on the real request pipe: it makes 60 frames a
// second while frames are wanted, as the stand-in does.
// Usage: bench_frame_demand [seconds] (default 10)
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/frame_demand.hpp"
#include "plinkard/backend/pipe.hpp"
#include "plinkard/framework/memory.hpp"

#include "../common/measure.hpp"

using namespace plinkard;
using bench::thread_cpu_seconds;
using namespace std::chrono_literals;
using fw::Json;

namespace {

// Measures whether frame production stops while no window can be seen. Each run builds an
// in-memory app and joins three threads through one command pipe: the watcher sends its demand, a
// service thread answers and stores it, and a producer ticks at a fixed rate and counts a frame
// while demand is on. The first request divides the two frame counts. Counters are atomics shared
// by the threads and are copied into the result once all three have been joined.
struct Figures {
  int requests = 0;
  long frames_after_first_pass = 0;
  long frames_before = 0;
  double watcher_cpu_ms = 0;
  int passes = 0;
};

Figures run(double seconds, bool main_minimised) {
  fw::memory::MemoryPlatform platform;
  auto backend = backend::new_backend({});
  // The mini player's own check is held at true, so it gives no reason of its own to stop the
  // frames.
  backend->hooks.mini_wants_frames = [](fw::AppHandle&) { return true; };
  fw::Builder builder(platform);
  builder.manage(backend);
  fw::Context ctx;
  ctx.identifier = "bench.frame-demand";
  ctx.windows.push_back(fw::WindowOptions{"main"});
  ctx.windows.push_back(fw::WindowOptions{"mini"});
  auto built = builder.build(ctx, {}, "/");
  if (!built.ok()) std::exit(1);
  fw::AppHandle& app = built.value()->handle();
  // With main_minimised false the window is neither visible nor minimised; with true it is both,
  // so the two runs cover separate states.
  platform.edit_window("main", [&](auto& w) { w.visible = main_minimised, w.minimized = main_minimised; });
  platform.edit_window("mini", [](auto& w) { w.visible = true, w.minimized = true; });

  auto session = std::make_shared<backend::ServiceSession>();
  session->session_id = "3f0c5b5e-6a0e-4c1a-9d55-0c6f0e5b1a2b";
  session->token = "0d7e1f3a-2b4c-4d5e-8f60-718293a4b5c6";
  // The watcher waits and its requests expire on the real clock, as in the program.
  fw::SteadyClock clock;
  session->pipe = std::make_shared<backend::CommandPipe>(clock);

  Figures f;
  std::atomic<bool> wanted{true}, asked{false}, done{false};
  std::atomic<long> frames{0}, frames_after{0};
  std::atomic<int> requests{0};
  std::thread service([&] {
    while (auto line = backend::pipe_next_outgoing(*session->pipe)) {
      Json r = Json::parse(*line);
      // Stored before asked is set, so a thread that sees asked as true also sees the new demand.
      wanted = r["params"]["enabled"].get<bool>();
      requests.fetch_add(1);
      asked = true;
      if (auto slot = backend::pipe_take_pending(*session->pipe, r["id"]))
        (void)slot->put(Json{{"enabled", wanted.load()}});
    }
  });
  std::thread producer([&] {
    auto next = std::chrono::steady_clock::now();
    while (!done) {
      // The next tick is counted from the previous deadline, not from the wake-up, so late
      // wake-ups don't lower the rate. The step is 16666 us, about 600 ticks in 10 s.
      next += std::chrono::microseconds(1000000 / 60);
      std::this_thread::sleep_until(next);
      if (wanted) (asked ? frames_after : frames).fetch_add(1);
    }
  });
  std::atomic<int> passes{0};
  fw::Sleeper sleeper(clock);
  std::thread watcher([&] {
    // Stands in for the watcher's sleep: each call counts as one pass, and once done is set it
    // answers false without sleeping.
    backend::run_frame_demand(app, session, [&](fw::Clock::duration d) {
      passes.fetch_add(1);
      return !done && sleeper.sleep_for(d);
    });
  });
  double cpu0 = thread_cpu_seconds(watcher.native_handle());
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  // Read before shutdown begins, while the thread still exists: its handle can't be used after the
  // join, and the cost of stopping stays out of the figure.
  double cpu1 = thread_cpu_seconds(watcher.native_handle());
  // Set before the sleeper is cancelled, so a watcher woken by that finds done already true.
  done = true;
  sleeper.cancel();
  backend::pipe_disconnect(*session->pipe, std::nullopt, "done");
  watcher.join();
  service.join();
  producer.join();
  f.requests = requests.load();
  f.frames_before = frames.load();
  f.frames_after_first_pass = frames_after.load();
  f.watcher_cpu_ms = (cpu1 - cpu0) * 1e3;
  f.passes = passes.load();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that isn't a number reads as 0, which leaves no measured span.
  double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  std::printf("bench_frame_demand: every window hidden or minimised for %.0f s, a service of 60 frames/s\n", seconds);
  std::printf("  (target: no frames after the watcher's first pass)\n");
  for (bool minimised : {false, true}) {
    Figures f = run(seconds, minimised);
    // The last figure turns ms into us per pass: 2 ms over 100 passes prints 20.0. With no passes
    // it prints 0.
    std::printf(
        "%-24s frames.demand sent %d  frames before the first pass %3ld  after %3ld  watcher passes %4d  "
        "watcher CPU %6.2f ms (%5.1f us a pass)\n",
        minimised ? "main minimised:" : "main hidden:", f.requests, f.frames_before, f.frames_after_first_pass,
        f.passes, f.watcher_cpu_ms, f.passes ? f.watcher_cpu_ms * 1e3 / f.passes : 0.0);
  }
  return 0;
}
