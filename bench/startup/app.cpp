// Start-up of the program: from the driver's start to the main page's load
// event, and the memory of every process of the program shortly after.
#include "../common/measure.hpp"
#include "../common/shell.hpp"

using namespace plinkard;

int main(int argc, char** argv) {
  return bench::run_on_main(argc, argv, [](fw::AppHandle&, fw::Window& main) {
    auto load = bench::page(main,
                            "const n = performance.getEntriesByType('navigation')[0];"
                            "return performance.timeOrigin + n.loadEventStart;");
    if (!load || !load->is_number()) return 1;
    // Let the page settle (its first service answers, first frames) before reading memory.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    bench::report("load_ms=" + std::to_string(load->get<double>() - bench::start_ms()) + " " +
                  bench::memory_fields(getpid()));
    return 0;
  });
}
