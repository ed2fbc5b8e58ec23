// The real program on one target (a main page, the full-screen player, the
// mini player, the tray panel or a stage room), measured while playing, paused
// and with its window hidden: the CPU of every process as a share of one core
// and the web processes' PSS at the start and the end of each span, and the
// canvas drawing calls made meanwhile. The paused span starts once the page's
// motion has settled (the seconds that took are printed beside it).
// bench/cost/drive.py picks the target.
//
// Environment: PLINKARD_BENCH_TARGET ("page:home", "fullscreen", "mini", "tray",
// "room:ascii", ...), PLINKARD_BENCH_SECONDS (per state, default 60),
// PLINKARD_BENCH_STATES (default "playing,paused,hidden"), and
// PLINKARD_BENCH_EVERY (seconds): a sample of every figure that often instead
// of one per state (the soak run), with PLINKARD_BENCH_EACH a script run in the
// page before each sample (what it returns goes to stderr). PLINKARD_BENCH_PROBES names a file of
// scripts parted by lines "---": each is run in turn in the page while it
// plays (PLINKARD_BENCH_PROBE_STATE: paused or hidden) and then measured, to
// find what costs by switching parts off; what a script returns goes to stderr.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "../common/measure.hpp"
#include "../common/shell.hpp"
#include "plinkard/surfaces/tray.hpp"
#include "usage.hpp"

using namespace plinkard;
using namespace std::chrono_literals;

namespace {

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

std::string js(const std::string& s) { return bench::Json(s).dump(); }

// Clicks the first element of `selector` whose text or label is `text` (any when empty), waiting up to 10 s.
bool click(fw::Window& w, const std::string& selector, const std::string& text = "") {
  auto r =
      bench::page(w,
                  "for (let i = 0; i < 200; i++) {"
                  "  const el = [...document.querySelectorAll(" +
                      js(selector) + ")].find((e) => " + js(text) + " === '' || e.textContent.trim() === " + js(text) +
                      " || e.getAttribute('aria-label') === " + js(text) +
                      ");"
                      "  if (el) { el.click(); return true; }"
                      "  await new Promise((r) => setTimeout(r, 50));"
                      "}"
                      "return false;",
                  20s);
  return r && *r == true;
}

// Counts canvas drawing calls (2D and WebGL) from now on; `__benchDraws()` reads and resets the count.
const char* kDrawCounter = R"JS(
if (!window.__benchDraws) {
  let n = 0;
  const wrap = (proto, names) => { for (const m of names) { const f = proto && proto[m]; if (typeof f !== "function") continue;
    proto[m] = function (...a) { n += 1; return f.apply(this, a); }; } };
  wrap(window.CanvasRenderingContext2D?.prototype, ["clearRect", "fillRect", "fill", "stroke", "drawImage", "putImageData", "fillText"]);
  wrap(window.WebGLRenderingContext?.prototype, ["clear", "drawArrays", "drawElements"]);
  wrap(window.WebGL2RenderingContext?.prototype, ["clear", "drawArrays", "drawElements"]);
  window.__benchDraws = () => { const k = n; n = 0; return k; };
}
return window.__benchDraws();
)JS";

// Paused, the page's pictures ease down (lights release, bars fall) before they stop: the paused span starts once
// nothing in the page has changed and no canvas has drawn for 2 s, after 30 s at most. Returns the seconds waited.
const char* kSettle = R"JS(
const started = performance.now();
let changes = 0;
const seen = new MutationObserver((list) => { changes += list.length; });
seen.observe(document, { subtree: true, attributes: true, childList: true, characterData: true });
window.__benchDraws();
let quiet = started;
while (performance.now() - started < 30000) {
  await new Promise((r) => setTimeout(r, 250));
  if (changes > 0 || window.__benchDraws() > 0) { changes = 0; quiet = performance.now(); }
  else if (performance.now() - quiet >= 2000) break;
}
seen.disconnect();
return (quiet - started) / 1000;
)JS";

// The launch intro and the tutorial's welcome step aside, so that the page itself is measured.
void clear_the_way(fw::Window& w) {
  (void)bench::page(w, "document.querySelector('.launch-intro')?.click(); return true;");
  std::this_thread::sleep_for(800ms);
  (void)bench::page(
      w,
      "const b = [...document.querySelectorAll('.tutorial-card button')].find((x) => x.textContent.trim() "
      "=== 'Skip'); b?.click(); return true;");
}

