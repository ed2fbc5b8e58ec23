// The stages in the real main window: for each room, painted frames per
// second and web-process CPU per painted frame while it plays, and the paints
// while the window is hidden; and the home page's web CPU while paused.
//   PLINKARD_STAGE_SHOTS=<folder> keeps a screenshot of every room while it plays;
//   PLINKARD_STAGES="y2k,orbital" measures only those rooms.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../common/measure.hpp"
#include "../common/shell.hpp"
#include "stages.hpp"

using namespace plinkard;

namespace {

constexpr auto kSettle = std::chrono::seconds(4);
constexpr double kMeasureS = 5.0;

bool show_room(fw::Window& main, const std::string& room) {
  const bool home = room == "home";
  const std::string skin = home ? "modern" : room;
  auto r = bench::page(main, "localStorage.setItem('qrv2.skin.v1', '" + skin +
                                 "');"
                                 "localStorage.setItem('qrv2.deck.shared." +
                                 skin + "', '" + (home ? "-1" : "0") +
                                 "');"
                                 "localStorage.setItem('qrv2.home.visualizer.v1', 'true');"
                                 "const u = new URL(location.href); u.searchParams.set('workspace', 'home');"
                                 "setTimeout(() => location.replace(u.href), 0); return true;");
  if (!r) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return bench::main_page_loaded(main);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_on_main(argc, argv, [](fw::AppHandle&, fw::Window& main) {
    std::string fields;
    const char* shots = std::getenv("PLINKARD_STAGE_SHOTS");
    const char* only = std::getenv("PLINKARD_STAGES");
    for (const auto& skin : bench::stage_rooms()) {
      if (only && (std::string(",") + only + ",").find("," + skin + ",") == std::string::npos) continue;
      if (!show_room(main, skin)) return 1;
      std::this_thread::sleep_for(kSettle);
      if (skin == "home") {
        // Paused and nothing moving, before any paint counter runs: the page's idle cost.
        (void)bench::page(main,
                          "const b = [...document.querySelectorAll('button')].find((x) => x.getAttribute('aria-label') "
                          "=== 'Pause playback');"
                          "if (b) b.click(); return true;");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        double idle0 = bench::web_cpu_ms(getpid());
        std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureS));
        fields += "home_idle=" + std::to_string((bench::web_cpu_ms(getpid()) - idle0) / kMeasureS) + " ";
      }
      // Playback on, so the room animates.
      (void)bench::page(main,
                        "const b = [...document.querySelectorAll('button')].find((x) => x.getAttribute('aria-label') "
                        "=== 'Play playback');"
                        "if (b) b.click(); return true;");
      std::this_thread::sleep_for(std::chrono::seconds(1));
      if (shots) {
        std::string file = std::string(shots) + "/" + skin + ".png";
        if (std::system(("import -window root '" + file + "' 2>/dev/null").c_str()) != 0)
          std::fprintf(stderr, "no screenshot %s\n", file.c_str());
      }
      if (!bench::page(main, bench::kPaintCounter)) return 1;
      double cpu0 = bench::web_cpu_ms(getpid());
      std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureS));
      auto frames = bench::page(main, "return window.__benchPaints();");
      double cpu = bench::web_cpu_ms(getpid()) - cpu0;
      double n = frames && frames->is_number() ? frames->get<double>() : 0;
      fields += skin + "_fps=" + std::to_string(n / kMeasureS) + " " + skin +
                "_cpu=" + std::to_string(n > 0 ? cpu / n : 0) + " " + skin +
                "_load=" + std::to_string(cpu / kMeasureS) + " ";
    }
    // Hidden: nothing may paint once the page has been told. The count starts
    // when the page sees itself hidden, not when the hide is asked for.
    if (!main.hide()) return 1;
    for (int k = 0; k < 100; ++k) {
      auto seen = bench::page(main,
                              "return document.visibilityState === 'hidden' || "
                              "document.documentElement.hasAttribute('data-window-hidden');");
      if (seen && *seen == true) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    (void)bench::page(main, "return window.__benchPaints();");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    auto hidden = bench::page(main, "return window.__benchPaints();");
    (void)main.show();
    fields += "hidden_paints=" + std::to_string(hidden && hidden->is_number() ? hidden->get<double>() : -1);
    bench::report(fields);
    return 0;
  });
}
