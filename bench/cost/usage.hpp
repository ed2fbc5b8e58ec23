#pragma once
// What the cost benchmark reads of a process tree at one instant: the CPU
// time of each kind of process and the web processes' PSS.
//
// The benchmark runs in the shell's own process, so whatever it does between
// the two CPU readings of a span counts as the shell's. Finding the tree scans
// all of /proc and reading PSS walks every mapping of the web process (tens of
// milliseconds on a busy machine): both are done outside the span, and the
// CPU times are read last at its start and first at its end, from the pids
// already found.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../common/measure.hpp"

namespace plinkard::bench {

struct Usage {
  double at_ms = 0;
  std::map<std::string, double> cpu_ms{{"shell", 0}, {"web", 0}, {"network", 0}, {"service", 0}};
  long web_pss_kb = 0;
  // What the web processes hold alone: their PSS also moves as other programs on the machine map or let go of the
  // same libraries.
  long web_private_kb = 0;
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

struct Memory {
  long pss_kb = 0;
  long private_kb = 0;
};

inline Memory memory_of(pid_t pid) {
  Memory m;
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Pss:", 0) == 0) m.pss_kb = std::atol(line.c_str() + 4);
    else if (line.rfind("Private_Clean:", 0) == 0) m.private_kb += std::atol(line.c_str() + 14);
    else if (line.rfind("Private_Dirty:", 0) == 0) m.private_kb += std::atol(line.c_str() + 14);
  }
  return m;
}

enum class Edge { Start, End };

// The tree's figures at the start or the end of a span.
inline Usage usage(pid_t root, Edge edge) {
  Usage u;
  std::vector<ProcessRow> tree = process_tree(root);
  auto read_pss = [&] {
    for (auto& row : tree) {
      if (kind_of(row, root) != "web") continue;
      Memory m = memory_of(row.pid);
      u.web_pss_kb += m.pss_kb;
      u.web_private_kb += m.private_kb;
    }
  };
  auto read_cpu = [&] {
    // The shell last at the start and first at the end: the readings stay out of its span.
    const bool shell_first = edge == Edge::End;
    std::stable_partition(tree.begin(), tree.end(),
                          [&](const ProcessRow& r) { return (r.pid == root) == shell_first; });
    for (auto& row : tree) {
      ProcessRow now;
      if (read_process(row.pid, now)) u.cpu_ms[kind_of(row, root)] += now.cpu_ms;
    }
  };
  if (edge == Edge::Start) {
    read_pss();
    read_cpu();
    u.at_ms = epoch_ms();
  } else {
    u.at_ms = epoch_ms();
    read_cpu();
    read_pss();
  }
  return u;
}

}  // namespace plinkard::bench
