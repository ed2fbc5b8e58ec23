// Requests per second and round trips through send_controller_request, against
// the same echo peer driven by a bare line loop with no shell logic.
// Usage: bench_pipe [requests] (default 100000)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "plinkard/backend/backend.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/os/os.hpp"
#include "plinkard/os/process.hpp"

using namespace plinkard;
using Clock = std::chrono::steady_clock;

struct Figures {
  double rps = 0, p50_us = 0, p99_us = 0;
};

// Sorts the caller's samples in place and picks percentiles by index: of 100000 samples, p50 is
// element 50000 and p99 is element 99000.
Figures summarize(std::vector<double>& us, double seconds) {
  std::sort(us.begin(), us.end());
  Figures f;
  f.rps = double(us.size()) / seconds;
  f.p50_us = us[us.size() / 2];
  f.p99_us = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  return f;
}

os::SpawnRequest peer() { return {PLINKARD_ECHO_PEER, {}, "/", os::current_environment()}; }

// The floor: one thread writes numbered lines while at most `depth` are out,
// another reads the replies.
Figures floor_loop(int total, int depth) {
  auto child = os::ChildProcess::spawn(peer());
  if (!child) {
    std::fprintf(stderr, "echo peer: %s\n", child.error().c_str());
    std::exit(1);
  }
  os::Fd in = child.value()->take_stdin(), out = child.value()->take_stdout();
  // Both vectors are indexed by request id and sized before the reader starts, so neither thread
  // ever moves them. Samples are stored by id, whatever the order of the replies.
  std::vector<Clock::time_point> sent(static_cast<std::size_t>(total));
  std::vector<double> us(static_cast<std::size_t>(total));
  std::mutex m;
  std::condition_variable cv;
  int outstanding = 0;
  auto start = Clock::now();
  std::thread reader([&] {
    std::string buf;
    char chunk[65536];
    int got = 0;
    while (got < total) {
      ssize_t n = ::read(out.get(), chunk, sizeof chunk);
      if (n <= 0) break;
      buf.append(chunk, std::size_t(n));
      std::size_t s = 0;
      for (std::size_t nl; (nl = buf.find('\n', s)) != std::string::npos; s = nl + 1) {
        // Steps over the six characters before the id's digits; atoi stops at the closing quote,
        // so an id of "42" gives k = 42.
        std::size_t id = buf.find("\"id\":\"", s) + 6;
        int k = std::atoi(buf.c_str() + id);
        us[std::size_t(k)] = std::chrono::duration<double, std::micro>(Clock::now() - sent[std::size_t(k)]).count();
        ++got;
        // The writer tests outstanding under the same mutex, so it cannot miss a reply between its
        // check and its wait.
        std::lock_guard<std::mutex> g(m);
        --outstanding;
        cv.notify_one();
      }
      // A reply cut off by the end of the chunk stays in buf until the rest arrives.
      buf.erase(0, s);
    }
  });
  for (int k = 0; k < total; ++k) {
    {
      std::unique_lock<std::mutex> l(m);
      // Holds the writer back until a slot is free. At depth 1 each request waits for the reply to
      // the one before; at 64 the writer can run ahead by 64 lines.
      cv.wait(l, [&] { return outstanding < depth; });
      ++outstanding;
    }
    std::string line =
        "{\"id\":\"" + std::to_string(k) + "\",\"method\":\"state.get\",\"params\":{},\"token\":\"t\",\"v\":1}\n";
    // Stamped before the write, so the time includes the write itself and is set before a reply
    // can come.
    sent[std::size_t(k)] = Clock::now();
    if (!os::write_all(in.get(), line.data(), line.size())) break;
  }
  // Joining first makes the elapsed time run to the last reply, not just to the last write.
  reader.join();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Closes the peer's input, which it reads as end of file and exits on.
  in.reset();
  return summarize(us, seconds);
}

// Has depth threads that each make one blocking request at a time, so at most depth are in flight,
// matching the floor's limit.
Figures shell_loop(fw::AppHandle& app, backend::Backend& b, int total, int depth) {
  fw::SteadyClock clock;
  // The launch takes the clock's address; as a local declared before the session, the clock
  // outlives it.
  backend::SessionLaunch launch{peer(), os::uuid_v4(), os::uuid_v4(), &clock};
  auto session = backend::launch_session(b, app, launch);
  if (!session) {
    std::fprintf(stderr, "session: %s\n", session.error().c_str());
    std::exit(1);
  }
  std::vector<std::vector<double>> per(static_cast<std::size_t>(depth));
  std::atomic<int> failures{0};
  auto start = Clock::now();
  std::vector<std::thread> callers;
  for (int t = 0; t < depth; ++t)
    callers.emplace_back([&, t] {
      // Spreads the remainder over the first threads: 100000 requests over 64 threads is 1562 each
      // with 32 left, so threads 0 to 31 make 1563.
      int n = total / depth + (t < total % depth ? 1 : 0);
      // Each thread appends only to its own vector, so samples need no lock; reserving keeps
      // reallocation out of the loop.
      per[std::size_t(t)].reserve(std::size_t(n));
      for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        auto r = backend::send_controller_request(**session, "state.get", fw::Json::object());
        per[std::size_t(t)].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (!r) failures.fetch_add(1);
      }
    });
  for (auto& c : callers) c.join();
  // Taken before the session is stopped, so teardown does not count towards the rate.
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  (void)backend::stop_session(**session, nullptr);
  if (failures.load()) std::fprintf(stderr, "%d requests failed\n", failures.load());
  std::vector<double> us;
  // Merges the threads' samples after the join, since percentiles must come from the whole set and
  // not from per-thread figures.
  for (auto& p : per) us.insert(us.end(), p.begin(), p.end());
  return summarize(us, seconds);
}

int main(int argc, char** argv) {
  int total = argc > 1 ? std::atoi(argv[1]) : 100000;
  fw::memory::MemoryPlatform platform;
  auto backend = backend::new_backend({});
  fw::Builder builder(platform);
  builder.manage(backend);
  fw::Context ctx;
  ctx.windows.push_back(fw::WindowOptions{"main"});
  auto app = builder.build(ctx, {}, "/");
  if (!app.ok()) return 1;
  std::printf("bench_pipe: %d requests to an echo peer (target: >= 50000 req/s, <= 1.5x the floor's time)\n", total);
  std::printf("%-8s %-6s %12s %10s %10s\n", "in-flight", "loop", "req/s", "p50 us", "p99 us");
  // Each depth gets a fresh peer for the floor and another for the shell. Both handle the same
  // number of requests, so the ratio of rates is also the ratio of times: 90000 against 60000
  // req/s prints 1.50, the shell taking one and a half times as long.
  for (int depth : {1, 16, 64}) {
    Figures f = floor_loop(total, depth);
    Figures s = shell_loop(app.value()->handle(), *backend, total, depth);
    std::printf("%-9d %-6s %12.0f %10.1f %10.1f\n", depth, "floor", f.rps, f.p50_us, f.p99_us);
    std::printf("%-9d %-6s %12.0f %10.1f %10.1f   ratio %.2f\n", depth, "shell", s.rps, s.p50_us, s.p99_us,
                f.rps / s.rps);
  }
  backend::wait_for_pipe_threads(*backend, std::chrono::seconds(5));
  return 0;
}