// Reloads the main window on `page` with `skin` (and its first room on the home deck when `room`).
bool open_page(fw::Window& main, const std::string& page, const std::string& skin, bool room) {
  auto r = bench::page(main,
                       "localStorage.setItem('qrv2.tutorial.v1', JSON.stringify({status: 'skipped'}));"
                       "localStorage.setItem('qrv2.skin.v1', " +
                           js(skin) +
                           ");"
                           "localStorage.setItem('qrv2.deck.shared.' + " +
                           js(skin) + ", " + js(room ? "0" : "-1") +
                           ");"
                           "const u = new URL(location.href); u.searchParams.set('workspace', " +
                           js(page) +
                           ");"
                           "setTimeout(() => location.replace(u.href), 0); return true;");
  if (!r) return false;
  std::this_thread::sleep_for(800ms);
  if (!bench::main_page_loaded(main)) return false;
  clear_the_way(main);
  return true;
}

// Waits up to 30 s for the small window `label` to show the app's page.
bool small_window_shown(fw::AppHandle& app, const std::string& label) {
  return bench::until(
      [&] {
        auto w = app.get_window(label);
        return w && w->is_visible().value_or(false) && bench::main_page_loaded(*w);
      },
      30s);
}

struct Target {
  fw::WindowPtr window;  // the window whose page is measured and hidden
};

fw::Result<Target> open_target(fw::AppHandle& app, fw::Window& main, const std::string& target) {
  auto colon = target.find(':');
  std::string kind = target.substr(0, colon), name = colon == std::string::npos ? "" : target.substr(colon + 1);
  auto main_ptr = app.get_window("main");
  if (kind == "page") {
    if (!open_page(main, name, "modern", false)) return fw::error("the page did not open");
    return Target{main_ptr};
  }
  if (kind == "room") {
    if (!open_page(main, "home", name, true)) return fw::error("the room did not open");
    return Target{main_ptr};
  }
  if (!open_page(main, "home", "modern", false)) return fw::error("home did not open");
  if (kind == "fullscreen") {
    if (!click(main, ".nav-button[aria-label=\"Fullscreen player\"]")) return fw::error("no full-screen button");
    std::this_thread::sleep_for(2s);
    auto open = bench::page(main, "return document.querySelector('[data-fullscreen-player]') !== null;");
    if (!open || *open != true) return fw::error("the full-screen player did not open");
    return Target{main_ptr};
  }
  // The small windows are measured with the main window hidden, as a user who keeps only them.
  if (kind == "mini") {
    if (!click(main, ".home-page button", "Open mini player")) return fw::error("no mini player button");
    if (!small_window_shown(app, "mini")) return fw::error("the mini player did not show");
    (void)main.hide();
    return Target{app.get_window("mini")};
  }
  if (kind == "tray") {
    (void)main.hide();
    surfaces::toggle_quick_controls(app, 1800, 1060);
    if (!small_window_shown(app, "tray")) return fw::error("the tray panel did not show");
    return Target{app.get_window("tray")};
  }
  return fw::error("unknown target " + target);
}

// Play or pause through the surface's own button; true when the wanted state is reached. The button is read only
// once its label has held for 1.5 s: a surface that has just opened shows "Play" until the service's state
// reaches it, and a change can take a moment to show, so acting on a passing label would toggle the wrong way.
bool set_playing(fw::Window& w, bool playing) {
  auto r = bench::page(w,
                       "const button = () => [...document.querySelectorAll('button')].find((x) => "
                       "/^(Play|Pause) playback$/.test(x.getAttribute('aria-label') ?? ''));"
                       "const want = " +
                           js(playing ? "Pause playback" : "Play playback") +
                           ";"
                           "const start = performance.now();"
                           "let seen = null, since = start, clicked = -Infinity;"
                           "while (performance.now() - start < 25000) {"
                           "  const b = button(), now = b?.getAttribute('aria-label') ?? null;"
                           "  if (now !== seen) { seen = now; since = performance.now(); }"
                           "  else if (b && performance.now() - since >= 1500) {"
                           "    if (now === want) return true;"
                           "    if (performance.now() - clicked > 5000) { b.click(); clicked = performance.now(); }"
                           "  }"
                           "  await new Promise((r) => setTimeout(r, 50));"
                           "}"
                           "return false;",
                       30s);
  return r && *r == true;
}

