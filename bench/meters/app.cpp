// The real main window of the meter benchmark, driven line by line on standard
// input and answering each line with one BENCH line:
//   show <skin> <meter>   shows the window on the home page with that skin and meter (-1: no theme meter);
//                         answers the home meter's size ("none" when the skin's room shows none)
//   measure <seconds>     painted frames a second of the page's meter canvases and web-process CPU
//   blank                 leaves the meter canvases blank (the page runs on as before, the meter draws nothing)
//   hide                  hides the main window
//   settings              opens the Settings page (no meter, no visualizer)
// It answers "ready=1" once the launch intro has ended.
//   PLINKARD_METER_SHOTS=<folder> keeps a screenshot of the screen for every meter shown.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "../common/measure.hpp"
#include "../common/shell.hpp"

using namespace plinkard;

namespace {

// Seconds of CPU of the web processes below this one (/proc truncates their name to 15 characters).
double web_cpu_seconds() { return plinkard::bench::web_cpu_ms(getpid()) / 1000; }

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
         "await new Promise((r) => setTimeout(r, 1000));"
         "return true;";
}

// Back to the start of the track: a run outlasts it, and a meter rests once the music has stopped.
const char* kRewind =
    "const ask = (args) => window.__PLINKARD__.invoke('controller_request', args);"
    "const state = await ask({ method: 'state.get', params: {} }), m = state?.media;"
    "if (m && m.durationSeconds > 0)"
    "  await ask({ method: 'media.seek', params: { seconds: 0, track: [m.title, m.artist, m.album, m.durationSeconds] "
    "},"
    "    expectedSession: state._sessionId });"
    "return !!m;";

// Leaves the page's meter canvases blank from now on (each frame finds no context to draw with), or draws again:
// the page minus its meter's drawing, everything else running as before.
std::string blank(bool on) {
  return std::string("for (const c of document.querySelectorAll('canvas[data-meter-frame]'))") +
         (on ? "  c.getContext = () => null;" : "  delete c.getContext;") + "return true;";
}

// Counts paints of the page's meter canvases from now on; answers the home meter's size.
const char* kCount =
    "window.__paints = 0; window.__observer?.disconnect();"
    "window.__observer = new MutationObserver((records) => { window.__paints += records.length; });"
    "for (const c of document.querySelectorAll('canvas[data-meter-frame]'))"
    "  window.__observer.observe(c, { attributes: true, attributeFilter: ['data-painted'] });"
    "const c = document.querySelector('.home-page canvas[data-meter-frame]');"
    "return c ? c.dataset.painted || 'unpainted' : 'none';";

// Runs `body` in the page; a failure is told on standard error, naming `what`.
fw::Result<fw::Json> run(fw::Window& w, const std::string& body, const char* what) {
  auto r = bench::page(w, body);
  if (!r) std::fprintf(stderr, "%s: %s\n", what, r.error().c_str());
  return r;
}

std::string measure(fw::Window& w, double seconds) {
  if (!run(w, "window.__paints = 0; return true;", "count")) return "error=page";
  const double cpu0 = web_cpu_seconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
  const double cpu = web_cpu_seconds() - cpu0;
  auto paints = run(w, "return window.__paints;", "paints");
  if (!paints || !paints->is_number()) return "error=page";
  const double frames = paints->get<double>();
  return "paints=" + std::to_string(frames) + " fps=" + std::to_string(frames / seconds) +
         " cpu_ms_per_frame=" + std::to_string(frames > 0 ? cpu * 1000 / frames : 0) +
         " cpu_pct=" + std::to_string(cpu * 100 / seconds);
}

}  // namespace

int main(int, char** argv) {
  return bench::run_on_main(1, argv, [](fw::AppHandle&, fw::Window& main) {
    // The launch intro ends before anything is measured.
    (void)bench::page(main,
                      "for (let i = 0; i < 1000 && (document.querySelector('.launch-intro') || "
                      "!document.querySelector('.app .sidebar')); i++)"
                      "  await new Promise((r) => setTimeout(r, 10));"
                      "await new Promise((r) => setTimeout(r, 1000)); return true;");
    const char* shots = std::getenv("PLINKARD_METER_SHOTS");
    bool hidden = false;
    bench::report("ready=1");
    for (std::string line; std::getline(std::cin, line);) {
      std::istringstream in(line);
      std::string verb;
      in >> verb;
      if (verb == "show") {
        std::string skin;
        int meter = -1;
        in >> skin >> meter;
        if (hidden && !main.show()) return 1;
        hidden = false;
        if (!run(main, blank(false), "draw") || !run(main, kRewind, "rewind") ||
            !run(main, choose(skin, meter), "choose"))
          return 1;
        if (shots) {
          std::string file = std::string(shots) + "/" + skin + "-" + std::to_string(meter) + ".png";
          if (std::system(("import -window root '" + file + "' 2>/dev/null").c_str()) != 0)
            std::fprintf(stderr, "no screenshot %s\n", file.c_str());
        }
        auto size = run(main, kCount, "size");
        if (!size || !size->is_string()) return 1;
        bench::report("size=" + size->get<std::string>());
      } else if (verb == "measure") {
        double seconds = 0;
        in >> seconds;
        bench::report(measure(main, seconds > 0 ? seconds : 4));
      } else if (verb == "blank") {
        if (!run(main, blank(true), "blank")) return 1;
        bench::report("ok=1");
      } else if (verb == "hide") {
        if (!main.hide()) return 1;
        hidden = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        bench::report("hidden=1");
      } else if (verb == "settings") {
        if (!bench::page(main,
                         "[...document.querySelectorAll('.sidebar button')].find((b) => "
                         "/Settings/.test(b.textContent))?.click();"
                         "await new Promise((r) => setTimeout(r, 1200)); return true;"))
          return 1;
        bench::report("ok=1");
      } else {
        bench::report("error=unknown");
      }
    }
    return 0;
  });
}
