#pragma once
// A child process with its three standard streams piped to us. The child runs
// in its own process group so that a stop takes its helpers with it, and it is
// reaped exactly once: after that its id is never signalled again.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plinkard/framework/result.hpp"

namespace plinkard::os {

// A file descriptor that closes itself.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset();

 private:
  int fd_ = -1;
};

struct SpawnRequest {
  std::filesystem::path program;  // full path; no search
  std::vector<std::string> args;  // without the program itself
  std::filesystem::path cwd;
  std::vector<std::string> env;  // "NAME=value", the whole environment
};

// What a stop needs from a child: ask whether it has gone, and kill it.
class ChildControl {
 public:
  virtual ~ChildControl() = default;
  // True once the child has exited; never blocks.
  virtual bool try_wait() = 0;
  // Kills the child's whole process group; an exited child is left alone.
  virtual fw::Status kill() = 0;
};

class ChildProcess final : public ChildControl {
 public:
  // Starts the program; the error text is the operating system's.
  static fw::Result<std::unique_ptr<ChildProcess>> spawn(const SpawnRequest& request);
  ~ChildProcess() override;

  pid_t pid() const { return pid_; }
  bool try_wait() override;
  fw::Status kill() override;
  // The wait status once reaped.
  std::optional<int> wait_status() const;

  // The parent's ends of the pipes; each can be taken once.
  Fd take_stdin() { return std::move(in_); }
  Fd take_stdout() { return std::move(out_); }
  Fd take_stderr() { return std::move(err_); }

 private:
  ChildProcess() = default;

  mutable std::mutex mutex_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  Fd in_, out_, err_;
};

// The current process environment as "NAME=value" entries.
std::vector<std::string> current_environment();

// Sets `name` in `env`, replacing every earlier entry of that name.
void set_env(std::vector<std::string>& env, const std::string& name, const std::string& value);
bool has_env(const std::vector<std::string>& env, const std::string& name);

// Writes all of `data`, retrying short writes; false on error (errno set).
bool write_all(int fd, const char* data, std::size_t size);

}  // namespace plinkard::os
