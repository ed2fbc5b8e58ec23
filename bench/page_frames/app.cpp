// The program's side: frames posted through the shell's own delivery (the
// page-message route of the main window) into the program's page, where its
// channel parses them and hands them to the page's listeners.
#include <chrono>
#include <thread>

#include "../common/shell.hpp"
#include "frames.hpp"
#include "plinkard/backend/delivery.hpp"

using namespace plinkard;

namespace {

double now_ms() { return bench::epoch_ms(); }

long page_count(fw::Window& main) {
  auto r = bench::page(main, std::string("return ") + bench::kCountExpression + ";");
  return r && r->is_number() ? r->get<long>() : -1;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_on_main(argc, argv, [](fw::AppHandle& app, fw::Window& window) {
    auto* main = &window;
    // The service's own frames would mix in.
    (void)bench::page(*main,
                      "try { await window.__PLINKARD__.invoke('controller_request', "
                      "{ method: 'capture.configure', params: { enabled: false } }); } catch (e) {}"
                      "return true;");
    // The program's own page with a surface that holds still (the workspace
    // keeps painting under software rendering), so the figure is the channel's.
    (void)bench::page(*main, "setTimeout(() => location.replace('/index.html?surface=toast'), 0); return true;");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!bench::main_page_loaded(*main)) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    (void)bench::page(*main, std::string("window.__benchFrames = 0;"
                                         "window.__PLINKARD__.messages.addEventListener('message', (e) => {"
                                         "  const d = e.data;"
                                         "  if (d && d.plinkard === 'controller-frame' && d.payload && "
                                         "      d.payload.sessionId === '") +
                                 bench::kBenchSession +
                                 "') window.__benchFrames++;"
                                 "});"
                                 "return true;");
    double idle0 = bench::shell_and_page_cpu_ms(), t_idle = now_ms();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    double idle_rate = (bench::shell_and_page_cpu_ms() - idle0) / (now_ms() - t_idle);

    auto payload = fw::CheckedJson::check(bench::page_frame_payload());
    if (!payload) return 1;
    double c0 = bench::shell_and_page_cpu_ms(), t0 = now_ms(), o0 = bench::own_cpu_ms();
    for (int i = 0; i < bench::kPageFrames; ++i) backend::forward_frame_payload(app, *main, *payload);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (page_count(*main) < bench::kPageFrames) {
      if (std::chrono::steady_clock::now() > end) {
        std::fprintf(stderr, "page_frames: the page took %ld frames of %d\n", page_count(*main), bench::kPageFrames);
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    double cpu = bench::shell_and_page_cpu_ms() - c0 - idle_rate * (now_ms() - t0);
    bench::report("frame_us=" + std::to_string(cpu * 1000 / bench::kPageFrames) +
                  " process_us=" + std::to_string((bench::own_cpu_ms() - o0) * 1000 / bench::kPageFrames));
    return 0;
  });
}
