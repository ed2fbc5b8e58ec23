/*
 * Checks the stored mini player policy, the memory saver setting and the rule that just the
 * current mini window may act. The file tests call the reader and writer directly; the others send
 * commands as a named window and compare the answer, the file on disk, the tray menu and the
 * emitted events. A policy goes through three stages: loaded from the file, confirmed by the main
 * page, then changed with a rising revision. Much of the code looks at partial failure, where a
 * setting may take effect although the file or the menu could not follow.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "shell.hpp"

namespace plinkard::surfaces::testing {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed at the end of the statement and can
// be read right after it.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Binary mode keeps the bytes exact. A missing file gives an empty string, so a comparison with
// expected text still fails.
std::string get(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Searching backwards from position 0 can match at the start alone, which makes this a prefix
// test.
std::vector<fs::path> named(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

// A fresh directory for one test, deleted with its contents at the end.
struct Dir {
  Dir() {
    // Has to be a writable array, because mkdtemp replaces the X characters in place.
    char t[] = "/tmp/plinkard-mini-XXXXXX";
    path = mkdtemp(t);
  }
  ~Dir() { fs::remove_all(path); }
  fs::path path;
};

TEST(PolicyFile, ReadingRules) {
  Dir d;
  const fs::path file = d.path / "p.json";
  // The rules are strict about members and types but not about order or surrounding blanks. The
  // plain text is 28 bytes long, so 100 blanks reach the limit of 128 and one more is refused,
  // although it is just a blank.
  struct Case {
    const char* name;
    std::string text;
    PolicyRead::Kind kind;
    bool enabled;
  } cases[] = {
      {"canonical", R"({"version":1,"enabled":true})", PolicyRead::Valid, true},
      {"members in another order", R"({"enabled":false,"version":1})", PolicyRead::Valid, false},
      {"blanks around", " \t\r\n{\"version\":1,\"enabled\":true}\n ", PolicyRead::Valid, true},
      {"array form", "[1,false]", PolicyRead::Valid, false},
      {"older or newer version", R"({"version":2,"enabled":true})", PolicyRead::Invalid, false},
      {"version as text", R"({"version":"1","enabled":true})", PolicyRead::Invalid, false},
      {"extra member", R"({"version":1,"enabled":true,"x":0})", PolicyRead::Invalid, false},
      {"duplicate member", R"({"version":1,"enabled":true,"enabled":false})", PolicyRead::Invalid, false},
      {"missing member", R"({"version":1})", PolicyRead::Invalid, false},
      {"enabled as number", R"({"version":1,"enabled":1})", PolicyRead::Invalid, false},
      {"trailing characters", R"({"version":1,"enabled":true}x)", PolicyRead::Invalid, false},
      {"array too long", "[1,true,true]", PolicyRead::Invalid, false},
      {"empty", "", PolicyRead::Invalid, false},
      {"128 bytes", std::string(R"({"version":1,"enabled":true})") + std::string(100, ' '), PolicyRead::Valid, true},
      {"129 bytes", std::string(R"({"version":1,"enabled":true})") + std::string(101, ' '), PolicyRead::Invalid, false},
  };
  for (const auto& c : cases) {
    put(file, c.text);
    PolicyRead r = read_policy_file(file);
    EXPECT_EQ(r.kind, c.kind) << c.name << ": " << r.error;
    // The flag has a meaning for a valid file alone.
    if (c.kind == PolicyRead::Valid) {
      EXPECT_EQ(r.enabled, c.enabled) << c.name;
    }
  }
  fs::remove(file);
  // Missing is kept apart from Invalid because callers treat them differently: a missing file may
  // simply be written, an invalid one must be preserved first.
  EXPECT_EQ(read_policy_file(file).kind, PolicyRead::Missing);
  fs::create_directory(file);
  EXPECT_EQ(read_policy_file(file).kind, PolicyRead::Invalid) << "a directory";
  fs::remove(file);
  // The target holds a valid policy, so the link itself is the sole reason for the refusal.
  put(d.path / "target.json", R"({"version":1,"enabled":true})");
  fs::create_symlink(d.path / "target.json", file);
  EXPECT_EQ(read_policy_file(file).kind, PolicyRead::Invalid) << "a link is never followed";
}

TEST(PolicyFile, WritesCompactlyThroughAUniqueTemporary) {
  Dir d;
  // The folder does not exist yet; writing has to create it.
  ASSERT_TRUE(write_policy_file(d.path / "deeper", "mini-policy-v1.json", false).ok());
  EXPECT_EQ(get(d.path / "deeper" / "mini-policy-v1.json"), R"({"version":1,"enabled":false})");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path / "deeper"), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

// A shell together with the places its policy shows up in: the file in the data folder and the ids
// of the tray menu.
struct Policy {
  fs::path dir() { return s.app->app_data_dir(); }
  fs::path file() { return dir() / kPolicyFile; }
  std::vector<std::string> menu_ids() {
    std::vector<std::string> out;
    for (auto& i : s.platform.tray_menu_items()) out.push_back(i.id);
    return out;
  }
  Shell s;
};

TEST(Policy, ConfirmingPlacesTheMenuItemAndCountsRevisions) {
  Policy p;
  Shell& s = p.s;
  EXPECT_EQ(p.menu_ids(), (std::vector<std::string>{"show", "cycle", "mute", "quit"}));
  EXPECT_EQ(s.ok("mini", "mini_policy"), Json::parse(R"({"enabled":false,"revision":0})")) << "not yet confirmed";

  // The first confirmation does three things at once: it raises the revision to 1, writes the file
  // and inserts "mini" after "show".
  EXPECT_EQ(s.ok("main", "mini_policy", R"({"enabled":true})"), Json::parse(R"({"enabled":true,"revision":1})"));
  EXPECT_EQ(get(p.file()), R"({"version":1,"enabled":true})") << "a missing file is written";
  EXPECT_EQ(p.menu_ids(), (std::vector<std::string>{"show", "mini", "cycle", "mute", "quit"}));
  // Repeating the confirmed value changes nothing, so the revision stays at 1.
  EXPECT_EQ(s.ok("main", "mini_policy", R"({"enabled":true})"), Json::parse(R"({"enabled":true,"revision":1})"));
  EXPECT_EQ(s.events("tray", "mini-policy").size(), 0u) << "no tray window, no event";
  EXPECT_EQ(s.events("main", "mini-policy").back().payload, Json::parse(R"({"enabled":true,"revision":1})"));

  EXPECT_EQ(s.ok("main", "mini_policy", R"({"enabled":false})"), Json::parse(R"({"enabled":false,"revision":2})"));
  EXPECT_EQ(get(p.file()), R"({"version":1,"enabled":false})");
  EXPECT_EQ(p.menu_ids(), (std::vector<std::string>{"show", "cycle", "mute", "quit"}));
  // A null counts as not given, so this is a read and the revision remains 2.
  EXPECT_EQ(s.ok("tray", "mini_policy", R"({"enabled":null})"), Json::parse(R"({"enabled":false,"revision":2})"));
}

TEST(Policy, TheStoredValueNeedsNoWriteButTheFirstConfirmationCounts) {
  Policy p;
  Shell& s = p.s;
  // The file already holds the value about to be confirmed, so the revision has to rise without a
  // write.
  ASSERT_TRUE(write_policy_file(p.dir(), kPolicyFile, true).ok());
  struct stat before {};
  ASSERT_EQ(::stat(p.file().c_str(), &before), 0);
  EXPECT_EQ(s.ok("main", "mini_policy", R"({"enabled":true})"), Json::parse(R"({"enabled":true,"revision":1})"));
  struct stat after {};
  ASSERT_EQ(::stat(p.file().c_str(), &after), 0);
  // Replacing a file through a temporary gives it a new inode, so an equal number shows that no
  // write took place, which comparing the text could not.
  EXPECT_EQ(before.st_ino, after.st_ino) << "the file was not replaced";
}

TEST(Policy, TurningItOffClosesTheMiniPlayerEvenWhenTheMenuCannotChange) {
  Policy p;
  Shell& s = p.s;
  s.enable_mini();
  // Both windows are opened first: the mini player so that its closing can be seen, the tray panel
  // so that it can receive the event.
  ASSERT_TRUE(s.ok("main", "surface_window", R"({"action":"mini"})").is_null());
  ASSERT_TRUE(s.ok("main", "surface_window", R"({"action":"tray"})").is_null());
  s.platform.fail("menu", "remove", "menu busy");
  auto [ok, answer] = s.call("main", "mini_policy", R"({"enabled":false})");
  // The call reports the menu failure, but by then the policy is off, the window is closed and
  // revision 2 has been announced. An error here does not mean that nothing changed.
  EXPECT_FALSE(ok);
  EXPECT_EQ(answer, "Could not update the mini player menu");
  EXPECT_FALSE(s.exists("mini")) << "the change itself stays in force";
  EXPECT_EQ(read_policy(*s.app)->at("enabled"), false);
  EXPECT_EQ(s.events("tray", "mini-policy").back().payload, Json::parse(R"({"enabled":false,"revision":2})"));
  EXPECT_EQ(s.events("mini", "surface-visible").back().payload, Json(false));
  s.platform.clear_failures();
  // The value is the same as before, yet the call still brings the menu into line.
  EXPECT_TRUE(s.ok("main", "mini_policy", R"({"enabled":false})").is_object());
  EXPECT_EQ(p.menu_ids(), (std::vector<std::string>{"show", "cycle", "mute", "quit"}))
      << "the next change drops the item it could not drop before";
}

TEST(Policy, WhoMayReadAndChange) {
  Policy p;
  Shell& s = p.s;
  // A pin without an enabled value is refused even from the main window. The mini player may read
  // but not change, and the toast window may not even read. Members that are null count as absent,
  // which makes the last row a read.
  struct Case {
    const char* caller;
    const char* args;
    bool ok;
  } cases[] = {
      {"main", R"({"pinned":true})", false},
      {"mini", R"({"enabled":true})", false},
      {"tray", R"({"pinned":false})", false},
      {"toast", "{}", false},
      {"mini", "{}", true},
      {"main", R"({"enabled":null,"pinned":null})", true},
  };
  for (const auto& c : cases) {
    auto [ok, answer] = s.call(c.caller, "mini_policy", c.args);
    EXPECT_EQ(ok, c.ok) << c.caller << " " << c.args;
    if (!c.ok) {
      EXPECT_EQ(answer, "Unavailable from this window") << c.caller << " " << c.args;
    }
  }
}

TEST(Policy, ACorruptFileIsCopiedAsideBeforeItIsReplaced) {
  Policy p;
  Shell& s = p.s;
  fs::create_directories(p.dir());
  // Cut off in the middle, as an interrupted write might leave it.
  put(p.file(), "{\"version\":1,");
  EXPECT_TRUE(s.ok("main", "mini_policy", R"({"enabled":true,"pinned":false})")["enabled"]);
  EXPECT_EQ(get(p.file()), R"({"version":1,"enabled":true})");
  auto copies = named(p.dir(), "mini-policy-recovery-");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(get(copies[0]), "{\"version\":1,");
  EXPECT_EQ(copies[0].extension(), ".json");
  // The name is the prefix, 36 further characters and the 5 of ".json".
  EXPECT_EQ(copies[0].filename().string().size(), std::string("mini-policy-recovery-").size() + 36 + 5);
  EXPECT_EQ(**s.app->state<Surfaces>().pin.lock(), kPinOff) << "the page's pin seeds the unknown state";
  EXPECT_TRUE(named(p.dir(), "mini-policy-").size() == 2) << "the policy and its copy, no temporary";
}

TEST(Policy, AFileThatCannotBePreservedIsNeverOverwritten) {
  // Each row makes a file that cannot be copied aside in full: one byte over the reading limit,
  // not a regular file, or a link. Since replacing it would lose it, enabling has to fail.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"129 bytes", [](const fs::path& f) { put(f, std::string(129, ' ')); }},
      {"a directory", [](const fs::path& f) { fs::create_directory(f); }},
      {"a link", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }},
  };
  for (const auto& c : cases) {
    Policy p;
    Shell& s = p.s;
    fs::create_directories(p.dir());
    c.make(p.file());
    auto [ok, answer] = s.call("main", "mini_policy", R"({"enabled":true})");
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(answer, "Could not save the mini player preference. The previous setting is still in use.") << c.name;
    EXPECT_TRUE(named(p.dir(), "mini-policy-recovery-").empty()) << c.name;
    // A failed enable leaves no trace in the state: still off and still at revision 0.
    EXPECT_EQ(s.ok("main", "mini_policy"), Json::parse(R"({"enabled":false,"revision":0})")) << c.name;

    // Turning it off still holds for this run, and says the file was not saved.
    auto off = s.call("main", "mini_policy", R"({"enabled":false})");
    EXPECT_EQ(off.second, "The mini player is off for this session. Its native preference could not be saved.")
        << c.name;
    // Turning off counts as a change even though saving failed. The two directions differ on
    // purpose: on needs a saved file, off takes effect regardless.
    EXPECT_EQ(read_policy(*s.app)->at("revision"), 1) << c.name;
    // The order matters: file_size follows links and expects a regular file, so the link and the
    // directory are recognised first.
    EXPECT_TRUE(fs::is_symlink(p.file()) || fs::is_directory(p.file()) || fs::file_size(p.file()) == 129) << c.name;
  }
}

TEST(Policy, LoadedValueAtStartUp) {
  // A missing file loads as on, whereas a corrupt one loads as unknown, so damage is not mistaken
  // for a fresh installation.
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::uint8_t enabled;
  } cases[] = {
      {"missing", std::nullopt, kPolicyOn},
      {"off", R"({"version":1,"enabled":false})", kPolicyOff},
      {"corrupt", "nope", kPolicyUnknown},
  };
  for (const auto& c : cases) {
    Policy p;
    Shell& s = p.s;
    fs::create_directories(p.dir());
    if (c.text) put(p.file(), *c.text);
    load_policy(*s.app, nullptr);
    EXPECT_EQ((*s.app->state<Mini>().state.lock())->enabled, c.enabled) << c.name;
    // Loading never confirms. Until the main page has sent a value, the policy still counts as
    // unconfirmed whatever the file says.
    EXPECT_FALSE((*s.app->state<Mini>().state.lock())->confirmed) << c.name;
  }
}

TEST(Generation, OnlyTheCurrentMiniPlayerMayAct) {
  Policy p;
  Shell& s = p.s;
  EXPECT_EQ(current_generation(*s.app).error(), "Mini player unavailable") << "no window";
  s.enable_mini();
  // Opens the mini player seven times. From the second opening on, the previous window is
  // destroyed and its claim released first; each opening takes the next generation, hence 7
  // afterwards.
  for (int i = 1; i <= 7; ++i) {
    if (s.exists("mini")) {
      ASSERT_TRUE(s.on_pool([&] { return s.app->get_window("mini")->destroy().ok(); }));
      release_instance(*s.app);
    }
    ASSERT_TRUE(s.ok("main", "surface_window", R"({"action":"mini"})").is_null());
  }
  std::uint64_t g = *current_generation(*s.app);
  EXPECT_EQ(g, 7u);
  EXPECT_TRUE(check_generation(*s.app, std::to_string(g)).ok());
  // The text must be the exact decimal form. With generation 7, a missing value, "07", "7 " and
  // the earlier "6" are all refused, so a page from a replaced window cannot act for the new one.
  struct Case {
    std::optional<std::string> text;
  } refused[] = {{std::nullopt}, {"0" + std::to_string(g)}, {std::to_string(g) + " "}, {std::to_string(g - 1)}};
  for (const auto& c : refused)
    EXPECT_EQ(check_generation(*s.app, c.text).error(), "Mini player instance changed") << c.text.value_or("none");

  // A policy change voids the claim at once.
  s.ok("main", "mini_policy", R"({"enabled":false})");
  s.ok("main", "mini_policy", R"({"enabled":true})");
  // The policy is on again, but its revision has moved on by two since the window was opened, so
  // the old claim does not come back to life.
  EXPECT_FALSE(mini_allowed(*s.app));
  begin_quit(*s.app);
  // Closing outranks the policy: once quitting has begun, both the check and a change give the
  // same refusal.
  EXPECT_EQ(policy_revision_if_enabled(*s.app).error(), "Plinkard is closing");
  EXPECT_EQ(s.call("main", "mini_policy", R"({"enabled":true})").second, "Plinkard is closing");
}

TEST(MemorySaverSetting, StoredInItsOwnFileAndRepairedByAnExplicitChoice) {
  Policy p;
  Shell& s = p.s;
  const fs::path file = p.dir() / kMemoryFile;
  EXPECT_EQ(s.ok("main", "mini_memory_saver"), Json(true)) << "missing means on";
  // The default is already on, so confirming it must not create a file.
  EXPECT_EQ(s.ok("main", "mini_memory_saver", R"({"enabled":true})"), Json(true));
  EXPECT_FALSE(fs::exists(file)) << "nothing to change";
  EXPECT_EQ(s.ok("main", "mini_memory_saver", R"({"enabled":false})"), Json(false));
  EXPECT_EQ(get(file), R"({"version":1,"enabled":false})");

  put(file, "garbage");
  const char* text = "Could not access the memory setting. Check the saved preference and try again.";
  // Reading reports the damage and leaves the file alone; just an explicit choice repairs it.
  EXPECT_EQ(s.call("main", "mini_memory_saver").second, text);
  // The value equals the default, but here it has to be written, because the old content cannot be
  // read. The garbage is copied aside first, as with the policy file.
  EXPECT_EQ(s.ok("main", "mini_memory_saver", R"({"enabled":true})"), Json(true));
  EXPECT_EQ(get(file), R"({"version":1,"enabled":true})");
  auto copies = named(p.dir(), "mini-memory-recovery-");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(get(copies[0]), "garbage");

  EXPECT_EQ(s.call("mini", "mini_memory_saver").second, "Unavailable from this window");
  s.platform.set_app_data_dir("");
  EXPECT_EQ(s.call("main", "mini_memory_saver").second, "Window preferences unavailable");
}

}  // namespace
}  // namespace plinkard::surfaces::testing
