// The mini player policy: its file, revision and instance generation, the tray
// menu item it places, and the memory-saver setting kept in the same format.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "internal.hpp"
#include "plinkard/os/os.hpp"

namespace plinkard::surfaces {

namespace fs = std::filesystem;

namespace {

// Counted in bytes. The longest text write_policy_file produces has 29, so there is ample room for
// extra spacing.
constexpr std::size_t kPolicyLimit = 128;
constexpr const char* kTurnedOff = "The mini player is turned off. Enable it in Settings.";
constexpr const char* kClosing = "Plinkard is closing";
constexpr const char* kPolicyUnavailable = "Mini policy unavailable";
constexpr const char* kMiniUnavailable = "Mini player unavailable";
constexpr const char* kMemoryAccess = "Could not access the memory setting. Check the saved preference and try again.";

// Reads errno when it runs, so call it before any further system call can change it.
std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// The value of a policy file's text: {"version":1,"enabled":b} in any order,
// or [1, b]; anything else is invalid.
std::optional<bool> parse_policy(const std::string& text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF) return std::nullopt;  // no BOM
  commands::CheckedJson j = commands::parse_checked(text);
  // A repeated key makes the file invalid: with "enabled" given both as true and as false there is
  // no telling which was meant.
  if (j.syntax_error || !j.duplicates.empty()) return std::nullopt;
  const commands::OJson& v = j.value;
  // The type is tested before the value is fetched, so a string or null is refused without an
  // exception, and so is 1.0, which is not an integer.
  auto version_ok = [](const commands::OJson& x) {
    return (x.is_number_unsigned() || x.is_number_integer()) && x.get<std::int64_t>() == 1;
  };
  if (v.is_object()) {
    if (v.size() != 2 || !v.contains("version") || !v.contains("enabled")) return std::nullopt;
    if (!version_ok(v["version"]) || !v["enabled"].is_boolean()) return std::nullopt;
    return v["enabled"].get<bool>();
  }
  if (v.is_array()) {
    if (v.size() != 2 || !version_ok(v[0]) || !v[1].is_boolean()) return std::nullopt;
    return v[1].get<bool>();
  }
  return std::nullopt;
}

// A regular file of at most 128 bytes, never through a link.
Result<std::string> read_small_regular(const fs::path& path, bool& missing) {
  // Set only when the path does not exist, so callers can tell a missing file from one that could
  // not be read.
  missing = false;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      missing = true;
      return fw::error("missing");
    }
    return fw::error(errno_text("could not inspect " + path.string()));
  }
  // The prefix "invalid data" matters: read_policy_file looks for it to tell bad content from a
  // failed read. Change both together.
  if (!S_ISREG(st.st_mode)) return fw::error("invalid data: " + path.string() + " is not a regular file");
  if (st.st_size > off_t(kPolicyLimit)) return fw::error("invalid data: " + path.string() + " is too large");
  // Non-blocking and checked again once open: the file may be swapped for a
  // FIFO between the look and the open.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fw::error(errno_text("could not open " + path.string()));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fw::error("invalid data: " + path.string() + " is not a regular file");
  }
  std::string out;
  // One byte more than the limit, so an over-long file shows itself: 128 bytes pass, while a read
  // of 129 is refused. The size seen earlier is not enough, as the file may have grown since.
  char buf[kPolicyLimit + 1];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fw::error(errno_text("could not read " + path.string()));
    }
    if (n == 0) break;
    out.append(buf, std::size_t(n));
    if (out.size() > kPolicyLimit) {
      ::close(fd);
      return fw::error("invalid data: " + path.string() + " is too large");
    }
  }
  ::close(fd);
  return out;
}

