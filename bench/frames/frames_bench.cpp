// 60 frames a second for 10 seconds through the service's output reader to
// "main" and "mini" as the program delivers them: real GTK windows whose
// WebKitGTK pages take the messages (both shown, the mini player's policy on
// and its own checks asked as the program asks them). Prints the reader
// thread's CPU time per frame beside a bare thread reading the same lines, as
// a ratio with its target, and what both pages counted.
// Usage: bench/frames/run [seconds] (on a display; default 10)
#include <brotli/encode.h>
#include <fcntl.h>
#include <pthread.h>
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
#include "plinkard/framework/gtk.hpp"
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

bool until(const std::function<bool()>& ok, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// ---- the windows -----------------------------------------------------------

// A page that holds still: what it costs to take a message is the page-frame
// benchmark's; here only the shell's side is measured.
const char* kPage =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>frames</title></head>"
    "<body style=\"background:#0e1015\"></body></html>";

std::string packed_page() {
  std::string text(kPage), out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  size_t size = out.size();
  BrotliEncoderCompress(9, 22, BROTLI_MODE_TEXT, text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

fw::Context bench_context(const std::string& packed, std::vector<fw::Asset>& assets) {
  assets = {fw::Asset{"index.html",
                      "text/html",
                      {reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()},
                      std::string(kPage).size()}};
  fw::Context c;
  c.product_name = "bench_frames";
  c.identifier = "com.quorvane.bench-frames";
  c.version = "1.0.0";
  c.security_policy = "default-src 'self'";
  c.assets.entries = assets;
  int x = 0;
  for (const char* label : {"main", "mini"}) {
    fw::WindowOptions o{label};
    o.size = fw::LogicalSize{480, 320};
    o.position = fw::LogicalPosition{double(x), 0};
    o.focus = false;
    c.windows.push_back(o);
    x += 500;
  }
  return c;
}

fw::Result<Json> page(fw::Window& w, const std::string& body) {
  return fw::gtk::evaluate_in_page_wait(w, body, std::chrono::seconds(30));
}

// Frames each page has taken, counted by its channel's message listeners.
long page_frames(fw::Window& w) {
  auto r = page(w, "return window.__frames || 0;");
  return r && r->is_number() ? r->get<long>() : -1;
}

bool count_frames(fw::Window& w) {
  auto loaded = until(
      [&] {
        auto r = page(w,
                      "return location.href === 'plinkard://localhost/index.html' && !!window.__PLINKARD__ &&"
                      "document.readyState === 'complete';");
        return r && *r == true;
      },
      std::chrono::seconds(60));
  if (!loaded) return false;
  auto r = page(w,
                "window.__frames = 0;"
                "window.__PLINKARD__.messages.addEventListener('message', (e) => {"
                "  const d = e.data;"
                "  if (d && (d.plinkard === 'controller-frame' || d.plinkard === 'controller-frame-mini') && "
                "      d.payload && d.payload.frame) window.__frames++;"
                "});"
                "return true;");
  return r && *r == true;
}

// ---- the rounds ------------------------------------------------------------

// What the output reader of one session holds: its pipe, token, stop flag and last error line.
backend::ReaderContext reader_context(fw::AppHandle& app, backend::Backend& b) {
  return backend::ReaderContext{&app,
                                &b,
                                std::make_shared<backend::CommandPipe>(app.clock()),
                                "3f0c5b5e-6a0e-4c1a-9d55-0c6f0e5b1a2b",
                                std::make_shared<std::atomic<bool>>(false),
                                std::make_shared<backend::LastErrorLine>()};
}

struct Windows {
  fw::WindowPtr main, mini;
  long taken() const { return page_frames(*main) + page_frames(*mini); }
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
  pthread_setname_np(reader.native_handle(), "bare-reader");
  double cpu0 = thread_cpu_seconds(reader.native_handle());
  int total = write_frames(fds[1], seconds, waveform);
  until([&] { return lines.load() >= total; }, std::chrono::seconds(5));
  double cpu1 = thread_cpu_seconds(reader.native_handle());
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  return (cpu1 - cpu0) * 1e6 / total;
}

struct Run {
  int frames = 0;
  double cpu_us_per_frame = 0;
  double main_us_per_frame = 0;  // the main thread's, which runs the calls into the pages
  long delivered = 0;
};

pthread_t g_main_thread;

Run run(fw::AppHandle& app, backend::Backend& b, const Windows& w, double seconds, bool waveform) {
  long before = w.taken();
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) std::exit(1);
  backend::ReaderContext ctx = reader_context(app, b);
  int read_fd = fds[0];
  std::thread reader([&] {
    backend::BufferedReader r = backend::BufferedReader::from_fd(read_fd);
    backend::pipe_reader_loop(ctx, r);
  });
  pthread_setname_np(reader.native_handle(), "frame-reader");
  double cpu0 = thread_cpu_seconds(reader.native_handle()), main0 = thread_cpu_seconds(g_main_thread);
  int total = write_frames(fds[1], seconds, waveform);
  // The last frame is handled well within this; the pages are asked what
  // they took only after the clocks are read, so that asking is not counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  double cpu1 = thread_cpu_seconds(reader.native_handle()), main1 = thread_cpu_seconds(g_main_thread);
  long delivered = 0;
  until([&] { return (delivered = w.taken() - before) >= long(total) * 2; }, std::chrono::seconds(10));
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  return Run{total, (cpu1 - cpu0) * 1e6 / total, (main1 - main0) * 1e6 / total, delivered};
}

// The same handling without the pipe: what the line costs once it is read.
double handling_only_us(fw::AppHandle& app, backend::Backend& b, const Windows& w, bool waveform) {
  backend::ReaderContext ctx = reader_context(app, b);
  std::string line = frame_line(1, waveform);
  const int n = 2000;
  long before = w.taken();
  double cpu0 = thread_cpu_seconds(pthread_self());
  for (int i = 0; i < n; ++i) backend::handle_service_line(ctx, line);
  double us = (thread_cpu_seconds(pthread_self()) - cpu0) * 1e6 / n;
  until([&] { return w.taken() - before >= long(n) * 2; }, std::chrono::seconds(30));  // let the pages catch up
  return us;
}

int drive(fw::AppHandle& app, backend::Backend& b, double seconds) {
  Windows w{app.get_window("main"), app.get_window("mini")};
  if (!w.main || !w.mini || !count_frames(*w.main) || !count_frames(*w.mini)) {
    std::fprintf(stderr, "bench_frames: the pages did not load\n");
    return 1;
  }
  // The mini player as the program has it, its policy on and its window
  // claimed, and the program's own checks of it.
  (void)surfaces::set_policy(app, true, std::nullopt);  // there is no tray menu to put it in
  auto revision = surfaces::policy_revision_if_enabled(app);
  if (!revision || !surfaces::claim_instance(app, *revision, true)) return 1;
  b.hooks.mini_allowed = [](fw::AppHandle& a) { return surfaces::mini_allowed(a); };
  b.hooks.mini_wants_frames = surfaces::mini_frames_check(app);
  if (!b.hooks.mini_wants_frames(app)) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the windows settle
  // The pages say whether they take messages through the extension soon after they load.
  const bool by_extension = until(
      [&] { return fw::gtk::page_messages_by_extension(*w.main) && fw::gtk::page_messages_by_extension(*w.mini); },
      std::chrono::seconds(3));

  constexpr int kRounds = 10;
  std::printf(
      "bench_frames: 60 frames/s for %.0f s to the GTK windows \"main\" and \"mini\" (their pages take them %s): "
      "the reader thread's CPU per frame, medians of %d rounds\n",
      seconds, by_extension ? "through the extension" : "as scripts", kRounds);
  std::printf("%-24s %10s %10s %8s %8s %11s %12s %9s\n", "frame", "floor us", "shell us", "ratio", "target",
              "delivered", "hot line us", "main us");
  bool met = true;
  // Floor and shell take turns in short rounds, so a busy machine weighs on both.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (bool waveform : {false, true}) {
    std::vector<double> floors, shells, ratios, mains;
    long delivered = 0;
    int frames = 0;
    for (int k = 0; k < kRounds; ++k) {
      floors.push_back(bare_read_us(seconds / kRounds, waveform));
      Run r = run(app, b, w, seconds / kRounds, waveform);
      shells.push_back(r.cpu_us_per_frame);
      mains.push_back(r.main_us_per_frame);
      // Each round against the floor measured just before it, so a change of
      // load between rounds weighs on both sides of a ratio.
      ratios.push_back(r.cpu_us_per_frame / floors.back());
      delivered += r.delivered;
      frames += r.frames;
    }
    double hot = handling_only_us(app, b, w, waveform);
    double floor = median(floors), shell = median(shells), ratio = median(ratios);
    double target = waveform ? 2.0 : 1.5;
    bool both = delivered == long(frames) * 2;
    met = met && ratio <= target && both;
    std::printf("%-24s %10.1f %10.1f %8.2f %8s %5ld/%-5d %12.1f %9.1f\n",
                waveform ? "64 bands + 256 waveform" : "64 bands", floor, shell, ratio,
                waveform ? "<= 2.00" : "<= 1.50", delivered, frames * 2, hot, median(mains));
  }
  std::printf(
      "floor: a bare thread reading the same lines; ratio: the median of the rounds' ratios; delivered: frames "
      "counted by both pages; hot line: one line handled again and again; main: the main thread's CPU per frame "
      "(the calls into both pages), no target\n%s\n",
      met ? "targets met" : "targets NOT met");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_main_thread = pthread_self();
  double seconds = argc > 1 ? std::atof(argv[1]) : 10;
  auto platform = fw::gtk::make_platform(argc, argv);
  auto backend = backend::new_backend({});
  fw::Builder builder(*platform);
  builder.manage(backend)
      .manage(surfaces::new_surfaces())
      .manage(surfaces::new_deadlines())
      .manage(surfaces::new_owner())
      .manage(surfaces::new_mini());
  const std::string packed = packed_page();
  std::vector<fw::Asset> assets;
  auto app = builder.build(bench_context(packed, assets), {}, "/");
  if (!app.ok() || !app.value()) {
    std::fprintf(stderr, "bench_frames: %s\n", app.ok() ? "another copy runs" : app.error().c_str());
    return 1;
  }
  int code = 1;
  app.value()->run([&](fw::AppHandle& a, fw::RunEvent& ev) {
    if (ev.kind != fw::RunEventKind::Ready) return;
    std::thread([&a, &code, b = backend.get(), seconds] {
      code = drive(a, *b, seconds);
      a.request_exit(code);
    }).detach();
  });
  std::fflush(nullptr);
  _exit(code);
}
