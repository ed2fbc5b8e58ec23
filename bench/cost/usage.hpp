#pragma once
// What the cost benchmark reads of a process tree at one instant: the CPU
// time of each kind of process and the web processes' PSS.
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "../common/measure.hpp"

namespace plinkard::bench {

struct Usage {
  double at_ms = 0;
  std::map<std::string, double> cpu_ms{{"shell", 0}, {"web", 0}, {"network", 0}, {"service", 0}};
  long web_pss_kb = 0;
  double total_ms() const {
    double t = 0;
    for (auto& [kind, ms] : cpu_ms) t += ms;
    return t;
  }
};

// /proc truncates names to 15 characters.
inline std::string kind_of(const ProcessRow& row, pid_t root) {
  if (row.pid == root) return "shell";
  if (row.name.rfind("WebKitWebProces", 0) == 0) return "web";
  if (row.name.rfind("WebKitNetworkPr", 0) == 0) return "network";
  if (row.name.rfind("python", 0) == 0) return "service";
  return "other";
}

inline long pss_kb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
  return 0;
}

inline Usage usage(pid_t root) {
  Usage u;
  u.at_ms = epoch_ms();
  for (auto& row : process_tree(root)) {
    std::string kind = kind_of(row, root);
    u.cpu_ms[kind] += row.cpu_ms;
    if (kind == "web") u.web_pss_kb += pss_kb(row.pid);
  }
  return u;
}

}  // namespace plinkard::bench