// Keeps an exact copy of a corrupt file beside it before it is replaced.
Status preserve_invalid(const fs::path& dir, const fs::path& path, const std::string& prefix) {
  bool missing = false;
  auto bytes = read_small_regular(path, missing);
  if (!bytes) return fw::error(bytes.error());
  fs::path copy = dir / (prefix + os::uuid_v4() + ".json");
  // O_EXCL makes the open fail rather than write over an existing file, and the mode lets only the
  // owner read the copy.
  int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fw::error(errno_text("could not create " + copy.string()));
  auto fail = [&](const std::string& what) {
    // The error text is built first, because close and unlink may change errno.
    Status s = fw::error(errno_text(what));
    if (fd >= 0) ::close(fd);
    ::unlink(copy.c_str());
    return s;
  };
  std::size_t done = 0;
  while (done < bytes->size()) {
    ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
    // An interrupted write is tried again, and a short one goes on from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("could not write " + copy.string());
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0) return fail("could not flush " + copy.string());
  int closed = ::close(fd);
  // Marked as closed before the result is checked, so that fail does not close the descriptor a
  // second time.
  fd = -1;
  if (closed != 0) return fail("could not close " + copy.string());
  // Read back and compared, since the caller replaces the original on the strength of this copy.
  auto back = read_small_regular(copy, missing);
  if (!back || *back != *bytes) {
    ::unlink(copy.c_str());
    return fw::error("the recovery copy does not match");
  }
  // A file that changed meanwhile is someone else's: leave it alone.
  auto again = read_small_regular(path, missing);
  if (!again || *again != *bytes) return fw::error("the file changed while it was preserved");
  return {};
}

// Brings a stored file to `enabled`: nothing when it already says so; a
// corrupt file is copied aside first and only then replaced.
Status store_value(const fs::path& dir, const std::string& file, bool enabled, const std::string& recovery_prefix) {
  if (dir.empty()) return fw::error("no data folder");
  fs::path path = dir / file;
  PolicyRead r = read_policy_file(path);
  switch (r.kind) {
    case PolicyRead::Valid:
      // An unchanged value causes no write at all.
      if (r.enabled == enabled) return {};
      return write_policy_file(dir, file, enabled);
    case PolicyRead::Missing: return write_policy_file(dir, file, enabled);
    case PolicyRead::Invalid:
      // Without a copy the original is not replaced. A link or an over-long file also counts as
      // invalid but cannot be copied, so storing fails and leaves it in place.
      if (!preserve_invalid(dir, path, recovery_prefix)) return fw::error(r.error);
      return write_policy_file(dir, file, enabled);
    case PolicyRead::Failed: return fw::error(r.error);
  }
  return fw::error(r.error);
}

Json policy_answer(bool enabled, std::uint64_t revision) { return Json{{"enabled", enabled}, {"revision", revision}}; }

}  // namespace

PolicyRead read_policy_file(const fs::path& path) {
  bool missing = false;
  auto text = read_small_regular(path, missing);
  // Tested before the text, because a missing file comes back as an error too.
  if (missing) return {PolicyRead::Missing};
  if (!text) {
    bool invalid = text.error().rfind("invalid data", 0) == 0;
    return {invalid ? PolicyRead::Invalid : PolicyRead::Failed, false, text.error()};
  }
  auto v = parse_policy(*text);
  if (!v) return {PolicyRead::Invalid, false, "invalid data: " + path.string() + " is not a valid policy"};
  return {PolicyRead::Valid, *v, {}};
}

Status write_policy_file(const fs::path& dir, const std::string& file_name, bool enabled) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fw::error("could not create " + dir.string() + ": " + ec.message());
  std::string text = std::string("{\"version\":1,\"enabled\":") + (enabled ? "true" : "false") + "}";
  // The temporary name carries a fresh uuid, so two writes do not share a temporary file.
  return os::replace_file(dir / file_name, text, "mini-policy-" + os::uuid_v4() + ".tmp");
}

