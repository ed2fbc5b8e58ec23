// 60 frames a second for 10 seconds through the service's output reader to
// "main" and "mini" (both shown, the mini player's policy on and its own
// checks asked as the program asks them): the reader thread's CPU time per
// frame, beside a bare thread reading the same lines, as a ratio with its target.
// Usage: bench_frames [seconds] (default 10)
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/reader.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/surfaces/surfaces.hpp"

#include "../common/measure.hpp"

using namespace plinkard;
using bench::thread_cpu_seconds;
using fw::Json;

namespace {

std::string frame_line(int k, bool waveform) {
  Json bands = Json::array(), wave = Json::array();
  for (int i = 0; i < 64; ++i) bands.push_back(std::round(1000 * (0.5 + 0.5 * std::sin(k * 0.1 + i))) / 1000);
  if (waveform)
    for (int i = 0; i < 256; ++i) wave.push_back(std::round(1000 * std::sin(k * 0.3 + i * 0.05)) / 1000);
  Json data = {{"source", "spotify"}, {"timestamp", 1700000000000LL + k * 16}, {"bands", bands}};
  if (waveform) data["waveform"] = wave;
  return Json{{"v", 1}, {"event", "frame"}, {"data", data}}.dump() + "\n";
}

// Writes frames at 60 a second for `seconds`; answers how many it meant to write.
int write_frames(int fd, double seconds, bool waveform) {
  int total = int(seconds * 60);
  auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < total; ++k) {
    std::string line = frame_line(k, waveform);
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) break;
    std::this_thread::sleep_until(start + std::chrono::microseconds(k * 1000000LL / 60));
  }
  return total;
}

// What the output reader of one session holds: its pipe, token, stop flag and last error line.
backend::ReaderContext reader_context(fw::AppHandle& app, backend::Backend& b) {
  return backend::ReaderContext{&app,
                                &b,
                                std::make_shared<backend::CommandPipe>(app.clock()),
                                "3f0c5b5e-6a0e-4c1a-9d55-0c6f0e5b1a2b",
                                std::make_shared<std::atomic<bool>>(false),
                                std::make_shared<backend::LastErrorLine>()};
}

struct Run {
  int frames = 0;
  double cpu_us_per_frame = 0;
  std::size_t delivered = 0;
};

// The floor: a bare thread that reads the same lines the way the output
// reader does (its buffered reader, the line limit, one line buffer) and only
// counts them.
double bare_read_us(double seconds, bool waveform) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) std::exit(1);
  std::atomic<int> lines{0};
  int read_fd = fds[0];
  std::thread reader([&] {
    backend::BufferedReader r = backend::BufferedReader::from_fd(read_fd);
    std::string line;
    while (backend::read_limited_line(r, backend::kMaxMessageBytes, line) == backend::LineRead::Line)
      lines.store(lines.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  });
  double cpu0 = thread_cpu_seconds(reader.native_handle());
  int total = write_frames(fds[1], seconds, waveform);
  fw::memory::eventually([&] { return lines.load() >= total; }, std::chrono::seconds(5));
  double cpu1 = thread_cpu_seconds(reader.native_handle());
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  return (cpu1 - cpu0) * 1e6 / total;
}

Run run(fw::memory::MemoryPlatform& platform, fw::AppHandle& app, backend::Backend& b, double seconds, bool waveform) {
  platform.clear_log();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) std::exit(1);
  backend::ReaderContext ctx = reader_context(app, b);
  int read_fd = fds[0];
  std::thread reader([&] {
    backend::BufferedReader r = backend::BufferedReader::from_fd(read_fd);
    backend::pipe_reader_loop(ctx, r);
  });
  double cpu0 = thread_cpu_seconds(reader.native_handle());
  int total = write_frames(fds[1], seconds, waveform);
  // Let the reader finish the last lines before its clock is read.
  fw::memory::eventually([&] { return platform.posted().size() >= std::size_t(total) * 2; }, std::chrono::seconds(5));
  double cpu1 = thread_cpu_seconds(reader.native_handle());
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  return Run{total, (cpu1 - cpu0) * 1e6 / total, platform.posted().size()};
}

