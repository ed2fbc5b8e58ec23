// 60 frames a second for 10 seconds through the service's output reader to
// "main" and "mini" (both shown): the reader thread's CPU time per frame.
// Usage: bench_frames [seconds] (default 10)
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/reader.hpp"
#include "plinkard/framework/memory.hpp"

using namespace plinkard;
using fw::Json;

namespace {

double thread_cpu_seconds(pthread_t t) {
  clockid_t id;
  timespec ts{};
  if (pthread_getcpuclockid(t, &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::string frame_line(int k, bool waveform) {
  Json bands = Json::array(), wave = Json::array();
  for (int i = 0; i < 64; ++i) bands.push_back(std::round(1000 * (0.5 + 0.5 * std::sin(k * 0.1 + i))) / 1000);
  if (waveform)
    for (int i = 0; i < 256; ++i) wave.push_back(std::round(1000 * std::sin(k * 0.3 + i * 0.05)) / 1000);
  Json data = {{"source", "spotify"}, {"timestamp", 1700000000000LL + k * 16}, {"bands", bands}};
  if (waveform) data["waveform"] = wave;
  return Json{{"v", 1}, {"event", "frame"}, {"data", data}}.dump() + "\n";
}

struct Run {
  int frames = 0;
  double cpu_us_per_frame = 0;
  std::size_t delivered = 0;
};

// The floor: a bare thread that reads the same lines and only counts them.
double bare_read_us(double seconds, bool waveform) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) std::exit(1);
  std::atomic<int> lines{0};
  std::thread reader([&] {
    char buf[8192];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
      for (ssize_t i = 0; i < n; ++i) lines.fetch_add(buf[i] == '\n', std::memory_order_relaxed);
  });
  double cpu0 = thread_cpu_seconds(reader.native_handle());
  int total = int(seconds * 60);
  auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < total; ++k) {
    std::string line = frame_line(k, waveform);
    if (::write(fds[1], line.data(), line.size()) != ssize_t(line.size())) break;
    std::this_thread::sleep_until(start + std::chrono::microseconds(k * 1000000LL / 60));
  }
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
  auto pipe = std::make_shared<backend::CommandPipe>(app.clock());
  backend::ReaderContext ctx{&app,
                             &b,
                             pipe,
                             "3f0c5b5e-6a0e-4c1a-9d55-0c6f0e5b1a2b",
                             std::make_shared<std::atomic<bool>>(false),
                             std::make_shared<backend::LastErrorLine>()};
  int read_fd = fds[0];
  std::thread reader([&] {
    backend::BufferedReader r = backend::BufferedReader::from_fd(read_fd);
    backend::pipe_reader_loop(ctx, r);
  });
  double cpu0 = thread_cpu_seconds(reader.native_handle());
  int total = int(seconds * 60);
  auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < total; ++k) {
    std::string line = frame_line(k, waveform);
    if (::write(fds[1], line.data(), line.size()) != ssize_t(line.size())) break;
    std::this_thread::sleep_until(start + std::chrono::microseconds(k * 1000000LL / 60));
  }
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
  auto pipe = std::make_shared<backend::CommandPipe>(app.clock());
  backend::ReaderContext ctx{&app,
                             &b,
                             pipe,
                             "3f0c5b5e-6a0e-4c1a-9d55-0c6f0e5b1a2b",
                             std::make_shared<std::atomic<bool>>(false),
                             std::make_shared<backend::LastErrorLine>()};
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
  auto backend = backend::new_backend({});
  backend->hooks.mini_allowed = [](fw::AppHandle&) { return true; };
  backend->hooks.mini_wants_frames = [](fw::AppHandle&) { return true; };
  fw::Builder builder(platform);
  builder.manage(backend);
  fw::Context ctx;
  ctx.windows.push_back(fw::WindowOptions{"main"});
  ctx.windows.push_back(fw::WindowOptions{"mini"});
  auto app = builder.build(ctx, {}, "/");
  if (!app.ok()) return 1;
  std::printf(
      "bench_frames: 60 frames/s for %.0f s to \"main\" and \"mini\" (target: < 50 us of shell CPU per frame)\n",
      seconds);
  for (bool waveform : {false, true}) {
    Run r = run(platform, app.value()->handle(), *backend, seconds, waveform);
    std::printf("%-28s frames %5d  delivered %5zu  shell CPU per frame %7.1f us\n",
                waveform ? "64 bands + 256 waveform" : "64 bands", r.frames, r.delivered, r.cpu_us_per_frame);
    platform.clear_log();
    std::printf("%-28s handling a read line only     %7.1f us\n", "",
                handling_only_us(app.value()->handle(), *backend, waveform));
    std::printf("%-28s floor: bare read loop         %7.1f us\n", "", bare_read_us(seconds, waveform));
  }
  return 0;
}
