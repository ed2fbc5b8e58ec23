#pragma once
// CPU time of the web processes below a process: the part of the program that
// paints the meters.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace plinkard::bench {

// Seconds of user and system time of every WebKitWebProcess below `root`.
inline double web_cpu_seconds(pid_t root) {
  struct Proc { pid_t parent; std::string name; double cpu; };
  std::map<pid_t, Proc> procs;
  const double tick = double(sysconf(_SC_CLK_TCK));
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      pid_t pid = std::atoi(e->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      auto open = line.find('('), close = line.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      std::string field;
      Proc p{0, line.substr(open + 1, close - open - 1), 0};
      long utime = 0, stime = 0;
      for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 4) p.parent = std::atoi(field.c_str());
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
      }
      p.cpu = double(utime + stime) / tick;
      procs[pid] = p;
    }
    closedir(d);
  }
  double total = 0;
  for (auto& [pid, p] : procs) {
    if (p.name.rfind("WebKitWebProces", 0) != 0) continue;
    pid_t up = p.parent;
    while (up > 1 && up != root) up = procs.count(up) ? procs[up].parent : 0;
    if (up == root) total += p.cpu;
  }
  return total;
}

}  // namespace plinkard::bench
