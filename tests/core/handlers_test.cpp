/*
 * Runs the whole program through core::run_main on the in-memory platform and checks its tray
 * menu, its window events and how it ends. A Program object is one run: the constructor starts the
 * loop on a second thread and waits for the tray, and the destructor asks for an exit and joins.
 * The tests act as the user through user_close and user_event, then poll with eventually, because
 * the program reacts on another thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "plinkard/backend/backend.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/framework/memory.hpp"
#include "plinkard/surfaces/state.hpp"
#include "plinkard/surfaces/surfaces.hpp"

using namespace plinkard;
using fw::memory::eventually;
using fw::memory::MemoryPlatform;

namespace {

fw::Context context(std::optional<std::string> product) {
  fw::Context c;
  // The process id keeps test processes that run at the same time from meeting under one
  // identifier.
  c.identifier = "test.handlers." + std::to_string(::getpid());
  c.product_name = std::move(product);
  fw::WindowOptions main{"main"};
  main.visible = false;
  main.size = fw::LogicalSize{1440, 940};
  c.windows.push_back(main);
  return c;
}

// The program on the memory backend, its loop on a thread of its own.
struct Program {
  explicit Program(std::optional<std::string> product = "Plinkard") {
    thread = std::thread(
        [this, product] { code = core::run_main(platform, {"prog"}, "/", [product] { return context(product); }); });
    // app() dereferences the platform's app unchecked, so no test may go on before setup has built
    // it.
    EXPECT_TRUE(eventually([&] { return platform.tray().has_value(); })) << "setup ran";
  }
  ~Program() {
    // Without this request the join would wait for a loop that is still running.
    if (auto a = platform.app()) a->request_exit(0);
    thread.join();
  }
  fw::AppHandle& app() { return *platform.app(); }
  // Runs on the loop's thread and waits for it.
  template <class F>
  void on_main(F f) {
    ASSERT_TRUE(app().run_on_main(f).ok());
  }
  MemoryPlatform platform;
  std::thread thread;
  // The loop's thread may write this although it is declared after thread, because the thread gets
  // its work only in the constructor's body. It stays -1 until run_main returns.
  std::atomic<int> code{-1};
};

std::vector<std::string> texts(const std::vector<fw::MenuItem>& items) {
  std::vector<std::string> out;
  for (auto& i : items) out.push_back(i.id + ":" + i.text);
  return out;
}

TEST(Setup, TrayMenuAndIcon) {
  // A missing and an empty product name both fall back to "Plinkard", while "Plinkard Beta" shows
  // up in the tooltip and in the first menu entry.
  for (auto [product, name] :
       std::vector<std::pair<std::optional<std::string>, std::string>>{{"Plinkard", "Plinkard"},
                                                                       {std::nullopt, "Plinkard"},
                                                                       {"", "Plinkard"},
                                                                       {"Plinkard Beta", "Plinkard Beta"}}) {
    Program p(product);
    EXPECT_EQ(texts(p.platform.tray_menu_items()),
              (std::vector<std::string>{"show:Open " + name, "cycle:Cycle volume", "mute:Mute / restore Spotify",
                                        "quit:Quit"}));
    auto tray = p.platform.tray();
    EXPECT_EQ(tray->tooltip, name);
    EXPECT_FALSE(tray->menu_on_left_click);
  }
}

TEST(Setup, AFailingTrayFailsTheStart) {
  MemoryPlatform platform;
  // Set before run_main, which runs on the test's own thread here and so has to return instead of
  // entering its loop.
  platform.fail("app", "create_tray", "no tray host");
  testing::internal::CaptureStderr();
  int code = core::run_main(platform, {"prog"}, "/", [] { return context("Plinkard"); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(code, 0);
  EXPECT_NE(err.find("no tray host"), std::string::npos) << err;
}

TEST(WindowEvents, ClosingTheMainWindowQuitsOrHides) {
  for (bool to_tray : {false, true}) {
    Program p;
    p.app().state<backend::Backend>().close_to_tray.store(to_tray);
    // The context creates the window hidden, so without this the check for hiding would pass
    // before the close did anything.
    p.platform.edit_window("main", [](auto& s) { s.visible = true; });
    p.platform.user_close("main");
    if (!to_tray) {
      // Nothing has requested an exit, so this returns only if the close itself ended the loop.
      p.thread.join();
      EXPECT_EQ(p.code.load(), 0);
      EXPECT_TRUE(std::filesystem::exists(p.platform.app()->app_data_dir() / "window-v1.json")) << "geometry saved";
      // The destructor joins once more, and joining a thread that is already joined throws, so an
      // empty one takes its place.
      p.thread = std::thread([] {});
    } else {
      EXPECT_TRUE(eventually([&] { return !p.platform.window_state("main")->visible; }));
      EXPECT_TRUE(p.platform.window_state("main").has_value()) << "hidden, not destroyed";
      EXPECT_FALSE(p.platform.exit_code());
    }
  }
}

TEST(WindowEvents, TheSmallWindowsAreOnlyHidden) {
  Program p;
  for (const char* label : {"mini", "tray"}) {
    p.on_main([&] {
      fw::WindowOptions o{label};
      ASSERT_TRUE(p.app().create_window(o).ok());
    });
    p.platform.user_close(label);
    EXPECT_TRUE(eventually([&] { return !p.platform.window_state(label)->visible; })) << label;
    EXPECT_TRUE(p.platform.window_state(label).has_value()) << label << " was destroyed";
  }
  p.platform.edit_window("tray", [](auto& s) { s.visible = true; });
  fw::WindowEvent blur{fw::WindowEventKind::Focused};
  blur.focused = false;
  p.platform.user_event("tray", blur);
  EXPECT_TRUE(eventually([&] { return !p.platform.window_state("tray")->visible; }));
  EXPECT_TRUE(surfaces::tray_focus_loss(p.app()).has_value());
}

TEST(RunEvents, TheLastWindowGoingDoesNotEndAResidentProgram) {
  Program p;
  auto& owner = p.app().state<surfaces::Owner>();
  owner.keep_running.store(true);
  p.on_main([&] { (void)p.app().get_window("main")->destroy(); });
  // Waiting for an empty task gives the loop another turn after the destroy before the exit code
  // is read.
  p.on_main([] {});
  EXPECT_FALSE(p.platform.exit_code()) << "refused while resident";
  // An explicit request ends the program even though keep_running is still set.
  p.app().request_exit(0);
  p.thread.join();
  EXPECT_EQ(p.code.load(), 0);
  EXPECT_TRUE(owner.quitting.load());
  p.thread = std::thread([] {});
}

}  // namespace