void load_policy(AppHandle& app, fw::MenuPtr tray_menu) {
  auto& m = app.state<Mini>();
  // Stays unknown when there is no data folder or the file is invalid or unreadable. Only a
  // missing file counts as on.
  std::uint8_t enabled = kPolicyUnknown;
  fs::path dir = app.app_data_dir();
  if (!dir.empty()) {
    PolicyRead r = read_policy_file(dir / kPolicyFile);
    if (r.kind == PolicyRead::Missing) enabled = kPolicyOn;
    else if (r.kind == PolicyRead::Valid) enabled = r.enabled ? kPolicyOn : kPolicyOff;
  }
  // The confirmed flag is left alone, so even a stored "on" is answered as off by read_policy
  // until set_policy has confirmed it.
  if (auto s = m.state.lock()) (*s)->enabled = enabled;
  if (auto g = m.menu.lock()) (*g)->menu = std::move(tray_menu);
}

Result<Json> set_policy(AppHandle& app, bool enabled, std::optional<bool> pinned) {
  auto& m = app.state<Mini>();
  // Held to the end, so that the file, the state, the menu and the events of one change are not
  // mixed with those of another.
  auto write = m.write.lock();
  if (!write) return fw::error(kPolicyUnavailable);
  if (is_quitting(app)) return fw::error(kClosing);

  Status stored = store_value(app.app_data_dir(), kPolicyFile, enabled, "mini-policy-recovery-");
  // The two directions differ. Turning on requires a saved file and otherwise changes nothing;
  // turning off takes effect for this session even when saving failed, and the error is reported
  // at the end.
  if (enabled && !stored)
    return fw::error("Could not save the mini player preference. The previous setting is still in use.");
  if (enabled && pinned) seed_pin_state(app, *pinned);

  bool now_enabled = false;
  std::uint64_t revision = 0;
  {
    auto s = m.state.lock();
    if (!s) return fw::error(kPolicyUnavailable);
    std::uint8_t want = enabled ? kPolicyOn : kPolicyOff;
    // The revision moves on a real change or on the first confirmation. That makes older claims
    // stale: an instance claimed at revision 4 stays refused after off (5) and on again (6).
    if (!(*s)->confirmed || (*s)->enabled != want) {
      ++(*s)->revision;
      (*s)->confirmed = true;
      (*s)->enabled = want;
    }
    now_enabled = (*s)->enabled == kPolicyOn;
    revision = (*s)->revision;
  }

  std::optional<std::string> menu_error;
  {
    auto g = m.menu.lock();
    if (!g) {
      menu_error = "Mini menu state unavailable";
    } else if (!(*g)->menu) {
      menu_error = "Mini menu unavailable";
    } else if ((*g)->has_mini != enabled) {
      Status s = enabled ? (*g)->menu->insert((*g)->item, 1) : (*g)->menu->remove((*g)->item.id);
      if (s) (*g)->has_mini = enabled;
      else menu_error = "Could not update the mini player menu";
    }
  }

  if (!enabled) {
    // The state already says off, so mini_allowed is false and retire_surface takes its forced
    // path. This must stay below the state change, or a draft or a recent hide would keep the
    // window.
    mini_hidden(app);
    cancel_slot(app, kSlotMini);
    retire_surface(app, "mini");  // no longer allowed: hidden, placement kept, destroyed
  }

  Json answer = policy_answer(now_enabled, revision);
  // Sent before the errors below are returned, because the state has changed even if the menu or
  // the file did not follow.
  detail::emit_to(app, "main", "mini-policy", answer);
  detail::emit_to(app, "tray", "mini-policy", answer);

  if (menu_error) return fw::error(*menu_error);
  if (!enabled && !stored)
    return fw::error("The mini player is off for this session. Its native preference could not be saved.");
  return answer;
}

Result<Json> read_policy(AppHandle& app) {
  auto s = app.state<Mini>().state.lock();
  if (!s) return fw::error(kPolicyUnavailable);
  return policy_answer((*s)->confirmed && (*s)->enabled == kPolicyOn, (*s)->revision);
}

