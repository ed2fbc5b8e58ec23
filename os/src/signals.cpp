#include "plinkard/os/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace plinkard::os {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kMaxGroups = 16;

// Read by the handler: only lock-free atomics and a plain descriptor.
std::atomic<pid_t> g_groups[kMaxGroups];
std::atomic<int> g_first{0};
int g_pipe_write = -1;

std::mutex g_mutex;
std::function<void(int)> g_on_quit;
bool g_installed = false;

extern "C" void on_signal(int sig) {
  int expected = 0;
  if (!g_first.compare_exchange_strong(expected, sig)) {
    for (auto& g : g_groups) {
      pid_t group = g.load();
      if (group > 0) ::kill(-group, SIGKILL);
    }
    ::_exit(128 + sig);
  }
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = ::write(g_pipe_write, &byte, 1);
  errno = saved;
}

void watch(int read_end) {
  unsigned char byte = 0;
  for (;;) {
    ssize_t n = ::read(read_end, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::function<void(int)> on_quit;
    {
      std::lock_guard<std::mutex> g(g_mutex);
      on_quit = g_on_quit;
    }
    if (on_quit) on_quit(byte);
  }
}

}  // namespace

fw::Status watch_quit_signals(std::function<void(int)> on_quit) {
  std::lock_guard<std::mutex> g(g_mutex);
  g_on_quit = std::move(on_quit);
  if (g_installed) return {};
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return fw::error(std::string("could not watch for signals: ") + std::strerror(errno));
  g_pipe_write = fds[1];
  try {
    std::thread(watch, fds[0]).detach();
  } catch (const std::system_error& e) {
    ::close(fds[0]);
    ::close(fds[1]);
    g_pipe_write = -1;
    return fw::error(std::string("could not watch for signals: ") + e.what());
  }
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &sa, nullptr);
  g_installed = true;
  return {};
}

void remember_child_group(pid_t group) {
  for (auto& g : g_groups) {
    pid_t empty = 0;
    if (g.compare_exchange_strong(empty, group)) return;
  }
}

void forget_child_group(pid_t group) {
  for (auto& g : g_groups) {
    pid_t mine = group;
    if (g.compare_exchange_strong(mine, 0)) return;
  }
}

}  // namespace plinkard::os
