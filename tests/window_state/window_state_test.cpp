/*
 * Exercises how a window's size and position are turned into JSON, stored in a folder, read back
 * and placed on whatever monitors exist now. The first tests call the text, file and placement
 * functions directly. The later ones run saving and restoring through a whole app on an in-memory
 * platform, where window-v1.json in the app data folder carries the state from one call to the
 * next. Saved sizes are logical and are multiplied by a monitor's scale, while saved positions are
 * physical pixels. One test forks a real process and kills it during writes to check that the file
 * is replaced whole.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "plinkard/framework/memory.hpp"
#include "plinkard/os/os.hpp"
#include "plinkard/surfaces/window_state.hpp"

using namespace plinkard;
using namespace plinkard::surfaces;
using fw::Monitor;

namespace {

// The work area is the monitor minus a strip at its bottom edge, so 1080 high with the default 40
// leaves 1040. The subtraction is unsigned, so taskbar must not exceed h.
Monitor monitor(std::string name, int x, int y, unsigned w, unsigned h, double scale, unsigned taskbar = 40) {
  return Monitor{std::move(name), {x, y}, {w, h}, {{x, y}, {w, h - taskbar}}, scale};
}

// Binary mode keeps the byte count exact, which the size limit test depends on. A failed open is
// silent, so the folder must already exist.
void write(const std::filesystem::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

TEST(Geometry, WrittenInOrderAndReadBack) {
  Geometry g{1440.5, 940, -8, 2100, true, Display{"DISPLAY1", 1920, 0, 1.25}};
  std::string text = write_geometry(g);
  // The text is compared byte for byte, so key order and number form matter: sizes keep a decimal
  // part even when whole (940.0), positions are plain integers.
  EXPECT_EQ(text, R"({"width":1440.5,"height":940.0,"x":-8,"y":2100,"maximized":true,)"
                  R"("display":{"name":"DISPLAY1","x":1920,"y":0,"scale":1.25}})");
  EXPECT_EQ(read_geometry(text), g);
  Geometry none{800, 600, 1, 2, false, std::nullopt};
  EXPECT_EQ(write_geometry(none), R"({"width":800.0,"height":600.0,"x":1,"y":2,"maximized":false,"display":null})");
  EXPECT_EQ(read_geometry(write_geometry(none)), none);
  // A monitor that reports no usable scale is not written as one (JSON has no
  // NaN, and a null scale would make the whole file unreadable).
  for (double scale : {std::nan(""), std::numeric_limits<double>::infinity(), 0.0, -1.0}) {
    Geometry odd{1000, 700, 5, 6, false, Display{"HDMI-1", 0, 0, scale}};
    // Only the display is dropped; size, position and the maximized flag must survive the round
    // trip.
    auto back = read_geometry(write_geometry(odd));
    ASSERT_TRUE(back) << scale;
    EXPECT_EQ(*back, (Geometry{1000, 700, 5, 6, false, std::nullopt})) << scale;
  }
}

// Unknown keys and a missing or null display are accepted, and a display's name may be null but
// not absent. Rejected are a missing maximized, a repeated key, a number given as a string, a
// position that is fractional or does not fit an int (2147483648 is one too many), and a top level
// that is not an object. The 200 nested arrays sit under an unknown key, so even ignored values
// are held to a depth limit.
TEST(Geometry, ReadingRules) {
  const std::string deep = std::string(200, '[') + std::string(200, ']');  // well within 4096 bytes
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {R"({"width":800,"height":600,"x":0,"y":0,"maximized":false})", true},
      {R"({"width":800,"height":600,"x":0,"y":0,"maximized":false,"extra":)" + deep + "}", false},
      {R"({"width":800,"height":600,"x":0,"y":0,"maximized":false,"display":null,"extra":[1]})", true},
      {R"({"width":800,"height":600,"x":0,"y":0,"maximized":false,"display":{"name":null,"x":0,"y":0,"scale":1}})",
       true},
      {R"({"width":800,"height":600,"x":0,"y":0})", false},
      {R"({"width":800,"height":600,"x":0.5,"y":0,"maximized":false})", false},
      {R"({"width":800,"height":600,"x":2147483648,"y":0,"maximized":false})", false},
      {R"({"width":"800","height":600,"x":0,"y":0,"maximized":false})", false},
      {R"({"width":800,"width":900,"height":600,"x":0,"y":0,"maximized":false})", false},
      {R"({"width":800,"height":600,"x":0,"y":0,"maximized":false,"display":{"x":0,"y":0,"scale":1}})", false},
      {R"([800,600,0,0,false])", false},
      {"not json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_geometry(c.text).has_value(), c.ok) << c.text;
}

// Both bounds are inclusive: width 720 to 10000, height 600 to 10000. NaN must fail too, so a
// check written as "reject if below or above" would let it through, since every ordered comparison
// with NaN is false.
TEST(Geometry, UsableSizes) {
  struct Case {
    double w, h;
    bool ok;
  } cases[] = {{720, 600, true},  {10000, 10000, true},       {719, 600, false},    {10001, 800, false},
               {800, 599, false}, {std::nan(""), 800, false}, {800, 10000.5, false}};
  for (const auto& c : cases) EXPECT_EQ(usable(Geometry{c.w, c.h}), c.ok) << c.w << "x" << c.h;
}

TEST(Geometry, FilesOverTheLimitOrUnusableCountAsAbsent) {
  fw::memory::MemoryPlatform p;  // for its temporary folder
  auto dir = std::filesystem::temp_directory_path() / ("ws-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string valid = R"({"width":800,"height":600,"x":0,"y":0,"maximized":false})";
  // Trailing spaces are valid JSON padding, so this file and the 4097 byte one below differ only
  // in length, and the limit alone decides the result.
  write(dir / "window-v1.json", valid + std::string(4096 - valid.size(), ' '));
  EXPECT_TRUE(load_geometry(dir).has_value()) << "4096 bytes is within the limit";
  write(dir / "window-v1.json", valid + std::string(4097 - valid.size(), ' '));
  EXPECT_FALSE(load_geometry(dir).has_value());
  write(dir / "window-v1.json", R"({"width":719,"height":600,"x":0,"y":0,"maximized":false})");
  EXPECT_FALSE(load_geometry(dir).has_value());
  // Only the exact bytes "false" turn the preference off. A trailing newline, any of the other
  // contents here, or a missing file leaves it on.
  for (auto [content, on] :
       std::vector<std::pair<std::string, bool>>{{"false", false}, {"false\n", true}, {"true", true}, {"0", true}}) {
    write(dir / "remember-monitor.json", content);
    EXPECT_EQ(read_remember_monitor(dir), on) << content;
  }
  std::filesystem::remove(dir / "remember-monitor.json");
  EXPECT_TRUE(read_remember_monitor(dir));
  std::filesystem::remove_all(dir);
}

// The window sat 180 right of and 100 below the corner of B. B has since moved to x 2560 and
// changed scale from 1.0 to 1.5, so the offset becomes 270 and 150 and the logical 800x600 becomes
// 1200x900 physical pixels. The monitor is matched by name, not by its old position.
TEST(Placement, RememberedMonitorKeepsTheScaledOffset) {
  Geometry saved{800, 600, 2100, 100, false, Display{"B", 1920, 0, 1.0}};
  std::vector<Monitor> now = {monitor("A", 0, 0, 1920, 1080, 1.0), monitor("B", 2560, 0, 3840, 2160, 1.5)};
  auto p = place(saved, {1440, 940}, false, true, now, now[0]);
  EXPECT_EQ(p.position.x, 2560 + 270);  // 2560 + 180 * 1.5
  EXPECT_EQ(p.position.y, 150);
  EXPECT_EQ(p.size, (fw::PhysicalSize{1200, 900}));
}

TEST(Placement, FallsBackToThePrimaryCentredWhenTheMonitorIsGoneOrNotRemembered) {
  // The saved centre is at x 5500, off the only monitor left, so the saved position cannot be used
  // whether or not the monitor is remembered. Centring gives (1920 - 1000) / 2 = 460 and (1040 -
  // 700) / 2 = 170.
  Geometry saved{1000, 700, 5000, 100, false, Display{"gone", 5000, 0, 1.0}};
  std::vector<Monitor> now = {monitor("A", 0, 0, 1920, 1080, 1.0)};
  for (bool remember : {true, false}) {
    auto p = place(saved, {1440, 940}, false, remember, now, now[0]);
    EXPECT_EQ(p.size, (fw::PhysicalSize{1000, 700}));
    EXPECT_EQ(p.position, (fw::PhysicalPosition{460, 170})) << remember;  // centred in 1920 x 1040
  }
}

TEST(Placement, ShrinksToTheMonitorButNotBelowTheMinimum) {
  Geometry huge{9000, 9000, 0, 0, false, std::nullopt};
  std::vector<Monitor> now = {monitor("A", 0, 0, 1920, 1080, 1.0)};
  auto p = place(huge, {1440, 940}, false, false, now, now[0]);
  // The work area is 1920x1040, and the size is cut to 20 less in each direction.
  EXPECT_EQ(p.size, (fw::PhysicalSize{1900, 1020}));
  // Here the work area is 800x600. Taking 20 off gives 780x580, but 580 is below the minimum
  // height of 600, so the height goes back up to 600, which just fits.
  std::vector<Monitor> small = {monitor("S", 0, 0, 800, 700, 1.0, 100)};
  auto q = place(huge, {1440, 940}, false, false, small, small[0]);
  EXPECT_EQ(q.size, (fw::PhysicalSize{780, 600})) << "the work area itself is the last bound";
}

TEST(Placement, CentreTestAndClampIntoTheWorkArea) {
  // The centre (1900, 1000) is on A: the saved position, clamped into the work area.
  Geometry saved{800, 600, 1500, 700, false, std::nullopt};
  std::vector<Monitor> now = {monitor("A", 0, 0, 1920, 1080, 1.0)};
  // The right and bottom edges must stay inside 1920x1040, so x is at most 1920 - 800 = 1120 and y
  // at most 1040 - 600 = 440.
  EXPECT_EQ(place(saved, {1440, 940}, false, true, now, now[0]).position, (fw::PhysicalPosition{1120, 440}));
  // The centre is off every monitor: centred on the primary.
  Geometry off{800, 600, 1800, 900, false, std::nullopt};
  EXPECT_EQ(place(off, {1440, 940}, false, true, now, now[0]).position, (fw::PhysicalPosition{560, 220}));
  EXPECT_TRUE(place(saved, {}, false, true, {}, std::nullopt).center) << "nothing to place on";
}

// Builds a started app with a single window, "main", of 1440x940 logical pixels on an in-memory
// platform. Tests change monitors and windows through platform and call the code under test with
// the app's handle.
struct App {
  App() {
    fw::Builder b(platform);
    fw::Context c;
    c.identifier = "test.window-state";
    fw::WindowOptions main{"main"};
    main.size = fw::LogicalSize{1440, 940};
    c.windows.push_back(main);
    app = std::move(b.build(c, {}, "/").value());
    (void)platform.start(nullptr);
  }
  // Declared before app because members are destroyed in reverse order: the app is built on this
  // platform and has to go first.
  fw::memory::MemoryPlatform platform;
  std::unique_ptr<fw::App> app;
};

TEST(WindowState, WithoutAnyMonitorTheWindowLayerCentresIt) {
  for (bool primary_fails : {false, true}) {
    App a;
    if (primary_fails) a.platform.fail("app", "primary_monitor", "no primary");
    else a.platform.set_monitors({});
    // Drops the calls made while building and starting, so the counts below cover the restore
    // alone.
    a.platform.clear_log();
    restore_window_state(a.app->handle());
    auto calls = a.platform.calls();
    auto centred =
        std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.label == "main" && c.op == "center"; });
    EXPECT_EQ(centred, 1) << primary_fails;
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.op == "set_position"; }), 0);
  }
}

TEST(WindowState, SaveThenRestoreOnTheSameMonitor) {
  App a;
  a.platform.set_monitors({monitor("A", 0, 0, 1920, 1080, 1.0)});
  a.platform.edit_window("main", [](fw::memory::WindowState& s) {
    s.visible = true;
    s.size = {1000, 700};
    s.position = {50, 60};
  });
  auto& app = a.app->handle();
  save_window_state(app, *app.get_window("main"));
  auto g = load_geometry(app.app_data_dir());
  ASSERT_TRUE(g);
  EXPECT_EQ(*g, (Geometry{1000, 700, 50, 60, false, Display{"A", 0, 0, 1.0}}));
  // Moves and shrinks the window so that the checks below can pass only if the restore sets both
  // values again.
  a.platform.edit_window("main", [](fw::memory::WindowState& s) {
    s.position = {0, 0};
    s.size = {10, 10};
  });
  restore_window_state(app);
  auto s = a.platform.window_state("main");
  EXPECT_EQ(s->position, (fw::PhysicalPosition{50, 60}));
  EXPECT_EQ(s->size, (fw::PhysicalSize{1000, 700}));
}

// The edits build on each other, since all act on the same window: the second makes it visible
// again and the third clears minimized. Each save therefore has just one reason to be refused.
TEST(WindowState, HiddenMinimisedOrFullScreenWindowsAreNotSaved) {
  App a;
  auto& app = a.app->handle();
  for (auto edit : std::vector<std::function<void(fw::memory::WindowState&)>>{
           [](auto& s) { s.visible = false; }, [](auto& s) { s.visible = true, s.minimized = true; },
           [](auto& s) { s.visible = true, s.minimized = false, s.fullscreen = true; }}) {
    a.platform.edit_window("main", edit);
    save_window_state(app, *app.get_window("main"));
    EXPECT_FALSE(std::filesystem::exists(app.app_data_dir() / "window-v1.json"));
  }
}

// Being called while maximised must not use up the one correction. The first call after the window
// leaves that state moves it from (1500, 900) to (1120, 440), the last position where 800x600 fits
// in 1920x1040. The same move afterwards is left alone, so the user can put the window partly
// outside.
TEST(WindowState, MaximisedRestoreThenFirstResizePullsBackIn) {
  App a;
  a.platform.set_monitors({monitor("A", 0, 0, 1920, 1080, 1.0)});
  auto& app = a.app->handle();
  write(app.app_data_dir() / "window-v1.json",
        R"({"width":800,"height":600,"x":100,"y":100,"maximized":true,"display":{"name":"A","x":0,"y":0,"scale":1}})");
  restore_window_state(app);
  auto main = app.get_window("main");
  EXPECT_TRUE(a.platform.window_state("main")->maximized);
  keep_in_work_area(*main);  // still maximised: only remembered
  a.platform.edit_window("main", [](auto& s) {
    s.maximized = false;
    s.position = {1500, 900};
  });
  keep_in_work_area(*main);
  EXPECT_EQ(a.platform.window_state("main")->position, (fw::PhysicalPosition{1120, 440}));
  a.platform.edit_window("main", [](auto& s) { s.position = {1500, 900}; });
  keep_in_work_area(*main);
  EXPECT_EQ(a.platform.window_state("main")->position, (fw::PhysicalPosition{1500, 900})) << "only the first resize";
}

// Without a value the command reports the stored preference, which is on by default; with one it
// stores the value and returns it.
TEST(WindowState, RememberMonitorCommand) {
  App a;
  auto& app = a.app->handle();
  EXPECT_TRUE(*remember_monitor(app, std::nullopt));
  EXPECT_FALSE(*remember_monitor(app, false));
  EXPECT_FALSE(*remember_monitor(app, std::nullopt));
  EXPECT_TRUE(*remember_monitor(app, true));
  // No folder can be created under /proc, so the write fails whatever rights the test runs with.
  a.platform.set_app_data_dir("/proc/no-such-folder");
  auto r = remember_monitor(app, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("Could not save monitor preference: ", 0), 0u);
}

}  // namespace

namespace {

// A writer killed at any point leaves the old file or the new one, never a part.
TEST(WindowState, AWriterKilledMidWriteLeavesTheOldOrTheNewFile) {
  auto dir = std::filesystem::temp_directory_path() / ("ws-kill-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string old_text = write_geometry(Geometry{800, 600, 1, 2, false, std::nullopt});
  // Large enough that a kill often lands inside the write.
  Geometry big{1000, 700, 3, 4, true, Display{std::string(3000, 'n'), 0, 0, 1.0}};
  const std::string new_text = write_geometry(big);
  int outcomes[2] = {0, 0};
  // On a busy machine a replacement (with its flushes) may take longer than the
  // first rounds allow: go on, waiting longer, until one has finished.
  for (int round = 0; round < 40 || (outcomes[1] == 0 && round < 200); ++round) {
    // Each round starts again from the old text. It uses the same temporary name as the child, so
    // a partial temporary file left by the last kill must not stop it.
    ASSERT_TRUE(os::replace_file(dir / "window-v1.json", old_text, "window-v1.tmp").ok());
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot fall through into the rest of the test;
      // only the kill below ends it.
      for (;;) (void)os::replace_file(dir / "window-v1.json", new_text, "window-v1.tmp");
    }
    ::usleep(static_cast<useconds_t>(round < 40 ? 50 + round * 37 : (round - 39) * 2000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    auto now = os::read_file_limited(dir / "window-v1.json", 1 << 20);
    ASSERT_TRUE(now.ok());
    ASSERT_TRUE(*now == old_text || *now == new_text) << "round " << round << ": " << now->size() << " bytes";
    // The comparison is the index: 0 counts rounds that kept the old file, 1 those that got the
    // new one.
    ++outcomes[*now == new_text];
  }
  EXPECT_GT(outcomes[1], 0) << "the writer never finished a replacement";
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Saving is stricter than write_geometry, which only leaves the display out: with an unusable
// monitor scale no file is written at all. The window is made visible so that being hidden cannot
// be the reason.
TEST(WindowState, ANonFiniteScaleIsNeverWritten) {
  for (double scale : {0.0, std::nan(""), -1.0}) {
    App a;
    a.platform.set_monitors({monitor("A", 0, 0, 1920, 1080, scale)});
    a.platform.edit_window("main", [](auto& s) { s.visible = true; });
    auto& app = a.app->handle();
    save_window_state(app, *app.get_window("main"));
    EXPECT_FALSE(std::filesystem::exists(app.app_data_dir() / "window-v1.json")) << scale;
  }
}

}  // namespace
