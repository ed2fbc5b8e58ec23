// The GTK backend's rules that need no display: what the scheme serves, the
// policy text, the channel's wire forms, window shapes and the hand-over line.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "instance.hpp"
#include "plinkard/framework/user_dirs.hpp"
#include "logic.hpp"

using namespace plinkard::fw;
using namespace plinkard::fw::gtk::detail;

// Entries are named without a leading slash while requests may carry one, and a query or fragment
// takes no part in the match: "assets/a.js?v=1#x" finds "assets/a.js". A path that matches no
// entry answers index.html, so a deep page route can be opened directly. A table without entries
// gives null, which a caller has to handle.
TEST(Serving, UnknownPathsAnswerTheApplicationPage) {
  const std::uint8_t none[] = {0};
  const Asset entries[] = {{"index.html", "text/html", none, 0}, {"assets/a.js", "text/javascript", none, 0}};
  AssetTable table{entries, {}};
  EXPECT_EQ(resolve_asset(table, "/assets/a.js")->path, "assets/a.js");
  EXPECT_EQ(resolve_asset(table, "assets/a.js?v=1#x")->path, "assets/a.js");
  for (const char* path : {"/", "", "/settings/deep", "/assets/missing.js", "/index.html?surface=toast"})
    EXPECT_EQ(resolve_asset(table, path)->path, "index.html") << path;
  AssetTable empty{};
  EXPECT_EQ(resolve_asset(empty, "/x"), nullptr);
}

// The configured policy holds no script-src of its own. page_policy adds one at the end, with
// 'self' first and then the hashes in the order they are listed.
TEST(Serving, PolicyAppendsScriptSourcesWithEveryHash) {
  Context c;
  c.security_policy = "default-src 'self'; img-src 'self' data:";
  c.assets.script_hashes = {"'sha256-AAA='", "'sha256-BBB='"};
  EXPECT_EQ(page_policy(c), "default-src 'self'; img-src 'self' data:; script-src 'self' 'sha256-AAA=' 'sha256-BBB='");
}

// The host has to match in full, not by its beginning: localhost.evil.example starts with the
// right text and is still foreign. Letter case in scheme and host is ignored, a missing path is
// accepted, and an explicit port makes it another origin.
TEST(Serving, OnlyTheAppsOwnOriginCounts) {
  const std::pair<const char*, bool> cases[] = {
      {"plinkard://localhost/index.html", true},
      {"plinkard://localhost/index.html?surface=toast", true},
      {"plinkard://localhost", true},
      {"PLINKARD://LOCALHOST/", true},
      {"plinkard://localhost.evil.example/", false},
      {"plinkard://localhost:8080/", false},
      {"plinkard://other/", false},
      {"http://localhost/index.html", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"", false},
  };
  for (auto [url, ours] : cases) EXPECT_EQ(is_app_url(url), ours) << url;
  EXPECT_EQ(app_path("plinkard://localhost/assets/a.js?x#y"), "assets/a.js");
  // A foreign address gives an empty path even when its path part names an asset.
  EXPECT_EQ(app_path("https://example.com/assets/a.js"), "");
  EXPECT_EQ(app_path("plinkard://localhost/assets/a%20b%2Bc.js"), "assets/a b+c.js");
  // A percent sign without two hex digits after it is kept as it stands: "%/%", "%zz" and the "%4"
  // cut off by the end all come through unchanged. Decoding therefore has to check the remaining
  // length before it reads two digits.
  EXPECT_EQ(app_path("plinkard://localhost/100%/%zz%4"), "100%/%zz%4");
}

TEST(Serving, UnpackRefusesADamagedStream) {
  const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0x00};
  Asset a{"x.js", "", garbage, 10};
  EXPECT_FALSE(unpack(a));
}

TEST(Channel, CallsSplitAtTheFirstLineEnd) {
  // The "\\n" in this literal is a backslash and an "n", so the JSON holds an escape and the only
  // real line end is the one after the name. A split at the last line end, or at the escape, would
  // break the body.
  auto call = split_call("controller_request\n{\"method\":\"a\\nb\"}");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->first, "controller_request");
  EXPECT_EQ(call->second, "{\"method\":\"a\\nb\"}");
  // An empty body becomes "{}", so a command without arguments still gets an object to read. A
  // missing line end or an empty name is refused.
  EXPECT_EQ(split_call("main_ready\n")->second, "{}");
  EXPECT_FALSE(split_call("no-line-end"));
  EXPECT_FALSE(split_call("\n{}"));
}

