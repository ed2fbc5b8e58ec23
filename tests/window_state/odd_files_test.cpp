// Every stored-file reader meets files that are not regular files: each is
// read as unreadable, at once, and left where it is.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "plinkard/os/os.hpp"
#include "plinkard/surfaces/surfaces.hpp"
#include "plinkard/surfaces/window_state.hpp"

using namespace plinkard;
namespace fs = std::filesystem;

namespace {

struct Dir {
  Dir() {
    char t[] = "/tmp/plinkard-odd-XXXXXX";
    path = mkdtemp(t);
  }
  ~Dir() { fs::remove_all(path); }
  fs::path path;
};

// Puts an odd kind of file at `p` (a link points at `valid`, which the reader
// would accept); false when this machine cannot make it.
using Maker = std::function<bool(const fs::path& p, const std::string& valid)>;

bool make_socket(const fs::path& p, const std::string&) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  if (p.string().size() >= sizeof a.sun_path) return false;
  std::strncpy(a.sun_path, p.c_str(), sizeof a.sun_path - 1);
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

struct Kind {
  const char* name;
  Maker make;
};

const Kind kKinds[] = {
    {"FIFO", [](const fs::path& p, const std::string&) { return ::mkfifo(p.c_str(), 0600) == 0; }},
    {"folder", [](const fs::path& p, const std::string&) { return fs::create_directory(p); }},
    {"socket", make_socket},
    {"link to a regular file",
     [](const fs::path& p, const std::string& valid) {
       std::ofstream(p.string() + ".target") << valid;
       fs::create_symlink(p.string() + ".target", p);
       return true;
     }},
    {"link to a FIFO",
     [](const fs::path& p, const std::string&) {
       return ::mkfifo((p.string() + ".fifo").c_str(), 0600) == 0 &&
              (fs::create_symlink(p.string() + ".fifo", p), true);
     }},
    {"character device",
     [](const fs::path& p, const std::string&) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; }},
};

struct Reader {
  const char* name;
  const char* file;
  std::string valid;  // contents the reader accepts from a regular file
  // True when the reader treated the file as unreadable (nothing taken from it).
  std::function<bool(const fs::path& dir, const fs::path& file)> unreadable;
};

const Reader kReaders[] = {
    {"the limited reader", "any.json", "{}",
     [](const fs::path&, const fs::path& f) { return !os::read_file_limited(f, 1 << 20); }},
    {"window geometry", "window-v1.json", surfaces::write_geometry({1200, 800, 10, 10, false, std::nullopt}),
     [](const fs::path& d, const fs::path&) { return !surfaces::load_geometry(d).has_value(); }},
    // An unreadable preference keeps the default: remember the monitor.
    {"remember monitor", "remember-monitor.json", "false",
     [](const fs::path& d, const fs::path&) { return surfaces::read_remember_monitor(d); }},
    {"mini player policy", "mini-policy-v1.json", R"({"version":1,"enabled":true})",
     [](const fs::path&, const fs::path& f) {
       auto r = surfaces::read_policy_file(f);
       return r.kind == surfaces::PolicyRead::Invalid;
     }},
};

TEST(OddFiles, EveryReaderTreatsAnythingButARegularFileAsUnreadable) {
  // A reader that blocks on a FIFO would hang here; end the program instead.
  ::alarm(30);
  for (const auto& r : kReaders) {
    {
      Dir d;
      std::ofstream(d.path / r.file) << r.valid;
      EXPECT_FALSE(r.unreadable(d.path, d.path / r.file)) << r.name << " reads a regular file";
    }
    for (const auto& k : kKinds) {
      Dir d;
      fs::path f = d.path / r.file;
      if (!k.make(f, r.valid)) {
        std::printf("skipped: %s (cannot make a %s here)\n", r.name, k.name);
        continue;
      }
      EXPECT_TRUE(r.unreadable(d.path, f)) << r.name << " with a " << k.name;
      std::error_code ec;
      EXPECT_TRUE(fs::exists(fs::symlink_status(f, ec))) << r.name << " left the " << k.name << " in place";
    }
  }
  ::alarm(0);
}

}  // namespace
