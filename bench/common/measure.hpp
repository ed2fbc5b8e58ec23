#pragma once
// What the benchmarks measure: wall-clock instants shared with the driver
// script, one thread's CPU time, and the memory and CPU of a process with all
// its descendants.
#include <dirent.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace plinkard::bench {

inline double epoch_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// When the driver started this process (epoch ms), from PLINKARD_BENCH_T0_MS.
inline double start_ms() {
  const char* t0 = std::getenv("PLINKARD_BENCH_T0_MS");
  return t0 ? std::atof(t0) : epoch_ms();
}

// CPU time (s) the thread has used so far; 0 when the clock cannot be read.
inline double thread_cpu_seconds(pthread_t t) {
  clockid_t id;
  timespec ts{};
  if (pthread_getcpuclockid(t, &id) != 0 || clock_gettime(id, &ts) != 0) return 0;
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct ProcessMemory {
  std::string name;
  long pss_kb = 0;
};

struct ProcessRow {
  pid_t pid = 0;
  pid_t ppid = 0;
  std::string name;
  double cpu_ms = 0;  // user + system
};

// One process's row from /proc/<pid>/stat; false once it is gone.
inline bool read_process(pid_t pid, ProcessRow& row) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  auto open = line.find('('), close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 2));
  std::vector<std::string> f;
  for (std::string x; f.size() < 13 && rest >> x;) f.push_back(x);
  if (f.size() < 13) return false;
  const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
  row = {pid, std::atoi(f[1].c_str()), line.substr(open + 1, close - open - 1),
         (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) * tick};
  return true;
}

// Every process of `root`'s tree (itself included), from /proc.
inline std::vector<ProcessRow> process_tree(pid_t root) {
  std::map<pid_t, ProcessRow> rows;
  if (DIR* d = opendir("/proc")) {
    while (dirent* e = readdir(d)) {
      pid_t pid = std::atoi(e->d_name);
      ProcessRow row;
      if (pid > 0 && read_process(pid, row)) rows[pid] = row;
    }
    closedir(d);
  }
  std::vector<ProcessRow> out;
  for (auto& [pid, row] : rows) {
    pid_t p = pid;
    while (p > 1 && p != root) p = rows.count(p) ? rows[p].ppid : 0;
    if (p == root) out.push_back(row);
  }
  return out;
}

// Proportional set size of `root` and every process below it: shared pages are
// split between their users, so the sum is what the program costs the machine.
inline std::vector<ProcessMemory> tree_memory(pid_t root) {
  std::vector<ProcessMemory> out;
  for (auto& row : process_tree(root)) {
    std::ifstream rollup("/proc/" + std::to_string(row.pid) + "/smaps_rollup");
    std::string line;
    ProcessMemory m{row.name, 0};
    while (std::getline(rollup, line))
      if (line.rfind("Pss:", 0) == 0) m.pss_kb = std::atol(line.c_str() + 4);
    out.push_back(m);
  }
  return out;
}

// CPU time (ms) of the processes below `root` whose name starts with `prefix`.
inline double tree_cpu_ms(pid_t root, const std::string& prefix) {
  double total = 0;
  for (auto& row : process_tree(root))
    if (row.name.rfind(prefix, 0) == 0) total += row.cpu_ms;
  return total;
}

// CPU time (ms) of the web processes below `root` (/proc cuts names to 15 characters).
inline double web_cpu_ms(pid_t root) { return tree_cpu_ms(root, "WebKitWebProces"); }

// The same to the nanosecond, from each thread's scheduler time: /proc's
// process times come in whole clock ticks (10 ms), too coarse for what a few
// seconds of small work add up to. Threads that ended are not counted.
inline double web_cpu_ms_fine(pid_t root) {
  double total = 0;
  for (auto& row : process_tree(root)) {
    if (row.name.rfind("WebKitWebProces", 0) != 0) continue;
    const std::string tasks = "/proc/" + std::to_string(row.pid) + "/task";
    if (DIR* d = opendir(tasks.c_str())) {
      while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream stat(tasks + "/" + e->d_name + "/schedstat");
        double ns = 0;
        if (stat >> ns) total += ns / 1e6;
      }
      closedir(d);
    }
  }
  return total;
}

// The web processes' CPU to the nanosecond over a span, threads that end within it included: each thread's
// scheduler time is read at every poll(), so one that ends (an idle compiler thread after its time-out) loses
// only what it ran since the last poll. Threads born within the span count from zero.
class WebCpuWatch {
 public:
  explicit WebCpuWatch(pid_t root) {
    for (auto& row : process_tree(root))
      if (row.name.rfind("WebKitWebProces", 0) == 0) pids_.push_back(row.pid);
    read(true);
  }
  void poll() { read(false); }
  double ms() {
    read(false);
    return total_ns_ / 1e6;
  }

 private:
  void read(bool first) {
    for (pid_t pid : pids_) {
      const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
      DIR* d = opendir(tasks.c_str());
      if (!d) continue;
      while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream stat(tasks + "/" + e->d_name + "/schedstat");
        double ns = 0;
        if (!(stat >> ns)) continue;
        double& last = last_.try_emplace(std::atoi(e->d_name), first ? ns : 0.0).first->second;
        total_ns_ += ns - last;
        last = ns;
      }
      closedir(d);
    }
  }
  std::vector<pid_t> pids_;
  std::map<int, double> last_;
  double total_ns_ = 0;
};

// One line of figures: "key=value ..." for the driver to collect.
inline void report(const std::string& fields) {
  std::printf("BENCH %s\n", fields.c_str());
  std::fflush(stdout);
}

inline std::string memory_fields(pid_t root) {
  long total = 0, service = 0;
  std::string parts;
  for (auto& m : tree_memory(root)) {
    total += m.pss_kb;
    if (m.name.rfind("python", 0) == 0) service += m.pss_kb;
    parts += (parts.empty() ? "" : ",") + m.name + ":" + std::to_string(m.pss_kb);
  }
  return "pss_kb=" + std::to_string(total) + " service_kb=" + std::to_string(service) + " processes=" + parts;
}

}  // namespace plinkard::bench
