// The visualizer in the real program's main window, fed by the stand-in's
// frames: for the canvas and the WebGL2 renderer and one look of each family
// of styles, the painted frames per second and the web process's CPU per
// painted frame, the script time of the frame callbacks per painted frame and
// the canvas's size (each look is set against a floor of its own size); the
// page with its body hidden, receiving frames and without them; then the
// frames asked for and painted while the window is hidden and while it is
// minimised.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../common/measure.hpp"
#include "../common/shell.hpp"

using namespace plinkard;
using fw::Json;

namespace {

constexpr int kSeconds = 5;
// A reload loads lazy chunks, pictures and fonts for a few seconds, and the script engine goes on compiling the
// frame path for about ten more (its compiler thread is web-process CPU too); the figures are the page at rest
// afterwards, as a user sees it while it plays. PLINKARD_VISUALIZER_SETTLE (seconds) sets another wait.
std::chrono::seconds settle_time() {
  const char* set = std::getenv("PLINKARD_VISUALIZER_SETTLE");
  const long s = set && *set ? std::strtol(set, nullptr, 10) : 14;
  return std::chrono::seconds(s > 0 ? s : 14);
}
const auto kSettle = settle_time();

struct Look {
  const char* family;
  const char* preset;
  bool quiet = false;  // the page's other decorations stopped (effects off), to see the visualizer alone
};

// One built-in look of each family: classic bars, a centrepiece, a scene.
const Look kLooks[] = {
    {"classic",
     R"({"name":"After hours","style":"spectrum","color":"#ffb878","intensity":0.9,"smoothing":0.8,"glow":0.25})"},
    {"centrepiece",
     R"({"name":"Orbit spectrum","style":"orbit","color":"#a5dfed","intensity":1.1,"smoothing":0.28,"glow":0.5,"halo":{"center":"artwork","rim":"palette","particles":0.15,"flare":1}})"},
    {"scene",
     R"({"name":"Listening post","style":"listening-post","color":"#b6edbe","intensity":1.1,"smoothing":0.3,"glow":0.3})"},
    {"quiet",
     R"({"name":"After hours","style":"spectrum","color":"#ffb878","intensity":0.9,"smoothing":0.8,"glow":0.25})",
     true},
};

// Finds the home visualizer (opening "Now playing" past the intro) and counts its paints:
// the animation frames in which its canvas was drawn on.
const char* kInstrument = R"JS(
const deadline = Date.now() + 60000;
const bare = localStorage.getItem("qrv2.home.visualizer.v1") === "false";
let canvas = null;
while (Date.now() < deadline) {
  canvas = document.querySelector(bare ? ".home-page" : ".home-page canvas.visualizer[data-renderer]");
  if (canvas) break;
  window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
  const nav = [...document.querySelectorAll("nav button, nav a, .sidebar button")].find((b) => b.textContent.trim() === "Now playing");
  nav?.click();
  await new Promise((r) => setTimeout(r, 250));
}
if (!canvas) return { error: "no home visualizer" };
if (bare) return { w: 0, h: 0, renderer: "none" };
if (!window.__bench) {
  const b = (window.__bench = { paints: 0, rafs: 0, script: 0, target: null, drew: false });
  const raf = window.requestAnimationFrame.bind(window);
  const timed = (cb) => (now) => {
    const t0 = performance.now();
    b.drew = false;
    try { cb(now); } finally { b.script += performance.now() - t0; if (b.drew) b.paints += 1; b.drew = false; }
  };
  window.requestAnimationFrame = (cb) => { b.rafs += 1; return raf(timed(cb)); };
  const mark = (proto, names) => { for (const m of names) { const f = proto[m];
    proto[m] = function (...a) { if (this.canvas === b.target) b.drew = true; return f.apply(this, a); }; } };
  mark(CanvasRenderingContext2D.prototype, ["clearRect", "fillRect", "fill", "stroke", "putImageData", "drawImage"]);
  mark(WebGL2RenderingContext.prototype, ["clear", "drawArrays", "drawArraysInstanced"]);
}
window.__bench.target = canvas;
if (sessionStorage.getItem("bench-quiet") === "1") {
  const root = document.documentElement;
  const quiet = () => { if (root.dataset.fx !== "off") root.dataset.fx = "off"; };
  quiet();
  new MutationObserver(quiet).observe(root, { attributes: true, attributeFilter: ["data-fx"] });
}
return { w: canvas.clientWidth, h: canvas.clientHeight, renderer: canvas.dataset.renderer };
)JS";

// Hides the page's body and counts the frame messages it takes (sent to it, or read from the shell's slot
// by what still paints); capture switches the service's frames.
const char* kBodyHidden = R"JS(
document.body.style.display = "none";
window.__benchFrames = 0;
window.__PLINKARD__.messages.addEventListener("message", (e) => {
  if (e.data && e.data.plinkard === "controller-frame") window.__benchFrames += 1;
});
window.__benchCapture = async (enabled) => {
  await window.__PLINKARD__.invoke("controller_request", { method: "capture.configure", params: { enabled } });
  return true;
};
return true;
)JS";

const char* kTake = R"JS(
const b = window.__bench;
const canvas = document.querySelector(".home-page canvas.visualizer");
if (canvas && canvas !== b.target) b.target = canvas;
const out = { paints: b.paints, rafs: b.rafs, script: b.script, renderer: canvas ? canvas.dataset.renderer ?? "" : "",
  w: canvas ? canvas.clientWidth : 0, h: canvas ? canvas.clientHeight : 0 };
b.paints = 0;
b.rafs = 0;
b.script = 0;
return out;
)JS";

// PLINKARD_VISUALIZER_LOOKS="canvas_classic,gpu_classic" measures only those looks, and neither the page
// without a visualizer nor the window out of sight.
bool wanted(const std::string& key) {
  const char* only = std::getenv("PLINKARD_VISUALIZER_LOOKS");
  if (!only || !*only) return true;
  const std::string list = std::string(",") + only + ",";
  return list.find("," + key + ",") != std::string::npos;
}

bool subset() {
  const char* only = std::getenv("PLINKARD_VISUALIZER_LOOKS");
  return only && *only;
}

std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_on_main(argc, argv, [](fw::AppHandle&, fw::Window& main) {
    std::string fields;
    // The same page with the home visualizer switched off: what the rest of the page costs.
    auto measure_page = [&](const std::string& setup) -> fw::Result<Json> {
      if (!bench::page(main, setup + "setTimeout(() => location.reload(), 0);return true;")) return fw::error("setup");
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      if (!bench::main_page_loaded(main)) return fw::error("reload");
      return bench::page(main, kInstrument);
    };
    if (!subset()) {
      auto found = measure_page("localStorage.setItem('qrv2.home.visualizer.v1', 'false');");
      if (!found || !found->is_object() || found->contains("error")) return 7;
      std::this_thread::sleep_for(kSettle);
      const double cpu0 = bench::web_cpu_ms(getpid());
      std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
      const double cpu1 = bench::web_cpu_ms(getpid());
      fields += "page_cpu_ms_per_s=" + fmt((cpu1 - cpu0) / kSeconds);
      // The same page with nothing shown (its body not displayed): what it costs to receive the frames,
      // beside what it costs with no frames coming at all.
      if (!bench::page(main, kBodyHidden)) return 8;
      for (const bool on : {true, false}) {
        const std::string frames = on ? "on" : "off";
        if (!bench::page(main, std::string("return await window.__benchCapture(") + (on ? "true" : "false") + ");"))
          return 9;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        (void)bench::page(main, "window.__benchFrames = 0; return true;");
        const double h0 = bench::web_cpu_ms(getpid());
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        const double h1 = bench::web_cpu_ms(getpid());
        auto received = bench::page(main, "return window.__benchFrames;");
        fields += " body_hidden_frames_" + frames + "_cpu_ms_per_s=" + fmt((h1 - h0) / kSeconds) +
                  " body_hidden_frames_" + frames +
                  "_per_s=" + fmt(received && received->is_number() ? received->get<double>() / kSeconds : 0);
      }
      if (!bench::page(main, "await window.__benchCapture(true); document.body.style.display = ''; return true;"))
        return 9;
      (void)bench::page(main, "localStorage.setItem('qrv2.home.visualizer.v1', 'true'); return true;");
    }
    for (const char* renderer : {"canvas", "gpu"}) {
      for (const Look& look : kLooks) {
        if (!wanted(std::string(renderer) + "_" + look.family)) continue;
        std::string setup = std::string("localStorage.setItem('qrv2.rendering.v1', JSON.stringify({renderer: '") +
                            renderer + "', quality: 'balanced'}));localStorage.setItem('qrv2.studio.active.v1', " +
                            bench::Json(look.preset).dump() + ");sessionStorage.setItem('bench-quiet', '" +
                            (look.quiet ? "1" : "0") + "');setTimeout(() => location.reload(), 0);return true;";
        if (!bench::page(main, setup)) return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        if (!bench::main_page_loaded(main)) return 3;
        auto found = bench::page(main, kInstrument);
        if (!found || !found->is_object() || found->contains("error")) {
          std::fprintf(stderr, "visualizer bench: %s\n", found ? found->dump().c_str() : found.error().c_str());
          return 4;
        }
        std::this_thread::sleep_for(kSettle);
        (void)bench::page(main, kTake);
        // The threads' scheduler times: /proc's 10 ms ticks are about 0.08 ms a painted frame off over this window.
        bench::WebCpuWatch watch(getpid());
        const double ticks0 = bench::web_cpu_ms(getpid());
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
             std::chrono::steady_clock::now() < end;) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          watch.poll();
        }
        auto took = bench::page(main, kTake);
        const double cpu = watch.ms();
        const double ticks1 = bench::web_cpu_ms(getpid());
        if (!took || !took->is_object()) return 5;
        const double paints = took->value("paints", 0.0);
        const std::string key = std::string(renderer) + "_" + look.family;
        fields += " " + key + "_fps=" + fmt(paints / kSeconds) + " " + key +
                  "_cpu_ms=" + fmt(paints > 0 ? cpu / paints : 0) + " " + key +
                  "_cpu_ms_ticks=" + fmt(paints > 0 ? (ticks1 - ticks0) / paints : 0) + " " + key +
                  "_script_ms=" + fmt(paints > 0 ? took->value("script", 0.0) / paints : 0) + " " + key +
                  "_rafs=" + fmt(took->value("rafs", 0.0) / kSeconds) + " " + key +
                  "_renderer=" + took->value("renderer", std::string("none")) + " " + key +
                  "_w=" + std::to_string(took->value("w", 0)) + " " + key + "_h=" + std::to_string(took->value("h", 0));
      }
    }
    // Out of sight: nothing asked for, nothing painted (the shell tells the page within a frame-demand pass).
    struct Away {
      const char* name;
      std::function<void()> go, back;
    };
    Away aways[] = {
        {"hidden", [&] { (void)main.hide(); }, [&] { (void)main.show(); }},
        {"minimised", [&] { (void)main.minimize(); }, [&] { (void)main.unminimize(); }},
    };
    for (auto& away : aways) {
      if (subset()) break;
      away.go();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      (void)bench::page(main, kTake);
      std::this_thread::sleep_for(std::chrono::seconds(3));
      auto took = bench::page(main, kTake);
      away.back();
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      if (!took || !took->is_object()) return 6;
      fields += std::string(" ") + away.name + "_rafs=" + fmt(took->value("rafs", 0.0)) + " " + away.name +
                "_paints=" + fmt(took->value("paints", 0.0));
    }
    fields += std::string(" messages_by_extension=") + (fw::gtk::page_messages_by_extension(main) ? "1" : "0");
    fields += std::string(" frames_read_when_painted=") + (fw::gtk::page_frames_read_when_painted(main) ? "1" : "0");
    bench::report(fields);
    return 0;
  });
}