TEST(Channel, RepliesAndTheChannelScriptStayValidWithHostileText) {
  // The reply is compared after parsing, so key order and spacing in the text do not matter.
  Json back = Json::parse(reply_text(false, "Command x not found"));
  EXPECT_EQ(back, (Json{{"ok", false}, {"value", "Command x not found"}}));
  // Invalid UTF-8 must not throw or break the script.
  EXPECT_NO_THROW(reply_text(true, std::string("\xff\xfe")));
  // The quote in the label mi"ni must arrive escaped inside the script's string, or it would end
  // that string early.
  EXPECT_NE(channel_script("mi\"ni", false).find("\"mi\\\"ni\""), std::string::npos);
}

TEST(Channel, AMessageScriptHandsOverExactlyItsTextAsOneStringLiteral) {
  // Texts that would end the literal or the script, or break a line, if any byte went through unescaped.
  const std::string texts[] = {
      R"({"q":"a\"b","s":"\\"});window.injected=true;//)",
      "\xE2\x80\xA8</script>\xE2\x80\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
      std::string("[1,\n2]\r\t\x01\x1f\x7f"),
      "${x}`'",
      "",
  };
  // The leading "&&" test lets the script do nothing in a page where the channel object is not
  // set. Head and tail are the exact text around the literal, which lets the test cut the literal
  // out by length.
  constexpr std::string_view head = "window.__PLINKARD__ && window.__PLINKARD__.__message(", tail = ");";
  for (const auto& text : texts) {
    // Given in two pieces (split between characters, as a message's pieces are), it is the same script.
    std::size_t at = text.size() / 2;
    while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80) ++at;
    // The second text shows the cut: it is 22 bytes long, so the cut is at byte 11, the ">" of
    // "</script>", and the tag is shared between two pieces. For the empty text both pieces are
    // empty.
    const std::string_view whole[] = {text},
                           split[] = {std::string_view(text).substr(0, at), std::string_view(text).substr(at)};
    const std::string script = message_script(whole);
    EXPECT_EQ(message_script(split), script);
    // This check has to stop the test on failure, since the subtraction of lengths below relies on
    // both ends being present.
    ASSERT_TRUE(script.starts_with(head) && script.ends_with(tail)) << script;
    const std::string literal = script.substr(head.size(), script.size() - head.size() - tail.size());
    // A JSON string literal is one JS string literal: parsed whole, it gives back the text.
    EXPECT_EQ(Json::parse(literal), Json(text)) << literal;
    EXPECT_EQ(literal.find_first_of("\n\r"), std::string::npos);
    // U+2028 and U+2029 may stand unescaped in JSON, so the parse above would not notice them.
    // Older JavaScript engines treat them as line ends inside a string literal, hence the separate
    // search.
    EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos);
    EXPECT_EQ(literal.find("\xE2\x80\xA9"), std::string::npos);
  }
}

TEST(Shapes, PolygonsBecomeTheirFillingRectangles) {
  // A plain rectangle: one rectangle.
  auto rect = polygon_rects({{0, 0}, {0, 10}, {20, 10}, {20, 0}});
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(rect[0], (PhysicalRect{{0, 0}, {20, 10}}));
  // A staircase with one-pixel corner steps: left side down, right side up.
  std::vector<PhysicalPosition> stairs = {{2, 0},   {2, 1},  {0, 1},  {0, 9},  {2, 9},  {2, 10},
                                          {18, 10}, {18, 9}, {20, 9}, {20, 1}, {18, 1}, {18, 0}};
  auto rows = polygon_rects(stairs);
  // The outline changes width at y = 1 and y = 9, which gives three bands. The outer two run from
  // x = 2 to 18, so 16 wide and 1 high; the middle one runs from 0 to 20 and is 9 - 1 = 8 high.
  // Rows of equal extent are joined, not returned one by one.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (PhysicalRect{{2, 0}, {16, 1}}));
  EXPECT_EQ(rows[1], (PhysicalRect{{0, 1}, {20, 8}}));
  EXPECT_EQ(rows[2], (PhysicalRect{{2, 9}, {16, 1}}));
  EXPECT_TRUE(polygon_rects({{0, 0}, {5, 5}}).empty());
  // A slanted triangle is sampled row by row and stays inside its bounds.
  for (auto& r : polygon_rects({{0, 0}, {10, 10}, {0, 10}})) {
    // Only the left and right bounds are checked here, so the exact sampling point within a row is
    // left open.
    EXPECT_GE(r.position.x, 0);
    EXPECT_LE(r.position.x + std::int32_t(r.size.width), 10);
  }
}

