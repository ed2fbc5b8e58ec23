#include "plinkard/os/os.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plinkard::os {

namespace {
std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }
}  // namespace

std::string uuid_v4() {
  unsigned char b[16];
  std::size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::perror("getrandom");
      std::abort();  // no safe identifiers without randomness
    }
    got += std::size_t(n);
  }
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(hex[b[i] >> 4]);
    out.push_back(hex[b[i] & 15]);
  }
  return out;
}

Status replace_file(const std::filesystem::path& target, std::string_view contents, const std::string& temp_name) {
  if (temp_name.empty() || temp_name.find('/') != std::string::npos || temp_name == "." || temp_name == "..")
    return fw::error("invalid temporary file name");
  std::filesystem::path temp = target.parent_path() / temp_name;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    // A stale temporary of an earlier crash; never follow it if it is a link.
    struct stat st;
    if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(temp.c_str()) == 0)
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    else errno = EEXIST;
  }
  if (fd < 0) return fw::error(errno_text("could not create " + temp.string()));
  auto fail = [&](const std::string& what) {
    Status s = fw::error(errno_text(what));
    ::close(fd);
    ::unlink(temp.c_str());
    return s;
  };
  std::size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("could not write " + temp.string());
    }
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0) return fail("could not flush " + temp.string());
  if (::close(fd) != 0) {
    Status s = fw::error(errno_text("could not close " + temp.string()));
    ::unlink(temp.c_str());
    return s;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    Status s = fw::error(errno_text("could not replace " + target.string()));
    ::unlink(temp.c_str());
    return s;
  }
  // Make the rename itself durable.
  int dir =
      ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<std::string> read_file_limited(const std::filesystem::path& path, std::size_t max_bytes) {
  // Non-blocking so that a FIFO or device in the file's place cannot stall the
  // start; no links, and only a regular file is read at all.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fw::error(errno_text("could not open " + path.string()));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fw::error(path.filename().string() + " is not a regular file");
  }
  std::string out;
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      Status s = fw::error(errno_text("could not read " + path.string()));
      ::close(fd);
      return fw::error(s.error());
    }
    if (n == 0) break;
    out.append(buf, std::size_t(n));
    if (out.size() > max_bytes) {
      ::close(fd);
      return fw::error(path.filename().string() + " is larger than " + std::to_string(max_bytes) + " bytes");
    }
  }
  ::close(fd);
  return out;
}

Result<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fw::error("could not find the program's own file: " + ec.message());
  return p;
}

}  // namespace plinkard::os