std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// One span of `seconds`: every process's CPU as a share of one core, web PSS before and after.
std::string measure(fw::Window& w, double seconds) {
  (void)bench::page(w, "return window.__benchDraws();");
  bench::Usage before = bench::usage(getpid(), bench::Edge::Start);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  bench::Usage after = bench::usage(getpid(), bench::Edge::End);
  auto draws = bench::page(w, "return window.__benchDraws();", 10s);
  auto seen = bench::page(w,
                          "return document.visibilityState + (document.documentElement.hasAttribute("
                          "'data-window-hidden') ? '+marked' : '');",
                          10s);
  std::ostringstream out;
  const double s = (after.at_ms - before.at_ms) / 1000;
  for (auto& [kind, ms] : after.cpu_ms) out << " " << kind << "=" << fmt((ms - before.cpu_ms[kind]) / s / 10);
  out << " total=" << fmt((after.total_ms() - before.total_ms()) / s / 10);
  out << " web_pss_start=" << before.web_pss_kb / 1024 << " web_pss_end=" << after.web_pss_kb / 1024
      << " web_private_end=" << after.web_private_kb / 1024;
  out << " draws=" << (draws && draws->is_number() ? fmt(draws->get<double>() / s) : "-1");
  out << " visibility=" << (seen && seen->is_string() ? seen->get<std::string>() : "-");
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  return bench::run_program(argc, argv, [](fw::AppHandle& app) {
    const std::string target = env_or("PLINKARD_BENCH_TARGET", "page:home");
    const double seconds = std::atof(env_or("PLINKARD_BENCH_SECONDS", "60").c_str());
    const double every = std::atof(env_or("PLINKARD_BENCH_EVERY", "0").c_str());
    std::string states = env_or("PLINKARD_BENCH_STATES", "playing,paused,hidden");
    auto main = app.get_window("main");
    if (!main || !bench::main_page_loaded(*main)) return 1;
    clear_the_way(*main);
    auto opened = open_target(app, *main, target);
    if (!opened) {
      std::fprintf(stderr, "cost bench: %s: %s\n", target.c_str(), opened.error().c_str());
      return 2;
    }
    fw::Window& w = *opened->window;
    if (!bench::page(w, kDrawCounter)) return 3;
    auto size = w.outer_size();
    const std::string where =
        "target=" + target +
        (size ? " width=" + std::to_string(size->width) + " height=" + std::to_string(size->height) : std::string());
    if (const char* probes = std::getenv("PLINKARD_BENCH_PROBES")) {
      std::ifstream file(probes);
      std::string script, line;
      int n = 0;
      const std::string probe_state = env_or("PLINKARD_BENCH_PROBE_STATE", "playing");
      auto probe = [&] {
        if (!set_playing(w, probe_state != "paused")) return;
        if (probe_state == "hidden") (void)w.hide();
        auto said = bench::page(w, script);
        if (said) std::fprintf(stderr, "probe %d: %s\n", n, said->dump().c_str());
        std::this_thread::sleep_for(2s);
        auto r = bench::page(w, "return document.getAnimations().filter((a) => a.playState === 'running').length;");
        bench::report(where + " probe=" + std::to_string(n++) + " animations=" + (r ? r->dump() : "-1") +
                      measure(w, seconds));
        script.clear();
      };
      while (std::getline(file, line)) {
        if (line == "---") probe();
        else script += line + "\n";
      }
      probe();
      return 0;
    }
    std::stringstream list(states);
    for (std::string state; std::getline(list, state, ',');) {
      if (!set_playing(w, state != "paused")) {
        std::fprintf(stderr, "cost bench: %s: could not reach %s\n", target.c_str(), state.c_str());
        return 4;
      }
      if (state == "hidden") (void)w.hide();
      std::this_thread::sleep_for(3s);  // motion settles, the shell hears of the change
      std::string settled;
      if (state == "paused" && every <= 0) {
        auto waited = bench::page(w, kSettle, 60s);
        settled = " settled=" + (waited && waited->is_number() ? fmt(waited->get<double>() + 3) : std::string("-"));
      }
      if (every > 0) {
        // A script before each sample, e.g. to tell uncollected garbage from kept memory.
        const std::string each = env_or("PLINKARD_BENCH_EACH", "");
        for (double t = 0; t < seconds; t += every) {
          // The stand-in's track ends after eight minutes; a soak while playing starts it again.
          if (state == "playing") (void)set_playing(w, true);
          if (!each.empty()) {
            auto said = bench::page(w, each, 30s);
            std::fprintf(stderr, "each at=%s: %s\n", fmt(t).c_str(), said ? said->dump().c_str() : "-");
          }
          bench::report(where + " state=" + state + " at=" + fmt(t + every) + measure(w, every));
        }
      } else {
        bench::report(where + " state=" + state + measure(w, seconds) + settled);
      }
      if (state == "hidden") {
        (void)w.show();
        std::this_thread::sleep_for(1s);
      }
    }
    return 0;
  });
}
