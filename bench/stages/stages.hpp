#pragma once
// What the stage benchmark measures in a page: painted frames (animation
// frames in which any 2D canvas drew) and the web process's CPU time.
#include <unistd.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace plinkard::bench {

// The rooms measured, by skin; each is the skin's first instrument. "home" is
// the Default theme's home page without a room: the page's own cost.
inline const std::vector<std::string>& stage_rooms() {
  static const std::vector<std::string> rooms{"home", "ascii", "cyberpunk", "anime", "orbital", "aero", "xp"};
  return rooms;
}

// Installs the paint counter once per document; `window.__benchPaints()` reads and resets it.
inline const char* kPaintCounter =
    "if (!window.__benchPaints) {"
    "  let frames = 0, marked = false;"
    "  const P = CanvasRenderingContext2D.prototype;"
    "  for (const m of "
    "['fillRect','strokeRect','fill','stroke','drawImage','putImageData','fillText','strokeText','clearRect']) {"
    "    const f = P[m]; P[m] = function (...a) { marked = true; return f.apply(this, a); };"
    "  }"
    "  const tick = () => { if (marked) { frames += 1; marked = false; } requestAnimationFrame(tick); };"
    "  requestAnimationFrame(tick);"
    "  window.__benchPaints = () => { const n = frames; frames = 0; return n; };"
    "}"
    "return window.__benchPaints();";

// CPU time (ms) of every web process below `root`.
inline double web_cpu_ms(pid_t root) {
  static const double tick_ms = 1000.0 / double(sysconf(_SC_CLK_TCK));
  double total = 0;
  DIR* d = opendir("/proc");
  if (!d) return 0;
  std::vector<std::pair<pid_t, pid_t>> parents;
  std::vector<std::pair<pid_t, double>> web;
  while (dirent* e = readdir(d)) {
    pid_t pid = std::atoi(e->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    std::vector<std::string> f;
    while (rest >> field) f.push_back(field);
    if (f.size() < 13) continue;
    parents.emplace_back(pid, std::atoi(f[1].c_str()));
    if (name.rfind("WebKitWebProces", 0) == 0)
      web.emplace_back(pid, (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) * tick_ms);
  }
  closedir(d);
  auto parent_of = [&](pid_t p) {
    for (auto& [pid, ppid] : parents)
      if (pid == p) return ppid;
    return pid_t(0);
  };
  for (auto& [pid, ms] : web) {
    pid_t p = pid;
    while (p > 1 && p != root) p = parent_of(p);
    if (p == root) total += ms;
  }
  return total;
}

}  // namespace plinkard::bench
