// The runtime layout tables, on fixture folders.
#include <gtest/gtest.h>

#include <fstream>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/runtime.hpp"
#include "plinkard/backend/texts.hpp"
#include "plinkard/os/process.hpp"

namespace plinkard::backend {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty temporary folder, removed afterwards, and helpers to fill it. Nothing
// is shared between tests, so a test may delete or break any file in it.
class Layout : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/plinkard-layout-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Creates missing parent folders and replaces a file that is already there, which lets a test
  // overwrite a good file with a bad one. The stream is a temporary, so the text is written out
  // and the file closed before the function returns.
  void put(const fs::path& rel, const std::string& text = "x") {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << text;
  }
  // Lays down a complete tree that passes the Windows check. The file names are fixed to 312, so a
  // version other than 3.12 leaves the tree inconsistent.
  void windows(const std::string& version = "3.12.4",
               const std::string& pth = "../_internal/base_library.zip\n../_internal\n..\n") {
    put("runtime/python.exe");
    put("service.py");
    put("runtime-manifest.json", R"({"python":")" + version + "\"}");
    put("runtime/python312._pth", pth);
    put("runtime/python312.dll");
    put("_internal/base_library.zip");
  }
  bool ok(RuntimePlatform p = RuntimePlatform::Windows) { return check_runtime_layout(dir, p).ok(); }
  fs::path dir;
};

TEST(Manifest, PythonVersionForms) {
  // The major part must be exactly 3, followed by a minor part of one or two digits. That part may
  // end the text or be followed by a dot, and what comes after the dot is not examined, as
  // "3.12.x.y" shows. A null second value means the version is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"3.12", "12"},     {"3.12.1", "12"},  {"3.9", "9"},      {"3.12.x.y", "12"}, {"3", nullptr}, {"3.", nullptr},
      {"3.123", nullptr}, {"3.1a", nullptr}, {"4.12", nullptr}, {"03.12", nullptr}, {"", nullptr},  {" 3.12", nullptr},
  };
  for (auto [v, m] : cases) {
    auto got = python_minor(v);
    EXPECT_EQ(got.has_value(), m != nullptr) << v;
    if (got && m) {
      EXPECT_EQ(*got, m) << v;
    }
  }
}

TEST(Manifest, PthLines) {
  // Exactly these three lines in this order, with either kind of line end, and the last line end
  // may be missing. A blank fourth line, an import line or a trailing space is enough to refuse
  // the file.
  const std::pair<const char*, bool> cases[] = {
      {"../_internal/base_library.zip\n../_internal\n..\n", true},
      {"../_internal/base_library.zip\r\n../_internal\r\n..\r\n", true},
      {"../_internal/base_library.zip\n../_internal\n..", true},
      {"../_internal/base_library.zip\n../_internal\n..\n\n", false},
      {"../_internal/base_library.zip\n../_internal\n..\nimport site\n", false},
      {"../_internal\n../_internal/base_library.zip\n..\n", false},
      {"../_internal/base_library.zip\n../_internal\n", false},
      {"../_internal/base_library.zip \n../_internal\n..\n", false},
      {"", false},
  };
  for (auto [text, want] : cases) EXPECT_EQ(valid_pth_lines(text), want) << text;
}

TEST_F(Layout, WindowsTableInOrder) {
  windows();
  EXPECT_TRUE(ok());
  EXPECT_FALSE(ok(RuntimePlatform::Linux));  // no runtime/python3 there
  struct Case {
    const char* what;
    std::function<void()> spoil;
  };
  // Each entry breaks one thing in a good tree. In "other minor" the manifest says 3.11 while the
  // files are named for 312, so the files that belong to that version are not found.
  const Case cases[] = {
      {"interpreter missing", [&] { fs::remove(dir / "runtime/python.exe"); }},
      {"interpreter a folder",
       [&] {
         fs::remove(dir / "runtime/python.exe");
         fs::create_directory(dir / "runtime/python.exe");
       }},
      {"service missing", [&] { fs::remove(dir / "service.py"); }},
      {"manifest missing", [&] { fs::remove(dir / "runtime-manifest.json"); }},
      {"manifest not JSON", [&] { put("runtime-manifest.json", "{python: 3.12}"); }},
      {"python not text", [&] { put("runtime-manifest.json", R"({"python":3.12})"); }},
      {"python 4.12", [&] { put("runtime-manifest.json", R"({"python":"4.12"})"); }},
      {"other minor", [&] { put("runtime-manifest.json", R"({"python":"3.11"})"); }},
      {"pth extra line", [&] { put("runtime/python312._pth", "../_internal/base_library.zip\n../_internal\n..\n\n"); }},
      {"dll missing", [&] { fs::remove(dir / "runtime/python312.dll"); }},
      {"base library missing", [&] { fs::remove(dir / "_internal/base_library.zip"); }},
  };
  for (const auto& c : cases) {
    // Rebuilds the tree for every entry, so that damage from one case cannot be what makes the
    // next one fail.
    fs::remove_all(dir);
    fs::create_directories(dir);
    windows();
    c.spoil();
    auto r = check_runtime_layout(dir, RuntimePlatform::Windows);
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error(), text::kRuntimeIncomplete) << c.what;
  }
}

