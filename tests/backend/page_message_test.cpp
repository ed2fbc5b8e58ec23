/*
 * Exercises the path a backend message takes to a web page. The envelope text and the page address
 * check are pure functions, tested with literal input. The delivery tests build an app on an
 * in-memory platform, change the state of its one window, and then read back what that platform
 * recorded as posted or emitted. A message ends in one of three ways: posted to the page, sent as
 * an event instead, or dropped. The records add up over a test, so the expected counts depend on
 * the order of the calls.
 */
#include <gtest/gtest.h>

#include "plinkard/backend/page_message.hpp"
#include "plinkard/framework/memory.hpp"

using namespace plinkard;
using backend::MessageKind;

namespace {

// The result is dereferenced without a test, so the literal must be JSON that the check accepts.
// Text nested exactly to the limit still has to pass here, because the depth test below relies on
// it.
fw::CheckedJson checked(const char* text) { return *fw::CheckedJson::check(text); }

TEST(PageMessage, MessageText) {
  EXPECT_EQ(
      backend::webview_message(MessageKind::ControllerFrame, checked(R"({"sessionId":"s","frame":{"bands":[1]}})"))
          ->text(),
      R"({"plinkard":"controller-frame","payload":{"sessionId":"s","frame":{"bands":[1]}}})");
  EXPECT_EQ(backend::webview_message(MessageKind::ControllerFrameMini, checked("null"))->text(),
            R"({"plinkard":"controller-frame-mini","payload":null})");
  // The message is one level around the payload; past the limit there is none.
  const std::size_t deepest = fw::kJsonNestingLimit - 1;
  // Builds arrays nested n deep, so nest(2) is "[[]]". The envelope adds one level: a payload of
  // limit - 1 ends exactly at the limit, and one more level goes past it.
  auto nest = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(backend::webview_message(MessageKind::ControllerFrame, checked(nest(deepest).c_str())));
  EXPECT_FALSE(backend::webview_message(MessageKind::ControllerFrame, checked(nest(deepest + 1).c_str())));
}

TEST(PageMessage, OnlyTheAppsOwnPage) {
  // Scheme, host and port must match the origin, and the path may be absent, "/" or "/index.html".
  // A query or fragment does not matter. An https page is accepted for the http origin of
  // tauri.localhost, but a port, a user part or different letter case is not.
  struct Case {
    const char* url;
    const char* origin;
    bool ok;
  } cases[] = {
      {"plinkard://localhost/index.html", "plinkard://localhost", true},
      {"plinkard://localhost/", "plinkard://localhost", true},
      {"plinkard://localhost", "plinkard://localhost", true},
      {"plinkard://localhost/index.html?surface=toast#x", "plinkard://localhost", true},
      {"plinkard://localhost:80/index.html", "plinkard://localhost", false},
      {"plinkard://localhost/assets/index.html", "plinkard://localhost", false},
      {"plinkard://localhost.evil/index.html", "plinkard://localhost", false},
      {"plinkard://user@localhost/index.html", "plinkard://localhost", false},
      {"https://localhost/index.html", "plinkard://localhost", false},
      {"file:///index.html", "plinkard://localhost", false},
      {"http://tauri.localhost/index.html", "http://tauri.localhost", true},
      {"https://tauri.localhost/", "http://tauri.localhost", true},
      {"http://tauri.localhost:8080/", "http://tauri.localhost", false},
      {"http://TAURI.localhost/", "http://tauri.localhost", false},
      {"not a url", "plinkard://localhost", false},
  };
  for (const auto& c : cases) EXPECT_EQ(backend::is_app_main_page(c.url, c.origin), c.ok) << c.url;
}

struct Fixture {
  Fixture() {
    fw::Builder b(platform);
    fw::Context c;
    c.identifier = "test.webview";
    c.windows.push_back(fw::WindowOptions{"main"});
    app = std::move(b.build(c, {}, "/").value());
    (void)platform.start(nullptr);
  }
  // Declared before app, so it exists when the constructor body hands it to the builder and is
  // destroyed after the app that was built on it.
  fw::memory::MemoryPlatform platform;
  std::unique_ptr<fw::App> app;
};

TEST(PageMessage, PostsToAVisibleWindowAndFallsBackToTheEvent) {
  Fixture f;
  auto& app = f.app->handle();
  auto main = app.get_window("main");
  backend::post_webview_message(app, *main, MessageKind::ControllerFrame, checked(R"({"sessionId":"a","frame":1})"));
  ASSERT_EQ(f.platform.posted().size(), 1u);
  EXPECT_EQ(f.platform.posted()[0].text, R"({"plinkard":"controller-frame","payload":{"sessionId":"a","frame":1}})");
  EXPECT_TRUE(f.platform.posted()[0].newest_only) << "a frame may wait for the page to paint";

  // The window stays visible and only its page stops taking messages. The event then carries the
  // bare payload, since its name already tells the kind that the envelope would give.
  f.platform.edit_window("main", [](auto& s) { s.page_accepts_messages = false; });
  backend::post_webview_message(app, *main, MessageKind::ControllerFrame, checked(R"({"sessionId":"b","frame":2})"));
  ASSERT_EQ(f.platform.emitted("main").size(), 1u);
  EXPECT_EQ(f.platform.emitted("main")[0].event, "controller-frame");
  EXPECT_EQ(f.platform.emitted("main")[0].text, R"({"sessionId":"b","frame":2})");  // as written, not re-sorted
}

TEST(PageMessage, HiddenMinimisedOrForeignPagesGetNothing) {
  Fixture f;
  auto& app = f.app->handle();
  auto main = app.get_window("main");
  // The edits pile up on one window, so each undoes the one before it. That leaves a single reason
  // at a time: hidden, then minimised, then showing a page from elsewhere.
  for (auto edit : std::vector<std::function<void(fw::memory::WindowState&)>>{
           [](auto& s) { s.visible = false; }, [](auto& s) { s.visible = true, s.minimized = true; },
           [](auto& s) { s.minimized = false, s.url = "https://example.com/index.html"; }}) {
    f.platform.edit_window("main", edit);
    backend::post_webview_message(app, *main, MessageKind::ControllerFrame, checked("{}"));
  }
  f.platform.fail("main", "is_visible", "gone");
  backend::post_webview_message(app, *main, MessageKind::ControllerFrame, checked("{}"));
  // Read once after all the posts, so neither the direct route nor the event fallback may have
  // been used for any of them.
  EXPECT_TRUE(f.platform.posted().empty());
  EXPECT_TRUE(f.platform.emitted().empty());
}

}  // namespace
