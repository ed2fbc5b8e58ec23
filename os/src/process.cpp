#include "plinkard/os/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "plinkard/os/signals.hpp"

extern char** environ;

namespace plinkard::os {

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

struct PipePair {
  Fd read, write;
};

// Both ends close-on-exec, so children started at the same time by other
// threads never inherit them; the child's copies are made by dup2.
bool make_pipe(PipePair& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read = Fd(fds[0]);
  p.write = Fd(fds[1]);
  return true;
}

std::string os_error(int code) { return std::strerror(code); }

}  // namespace

fw::Result<std::unique_ptr<ChildProcess>> ChildProcess::spawn(const SpawnRequest& request) {
  PipePair in, out, err;
  if (!make_pipe(in) || !make_pipe(out) || !make_pipe(err)) return fw::error(os_error(errno));

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, in.read.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, out.write.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, err.write.get(), 2);
  if (!request.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, request.cwd.c_str());

  // Own process group; default signal handling (the shell ignores SIGPIPE,
  // and an ignored signal would otherwise survive the exec); nothing blocked.
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_store;
  argv_store.push_back(request.program.string());
  argv_store.insert(argv_store.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_store = request.env;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv_store[0].c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return fw::error(os_error(rc));

  std::unique_ptr<ChildProcess> child(new ChildProcess());
  child->pid_ = pid;
  remember_child_group(pid);
  child->in_ = std::move(in.write);
  child->out_ = std::move(out.read);
  child->err_ = std::move(err.read);
  return child;
}

ChildProcess::~ChildProcess() {
  // Nobody waits for a child that outlives its record: take it down and reap
  // it, so it never lingers as a zombie.
  std::lock_guard<std::mutex> g(mutex_);
  if (pid_ > 0 && !reaped_) {
    ::kill(-pid_, SIGKILL);
    forget_child_group(pid_);
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
}

bool ChildProcess::try_wait() {
  std::lock_guard<std::mutex> g(mutex_);
  if (reaped_) return true;
  // Look without reaping first: the id leaves the signal handler's list while
  // it still names this child, never after it could name another.
  siginfo_t info{};
  int r;
  do {
    r = ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  if (r == 0 && info.si_pid == pid_) {
    forget_child_group(pid_);
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    status_ = st;
    return true;
  }
  if (r < 0 && errno == ECHILD) {
    forget_child_group(pid_);
    // Reaped elsewhere (a handler that waits for every child): it has gone.
    reaped_ = true;
    return true;
  }
  return false;
}

fw::Status ChildProcess::kill() {
  std::lock_guard<std::mutex> g(mutex_);
  if (reaped_) return {};  // its id may belong to someone else by now
  // The group's id is the child's id while the child is unreaped.
  if (::kill(-pid_, SIGKILL) != 0 && ::kill(pid_, SIGKILL) != 0) return fw::error(os_error(errno));
  return {};
}

std::optional<int> ChildProcess::wait_status() const {
  std::lock_guard<std::mutex> g(mutex_);
  if (!reaped_) return std::nullopt;
  return status_;
}

std::vector<std::string> current_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

namespace {
bool names(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}
}  // namespace

void set_env(std::vector<std::string>& env, const std::string& name, const std::string& value) {
  std::erase_if(env, [&](const std::string& e) { return names(e, name); });
  env.push_back(name + "=" + value);
}

bool has_env(const std::vector<std::string>& env, const std::string& name) {
  for (const auto& e : env)
    if (names(e, name)) return true;
  return false;
}

bool write_all(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

}  // namespace plinkard::os