// The caller passes this revision on to claim_instance, which refuses it if the policy has changed
// in between.
Result<std::uint64_t> policy_revision_if_enabled(AppHandle& app) {
  if (is_quitting(app)) return fw::error(kClosing);
  auto s = app.state<Mini>().state.lock();
  if (!s) return fw::error(kPolicyUnavailable);
  if ((*s)->confirmed && (*s)->enabled == kPolicyOn) return (*s)->revision;
  return fw::error(kTurnedOff);
}

namespace {
// Call with the state lock held. The claim counts only for the revision it was made at, so a
// policy change revokes it without touching the claimed flag.
bool allowed_locked(const MiniState& s) {
  return s.confirmed && s.enabled == kPolicyOn && s.claimed && s.instance_revision == s.revision;
}
}  // namespace

bool mini_allowed(AppHandle& app) { return mini_allowed_with(app.state<Owner>(), app.state<Mini>()); }

bool mini_allowed_with(const Owner& owner, Mini& mini) {
  if (owner.quitting.load()) return false;
  // A state that cannot be read counts as not allowed.
  return mini.state.read(allowed_locked).value_or(false);
}

Result<std::uint64_t> claim_instance(AppHandle& app, std::uint64_t revision, bool new_window) {
  auto s = app.state<Mini>().state.lock();
  if (!s) return fw::error(kPolicyUnavailable);
  MiniState& m = **s;
  if (m.confirmed && m.enabled == kPolicyOn && m.revision == revision) {
    // A new window gets the next generation, say 4 after 3. Reusing a window keeps its number, but
    // only if its claim was made at this same revision.
    if (new_window) {
      ++m.generation;
    } else if (!m.claimed || m.instance_revision != revision) {
      return fw::error(kTurnedOff);
    }
    m.claimed = true;
    m.instance_revision = revision;
    return m.generation;
  }
  return fw::error(kTurnedOff);
}

void release_instance(AppHandle& app) {
  // The generation is kept, so the next window gets a number that differs from this one's.
  if (auto s = app.state<Mini>().state.lock()) (*s)->claimed = false;
}

Result<std::uint64_t> current_generation(AppHandle& app) {
  // The window must exist as well as the claim, since either can be gone before the other.
  if (is_quitting(app) || !app.get_window("mini")) return fw::error(kMiniUnavailable);
  auto s = app.state<Mini>().state.lock();
  if (!s) return fw::error(kPolicyUnavailable);
  if (allowed_locked(**s)) return (*s)->generation;
  return fw::error(kMiniUnavailable);
}

Result<std::uint64_t> check_generation(AppHandle& app, const std::optional<std::string>& mini_generation) {
  auto g = current_generation(app);
  if (!g) return g;
  // Compared as decimal text, so "07" does not match 7. A request without a generation is refused,
  // which keeps a page of an earlier window from acting on the present one.
  if (!mini_generation || *mini_generation != std::to_string(*g)) return fw::error("Mini player instance changed");
  return g;
}

// Without a new value this only reads. A file that cannot be read stops both reading and writing,
// while a corrupt one stops only reading, as a new value can replace it.
Result<bool> memory_saver_setting(AppHandle& app, std::optional<bool> new_value) {
  fs::path dir = app.app_data_dir();
  if (dir.empty()) return fw::error("Window preferences unavailable");
  PolicyRead r = read_policy_file(dir / kMemoryFile);
  if (r.kind == PolicyRead::Failed) return fw::error(kMemoryAccess);
  if (!new_value) {
    if (r.kind == PolicyRead::Invalid) return fw::error(kMemoryAccess);
    return r.kind == PolicyRead::Missing ? true : r.enabled;
  }
  if (r.kind == PolicyRead::Missing && *new_value) return true;  // missing already means on
  // An explicit choice repairs a corrupt file, keeping a copy of it first.
  if (!store_value(dir, kMemoryFile, *new_value, "mini-memory-recovery-")) return fw::error(kMemoryAccess);
  return *new_value;
}

}  // namespace plinkard::surfaces
