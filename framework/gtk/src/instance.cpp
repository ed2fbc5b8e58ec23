#include "instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "logic.hpp"

namespace plinkard::fw::gtk::detail {

namespace {

constexpr std::size_t kMaxLine = 1 << 20;
constexpr int kAnswerTimeoutMs = 5000;

std::string os_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// The folder must be ours alone: another user could otherwise plant a socket there.
Status private_dir(const std::filesystem::path& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return error(os_error("Could not create " + dir.string()));
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return error(os_error("Could not inspect " + dir.string()));
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
    return error("The folder " + dir.string() + " is not private to this user.");
  return {};
}

bool peer_is_us(int fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// Reads up to a line end within the time-out; nullopt on time-out, error or an over-long line.
std::optional<std::string> read_line(int fd, int timeout_ms) {
  std::string line;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    line.append(buf, std::size_t(n));
    if (auto nl = line.find('\n'); nl != std::string::npos) return line.substr(0, nl);
    if (line.size() > kMaxLine) return std::nullopt;
  }
}

sockaddr_un address(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

}  // namespace

Result<std::unique_ptr<InstanceServer>> InstanceServer::claim(const std::string& identifier,
                                                              const std::vector<std::string>& args,
                                                              const std::string& cwd, bool& handed_over) {
  handed_over = false;
  std::filesystem::path dir = runtime_dir();
  if (!std::getenv("XDG_RUNTIME_DIR") || *std::getenv("XDG_RUNTIME_DIR") != '/') {
    if (Status s = private_dir(dir); !s) return error(s.error());
  }
  std::string path = (dir / (identifier + ".instance")).string();
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) return error("The single-instance socket path is too long: " + path);
  addr = address(path);
  // The first copy holds this lock for its whole life (the system drops it when
  // the process ends), so only the holder ever binds, removes or listens on the
  // socket: a start that cannot take the lock hands over to the holder.
  const std::string lock_path = (dir / (identifier + ".lock")).string();
  int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return error(os_error("Could not open " + lock_path));
  struct Lock {
    int fd;
    ~Lock() {
      if (fd >= 0) close(fd);
    }
  } lock{lock_fd};

  // A running copy that is ending refuses the hand-over; once it is gone this start becomes the first.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) {
      if (std::chrono::steady_clock::now() > give_up) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
      // First: whatever socket is there was left by a copy that died. Anything
      // else in its place is not ours to remove, and no copy is running.
      struct stat in_way {};
      if (lstat(path.c_str(), &in_way) == 0 && !S_ISSOCK(in_way.st_mode)) {
        const char* kind = S_ISDIR(in_way.st_mode)   ? "a folder"
                           : S_ISREG(in_way.st_mode) ? "a file"
                           : S_ISLNK(in_way.st_mode) ? "a link"
                                                     : "not a socket";
        return error(path + " is in the way of Plinkard's single-instance socket: it is " + kind +
                     ". Move it away and start Plinkard again.");
      }
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) return error(os_error("Could not open the single-instance socket"));
      unlink(path.c_str());
      mode_t old = umask(0177);
      int b = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      umask(old);
      if (b != 0 || listen(fd, 16) != 0) {
        std::string failed = os_error(b != 0 ? "Could not bind the single-instance socket"
                                             : "Could not listen on the single-instance socket");
        close(fd);
        return error(failed);
      }
      chmod(path.c_str(), 0600);
      auto server = std::unique_ptr<InstanceServer>(new InstanceServer(path, fd, lock.fd));
      lock.fd = -1;
      return server;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return error(os_error("Could not lock " + lock_path));
    // A running copy, or one that is still starting and not yet listening.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return error(os_error("Could not open the single-instance socket"));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      // A running copy: it must be this user's, and it must confirm the hand-over.
      bool ok = peer_is_us(fd) && write_all(fd, encode_handover(args, cwd));
      auto answer = ok ? read_line(fd, kAnswerTimeoutMs) : std::nullopt;
      close(fd);
      if (answer && *answer == "ok") {
        handed_over = true;
        return std::unique_ptr<InstanceServer>{};
      }
      if (!ok) return error("The running copy of Plinkard did not take the start.");
      continue;
    }
    int connect_errno = errno;
    close(fd);
    if (connect_errno != ECONNREFUSED && connect_errno != ENOENT) {
      errno = connect_errno;
      return error(os_error("Could not reach the running copy"));
    }
    // The holder is not listening yet, or is ending: try again shortly.
  }
  return error("The running copy of Plinkard did not take the start.");
}

InstanceServer::InstanceServer(std::string path, int listen_fd, int lock_fd)
    : path_(std::move(path)), listen_fd_(listen_fd), lock_fd_(lock_fd) {
  if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  thread_ = std::thread([this] { serve(); });
}

InstanceServer::~InstanceServer() {
  if (wake_[1] >= 0) {
    char c = 1;
    (void)!write(wake_[1], &c, 1);
  }
  if (thread_.joinable()) thread_.join();
  // Remove the socket only while it is still the one we made.
  struct stat a {
  }, b{};
  if (fstat(listen_fd_, &a) == 0 && stat(path_.c_str(), &b) == 0 && S_ISSOCK(b.st_mode)) unlink(path_.c_str());
  close(listen_fd_);
  close(lock_fd_);  // the next start may now become the first
  if (wake_[0] >= 0) close(wake_[0]);
  if (wake_[1] >= 0) close(wake_[1]);
}

void InstanceServer::set_delivery(Delivery delivery) {
  std::vector<std::pair<std::vector<std::string>, std::string>> waiting;
  {
    std::lock_guard<std::mutex> g(mutex_);
    delivery_ = std::move(delivery);
    waiting.swap(waiting_);
  }
  for (auto& [args, cwd] : waiting) deliver(std::move(args), std::move(cwd));
}

bool InstanceServer::deliver(std::vector<std::string> args, std::string cwd) {
  Delivery d;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!delivery_) {
      waiting_.emplace_back(std::move(args), std::move(cwd));
      return true;
    }
    d = delivery_;
  }
  return d(std::move(args), std::move(cwd));
}

void InstanceServer::serve() {
  for (;;) {
    pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int r = poll(p, wake_[0] >= 0 ? 2 : 1, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p[1].revents & POLLIN)) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Only this user's own starts may steer the running copy.
    if (peer_is_us(fd)) {
      if (auto line = read_line(fd, kAnswerTimeoutMs)) {
        if (auto handover = decode_handover(*line)) {
          // Confirmed only once taken: a copy that is ending lets the new start try again.
          if (deliver(std::move(handover->first), std::move(handover->second))) write_all(fd, "ok\n");
          close(fd);
          continue;
        }
      }
    }
    close(fd);
  }
}

}  // namespace plinkard::fw::gtk::detail