// The same handling without the pipe: what the line costs once it is read.
double handling_only_us(fw::AppHandle& app, backend::Backend& b, bool waveform) {
  backend::ReaderContext ctx = reader_context(app, b);
  std::string line = frame_line(1, waveform);
  const int n = 2000;
  double cpu0 = thread_cpu_seconds(pthread_self());
  for (int i = 0; i < n; ++i) backend::handle_service_line(ctx, line);
  return (thread_cpu_seconds(pthread_self()) - cpu0) * 1e6 / n;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  fw::memory::MemoryPlatform platform;
  // A page lets each message go once it has it; kept, thousands of texts
  // would charge the reader with fresh memory a real window never asks for.
  platform.keep_posted_texts(false);
  auto backend = backend::new_backend({});
  fw::Builder builder(platform);
  builder.manage(backend)
      .manage(surfaces::new_surfaces())
      .manage(surfaces::new_deadlines())
      .manage(surfaces::new_owner())
      .manage(surfaces::new_mini());
  fw::Context ctx;
  ctx.windows.push_back(fw::WindowOptions{"main"});
  ctx.windows.push_back(fw::WindowOptions{"mini"});
  auto app = builder.build(ctx, {}, "/");
  if (!app.ok()) return 1;
  // The mini player as the program has it, its policy on and its window
  // claimed, and the program's own checks of it.
  fw::AppHandle& handle = app.value()->handle();
  (void)surfaces::set_policy(handle, true, std::nullopt);  // there is no tray menu to put it in
  auto revision = surfaces::policy_revision_if_enabled(handle);
  if (!revision || !surfaces::claim_instance(handle, *revision, true)) return 1;
  backend->hooks.mini_allowed = [](fw::AppHandle& a) { return surfaces::mini_allowed(a); };
  backend->hooks.mini_wants_frames = surfaces::mini_frames_check(handle);
  if (!backend->hooks.mini_wants_frames(handle)) return 1;
  constexpr int kRounds = 10;
  std::printf(
      "bench_frames: 60 frames/s for %.0f s to \"main\" and \"mini\": the reader thread's CPU per frame, "
      "medians of %d rounds\n",
      seconds, kRounds);
  std::printf("%-24s %10s %10s %8s %8s %10s %12s\n", "frame", "floor us", "shell us", "ratio", "target", "delivered",
              "hot line us");
  bool met = true;
  // Floor and shell take turns in short rounds, so a busy machine weighs on both.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (bool waveform : {false, true}) {
    std::vector<double> floors, shells, ratios;
    std::size_t delivered = 0;
    int frames = 0;
    for (int k = 0; k < kRounds; ++k) {
      floors.push_back(bare_read_us(seconds / kRounds, waveform));
      Run r = run(platform, handle, *backend, seconds / kRounds, waveform);
      shells.push_back(r.cpu_us_per_frame);
      ratios.push_back(r.cpu_us_per_frame / floors.back());
      delivered += r.delivered;
      frames += r.frames;
    }
    platform.clear_log();
    double hot = handling_only_us(handle, *backend, waveform);
    double floor = median(floors), shell = median(shells);
    double target = waveform ? 2.0 : 1.5;
    // Each round against the floor measured just before it, so a change of
    // load between rounds weighs on both sides of a ratio.
    double ratio = median(ratios);
    bool both = delivered == std::size_t(frames) * 2;
    met = met && ratio <= target && both;
    std::printf("%-24s %10.1f %10.1f %8.2f %8s %5zu/%-4d %12.1f\n", waveform ? "64 bands + 256 waveform" : "64 bands",
                floor, shell, ratio, waveform ? "<= 2.00" : "<= 1.50", delivered, frames * 2, hot);
  }
  std::printf(
      "floor: a bare thread reading the same lines; ratio: the median of the rounds' ratios; delivered: page "
      "messages of both windows; "
      "hot line: one line handled again and again\n%s\n",
      met ? "targets met" : "targets NOT met");
  return 0;
}
