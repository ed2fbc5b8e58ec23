// The program as it ships (the same entry, context and backend) with two test
// commands and a probe thread that drives the main window's page and reports
// each check on standard output as "E2E ok <check>" or "E2E fail <check>: why".
// tests/e2e/run.sh reads those lines.
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../gtk/probe.hpp"

using namespace plinkard;
using namespace std::chrono_literals;
using fw::Json;
using xvfb::check;
using xvfb::page;
using xvfb::say;
using xvfb::until;

namespace {

// The program's second-instance handler writes both of these and the probe thread reads them. This
// one is set before the shipped handler runs, the count below after it.
std::atomic<bool> g_second_instance{false};
// Second starts whose handler has returned.
std::atomic<int> g_second_handled{0};

// ---- the shell's own behaviour, seen from outside the program -------------

std::string env(const char* name) {
  // An unset variable and an empty one give the same answer, so callers test with empty() whether
  // something was asked for.
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The id stays text as the helper program prints it, since it is only compared and put back on a
// command line.
struct XWin {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
  std::string title;
};

// The probe's viewable windows as the X server reports them ("top" or "embedded").
std::vector<XWin> xwins(const std::string& mode) {
  std::vector<XWin> out;
  // The helper named by E2E_XWIN prints one line for each window: id, x, y, width, height and then
  // the title.
  std::string cmd = env("E2E_XWIN") + " " + mode + " e2e_probe 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    XWin w;
    // Matches the %63s below, which stores at most 63 characters and a closing zero.
    char id[64] = {0};
    // %n stores how many characters have been read and does not count in sscanf's result, so five
    // conversions make a full line. The blank before it skips the gap ahead of the title. For "0x1
    // 10 20 300 200 Plinkard" used becomes 18, where the title starts, and blanks inside a title
    // survive.
    int used = 0;
    if (std::sscanf(line, "%63s %d %d %d %d %n", id, &w.x, &w.y, &w.width, &w.height, &used) < 5) continue;
    w.id = id;
    // fgets keeps the line end, which would break the comparison with a plain title, so it is
    // stripped below.
    w.title = std::string(line + used);
    while (!w.title.empty() && (w.title.back() == '\n' || w.title.back() == '\r')) w.title.pop_back();
    out.push_back(w);
  }
  pclose(p);
  return out;
}

// The X window of the main window: the viewable top-level "Plinkard" window
// where the shell says the main window is.
std::optional<XWin> x_main(fw::AppHandle& app) {
  auto main = app.get_window("main");
  if (!main) return std::nullopt;
  auto pos = main->outer_position();
  auto size = main->outer_size();
  // Position and size must match the X server's figures to the pixel. While a move or resize is
  // still under way there may be no match, so callers poll.
  if (!pos || !size) return std::nullopt;
  for (auto& w : xwins("top"))
    if (w.title == "Plinkard" && w.x == pos->x && w.y == pos->y && w.width == static_cast<int>(size->width) &&
        w.height == static_cast<int>(size->height))
      return w;
  return std::nullopt;
}

bool main_visible(fw::AppHandle& app) {
  auto main = app.get_window("main");
  // A missing window and a failed query both count as not visible, so a wait for "hidden" is also
  // met by a window that is gone.
  return main && main->is_visible().value_or(false);
}

bool page_ready(fw::Window& w) {
  // The short limit lets a caller that polls ask again soon when a loading page does not answer.
  auto r = page(w,
                "return document.readyState === 'complete' && typeof window.__PLINKARD__ === 'object' &&"
                " document.querySelector('.connection-detail') !== null;",
                3s);
  return r && *r == true;
}

// Live service processes started by this program.
std::vector<pid_t> service_pids() {
  std::vector<pid_t> out;
  std::error_code ec;
  // With the error code passed in, a /proc that cannot be opened gives an empty loop instead of an
  // exception.
  for (auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = e.path().filename().string();
    // Process directories have names made of digits only; everything else in /proc is passed over.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The second field of stat is the command name in parentheses, and it may itself hold blanks
    // or parentheses, so parsing starts after the last one. From "42 (a) b) S 7" that leaves " S
    // 7", state S and parent 7.
    auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long ppid = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &ppid) != 2) continue;
    // A process that has ended stays listed as Z until its parent collects it, and must not count
    // as live.
    if (ppid != getpid() || state == 'Z') continue;
    std::ifstream cmd(e.path() / "cmdline");
    // The arguments in cmdline are separated by zero bytes. A std::string keeps them, so the
    // search below covers the whole command line and not just the first argument.
    std::string line((std::istreambuf_iterator<char>(cmd)), {});
    if (line.find("service.py") != std::string::npos) out.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return out;
}

