/*
 * Checks the setting that starts the program at sign-in, from the decision logic down to the files
 * of the autostart folder. The logic tests run desktop_startup_entry on a map that stands for the
 * store, so ownership and refusals can be examined without a real system. The later tests use the
 * folder store on disk and the lookup of the user's configuration directory. Those change the
 * environment and the working directory of the whole process and must put both back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "plinkard/backend/desktop_startup.hpp"
#include "plinkard/framework/user_dirs.hpp"
#include "plinkard/os/startup_store.hpp"

using namespace plinkard;
using backend::StartupAction;
using fw::Json;

namespace {

const std::filesystem::path kExe = "C:\\Program Files\\Plinkard\\quorvane_v2.exe";
// The path is quoted because it contains a space; without the quotes the command would split at
// "Program".
const std::string kExpected = "\"C:\\Program Files\\Plinkard\\quorvane_v2.exe\" --startup";

// The Run key as a map; its command form is the one Windows uses.
struct MapStore : os::StartupStore {
  // Public so that tests can plant entries of other programs and look at the raw text afterwards.
  std::map<std::string, std::string> values;
  // Makes write and remove fail while read keeps working, as with a store the user may look at but
  // not change.
  bool fail_writes = false;
  std::optional<std::string> read(const std::string& n) const override {
    auto it = values.find(n);
    return it == values.end() ? std::nullopt : std::optional(it->second);
  }
  fw::Status write(const std::string& n, const std::string& c) override {
    if (fail_writes) return fw::error("Access is denied.");
    values[n] = c;
    return {};
  }
  fw::Status remove(const std::string& n) override {
    if (fail_writes) return fw::error("Access is denied.");
    values.erase(n);
    return {};
  }
  std::string startup_command(const std::filesystem::path& exe) const override {
    return "\"" + exe.string() + "\" --startup";
  }
};

// The comparison covers the whole object, so a member added to or missing from the answer fails
// the test too.
Json status(bool can, bool enabled, bool legacy, bool other) {
  return Json{{"canConfigure", can}, {"enabled", enabled}, {"legacyConfigured", legacy}, {"otherConfigured", other}};
}

// The default id is the one that may change the entry; a test passes another to act as a different
// build.
fw::Result<Json> run(MapStore& s, StartupAction a, const std::string& id = "com.quorvane.v2") {
  return backend::desktop_startup_entry(id, s, fw::Result<std::filesystem::path>(kExe), a);
}

TEST(DesktopStartup, EnableReadDisable) {
  MapStore s;
  EXPECT_EQ(*run(s, StartupAction::Read), status(true, false, false, false));
  EXPECT_EQ(*run(s, StartupAction::Enable), status(true, true, false, false));
  // The value's name is fixed, while its content is the command that read compares to recognise
  // this copy.
  EXPECT_EQ(s.values["QuorvaneV2"], kExpected);
  EXPECT_EQ(*run(s, StartupAction::Disable), status(true, false, false, false));
  EXPECT_TRUE(s.values.empty());
  EXPECT_EQ(*run(s, StartupAction::Disable), status(true, false, false, false)) << "nothing to do";
}

TEST(DesktopStartup, LetterCaseOfTheStoredPathDoesNotMatter) {
  MapStore s;
  // Path and argument both differ in case from the expected command, yet the entry counts as this
  // copy's own: it reads as enabled and may be removed.
  s.values["QuorvaneV2"] = "\"c:\\program files\\plinkard\\QUORVANE_V2.EXE\" --STARTUP";
  EXPECT_EQ(*run(s, StartupAction::Read), status(true, true, false, false));
  EXPECT_EQ(*run(s, StartupAction::Disable), status(true, false, false, false));
}

TEST(DesktopStartup, AnotherCopysEntry) {
  MapStore s;
  // Same value name and program name, but another folder. Ownership is decided by the whole
  // command, not by the name of the entry.
  s.values["QuorvaneV2"] = "\"D:\\Other\\quorvane_v2.exe\" --startup";
  EXPECT_EQ(*run(s, StartupAction::Read), status(true, false, false, true));
  EXPECT_EQ(run(s, StartupAction::Disable).error(),
            "Another installation owns this startup entry. Plinkard left it unchanged.");
  EXPECT_EQ(s.values["QuorvaneV2"], "\"D:\\Other\\quorvane_v2.exe\" --startup");
  // Enable overwrites what Disable refuses to delete, and otherConfigured turns false because the
  // entry now holds this copy's command.
  EXPECT_EQ(*run(s, StartupAction::Enable), status(true, true, false, false)) << "enabling takes it over";
}

TEST(DesktopStartup, TheOlderControllersEntry) {
  MapStore s;
  // The content is arbitrary on purpose: the presence of this value alone sets legacyConfigured.
  s.values["Quorvane"] = "whatever";
  s.values["QuorvaneV2"] = kExpected;
  EXPECT_EQ(*run(s, StartupAction::Read), status(true, true, true, false));
  // Refused even though this copy's own entry is already there and correct.
  EXPECT_EQ(run(s, StartupAction::Enable).error(),
            "The original controller already starts with Windows. Turn off startup there before enabling it in "
            "Plinkard to avoid hotkey conflicts.");
  // Turning off stays possible next to the older entry and removes just this copy's value, so the
  // legacy flag remains true.
  EXPECT_EQ(*run(s, StartupAction::Disable), status(true, false, true, false));
  EXPECT_EQ(s.values.count("Quorvane"), 1u) << "never changed";
}

TEST(DesktopStartup, OtherBuildsMayOnlyRead) {
  MapStore s;
  // Another build gets an answer with canConfigure false instead of an error, so a settings page
  // can still show the state.
  EXPECT_EQ(*run(s, StartupAction::Read, "com.quorvane.dev"), status(false, false, false, false));
  for (auto a : {StartupAction::Enable, StartupAction::Disable})
    EXPECT_EQ(run(s, a, "com.quorvane.dev").error(), "Only the Plinkard production build can change Windows startup.");
}

TEST(DesktopStartup, PlatformErrorsPassThrough) {
  MapStore s;
  s.fail_writes = true;
  EXPECT_EQ(run(s, StartupAction::Enable).error(), "Access is denied.");
  // A failed lookup of the executable is returned even for Read, since without the path no entry
  // can be compared with this copy.
  EXPECT_EQ(
      backend::desktop_startup_entry("com.quorvane.v2", s, fw::error("no executable"), StartupAction::Read).error(),
      "no executable");
}

TEST(DesktopStartup, AutostartFolderRoundTripsOddPaths) {
  // The Exec line as the Desktop Entry rules want it: string escapes on top of
  // the quoting of the launcher, and %% for a literal percent sign.
  struct Case {
    // The expected text has two layers of escaping besides that of C++. A path with a\b is first
    // quoted for the launcher as a\\b, and the string rules then double each backslash, so the
    // file holds a\\\\b. A dollar sign becomes \$ and then \\$.
    const char* name;
    const char* exe;
    const char* exec;
  } cases[] = {
      {"spaces, quotes and a dollar", "/opt/Plink \"ard\"/$HOME/quorvane_v2",
       "Exec=\"/opt/Plink \\\\\"ard\\\\\"/\\\\$HOME/quorvane_v2\" --startup\n"},
      {"percent signs", "/opt/100% Plinkard/%f/quorvane_v2",
       "Exec=\"/opt/100%% Plinkard/%%f/quorvane_v2\" --startup\n"},
      {"backslash and backtick", "/opt/a\\b`c`/quorvane_v2",
       "Exec=\"/opt/a\\\\\\\\b\\\\`c\\\\`/quorvane_v2\" --startup\n"},
      {"non-ASCII", "/home/zo\xc3\xab/\xe9\x9f\xb3\xe6\xa5\xbd/quorvane_v2",
       "Exec=\"/home/zo\xc3\xab/\xe9\x9f\xb3\xe6\xa5\xbd/quorvane_v2\" --startup\n"},
  };
  for (const auto& c : cases) {
    // The process id keeps test runs at the same time apart, and removing the folder first clears
    // what an aborted run with the same id left.
    auto dir = std::filesystem::temp_directory_path() / ("autostart-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    auto store = os::autostart_folder_store(dir);
    std::filesystem::path exe = c.exe;
    auto r = backend::desktop_startup_entry("com.quorvane.v2", *store, fw::Result<std::filesystem::path>(exe),
                                            StartupAction::Enable);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error();
    EXPECT_TRUE((*r)["enabled"].get<bool>()) << c.name;
    std::ifstream in(dir / "QuorvaneV2.desktop");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Searches for the line inside the file, so other keys of the entry may change without
    // breaking this test.
    EXPECT_NE(text.find(c.exec), std::string::npos) << c.name << "\n" << text;
    // The file decides what runs at sign-in, so other users must not be able to write to it. The
    // mask leaves the remaining permission bits out of the comparison.
    EXPECT_EQ(std::filesystem::status(dir / "QuorvaneV2.desktop").permissions() & std::filesystem::perms::others_write,
              std::filesystem::perms::none);
    // Reading has to undo both layers of escaping; if one were missed, the entry would look like
    // another installation's and Disable would be refused.
    auto read = backend::desktop_startup_entry("com.quorvane.v2", *store, fw::Result<std::filesystem::path>(exe),
                                               StartupAction::Read);
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_TRUE((*read)["enabled"].get<bool>()) << c.name << ": the entry reads back as this copy's";
    auto off = backend::desktop_startup_entry("com.quorvane.v2", *store, fw::Result<std::filesystem::path>(exe),
                                              StartupAction::Disable);
    ASSERT_TRUE(off.ok()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "QuorvaneV2.desktop")) << c.name;
    std::filesystem::remove_all(dir);
  }
}

// The environment for one case, put back afterwards.
class Env {
 public:
  // Both old values are saved before either is changed. They are copied into strings because a
  // pointer from getenv may become invalid once the environment is modified.
  Env(const char* xdg, const char* home) {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    set("XDG_CONFIG_HOME", xdg);
    set("HOME", home);
  }
  // A variable that was unset is unset again, not left as an empty string.
  ~Env() {
    for (auto& [name, v] : saved_) set(name.c_str(), v ? v->c_str() : nullptr);
  }

 private:
  static void set(const char* name, const char* v) {
    if (v) setenv(name, v, 1);
    else unsetenv(name);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DesktopStartup, TheUsersOwnFolderOrARefusalNeverASharedOne) {
  // An absolute XDG_CONFIG_HOME wins. If it is unset or relative, HOME plus ".config" is used, and
  // a relative HOME is refused: "relative" with "/h" gives "/h/.config", while "relative" with
  // "also-relative" gives an error.
  struct Case {
    const char* xdg;
    const char* home;
    const char* base;  // null: refused
  } cases[] = {
      {"/x/config", "/h", "/x/config"},       {nullptr, "/h", "/h/.config"}, {"", "/h", "/h/.config"},
      {"relative", "/h", "/h/.config"},       {nullptr, nullptr, nullptr},   {"", "", nullptr},
      {"relative", "also-relative", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    // Lives for one pass of the loop, so the real values are back before the next case saves them
    // again.
    Env env(c.xdg, c.home);
    auto base = fw::user_config_dir();
    ASSERT_EQ(base.ok(), c.base != nullptr);
    if (c.base) {
      EXPECT_EQ(*base, std::filesystem::path(c.base));
    } else {
      EXPECT_EQ(base.error(), fw::kNoUserConfigDir);
    }
  }
  // Without either, the start-at-sign-in entry is refused and nothing is written anywhere.
  char tmpl[] = "/tmp/plinkard-cwd-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  auto cwd = std::filesystem::current_path();
  // An empty working directory would expose a fallback to a relative path, because any file
  // written there is found by the check below.
  std::filesystem::current_path(tmpl);
  {
    Env env(nullptr, nullptr);
    auto store = os::user_startup_store();
    // Reading without a folder reports no entry, whereas write and remove return an error.
    EXPECT_FALSE(store->read("QuorvaneV2"));
    auto w = store->write("QuorvaneV2", "\"/opt/quorvane_v2\" --startup");
    ASSERT_FALSE(w.ok());
    EXPECT_EQ(w.error(), fw::kNoUserConfigDir);
    EXPECT_FALSE(store->remove("QuorvaneV2").ok());
    // The same refusal has to reach the caller through the upper layer with its text unchanged.
    auto status = backend::desktop_startup_entry(
        "com.quorvane.v2", *store, fw::Result<std::filesystem::path>(std::filesystem::path("/opt/quorvane_v2")),
        StartupAction::Enable);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), fw::kNoUserConfigDir);
  }
  // Leaves the temporary directory before it is inspected and deleted.
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(std::filesystem::is_empty(tmpl));
  // Covers the other possible fallback, a folder in the shared temporary directory.
  EXPECT_FALSE(std::filesystem::exists("/tmp/autostart/QuorvaneV2.desktop"));
  std::filesystem::remove_all(tmpl);
}

TEST(DesktopStartup, EqualsIgnoringAsciiCase) {
  EXPECT_TRUE(backend::equals_ignoring_ascii_case("ABC", "abc"));
  // A common prefix is not enough; the lengths have to match.
  EXPECT_FALSE(backend::equals_ignoring_ascii_case("abc", "abcd"));
  // The second bytes, 0x89 and 0xA9, differ by 0x20, the same distance as between "A" and "a".
  // Folding that skipped the check for a letter would call them equal.
  EXPECT_FALSE(backend::equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9")) << "only ASCII letters fold";
}

}  // namespace