TEST(Handover, LinesRoundTripAndJunkIsRefused) {
  // The last argument holds quotes and a real line end. The line end marks the end of a message on
  // the wire, so encoding must escape it.
  std::vector<std::string> args = {"/usr/bin/quorvane_v2", "--startup", "a \"quoted\"\narg"};
  std::string line = encode_handover(args, "/home/u");
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1);  // one line, whatever the arguments hold
  // decode_handover takes the line without its closing line end, so that is cut off first.
  auto back = decode_handover(line.substr(0, line.size() - 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, args);
  EXPECT_EQ(back->second, "/home/u");
  // The cases are an empty line, an array instead of an object, an argument that is not a string,
  // a missing "cwd", and text that is not JSON.
  for (const char* junk : {"", "[]", "{\"args\":[1],\"cwd\":\"/\"}", "{\"args\":[]}", "not json"})
    EXPECT_FALSE(decode_handover(junk)) << junk;
}

TEST(Handover, SecondStartHandsOverAndTheSocketIsPrivate) {
  char tmpl[] = "/tmp/plinkard-instance-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  setenv("XDG_RUNTIME_DIR", tmpl, 1);
  // Starting from true proves that claim itself writes false for the first copy.
  bool handed = true;
  auto first = InstanceServer::claim("test.app", {"first"}, "/", handed);
  ASSERT_TRUE(first) << first.error();
  ASSERT_FALSE(handed);
  struct stat st {};
  ASSERT_EQ(stat((*first)->path().c_str(), &st), 0);
  // Connecting to a Unix socket on Linux needs write permission on its file, so mode 0600 keeps
  // other ordinary users from handing over arguments.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<std::vector<std::string>, std::string>> got;
  // A hand-over is a success, not an error, so the result alone does not tell the two outcomes
  // apart; the flag does. No delivery is set yet, so the first copy has to keep this message.
  auto again = InstanceServer::claim("test.app", {"second", "--startup"}, "/work", handed);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(handed);
  // Hand-overs that came before the app was ready are delivered once it is.
  (*first)->set_delivery([&](std::vector<std::string> a, std::string cwd) {
    // The delivery can run on another thread than the test, so the list is guarded by the mutex
    // and the waiting side is woken through the condition variable.
    std::lock_guard<std::mutex> g(m);
    got.emplace_back(std::move(a), std::move(cwd));
    cv.notify_all();
    return true;
  });
  {
    std::unique_lock<std::mutex> g(m);
    // The predicate also covers a delivery that happened before the wait began, when the
    // notification would otherwise be missed.
    ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(5), [&] { return !got.empty(); }));
    EXPECT_EQ(got[0].first, (std::vector<std::string>{"second", "--startup"}));
    EXPECT_EQ(got[0].second, "/work");
  }
  // A stale socket left by a copy that died does not block the next start.
  std::string path = (*first)->path();
  // The path is copied before this reset because the server that holds it goes away here. The bind
  // below needs the path to be free, so it also shows that a normal end removes the socket file.
  first->reset();
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  // Binding creates the socket's file, and closing the descriptor does not remove it. A connection
  // to it is then refused because nobody listens.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);  // bound, never listening: what a crash leaves behind
  auto after = InstanceServer::claim("test.app", {"third"}, "/", handed);
  ASSERT_TRUE(after) << after.error();
  EXPECT_FALSE(handed);
  after->reset();
  // The environment belongs to the whole process, so a value left here would reach the tests that
  // run after this one.
  unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(tmpl);
}