TEST_F(Layout, LinuxTableNamesTheStagedInterpreter) {
  put("service.py");
  put("runtime-manifest.json", R"({"python":"3.11.2"})");
  EXPECT_FALSE(ok(RuntimePlatform::Linux));
  // The link below needs its parent folder, which the two files written so far did not create.
  fs::create_directories(dir / "runtime");
  fs::create_symlink("/no/such/python", dir / "runtime/python3");
  EXPECT_FALSE(ok(RuntimePlatform::Linux));  // a dangling link is no interpreter
  fs::remove(dir / "runtime/python3");
  fs::create_symlink(PLINKARD_STAGE_BACKEND "/runtime/python3", dir / "runtime/python3");
  auto r = check_runtime_layout(dir, RuntimePlatform::Linux);
  ASSERT_TRUE(r.ok()) << r.error();
  // The path returned is the link inside the folder, not the file it points to.
  EXPECT_EQ(r->interpreter, dir / "runtime/python3");
  EXPECT_EQ(r->service, dir / "service.py");
  EXPECT_TRUE(check_runtime_layout(PLINKARD_STAGE_BACKEND, RuntimePlatform::Linux).ok());  // the staged tree itself
}

TEST(Environment, ServiceVariables) {
  // The inherited token and bytecode setting are dropped and new values added at the end. The
  // vectors are compared in order, so the position counts as well. The thread limit is only a
  // default: it is added when absent, and a caller's own value of 4 stays.
  auto env = service_environment({"PATH=/bin", "QUORVANE_TOKEN=old", "PYTHONDONTWRITEBYTECODE=0"}, "tok");
  EXPECT_TRUE(os::has_env(env, "OPENBLAS_NUM_THREADS"));
  std::vector<std::string> want = {"PATH=/bin", "OPENBLAS_NUM_THREADS=1", "QUORVANE_TOKEN=tok",
                                   "PYTHONDONTWRITEBYTECODE=1"};
  EXPECT_EQ(env, want);
  auto kept = service_environment({"OPENBLAS_NUM_THREADS=4"}, "tok");
  EXPECT_EQ(kept.at(0), "OPENBLAS_NUM_THREADS=4");
  auto empty = service_environment({"OPENBLAS_NUM_THREADS="}, "tok");
  EXPECT_EQ(empty.at(0), "OPENBLAS_NUM_THREADS=");  // present, even empty
}

TEST(Process, LaunchFailureAndGroupKill) {
  // A program that cannot be started is reported by spawn itself, with the system's error text,
  // not as a child that exits early.
  auto missing = os::ChildProcess::spawn({"/no/such/program", {}, "/", {}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory");

  // A child and its own child die together; the reaped child is never signalled again.
  auto sh = os::ChildProcess::spawn({"/bin/sh", {"-c", "sleep 30 & wait"}, "/", {}});
  ASSERT_TRUE(sh.ok()) << sh.error();
  auto& child = *sh.value();
  // The child leads a process group of its own, so a signal to that group reaches the shell and
  // sleep but not the test.
  EXPECT_EQ(getpgid(child.pid()), child.pid());
  EXPECT_FALSE(child.try_wait());
  ASSERT_TRUE(child.kill().ok());
  // The kill does not wait for the exit, so the child is polled each millisecond for about five
  // seconds.
  for (int i = 0; i < 5000 && !child.try_wait(); ++i) usleep(1000);
  ASSERT_TRUE(child.try_wait());
  EXPECT_TRUE(WIFSIGNALED(*child.wait_status()));
  EXPECT_TRUE(child.kill().ok());
  bool group_gone = false;  // the grandchild is reaped by whoever inherited it
  // Signal 0 only asks whether the group still has a member, and -1 means it has none. The comma
  // expression sleeps a millisecond and yields false, which keeps the loop going. The limit is far
  // below the 30 seconds of sleep, so a natural end cannot pass for a kill.
  for (int i = 0; i < 5000 && !group_gone; ++i) group_gone = ::kill(-child.pid(), 0) == -1 || (usleep(1000), false);
  EXPECT_TRUE(group_gone);
}

}  // namespace
}  // namespace plinkard::backend