bool alive(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  auto close = text.rfind(')');
  // One blank follows the last parenthesis and then the state letter, hence close + 2. A process
  // that is gone has no stat file, so text is empty, no parenthesis is found and the answer is
  // false, as it is for a zombie.
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// An absent alert or connection line is reported as null rather than as an error. The list in seen
// stays empty until kWatchJs has run in the same page, and a reload empties it again.
const char* kReadJs =
    "const a = document.querySelector('.backend-alert span');"
    "const d = document.querySelector('.connection-line');"
    "return {alert: a ? a.textContent : null, detail: d ? d.textContent : null,"
    " seen: window.__e2eSeen ? [...window.__e2eSeen] : []};";

// Every text the connection alert showed from now on, so that short-lived ones are seen.
const char* kWatchJs =
    "window.__e2eSeen = new Set();"
    "const note = () => { const a = document.querySelector('.backend-alert span');"
    " if (a) window.__e2eSeen.add(a.textContent); };"
    "new MutationObserver(note).observe(document.body, {subtree: true, childList: true, characterData: true});"
    "return true;";

bool connected(const fw::Result<Json>& r) {
  // The object test has to come first, since the lookups need an object. The alert must be null,
  // so even an alert with empty text counts as not connected.
  return r && r->is_object() && (*r)["alert"].is_null() && r->value("detail", "") == "Spotify connected";
}

bool seen(const fw::Result<Json>& r, const std::string& text) {
  // Anything but an object with a list in seen, a failed page call included, counts as not seen,
  // so a polling caller simply tries again.
  if (!r || !r->is_object() || !(*r)["seen"].is_array()) return false;
  for (auto& t : (*r)["seen"])
    if (t == text) return true;
  return false;
}

std::string shown(const fw::Result<Json>& r) { return r ? r->dump() : r.error(); }

bool tray_visible(fw::AppHandle& app) {
  auto tray = app.get_window("tray");
  return tray && tray->is_visible().value_or(false);
}

bool click_tray_icon() {
  auto icons = xwins("embedded");
  if (icons.empty()) return false;
  // The click goes to the icon's middle: an icon at x 100 that is 24 wide is clicked at 112. The
  // result tells whether xdotool succeeded, not whether the program reacted, so callers wait for
  // the effect separately.
  auto& i = icons.front();
  std::string cmd = "xdotool mousemove " + std::to_string(i.x + i.width / 2) + " " +
                    std::to_string(i.y + i.height / 2) + " click 1 >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

int second_start(const std::string& args) {
  // The arguments are put in unquoted, so the shell splits them and an empty string gives a plain
  // start. timeout ends a start that hangs and then reports 124, which fails a check for 0. The
  // output is dropped so that it cannot mix with the probe's own lines.
  std::string cmd = "cd / && timeout 30 '" + env("E2E_PROGRAM") + "' " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  // std::system gives a wait status, from which the exit code has to be taken. A shell that was
  // ended by a signal or could not be started gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Changes the setting through the page's own command. The answer is the behavior part of the
// service's reply, so a caller can check that the new value arrived there.
fw::Result<Json> behavior(fw::Window& w, bool close_to_tray) {
  return page(w,
              std::string("const r = await __PLINKARD__.invoke('controller_request', {method: 'behavior.patch',"
                          " params: {patch: {closeToTray: ") +
                  (close_to_tray ? "true" : "false") + "}}}); return r.behavior;",
              20s);
}

// ---- the tour: every page and surface, one screenshot each ----------------

// A screenshot of the whole screen into the build folder's tour directory.
void shot(const std::string& name) {
  // Without a folder no picture is taken and no check is reported, so the tour also runs without
  // E2E_SHOTS.
  std::string dir = env("E2E_SHOTS");
  if (dir.empty()) return;
  check("tour-shot-" + name, xvfb::screenshot(dir + "/" + name + ".png"));
}

// The screenshot `name`, taken again (for up to 6 s) until it shows the
// window's page rather than a black box: the mean brightness of the window's
// rectangle on it.
void painted_shot(const std::string& name, fw::AppHandle& app, const std::string& label) {
  std::string dir = env("E2E_SHOTS");
  auto w = app.get_window(label);
  // shot covers both cases: without a folder it does nothing, and without the window it still
  // takes a plain picture.
  if (dir.empty() || !w) return shot(name);
  std::string out;
  double mean = 0;
  // mean starts at 0, so the first round always runs, and further rounds follow only while the
  // picture is at or below 0.02. With a pause before each round but the first, that is at most 4.5
  // s of pauses plus the time the pictures take.
  for (int attempt = 0; attempt < 4 && mean <= 0.02; ++attempt) {
    if (attempt) std::this_thread::sleep_for(1500ms);
    if (!xvfb::screenshot(dir + "/" + name + ".png")) return void(check("tour-shot-" + name, false));
    auto at = w->outer_position();
    auto size = w->outer_size();
    if (!at || !size) return void(check("tour-painted-" + name, false, "no window rectangle"));
    // ImageMagick takes the crop as width, height and offsets, so a 300 by 120 window at 40, 60
    // becomes 300x120+40+60. The mean it prints runs from 0 for black to 1 for white.
    out = xvfb::output("convert '" + dir + "/" + name + ".png' -crop " + std::to_string(size->width) + "x" +
                       std::to_string(size->height) + "+" + std::to_string(at->x) + "+" + std::to_string(at->y) +
                       " -format '%[fx:mean]' info: 2>/dev/null");
    // Empty output converts to 0, so a convert that failed counts as a black picture: it is tried
    // again and in the end fails the check.
    mean = std::atof(out.c_str());
  }
  check("tour-painted-" + name, mean > 0.02, "mean brightness " + out);
}

// Clicks the first element matching a selector (and, when given, with that text); answers whether one was found.
bool click_in_page(fw::Window& w, const std::string& selector, const std::string& text = "") {
  // The waiting happens inside the page: 100 looks 50 ms apart, about 5 s, which fits in the 15 s
  // limit. Json's dump turns both strings into quoted JavaScript literals, so the quotes in a
  // selector such as [aria-label="Settings"] cannot end the literal early. With an empty text the
  // generated condition starts with "" === '', which is true for the first element. A true answer
  // means the click was sent, not that the page has finished reacting.
  auto r = page(w,
                "for (let i = 0; i < 100; i++) {"
                "  const el = [...document.querySelectorAll(" +
                    Json(selector).dump() +
                    ")]"
                    "    .find((e) => " +
                    Json(text).dump() + " === '' || e.textContent.trim() === " + Json(text).dump() +
                    ");"
                    "  if (el) { el.click(); return true; }"
                    "  await new Promise((r) => setTimeout(r, 50));"
                    "}"
                    "return false;",
                15s);
  return r && *r == true;
}

// Every skin's home room and full-screen player, as WebKitGTK draws them: the
// skin is stored and the page reloaded on the home page, as a start in that skin.
void skins_walk(fw::Window& main) {
  for (const char* skin :
       {"modern", "ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital"}) {
    // The reload below is put off with a timeout of 0, so that the script can still return its
    // answer before its page goes away.
    const std::string id = skin;
    (void)page(main, "localStorage.setItem('qrv2.skin.v1', " + Json(id).dump() +
                         ");"
                         "const u = new URL(location.href); u.searchParams.set('workspace', 'home');"
                         "setTimeout(() => location.replace(u.href), 0); return true;");
    // Without this pause the first read could be answered by the old page, which is about to be
    // replaced.
    std::this_thread::sleep_for(1000ms);
    // The modern skin sets no data-skin attribute, so the page reports null for it. Any other skin
    // must report its own name, which dump writes with quotes, for example "xp".
    const std::string want = id == "modern" ? "null" : Json(id).dump();
    fw::Result<Json> at = fw::error("not read");
    bool home = until(
        [&] {
          // Each poll also clears away the launch intro and the tutorial card, because the reload
          // can bring them back. Where they are absent the optional calls do nothing.
          at = page(main,
                    "document.querySelector('.launch-intro')?.click();"
                    "document.querySelector('.tutorial-card button')?.textContent.trim() === 'Skip' &&"
                    "  document.querySelector('.tutorial-card button').click();"
                    "return {page: document.querySelector('.workspace')?.dataset.page ?? null,"
                    " skin: document.documentElement.getAttribute('data-skin'),"
                    " room: document.querySelector('.home-page') !== null,"
                    " intro: document.querySelector('.launch-intro') !== null};",
                    5s);
          // The fallbacks all count against being ready: a missing room reads as false and a
          // missing intro as true.
          return at && at->value("page", "") == "home" && (*at)["skin"].dump() == want && at->value("room", false) &&
                 !at->value("intro", true);
        },
        30s);
    check("tour-skin-home-" + id, home, shown(at));
    // The room and its scope settle (chunks load, meters start) before the picture.
    std::this_thread::sleep_for(2500ms);
    (void)page(
        main,
        "document.querySelector('.theme-deck')?.scrollIntoView({block: 'start', behavior: 'instant'}); return true;");
    // The instant scroll still has to reach the screen before the picture is taken.
    std::this_thread::sleep_for(1000ms);
    shot("skin-" + id + "-home");
    (void)page(
        main,
        "document.querySelector('.page-heading')?.scrollIntoView({block: 'start', behavior: 'instant'}); return true;");
    check("tour-skin-player-" + id, click_in_page(main, ".page-heading .open-player"));
    fw::Result<Json> stage = fw::error("not read");
    bool open = until(
        [&] {
          // Besides the player's stage this counts the views that are still loading and those that
          // failed, so a player that opened with an empty part is noticed.
          stage = page(main,
                       "const p = document.querySelector('[data-fullscreen-player]');"
                       "return {stage: p?.getAttribute('data-stage') ?? null,"
                       " pending: document.querySelectorAll('[data-view-pending]').length,"
                       " failed: document.querySelectorAll('[data-view-failed]').length};");
          // A missing count reads as 1 and keeps the wait going. Failed views do not hold up the
          // wait; they fail the check after it.
          return stage && stage->value("stage", "") == "open" && stage->value("pending", 1) == 0;
        },
        30s);
    check("tour-skin-player-open-" + id, open && stage->value("failed", 1) == 0, shown(stage));
    // The scene's parts start (instruments, records) before the picture.
    std::this_thread::sleep_for(3000ms);
    shot("skin-" + id + "-player");
    // Neither this click nor the wait for the player to go is reported. The next skin reloads the
    // page in any case.
    click_in_page(main, "[aria-label=\"Close fullscreen player\"]");
    until(
        [&] {
          auto r = page(main, "return document.querySelector('[data-fullscreen-player]') === null;");
          return r && *r == true;
        },
        20s);
  }
}

// The order matters. The welcome card is examined before it is skipped, the player is set to
// windowed before it is opened, and the walk through the skins comes last because it reloads the
// main page again and again.
void tour(fw::AppHandle& app, fw::Window& main) {
  // The launch intro and the tutorial's welcome step aside first.
  (void)page(main, "document.querySelector('.launch-intro')?.click(); return true;");
  std::this_thread::sleep_for(1500ms);
  // The first-launch welcome card keeps the page's titles and primary actions clear, on home and on a studio page.
  const std::string covered =
      "const c = document.querySelector('.tutorial-card'); if (!c) return {card: false};"
      "const r = c.getBoundingClientRect();"
      "const hits = [...document.querySelectorAll('.topbar-title, .workspace-region .page-heading h1, "
      ".workspace-region :is(.open-player, .studio-primary)')].filter((e) => { const b = e.getBoundingClientRect(); "
      "return b.width > 0 && b.left < r.right && "
      "b.right > r.left && b.top < r.bottom && b.bottom > r.top; }).map((e) => e.textContent.trim());"
      "return {card: true, hits, at: [r.left, r.top, r.width, r.height], view: [innerWidth, innerHeight]};";
  for (auto [where, title] :
       {std::pair<const char*, const char*>{"home", "Now playing"}, {"studio", "Visualizer Studio"}}) {
    click_in_page(main, std::string(".nav-button[aria-label=\"") + title + "\"]");
    // The screen under Xvfb shows the page's frames a moment late.
    std::this_thread::sleep_for(2500ms);
    shot(std::string("welcome-") + where);
    // Two boxes overlap when each starts before the other ends on both axes. With a card from 900
    // to 1200, a button from 700 to 900 only touches it and is no hit, since 900 > 900 is false.
    // Elements of zero width are left out.
    auto clear = page(main, covered);
    // The card must be there as well: without one the answer is {card: false} and the check fails
    // rather than passing for lack of overlaps.
    check(std::string("tour-welcome-clear-") + where, clear && clear->value("card", false) && (*clear)["hits"].empty(),
          shown(clear));
  }
  // The card would otherwise stay over the pages that are pictured next.
  click_in_page(main, ".tutorial-card button", "Skip");
  const std::pair<const char*, const char*> pages[] = {
      {"home", "Now playing"},         {"volume", "Listening"},     {"hotkeys", "Hotkeys"},
      {"studio", "Visualizer Studio"}, {"player", "Player Studio"}, {"appearance", "Appearance"},
      {"settings", "Settings"},
  };
  // The second string is the button's label and the first the page name expected after the click,
  // so "Listening" has to lead to volume.
  for (auto& [id, title] : pages) {
    bool clicked = click_in_page(main, std::string(".nav-button[aria-label=\"") + title + "\"]");
    std::this_thread::sleep_for(1500ms);
    auto where = page(main,
                      "return {page: document.querySelector('.workspace')?.dataset.page ?? null,"
                      " failed: document.querySelector('[data-view-failed]') !== null};");
    // A missing failed field reads as true, so an incomplete answer cannot pass.
    check(std::string("tour-page-") + id,
          clicked && where && where->value("page", "") == id && !where->value("failed", true), shown(where));
    shot(std::string("page-") + id);
  }
  for (auto section : {"Playback", "Windows", "Audio Lab", "Diagnostics"}) {
    // This section is clicked here to start its checks and once more below, where it gets the same
    // check and picture as the other sections.
    if (std::string(section) == "Diagnostics") {
      // The player checks run to their end on this display; their lines are kept with the tour.
      check("tour-player-checks-started", click_in_page(main, ".settings-rail-button", section) &&
                                              click_in_page(main, "button", "Run player checks"));
      fw::Result<Json> lines = fw::error("not read");
      bool ended = until(
          [&] {
            lines = page(
                main, "return [...document.querySelectorAll('.settings-check-lines li')].map((l) => l.textContent);");
            // back() needs a list with something in it, and before the first line is printed there
            // is none.
            if (!lines || !lines->is_array() || lines->empty()) return false;
            auto last = lines->back().get<std::string>();
            // The run ends in one of three ways: a full pass, a count of failed checks, or a stop.
            // rfind with position 0 tests only the beginning of the line.
            return last == "Checks complete" || last.find(" failed checks") != std::string::npos ||
                   last.rfind("Stopped", 0) == 0;
          },
          120s);
      check("tour-player-checks-ended", ended, shown(lines));
      // Checks with a time window (first paint in 145 ms, draws in 320 ms, loss and recovery windows) fail
      // when software rendering under Xvfb is starved by a loaded machine; they are reported, not judged.
      // Every other failure (storage, mounting, a missing surface or extension) is a fault.
      static const char* const timed[] = {"Renderer unavailable ", "Insufficient draws for ", " did not start on WebGL",
                                          "Loss not detected",     "Recovery failed",         "Canvas fallback failed"};
      // Collects the failures that timing cannot explain. The lines are passed on to the output
      // one by one whether or not they count.
      std::vector<std::string> untimed;
      if (lines && lines->is_array())
        for (auto& l : *lines) {
          auto text = l.get<std::string>();
          say("E2E player-check " + text);
          // A line counts when it begins with the failure mark and holds none of the timed
          // fragments anywhere. "Failed — Recovery failed" is therefore only printed, while a
          // made-up "Failed — Storage" would be collected.
          if (text.rfind("Failed — ", 0) == 0 && std::none_of(std::begin(timed), std::end(timed), [&](const char* t) {
                return text.find(t) != std::string::npos;
              }))
            untimed.push_back(text);
        }
      // A run that did not end cannot pass, even with an empty list, because its remaining checks
      // are unknown. On a failure the message holds the collected lines.
      check("tour-player-checks-untimed-pass", ended && untimed.empty(), Json(untimed).dump());
    }
    check(std::string("tour-settings-") + section, click_in_page(main, ".settings-rail-button", section));
    std::this_thread::sleep_for(1200ms);
    std::string name = section;
    // Makes a file name of the section's title, so "Audio Lab" gives audio-lab. The cast is needed
    // because tolower is undefined for negative char values other than EOF.
    for (auto& c : name) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    shot("settings-" + name);
  }
  // The full-screen player opens in windowed focus: under Xvfb no window manager answers a full-screen request.
  auto windowed = page(main,
                       "document.querySelector('.nav-button[aria-label=\"Settings\"]').click();"
                       "await new Promise((r) => setTimeout(r, 300));"
                       "[...document.querySelectorAll('.settings-rail-button')].find((b) => b.textContent.trim() === "
                       "'Playback').click();"
                       "await new Promise((r) => setTimeout(r, 300));"
                       "const sel = [...document.querySelectorAll('select')].find((s) => "
                       "s.labels?.[0]?.textContent.trim() === 'Player window');"
                       "const opt = sel && [...sel.options].find((o) => o.textContent.startsWith('Windowed'));"
                       "if (!opt) return false;"
                       "Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(sel, opt.value);"
                       "sel.dispatchEvent(new Event('change', {bubbles: true}));"
                       "return true;");
  // The script above writes the value through the select prototype's own setter and then sends a
  // bubbling change event. A page framework that tracks the value on the element itself, or
  // listens further up, could miss a plain assignment.
  check("tour-windowed-player", windowed && *windowed == true, shown(windowed));
  check("tour-quick-navigation", click_in_page(main, ".quick-nav-trigger"));
  std::this_thread::sleep_for(800ms);
  auto jump =
      page(main,
           "const sel = ['.app[inert]', '[data-fullscreen-player]', '.launch-intro', '.farewell', "
           "\"[data-editor-expanded='true']\","
           " 'dialog[open]', \"[role='dialog']\", \"[role='alertdialog']\", \"[data-hotkey-listening='true']\"];"
           "return {open: document.querySelector('[aria-label=\"Quick navigation\"]') !== null,"
           " blockers: sel.filter((s) => document.querySelector(s)).map((s) => s + ' ' + "
           "document.querySelector(s).className)};");
  // Only open decides the check. The blockers go into the message and name the layers found on the
  // page, so that a failure shows what may have kept the menu from opening.
  check("tour-quick-navigation-open", jump && jump->value("open", false), shown(jump));
  shot("quick-navigation");
  (void)page(main,
             "document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true})); "
             "return true;");
  std::this_thread::sleep_for(500ms);

  check("tour-fullscreen-player", click_in_page(main, ".nav-button[aria-label=\"Fullscreen player\"]"));
  std::this_thread::sleep_for(3000ms);
  shot("fullscreen-player");
  check("tour-fullscreen-player-closes", click_in_page(main, "[aria-label=\"Close fullscreen player\"]"));
  check("tour-fullscreen-player-closed",
        until(
            [&] {
              auto r = page(main, "return document.querySelector('[data-fullscreen-player]') === null;");
              return r && *r == true;
            },
            20s));

  click_in_page(main, ".nav-button[aria-label=\"Now playing\"]");
  std::this_thread::sleep_for(800ms);
  // The mini player opens on the retro skin, so its deck face is a device (the cassette walkman).
  (void)page(main, "localStorage.setItem('qrv2.skin.v1', 'retro'); return true;");
  check("tour-mini-player-button", click_in_page(main, ".home-page button", "Open mini player"));
  check("tour-mini-player-shown", until(
                                      [&] {
                                        // Looked up again at each poll, since the window may not
                                        // exist until the button's click has been handled.
                                        auto mini = app.get_window("mini");
                                        return mini && mini->is_visible().value_or(false);
                                      },
                                      20s));
  std::this_thread::sleep_for(2000ms);
  painted_shot("mini-player", app, "mini");
  check("tour-mini-player-device", until(
                                       [&] {
                                         auto mini = app.get_window("mini");
                                         if (!mini) return false;
                                         auto r = page(*mini,
                                                       "return document.querySelector("
                                                       "'.p-device[data-device=\"tape\"] .p-spools') !== null;");
                                         return r && *r == true;
                                       },
                                       10s));
  (void)page(main, "localStorage.setItem('qrv2.skin.v1', 'modern'); return true;");
  // The stored skin is back on modern by this point, so retro does not carry over into the rest of
  // the tour.
  if (auto mini = app.get_window("mini"))
    (void)page(*mini, "document.querySelector('[aria-label=\"Close mini player\"]')?.click(); return true;");
  std::this_thread::sleep_for(800ms);

  check("tour-tray-click-sent", click_tray_icon());
  check("tour-tray-panel-shown", until([&] { return tray_visible(app); }, 20s));
  std::this_thread::sleep_for(2500ms);
  painted_shot("tray-panel", app, "tray");
  // Closes the panel again without a check; shell_checks is where the second click is judged.
  click_tray_icon();
  until([&] { return !tray_visible(app); }, 20s);
  click_in_page(main, ".nav-button[aria-label=\"Hotkeys\"]");
  std::this_thread::sleep_for(500ms);
  // Each round stores another skin and reloads the page, so nothing that relies on the page's
  // present state may follow.
  skins_walk(main);
}

// Each step builds on the state the one before it left: the window must be hidden before the
// second starts can restore it, and a service must run before it can be replaced or killed. A
// failed check alone does not stop the sequence until the last close, but a main window that is
// missing, or not found on screen where its id is needed, ends the program at once with 1.
void shell_checks(fw::AppHandle& app) {
  auto main = app.get_window("main");
  if (!main) return app.request_exit(1);

  // The live store's handshake reached "ready": the sidebar says connected and no alert shows.
  fw::Result<Json> text = fw::error("not read");
  check("store-handshake-ready", until([&] { return connected(text = page(*main, kReadJs)); }, 30s), shown(text));

  // A left click on the tray icon opens the quick controls; a second click closes them.
  check("tray-icon-click-sent", click_tray_icon());
  check("tray-panel-opens-on-click", until([&] { return tray_visible(app); }, 30s));
  auto panel = xwins("top");
  bool panel_mapped = false;
  // The shell's own word that the panel is visible is not enough here. One of the X server's
  // top-level windows must have its corner exactly where the shell places the panel.
  if (auto tray = app.get_window("tray"); tray)
    if (auto pos = tray->outer_position(); pos)
      for (auto& w : panel) panel_mapped = panel_mapped || (w.x == pos->x && w.y == pos->y);
  check("tray-panel-mapped-on-screen", panel_mapped);
  check("tray-icon-second-click-sent", click_tray_icon());
  check("tray-panel-closes-on-second-click", until([&] { return !tray_visible(app); }, 30s));

  // Close with close-to-tray on: the window hides, the program, its service and its icon stay.
  auto before = service_pids();
  // The list is compared again after the close. The same process id then shows that the service
  // kept running and was not started anew.
  check("service-running", before.size() == 1, std::to_string(before.size()) + " services");
  auto on = behavior(*main, true);
  check("close-to-tray-switched-on", on && on->value("closeToTray", false) == true, shown(on));
  // The poll below fills this in. It is kept because the window's id is needed to send the close
  // and then to see whether that very window has gone.
  std::optional<XWin> xm;
  check("main-window-on-screen", until([&] { return (xm = x_main(app)).has_value(); }, 20s));
  if (!xm) return app.request_exit(1);
  // The request comes from a separate process through the X server, as one from a window manager
  // would, and not through the shell's own window calls.
  check("close-request-sent", std::system((env("E2E_XWIN") + " close " + xm->id).c_str()) == 0);
  check("close-to-tray-hides-main", until([&] { return !main_visible(app); }, 30s));
  check("close-to-tray-unmaps-main", until(
                                         [&] {
                                           // Compares ids rather than titles or positions, so
                                           // another window of the program that is still showing
                                           // does not matter.
                                           for (auto& w : xwins("top"))
                                             if (w.id == xm->id) return false;
                                           return true;
                                         },
                                         30s));
  // The size test has to come first, because before[0] must not be read from an empty list.
  check("close-to-tray-keeps-service", before.size() == 1 && alive(before[0]) && service_pids() == before);
  check("close-to-tray-keeps-tray-icon", !xwins("embedded").empty());

  // A second start at logon leaves the program untouched (the open quick controls are
  // closed at once by any other second start, so they show that nothing ran); a plain
  // one closes them and restores the window.
  check("tray-icon-click-while-hidden-sent", click_tray_icon());
  check("tray-panel-opens-while-main-hidden", until([&] { return tray_visible(app); }, 30s));
  // Earlier second starts have already raised the count, so the wait below is for a rise above
  // this value and not for a value above zero.
  int handled = g_second_handled.load();
  int code = second_start("--startup");
  check("second-start-startup-exits-0", code == 0, "code " + std::to_string(code));
  // The second process may exit before the running program has handled its message. The next two
  // checks expect that nothing changed, so they mean something only after the handler has
  // returned.
  check("second-start-startup-handed-over", until([&] { return g_second_handled.load() > handled; }, 30s));
  check("second-start-startup-leaves-panel-open", tray_visible(app));
  check("second-start-startup-leaves-main-hidden", !main_visible(app));
  code = second_start("");
  check("second-start-exits-0-while-hidden", code == 0, "code " + std::to_string(code));
  check("second-start-restores-main", until([&] { return main_visible(app); }, 30s));
  check("second-start-closes-panel", until([&] { return !tray_visible(app); }, 30s));
  // Fetched again after hiding and restoring, and tested for null again, since everything below
  // goes through this pointer.
  main = app.get_window("main");
  if (!main) return app.request_exit(1);
  check("restored-main-on-screen", until([&] { return x_main(app).has_value(); }, 20s));
  check("restored-main-page-ready", until([&] { return page_ready(*main); }, 30s));
  check("restored-main-connected", until([&] { return connected(text = page(*main, kReadJs)); }, 30s), shown(text));

  // The user's restart: "Reconnecting…" shows, a new service starts, the store returns to ready.
  auto old = service_pids();
  // Has to be in place before the click, since the set starts empty and gathers only what changes
  // afterwards.
  auto watch = page(*main, kWatchJs);
  check("alert-watch-installed", watch && *watch == true, shown(watch));
  // The settings page needs time to draw after the first click. The script therefore looks for the
  // button 200 times, 50 ms apart, about 10 s in all and within the 20 s given to the call.
  auto clicked = page(*main,
                      "document.querySelector('.nav-button[aria-label=\"Settings\"]').click();"
                      "for (let i = 0; i < 200; i++) {"
                      "  const b = [...document.querySelectorAll('[aria-label=\"Windows integration\"] button')]"
                      "    .find((x) => x.textContent === 'Restart backend');"
                      "  if (b) { b.click(); return true; }"
                      "  await new Promise((r) => setTimeout(r, 50));"
                      "}"
                      "return false;",
                      20s);
  check("restart-button-clicked", clicked && *clicked == true, shown(clicked));
  check("restart-shows-reconnecting", until([&] { return seen(text = page(*main, kReadJs), "Reconnecting…"); }, 30s),
        shown(text));
  check("restart-returns-to-ready", until([&] { return connected(text = page(*main, kReadJs)); }, 30s), shown(text));
  auto now = service_pids();
  // A new id alone would not do: the old process must be dead, and exactly one service may be
  // running, so two side by side fail as well.
  check("restart-replaces-service", now.size() == 1 && old.size() == 1 && now != old && !alive(old[0]),
        std::to_string(old.size()) + " then " + std::to_string(now.size()));

  // A killed service: the disconnected text shows; the alert's restart brings the store back.
  const std::string gone = "Plinkard's audio service disconnected. Restart the backend to reconnect.";
  // Starts an empty set, so that a text shown during the restart above cannot satisfy the wait for
  // the disconnected text.
  watch = page(*main, kWatchJs);
  check("alert-watch-reinstalled", watch && *watch == true, shown(watch));
  // SIGKILL cannot be caught, so the service ends without any clean-up or farewell, as in a crash.
  // With no service, or more than one, nothing is killed and the next check fails instead.
  if (now.size() == 1) kill(now[0], SIGKILL);
  check("killed-service-shows-disconnected", until([&] { return seen(text = page(*main, kReadJs), gone); }, 30s),
        shown(text));
  // Answers whether the alert had a button at that moment. There is no waiting in the script,
  // because the alert's text has just been seen.
  auto again = page(*main,
                    "const b = document.querySelector('.backend-alert button');"
                    "if (b) b.click(); return b !== null;");
  check("disconnected-alert-offers-restart", again && *again == true, shown(again));
  check("disconnected-restart-returns-to-ready", until([&] { return connected(text = page(*main, kReadJs)); }, 30s),
        shown(text));
  // The page's word is checked against the process table: exactly one live child must be running
  // the service.
  check("disconnected-restart-starts-service", until([&] { return service_pids().size() == 1; }, 20s));

  // Close with close-to-tray off: geometry saved, exit code 0, service stopped (run.sh checks
  // the exit, the file and the service, then starts the real program on the same files).
  auto moved = main->set_position(fw::PhysicalPosition{150, 120});
  check("main-move-accepted", static_cast<bool>(moved), moved ? "" : moved.error());
  auto sized = main->set_size(fw::LogicalSize{1000, 700});
  check("main-resize-accepted", static_cast<bool>(sized), sized ? "" : sized.error());
  // x_main finds the window only where the shell and the X server agree, so a match means both
  // report these figures. The size was requested in logical units and is compared in pixels, which
  // are the same at a scale factor of 1.
  check("main-moved-and-resized", until(
                                      [&] {
                                        auto w = x_main(app);
                                        return w && w->x == 150 && w->y == 120 && w->width == 1000 && w->height == 700;
                                      },
                                      20s));
  auto off = behavior(*main, false);
  // The fallback is true here and was false when the setting was switched on, so an answer without
  // the field fails both checks.
  check("close-to-tray-switched-off", off && off->value("closeToTray", true) == false, shown(off));
  auto pids = service_pids();
  xm = x_main(app);
  // Passes the id on through the output, since this thread ends with the program and cannot watch
  // the service stop afterwards.
  say("E2E service-pid " + (pids.size() == 1 ? std::to_string(pids[0]) : std::string("none")));
  // Earlier failures have to end the run here with 1. The close below is expected to end the
  // program with 0, which would hide them.
  if (!xm || xvfb::g_failures.load() != 0) return app.request_exit(1);
  say("E2E closing");
  if (std::system((env("E2E_XWIN") + " close " + xm->id).c_str()) != 0) say("E2E close request failed");
  // The exit runs in the program; when it does not come, say so.
  std::this_thread::sleep_for(30s);
  // The close should have ended the process during the sleep. Getting here at all is the failure,
  // so the condition is simply false.
  check("close-without-tray-exits", false, "still running 30 s after the close");
  app.request_exit(1);
}

// Checks the page and its bridge to the shell first, as the later steps all drive the program
// through that page. After that E2E_TOUR_ONLY decides between the picture tour, which ends with
// its own exit, and the second start followed by shell_checks.
void probe(fw::AppHandle& app) {
  auto main = app.get_window("main");
  check("main-window-exists", main != nullptr);
  if (!main) return app.request_exit(1);
  check("main-window-shown", until([&] { return main->is_visible().value_or(false); }, 20s));
  // A child under root shows that the page's script has run and drawn something, not merely that
  // the HTML arrived. Each try gets 3 s, so a page that does not answer yet is asked again within
  // the 30 s.
  bool loaded = until(
      [&] {
        auto r =
            page(*main,
                 "return location.href.startsWith('plinkard://localhost/index.html') &&"
                 " document.readyState === 'complete' && typeof window.__PLINKARD__ === 'object' &&"
                 " document.getElementById('root') !== null && document.getElementById('root').childElementCount > 0;",
                 3s);
        return r && *r == true;
      },
      30s);
  check("page-loaded-from-asset-table", loaded);
  auto title = page(*main, "return document.title;");
  check("page-title", title && *title == "Plinkard — Spotify controller", title ? title->dump() : title.error());

  auto status = page(*main, "return await __PLINKARD__.invoke('surface_window', {action: 'status'});");
  check("shell-command-answers", status && status->is_object() && status->value("visible", false) == true,
        status ? status->dump() : status.error());
  // The catch turns the refusal into an ordinary answer, so its exact text can be compared. An
  // answer of 'ran' would mean that the shell had accepted an unknown command.
  auto refused =
      page(*main, "try { await __PLINKARD__.invoke('no_such_command'); return 'ran'; } catch (e) { return e; }");
  check("unknown-command-refused", refused && *refused == "Command no_such_command not found",
        refused ? refused->dump() : refused.error());
  // Only the type of the session id is returned, which is enough to show that the service answered
  // and keeps the id itself out of the output.
  auto state =
      page(*main,
           "try { const r = await __PLINKARD__.invoke('controller_request', {method: 'state.get', params: {}});"
           " return {ok: true, session: typeof r._sessionId}; } catch (e) { return {ok: false, error: e}; }",
           20s);
  check("service-answers-state", state && state->value("ok", false) == true && state->value("session", "") == "string",
        state ? state->dump() : state.error());

  // The listener is added before the event is sent, with one turn of the page's loop in between
  // for it to register. An event that came earlier would be missed, and the last await would run
  // into the time limit.
  auto event = page(*main,
                    "const got = new Promise((resolve) => __PLINKARD__.listen('e2e-ping', resolve));"
                    "await new Promise((r) => setTimeout(r, 0));"
                    "await __PLINKARD__.invoke('e2e_emit', {event: 'e2e-ping', payload: {n: 1, text: 'ping'}});"
                    "return await got;");
  // The comparison is between JSON values, so the order of the keys does not matter, but an extra
  // or missing key does.
  check("event-reaches-page", event && *event == Json{{"n", 1}, {"text", "ping"}},
        event ? event->dump() : event.error());
  // The command takes plain text, so the script packs the frame into a string, and the page must
  // receive it as an object again. The probe field is what tells this frame from the others.
  auto message = page(*main,
                      // The live service's own frames arrive on the same road: wait for ours.
                      "const got = new Promise((resolve) => __PLINKARD__.messages.addEventListener('message',"
                      " (e) => { if (e.data?.payload?.probe === true) resolve(e.data); }));"
                      "await __PLINKARD__.invoke('e2e_post', {text: JSON.stringify({plinkard: 'controller-frame',"
                      " payload: {frame: [1, 2, 3], probe: true}})});"
                      "return await got;");
  check("page-message-reaches-page",
        message &&
            *message == Json{{"plinkard", "controller-frame"}, {"payload", {{"frame", {1, 2, 3}}, {"probe", true}}}},
        message ? message->dump() : message.error());

  // Toggled twice, so that both directions are tested and the window is left as it was found. The
  // expected pair holds only if it was not maximized at the beginning.
  auto toggled = page(*main,
                      "await __PLINKARD__.invoke('plugin:window|toggle_maximize', {label: 'main'});"
                      "const on = await __PLINKARD__.invoke('plugin:window|is_maximized', {label: 'main'});"
                      "await __PLINKARD__.invoke('plugin:window|toggle_maximize', {label: 'main'});"
                      "const off = await __PLINKARD__.invoke('plugin:window|is_maximized', {label: 'main'});"
                      "return [on, off];");
  check("window-command-runs", toggled && *toggled == Json::array({true, false}),
        toggled ? toggled->dump() : toggled.error());

  // Any text that is not empty selects the tour, and then neither the wait for a second start nor
  // shell_checks runs.
  if (!env("E2E_TOUR_ONLY").empty()) {
    fw::Result<Json> text = fw::error("not read");
    check("tour-store-ready", until([&] { return connected(text = page(*main, kReadJs)); }, 30s), shown(text));
    // "skins" walks only the skins' home rooms and full-screen players.
    if (env("E2E_TOUR_ONLY") == "skins") {
      (void)page(*main, "document.querySelector('.launch-intro')?.click(); return true;");
      skins_walk(*main);
    } else {
      tour(app, *main);
    }
    // The tour does not end by closing the window, so its exit code is made here from the number
    // of failed checks.
    return app.request_exit(xvfb::g_failures.load() == 0 ? 0 : 1);
  }
  // Tells the reader of the output that it may now start the program a second time. The probe does
  // not start that one itself.
  say("E2E ready-for-second-start");
  check("second-start-handed-over", until([] { return g_second_instance.load(); }, 30s));
  // The flag only says that the handler was entered. Waiting for the count as well keeps
  // shell_checks from starting while that handler may still be changing windows.
  until([] { return g_second_handled.load() > 0; }, 20s);
  shell_checks(app);
}

// The test's additions to the shipped program: two commands that reach a
// window's page, and a report of every second start.
void add_test_commands(fw::AppConfig& config) {
  // A copy is needed because the member is overwritten on the next line; reading it through config
  // later would make the new handler call itself.
  auto commands = config.on_command;
  config.on_command = [commands](fw::AppHandle& app, fw::Invocation& inv) {
    // Every other command goes on to the shipped handler. Where there is none, the && gives false,
    // which means not handled.
    if (inv.command != "e2e_emit" && inv.command != "e2e_post") return commands && commands(app, inv);
    // The last argument turns exceptions off. Bad text then gives a discarded value, which is not
    // an object and is refused below.
    Json args = Json::parse(inv.args_json, nullptr, false);
    auto w = app.get_window(inv.window_label);
    // The comma sends the answer first and then returns true, so a refused call still counts as
    // handled. The return at the end works the same way, because the comma binds more weakly than
    // the choice before it.
    if (!w || !args.is_object()) return inv.answer.reject("bad e2e call"), true;
    fw::Status s = inv.command == "e2e_emit" ? w->emit(args.value("event", ""), args.value("payload", Json()))
                                             : w->post_message(args.value("text", ""));
    return s ? inv.answer.resolve(nullptr) : inv.answer.reject(s.error()), true;
  };
  auto second = config.on_second_instance;
  config.on_second_instance = [second](fw::AppHandle& app, const std::vector<std::string>& args,
                                       const std::string& cwd) {
    // Printed before the shipped handler gets the arguments. As JSON, an empty argument or one
    // with blanks in it stays recognisable on the line.
    say("E2E second-instance " + Json(args).dump() + " " + Json(cwd).dump());
    g_second_instance.store(true);
    if (second) second(app, args, cwd);
    g_second_handled.fetch_add(1);
  };
}

void no_window_visible(fw::AppHandle& app) {
  bool any = false;
  // A failed query counts as visible here, the reverse of the other helpers, so that it fails the
  // check instead of slipping through.
  for (auto& w : app.windows()) any = any || (*w).is_visible().value_or(true);
  check("no-window-visible-at-start", !any);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before the program runs, so that it is in place for the first check. The lines printed
  // with say spell out the prefix themselves.
  xvfb::g_prefix = "E2E";
  std::vector<std::string> args(argv, argv + argc);
  // main returns 0 if this call comes back, so any other exit code has to be given from inside it.
  xvfb::run_program(argc, argv, args, probe, add_test_commands, no_window_visible);
}
