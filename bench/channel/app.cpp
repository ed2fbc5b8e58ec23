// The command channel of the program: a cheap shell command ("notification_ready"
// from the main window answers null at once) from the page through the bridge,
// the access check, the dispatcher and back.
#include "../common/measure.hpp"
#include "../common/shell.hpp"
#include "calls.hpp"

using namespace plinkard;

int main(int argc, char** argv) {
  return bench::run_on_main(argc, argv, [](fw::AppHandle&, fw::Window& main) {
    auto r = bench::page(main, bench::channel_calls("window.__PLINKARD__.invoke('notification_ready', {})"));
    if (!r || !r->is_object()) {
      std::fprintf(stderr, "channel: %s\n", r ? r->dump().c_str() : r.error().c_str());
      return 1;
    }
    bench::report("one_us=" + std::to_string((*r)["one_us"].get<double>()) +
                  " inflight_us=" + std::to_string((*r)["inflight_us"].get<double>()));
    return 0;
  });
}
