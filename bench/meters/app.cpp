// Every skin's theme meters on the home page of the real main window: painted
// frames a second and web-process CPU per painted frame, then the paints of a
// meter while the window is hidden and of the home page with the meter off.
// Usage: bench_meters_app [seconds per meter (default 4)]
//   PLINKARD_METER_SHOTS=<folder> keeps screenshots; PLINKARD_METERS="aero:1,ascii:0" measures only those.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../common/measure.hpp"
#include "../common/shell.hpp"

using namespace plinkard;

namespace {

// Seconds of CPU of the web processes below this one (/proc truncates their name to 15 characters).
double web_cpu_seconds() { return plinkard::bench::web_cpu_ms(getpid()) / 1000; }

const char* kMeters[][2] = {
    {"modern", "3"}, {"ascii", "3"},   {"cyberpunk", "1"}, {"anime", "1"},     {"retro", "2"},   {"aero", "3"},
    {"y2k", "3"},    {"myspace", "3"}, {"xp", "1"},        {"risograph", "3"}, {"orbital", "1"},
};

// Chooses a skin and its meter the way another window would, so the page follows at once.
std::string choose(const std::string& skin, int meter) {
  return "const skin = '" + skin + "', meter = '" + std::to_string(meter) +
         "';"
         "const tell = (key) => window.dispatchEvent(new StorageEvent('storage', { key, storageArea: localStorage }));"
         "localStorage.setItem('qrv2.skin.v1', skin); tell('qrv2.skin.v1');"
         "localStorage.setItem('qrv2.deck.shared.' + skin, meter); window.dispatchEvent(new Event('qrv2-deck-change'));"
         "const home = [...document.querySelectorAll('.sidebar button')].find((b) => /Now "
         "playing/.test(b.textContent));"
         "if (home && home.getAttribute('aria-current') !== 'page') home.click();"
         "for (let i = 0; i < 800 && document.documentElement.dataset.skin !== (skin === 'modern' ? undefined : skin); "
         "i++)"
         "  await new Promise((r) => setTimeout(r, 10));"
         "await new Promise((r) => setTimeout(r, 1800));"
         "return true;";
}

// Counts paints of the page's meter canvases from now on.
const char* kCount =
    "window.__paints = 0; window.__observer?.disconnect();"
    "window.__observer = new MutationObserver((records) => { window.__paints += records.length; });"
    "for (const c of document.querySelectorAll('canvas[data-meter-frame]'))"
    "  window.__observer.observe(c, { attributes: true, attributeFilter: ['data-painted'] });"
    "const c = document.querySelector('.home-page canvas[data-meter-frame]');"
    "return c ? c.dataset.painted || 'unpainted' : 'none';";

fw::Result<fw::Json> measure(fw::Window& w, double seconds, double& cpu) {
  double cpu0 = web_cpu_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
  cpu = web_cpu_seconds() - cpu0;
  return bench::page(w, "return window.__paints;");
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 4;
  if (seconds <= 0) seconds = 4;
  return bench::run_on_main(1, argv, [seconds](fw::AppHandle&, fw::Window& main) {
    // The launch intro ends before anything is measured.
    (void)bench::page(main,
                      "for (let i = 0; i < 1000 && (document.querySelector('.launch-intro') || "
                      "!document.querySelector('.app .sidebar')); i++)"
                      "  await new Promise((r) => setTimeout(r, 10));"
                      "await new Promise((r) => setTimeout(r, 2000)); return true;");
    // PLINKARD_METER_SHOTS=<folder> keeps a screenshot of the screen for every meter.
    const char* shots = std::getenv("PLINKARD_METER_SHOTS");
    // PLINKARD_METERS="aero:1,ascii:0" measures only those.
    const char* only = std::getenv("PLINKARD_METERS");
    for (auto& [skin, count] : kMeters) {
      for (int m = 0; m < std::atoi(count); ++m) {
        if (only && (std::string(",") + only + ",").find("," + std::string(skin) + ":" + std::to_string(m) + ",") ==
                        std::string::npos)
          continue;
        if (!bench::page(main, choose(skin, m))) return 1;
        if (shots) {
          std::string file = std::string(shots) + "/" + skin + "-" + std::to_string(m) + ".png";
          if (std::system(("import -window root '" + file + "' 2>/dev/null").c_str()) != 0)
            std::fprintf(stderr, "no screenshot %s\n", file.c_str());
        }
        auto size = bench::page(main, kCount);
        double cpu = 0;
        auto paints = measure(main, seconds, cpu);
        if (!paints || !paints->is_number() || !size || !size->is_string()) return 1;
        double frames = paints->get<double>();
        bench::report("meter=" + std::string(skin) + ":" + std::to_string(m) + " size=" + size->get<std::string>() +
                      " fps=" + std::to_string(frames / seconds) +
                      " cpu_ms_per_frame=" + std::to_string(frames > 0 ? cpu * 1000 / frames : 0) +
                      " cpu_pct=" + std::to_string(cpu * 100 / seconds));
      }
    }
    // Hidden: the aero lagoon (always moving) in a hidden main window paints nothing.
    if (!bench::page(main, choose("aero", 0))) return 1;
    if (!main.hide()) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    if (!bench::page(main, kCount)) return 1;
    double cpu = 0;
    auto hidden = measure(main, seconds, cpu);
    (void)main.show();
    // Off: the default skin with no theme meter draws no meter at all.
    if (!bench::page(main, choose("modern", -1))) return 1;
    if (!bench::page(main, kCount)) return 1;
    double off_cpu = 0;
    auto off = measure(main, seconds, off_cpu);
    // The same window on a page without meters or visualizers: what the frame costs by itself.
    if (!bench::page(
            main,
            "[...document.querySelectorAll('.sidebar button')].find((b) => /Settings/.test(b.textContent))?.click();"
            "await new Promise((r) => setTimeout(r, 1200)); return true;"))
      return 1;
    double quiet_cpu = 0;
    if (!bench::page(main, kCount)) return 1;
    auto quiet = measure(main, seconds, quiet_cpu);
    if (!hidden || !off || !quiet) return 1;
    bench::report("hidden_paints=" + std::to_string(hidden->get<double>()) + " hidden_cpu_pct=" +
                  std::to_string(cpu * 100 / seconds) + " off_cpu_pct=" + std::to_string(off_cpu * 100 / seconds) +
                  " settings_cpu_pct=" + std::to_string(quiet_cpu * 100 / seconds) +
                  " off_paints=" + std::to_string(off->get<double>()));
    return 0;
  });
}