TEST(Handover, ACopyThatIsEndingLetsTheNextStartBecomeTheFirst) {
  char tmpl[] = "/tmp/plinkard-instance-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  setenv("XDG_RUNTIME_DIR", tmpl, 1);
  bool handed = true;
  auto ending = InstanceServer::claim("test.app", {}, "/", handed);
  ASSERT_TRUE(ending) << ending.error();
  std::atomic<int> refused{0};
  (*ending)->set_delivery([&](std::vector<std::string>, std::string) {
    refused.fetch_add(1);
    return false;  // its loop has ended
  });
  bool later_handed = true;
  std::unique_ptr<InstanceServer> later;
  std::string later_error;
  // The claim runs on its own thread because it does not finish while the old copy still refuses,
  // and this thread has to end that copy. The results are written through references and may be
  // read only after the join.
  std::thread start([&] {
    auto r = InstanceServer::claim("test.app", {"again"}, "/", later_handed);
    if (r) later = std::move(r.value());
    else later_error = r.error();
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (refused.load() == 0 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  // A check that returned from the test here would destroy a thread not yet joined, which ends the
  // process. EXPECT lets the test go on to the join.
  EXPECT_GT(refused.load(), 0);
  ending->reset();  // the old copy is gone
  start.join();
  ASSERT_TRUE(later) << later_error;
  EXPECT_FALSE(later_handed);
  later.reset();
  unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(tmpl);
}

TEST(Handover, StartsAtTheSameMomentEndWithExactlyOneRunning) {
  char tmpl[] = "/tmp/plinkard-instance-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  setenv("XDG_RUNTIME_DIR", tmpl, 1);
  constexpr int kStarts = 6;
  // The race depends on timing, so one round proves little. Every round starts without a running
  // copy, because the servers of the round before are destroyed at its end.
  for (int round = 0; round < 150; ++round) {
    std::vector<std::unique_ptr<InstanceServer>> servers(kStarts);
    // Each thread writes only its own element, so the outcomes and servers need no lock.
    std::vector<int> outcome(kStarts, -1);  // 0 first, 1 handed over, 2 failed
    std::atomic<int> ready{0};
    std::vector<std::thread> starts;
    for (int i = 0; i < kStarts; ++i) {
      starts.emplace_back([&, i] {
        // The threads wait here for one another, so that the claims begin as close together as
        // possible.
        ready.fetch_add(1);
        while (ready.load() < kStarts) std::this_thread::yield();
        bool handed = false;
        // The winner's server is kept in the outer list until the round ends. If it went away with
        // the thread, a slower start could rightly become a second first copy.
        auto r = InstanceServer::claim("test.race", {std::to_string(i)}, "/", handed);
        if (!r) outcome[i] = 2;
        else if (handed) outcome[i] = 1;
        else outcome[i] = 0, servers[i] = std::move(r.value());
      });
    }
    for (auto& t : starts) t.join();
    // With six starts, one first copy and five hand-overs account for them all, so a failed claim
    // also shows up in these counts.
    EXPECT_EQ(std::count(outcome.begin(), outcome.end(), 0), 1) << "round " << round;
    EXPECT_EQ(std::count(outcome.begin(), outcome.end(), 1), kStarts - 1) << "round " << round;
    // One failing round is enough to report, and leaving the loop instead of the test still runs
    // the cleanup below.
    if (::testing::Test::HasFailure()) break;
  }
  unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(tmpl);
}

TEST(Handover, SomethingElseAtTheSocketsPathIsNamedNotTakenForARunningCopy) {
  // `make` puts the obstacle at the socket's path, and `kind` is the wording the error must use
  // for it. The link has to be named as a link, so the path itself must be examined and not what
  // it points at.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* kind;
  } cases[] = {
      {"folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }, "a folder"},
      {"file", [](const std::string& p) { std::ofstream(p) << "x"; }, "a file"},
      {"link", [](const std::string& p) { (void)!symlink("/nowhere", p.c_str()); }, "a link"},
      {"FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "not a socket"},
  };
  for (const auto& c : cases) {
    char tmpl[] = "/tmp/plinkard-instance-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    setenv("XDG_RUNTIME_DIR", tmpl, 1);
    // The socket's path is the runtime folder followed by the identifier and ".instance". The
    // obstacle has to stand at exactly this place for claim to meet it.
    const std::string path = std::string(tmpl) + "/test.app.instance";
    c.make(path);
    bool handed = true;
    auto r = InstanceServer::claim("test.app", {"x"}, "/", handed);
    ASSERT_FALSE(r) << c.name;
    EXPECT_FALSE(handed) << c.name;
    EXPECT_EQ(r.error(), path + " is in the way of Plinkard's single-instance socket: it is " + c.kind +
                             ". Move it away and start Plinkard again.")
        << c.name;
    EXPECT_EQ(r.error().find("running copy"), std::string::npos) << c.name;
    std::filesystem::remove_all(tmpl);
  }
  unsetenv("XDG_RUNTIME_DIR");
}

TEST(Paths, TheDataFolderIsTheUsersOwnOrRefused) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // The values are copied because changing the environment may invalidate the pointers from
  // getenv. Later the pointers serve only to tell whether a variable was set at all.
  std::string saved_xdg = xdg ? xdg : "", saved_home = home ? home : "";
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(*app_data_dir("com.quorvane.v2"), std::filesystem::path("/home/u/.config/com.quorvane.v2"));
  unsetenv("HOME");
  // With neither variable set there is no user folder to derive, and the answer is an error and
  // not some shared or relative place.
  auto none = app_data_dir("com.quorvane.v2");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), kNoUserConfigDir);
  if (xdg) setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
  if (home) setenv("HOME", saved_home.c_str(), 1);
}

TEST(Handover, AFolderOthersCanWriteIsRefused) {
  // Without XDG_RUNTIME_DIR the socket lives in /tmp/plinkard-<uid>, which must be private.
  unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::path dir = runtime_dir();
  std::error_code ec;
  // This folder may already belong to the user's running programs, so its presence and mode are
  // noted in order to put them back afterwards.
  bool existed = std::filesystem::exists(dir, ec);
  struct stat before {};
  if (existed) stat(dir.c_str(), &before);
  std::filesystem::create_directories(dir, ec);
  // The mode is set explicitly because the umask reduces what a newly created folder gets.
  chmod(dir.c_str(), 0777);
  bool handed = false;
  auto r = InstanceServer::claim("test.app.private", {}, "/", handed);
  EXPECT_FALSE(r);
  if (!r) {
    EXPECT_NE(r.error().find("not private"), std::string::npos) << r.error();
  }
  chmod(dir.c_str(), existed ? (before.st_mode & 0777) : 0700);
  if (!existed) std::filesystem::remove_all(dir, ec);
}

TEST(Rendering, OnlyARenderNodeCountsAsAGpu) {
  // A folder laid out like /dev/dri: card nodes alone (a display without a
  // render GPU) or look-alike names are no GPU; a render node is one.
  char tmpl[] = "/tmp/plinkard-dri-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dri(tmpl);
  auto touch = [&](const char* name) { std::ofstream(dri / name).put('\0'); };
  EXPECT_FALSE(has_render_node(dri)) << "empty";
  EXPECT_FALSE(has_render_node(dri / "missing")) << "no folder";
  touch("card0");
  // Neither name is the prefix "renderD" followed by digits alone: the first lacks a number and
  // the second has an "x" before it.
  touch("renderD");
  touch("renderDx128");
  std::filesystem::create_directory(dri / "by-path");
  EXPECT_FALSE(has_render_node(dri));
  touch("renderD128");
  EXPECT_TRUE(has_render_node(dri));
  std::filesystem::remove_all(dri);
}

TEST(Extension, OnlyAFolderBesideTheProgramThatNobodyElseCanChangeIsLoaded) {
  // The program's folder with "web-extensions" beside it, as staged.
  char tmpl[] = "/tmp/plinkard-ext-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // The program file itself is never created, so the search can rely only on the path of its
  // parent folder.
  const std::filesystem::path root(tmpl), program = root / "bin" / "quorvane_v2",
                                          folder = root / "bin" / "web-extensions";
  std::filesystem::create_directories(program.parent_path());
  EXPECT_FALSE(page_extension_folder(program)) << "no folder";
  std::filesystem::create_directory(folder);
  std::ofstream(folder / "libpages.so").put('\0');
  ::chmod(folder.c_str(), 0755);
  ::chmod((folder / "libpages.so").c_str(), 0755);
  auto found = page_extension_folder(program);
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, std::filesystem::canonical(folder));
  // Writable by the group or by anyone, the folder or a file in it: refused.
  const std::pair<std::filesystem::path, mode_t> open_to_others[] = {
      {folder, 0775}, {folder, 0757}, {folder / "libpages.so", 0775}, {folder / "libpages.so", 0757}};
  // Each mode opens one path to one set of others, 0775 to the group and 0757 to everyone else.
  // Going back to 0755 after each case leaves every refusal with a single cause.
  for (auto [path, mode] : open_to_others) {
    ::chmod(path.c_str(), mode);
    EXPECT_FALSE(page_extension_folder(program)) << path << " " << std::oct << mode;
    ::chmod(path.c_str(), 0755);
  }
  // A link inside points at a file whose rights the folder does not vouch for.
  std::filesystem::create_symlink("/tmp", folder / "elsewhere.so");
  EXPECT_FALSE(page_extension_folder(program));
  // The link has to go before the next cases, or it would remain a reason for refusal there.
  std::filesystem::remove(folder / "elsewhere.so");
  // The folder itself may be a link, as the tests and benchmarks have it; what it points at is checked.
  std::filesystem::rename(folder, root / "staged");
  std::filesystem::create_directory_symlink(root / "staged", folder);
  // An empty fallback turns an unexpected refusal into a plain mismatch. The expected path is the
  // link's target, since the result has its links resolved.
  EXPECT_EQ(page_extension_folder(program).value_or(""), std::filesystem::canonical(root / "staged"));
  ::chmod((root / "staged").c_str(), 0777);
  EXPECT_FALSE(page_extension_folder(program));
  std::filesystem::remove_all(root);
}
