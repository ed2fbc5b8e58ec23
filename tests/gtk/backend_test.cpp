// The GTK backend on a real display: pages from the asset table under the
// policy, the command channel with its refusals, events and page messages,
// navigation, window changes from workers, closing and exit, and the tray.
// Run by with-display.sh, which provides Xvfb and a tray host.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "plinkard/framework/gtk.hpp"
#include "plinkard/framework/latest_slot.hpp"
#include "screen.hpp"

using namespace plinkard::fw;
using namespace std::chrono_literals;

namespace {

// ---- a small interface to serve ------------------------------------------------

struct Files {
  std::vector<std::string> paths, bodies, packed, mimes;
  std::vector<Asset> entries;
};

std::string pack(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  size_t size = out.size();
  BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

const char* kPage =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>t</title>"
    "<script type=\"module\" crossorigin src=\"/assets/main.js\"></script></head><body><div id=\"root\"></div>"
    "<img id=\"data\" "
    "src=\"data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\">"
    "<script>window.inlineRan = true;</script></body></html>";

const char* kModule =
    "window.violations = [];\n"
    "document.addEventListener('securitypolicyviolation', (e) => window.violations.push(e.blockedURI));\n"
    "window.got = { events: [], messages: [] };\n"
    "const remote = document.createElement('img');\n"
    "remote.src = 'https://example.com/x.png';\n"
    "document.body.append(remote);\n"
    "if (location.search === '?pull-early') window.earlyPull = window.__PLINKARD__.pull();\n"
    "window.moduleRan = true;\n";

Files& files() {
  static Files f = [] {
    Files f;
    f.paths = {"index.html", "assets/main.js", "brand/pic.svg"};
    f.bodies = {kPage, kModule, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"};
    // Types as the asset table's generator gives them.
    f.mimes = {"text/html", "text/javascript", "image/svg+xml"};
    for (auto& b : f.bodies) f.packed.push_back(pack(b));
    for (std::size_t i = 0; i < f.paths.size(); ++i)
      f.entries.push_back(Asset{f.paths[i],
                                f.mimes[i],
                                {reinterpret_cast<const std::uint8_t*>(f.packed[i].data()), f.packed[i].size()},
                                f.bodies[i].size()});
    return f;
  }();
  return f;
}

Context test_context() {
  Context c;
  c.product_name = "Test";
  c.identifier = "com.quorvane.test";
  c.version = "1.0.1";
  WindowOptions main;
  main.label = "main";
  main.title = "Main";
  main.size = LogicalSize{800, 600};
  main.min_size = LogicalSize{400, 300};
  main.visible = false;
  main.decorations = false;
  main.background = Color{14, 16, 21, 255};
  c.windows.push_back(main);
  c.security_policy = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:";
  c.assets.entries = files().entries;
  c.assets.script_hashes = {"'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"};
  for (const char* label : {"main", "mini"}) {
    c.access.grants["plugin:event|listen"].insert(label);
    c.access.grants["plugin:event|unlisten"].insert(label);
  }
  for (const char* cmd : {"plugin:window|minimize", "plugin:window|is_visible", "plugin:window|inner_size"})
    c.access.grants[cmd].insert("main");
  return c;
}

// ---- running one application -----------------------------------------------------

struct AppRun {
  std::unique_ptr<Platform> platform;
  std::shared_ptr<AppHandle> app;
  std::mutex mutex;
  std::vector<std::string> log;  // window and run events, in order
  std::function<void(Window&, WindowEvent&)> on_window;
  std::function<void(RunEvent&)> on_run;

  void note(std::string s) {
    std::lock_guard<std::mutex> g(mutex);
    log.push_back(std::move(s));
  }
  bool logged(const std::string& s) {
    std::lock_guard<std::mutex> g(mutex);
    return std::find(log.begin(), log.end(), s) != log.end();
  }
};

int g_argc = 1;
char g_name[] = "gtk_backend_test";
char* g_argv_store[] = {g_name, nullptr};
char** g_argv = g_argv_store;

// The shell's own commands for the tests.
bool test_commands(AppHandle& app, Invocation& inv) {
  Json args = Json::parse(inv.args_json, nullptr, false);
  if (inv.command == "echo") return inv.answer.resolve(Json{{"args", args}, {"label", inv.window_label}}), true;
  if (inv.command == "fail") return inv.answer.reject_value(Json{{"code", 7}}), true;
  if (inv.command == "later") {
    Answer a = inv.answer;
    app.spawn_blocking([a] { a.resolve("from a worker"); });
    return true;
  }
  if (inv.command == "drop") return true;  // answered by the dropped answer
  if (inv.command == "emit_me") {
    auto w = app.get_window(inv.window_label);
    Status s = w->emit("ping", args);
    return s ? inv.answer.resolve(nullptr) : inv.answer.reject(s.error()), true;
  }
  return false;
}

// Runs the loop on this thread; `driver` runs on a worker once the loop is ready,
// and the loop ends when it returns (or earlier, by the app's own exit).
int run_app(AppRun& run, const std::function<void(AppRun&)>& driver, Context context = test_context()) {
  run.platform = gtk::make_platform(g_argc, g_argv);
  AppConfig config;
  config.context = std::move(context);
  config.on_command = test_commands;
  config.on_window_event = [&run](Window& w, WindowEvent& ev) {
    static const char* names[] = {"close", "destroyed", "focused", "moved", "resized", "scale"};
    run.note(w.label() + ":" + names[int(ev.kind)]);
    if (run.on_window) run.on_window(w, ev);
  };
  auto built = run.platform->build(std::move(config));
  EXPECT_TRUE(built) << (built ? "" : built.error());
  if (!built) return -1;
  run.app = *built;
  std::thread worker;
  int code = run.platform->run(*run.app, [&](AppHandle& app, RunEvent& ev) {
    static const char* names[] = {"ready", "exit-requested", "exit", "window-destroyed"};
    run.note(std::string("run:") + names[int(ev.kind)] + (ev.exit_code ? "=" + std::to_string(*ev.exit_code) : ""));
    if (run.on_run) run.on_run(ev);
    if (ev.kind == RunEventKind::Ready)
      worker = std::thread([&run, &app, driver] {
        driver(run);
        app.request_exit(0);
      });
  });
  if (worker.joinable()) worker.join();
  return code;
}

// The awaited result of an async function body in the window's page.
Result<Json> page(Window& w, const std::string& body, std::chrono::milliseconds timeout = 10s) {
  return gtk::evaluate_in_page_wait(w, body, timeout);
}

// Waits, bounded, until `body` answers true.
bool page_until(Window& w, const std::string& body, std::chrono::milliseconds timeout = 15s) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    auto r = page(w, body, 5s);
    if (r && *r == true) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 10s) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// How this run's pages take page messages: through the extension beside the
// program (--page-messages=extension) or as scripts where there is none.
bool g_by_extension = false;

// True once the window's page takes messages by this run's road.
bool on_expected_road(Window& w) {
  if (!g_by_extension) return !gtk::page_messages_by_extension(w);
  return until([&] { return gtk::page_messages_by_extension(w); });
}

#define LOADED "location.href.startsWith('plinkard://localhost/') && window.moduleRan === true"
const char* kLoaded = "return " LOADED ";";

}  // namespace

// A variable of the newest web process this process started ("<none>" when it has none, "<no process>").
std::string web_process_variable(const std::string& name) {
  unsigned long long newest = 0;
  std::string found = "<no process>";
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (line.substr(open + 1, close - open - 1).rfind("WebKitWebProces", 0) != 0) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    std::vector<std::string> fields;
    while (rest >> field) fields.push_back(field);
    // After the name: state, parent, ... the start time is the 20th.
    if (fields.size() < 20 || std::stol(fields[1]) != getpid()) continue;
    const unsigned long long started = std::stoull(fields[19]);
    if (started < newest) continue;
    newest = started;
    std::ifstream environ(entry.path() / "environ");
    found = "<none>";
    for (std::string var; std::getline(environ, var, '\0');)
      if (var.rfind(name + "=", 0) == 0) found = var.substr(name.size() + 1);
  }
  return found;
}

TEST(GtkBackend, PagesComeFromTheTableUnderThePolicy) {
  AppRun run;
  run_app(run, [](AppRun& r) {
    auto main = r.app->get_window("main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->is_visible().value_or(true), false);  // created hidden, page loading
    ASSERT_TRUE(page_until(*main, kLoaded));
    EXPECT_EQ(main->is_visible().value_or(true), false);
    ASSERT_TRUE(main->show());
    EXPECT_EQ(main->is_visible().value_or(false), true);

    EXPECT_EQ(*page(*main, "return window.inlineRan === undefined;"), true) << "an inline script ran";
    EXPECT_TRUE(page_until(*main, "return document.getElementById('data').naturalWidth === 1;"));
    EXPECT_TRUE(page_until(*main, "return window.violations.some((u) => u.startsWith('https://example.com'));"));
    auto unknown = page(*main,
                        "const r = await fetch('/no/such/file.js');"
                        "return [r.status, r.headers.get('content-type'), (await r.text()).includes('main.js'),"
                        " r.headers.get('content-security-policy')];");
    ASSERT_TRUE(unknown) << unknown.error();
    EXPECT_EQ((*unknown)[0], 200);
    EXPECT_EQ((*unknown)[1], "text/html");
    EXPECT_EQ((*unknown)[2], true);
    EXPECT_EQ((*unknown)[3],
              "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; script-src 'self' "
              "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
    auto svg = page(*main, "const r = await fetch('/brand/pic.svg'); return r.headers.get('content-type');");
    EXPECT_EQ(*svg, "image/svg+xml");

    // Size and minimum size as declared; a worker's change runs on the main thread.
    EXPECT_EQ(main->inner_size().value_or({}), (PhysicalSize{800, 600}));
    ASSERT_TRUE(main->set_size(PhysicalSize{200, 100}));
    EXPECT_TRUE(until([&] {
      return main->inner_size().value_or({}) == PhysicalSize{400, 300};
    })) << main->inner_size().value_or({}).width;
  });
}

// Without a GPU the pages' GL runs on the CPU with few rasteriser threads, unless the user named a count.
TEST(GtkBackend, WithoutAGpuPagesDrawGlWithFewRasteriserThreads) {
  if (!gtk::software_rendering()) GTEST_SKIP() << "drawn by a GPU";
  const char* was = std::getenv("LP_NUM_THREADS");
  const std::string before = was ? was : "";
  struct Case {
    const char* user;  // none: unset
    const char* seen;
  } cases[] = {{nullptr, gtk::kSoftwareRasterThreads}, {"5", "5"}};
  for (const Case& c : cases) {
    if (c.user) setenv("LP_NUM_THREADS", c.user, 1);
    else unsetenv("LP_NUM_THREADS");
    AppRun run;
    run_app(run, [&](AppRun& r) {
      auto main = r.app->get_window("main");
      ASSERT_TRUE(page_until(*main, kLoaded));
      EXPECT_EQ(web_process_variable("LP_NUM_THREADS"), c.seen) << (c.user ? c.user : "unset");
    });
  }
  if (was) setenv("LP_NUM_THREADS", before.c_str(), 1);
  else unsetenv("LP_NUM_THREADS");
}

TEST(GtkBackend, TheChannelAnswersOnceAndRefusesByWindow) {
  AppRun run;
  run_app(run, [](AppRun& r) {
    auto main = r.app->get_window("main");
    ASSERT_TRUE(page_until(*main, kLoaded));
    auto echo = page(*main, "return await __PLINKARD__.invoke('echo', {a: [1, 'x'], b: null});");
    ASSERT_TRUE(echo) << echo.error();
    EXPECT_EQ(*echo, (Json{{"args", {{"a", {1, "x"}}, {"b", nullptr}}}, {"label", "main"}}));
    const char* reject = "try { await __PLINKARD__.invoke(%s); return 'resolved'; } catch (e) { return e; }";
    auto call = [&](const std::string& args) {
      char body[512];
      std::snprintf(body, sizeof body, reject, args.c_str());
      return page(*main, body).value_or("no answer");
    };
    EXPECT_EQ(call("'fail'"), (Json{{"code", 7}}));
    EXPECT_EQ(call("'nope'"), "Command nope not found");
    EXPECT_EQ(call("'drop'"), Answer::kDroppedText);
    EXPECT_EQ(call("'plugin:window|toggle_maximize'"), "Command plugin:window|toggle_maximize not allowed by ACL");
    EXPECT_EQ(*page(*main, "return await __PLINKARD__.invoke('later');"), "from a worker");
    EXPECT_EQ(*page(*main, "return __PLINKARD__.label;"), "main");
    // The page hears whether there is a GPU to draw with.
    EXPECT_EQ(*page(*main, "return __PLINKARD__.softwareRendering;"), gtk::software_rendering());
    // The page cannot replace its channel.
    EXPECT_EQ(*page(*main, "try { window.__PLINKARD__ = {}; } catch (e) {} return typeof __PLINKARD__.invoke;"),
              "function");

    // A built-in window command runs for "main" and is refused for "mini".
    EXPECT_EQ(*page(*main, "return await __PLINKARD__.invoke('plugin:window|inner_size');"),
              (Json{{"width", 800}, {"height", 600}}));
    EXPECT_EQ(*page(*main, "return await __PLINKARD__.invoke('plugin:window|minimize');"), nullptr);
    EXPECT_EQ(main->is_minimized().value_or(false), true);
    WindowOptions mini;
    mini.label = "mini";
    mini.url = "index.html?surface=mini";
    mini.size = LogicalSize{300, 200};
    mini.visible = false;
    mini.transparent = true;
    mini.decorations = false;
    auto created = r.app->create_window(mini);  // from a worker
    ASSERT_TRUE(created) << created.error();
    auto m = *created;
    ASSERT_TRUE(page_until(*m, kLoaded));
    EXPECT_EQ(*page(*m, "return __PLINKARD__.label;"), "mini");
    EXPECT_EQ(*page(*m, "return __PLINKARD__.softwareRendering;"), gtk::software_rendering());
    auto refused =
        page(*m, "try { await __PLINKARD__.invoke('plugin:window|minimize'); return 'ran'; } catch (e) { return e; }");
    EXPECT_EQ(*refused, "Command plugin:window|minimize not allowed by ACL");
    EXPECT_EQ(m->is_minimized().value_or(true), false);
    EXPECT_EQ(*page(*m, "return (await __PLINKARD__.invoke('echo')).label;"), "mini");
    EXPECT_FALSE(r.app->create_window(mini)) << "a second window with the same label";
  });
}

TEST(GtkBackend, EventsAndPageMessagesReachOnlyTheirWindow) {
  AppRun run;
  run_app(run, [](AppRun& r) {
    auto main = r.app->get_window("main");
    ASSERT_TRUE(page_until(*main, kLoaded));
    auto id = page(*main,
                   "window.pingId = await __PLINKARD__.listen('ping', (p) => got.events.push(p));"
                   "__PLINKARD__.messages.addEventListener('message', (e) => got.messages.push(e.data));"
                   "return window.pingId;");
    ASSERT_TRUE(id && id->is_number()) << (id ? id->dump() : id.error());
    ASSERT_TRUE(on_expected_road(*main));
    // From a command on the main thread, and from a worker.
    EXPECT_EQ(*page(*main, "return await __PLINKARD__.invoke('emit_me', {n: 1});"), nullptr);
    ASSERT_TRUE(main->emit("ping", Json{{"n", 2}, {"text", "\xE2\x80\xA8</script>"}}));
    EXPECT_TRUE(main->emit("nobody-listens", 1));
    ASSERT_TRUE(page_until(*main, "return got.events.length === 2;"));
    EXPECT_EQ(*page(*main, "return got.events;"), Json::parse(R"([{"n":1},{"n":2,"text":"\u2028</script>"}])"));

    ASSERT_TRUE(main->post_message(R"({"plinkard":"controller-frame","payload":{"sessionId":"s","frame":[1,2]}})"));
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 1;"));
    EXPECT_EQ(*page(*main, "return got.messages[0];"),
              Json::parse(R"({"plinkard":"controller-frame","payload":{"sessionId":"s","frame":[1,2]}})"));
    // A "__proto__" key from outside stays an own member, as JSON gives it,
    // and sets no prototype, in events and in page messages alike.
    const Json proto = Json::parse(R"({"__proto__":{"polluted":true},"n":4})");
    const char* own =
        "const p = %s; return [Object.keys(p), Object.getPrototypeOf(p) === Object.prototype, "
        "p.polluted === undefined, ({}).polluted === undefined, p['__proto__'].polluted];";
    auto check = [&](const std::string& value) {
      char script[512];
      std::snprintf(script, sizeof script, own, value.c_str());
      return page(*main, script);
    };
    const Json kept = Json::array({Json::array({"__proto__", "n"}), true, true, true, true});
    ASSERT_TRUE(main->emit("ping", proto));
    ASSERT_TRUE(page_until(*main, "return got.events.length === 3;"));
    EXPECT_EQ(*check("got.events[2]"), kept);
    ASSERT_TRUE(main->post_message(Json{{"plinkard", "controller-frame"}, {"payload", proto}}.dump()));
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 2;"));
    EXPECT_EQ(*check("got.messages[1].payload"), kept);
    // Past the nesting limit a message is refused (the caller then sends the event).
    EXPECT_FALSE(main->post_message(std::string(200, '[') + std::string(200, ']')));

    // Text that is not one JSON value never reaches the page as script.
    EXPECT_FALSE(main->post_message("1); window.injected = true; (2"));
    EXPECT_FALSE(main->post_message(""));

    // After unlisten the page hears nothing more of that event; a message
    // listener that was removed hears nothing more either.
    EXPECT_EQ(*page(*main,
                    "await __PLINKARD__.unlisten('ping', window.pingId);"
                    "window.gone = 0; const gone = () => window.gone++;"
                    "__PLINKARD__.messages.addEventListener('message', gone);"
                    "__PLINKARD__.messages.removeEventListener('message', gone);"
                    "return true;"),
              true);
    ASSERT_TRUE(main->emit("ping", 3));
    ASSERT_TRUE(main->post_message("{\"after\":true}"));
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 3;"));
    EXPECT_EQ(*page(*main, "return [got.events.length, window.injected === undefined, window.gone];"),
              Json::array({3, true, 0}));

    // The frames' road looks at each window once: a hidden window gets
    // nothing, the page test is asked once while the address stays, the
    // message's pieces arrive as one text, and a batch's message and event
    // arrive in their order.
    static int asked = 0;
    PageTest ours = [](std::string_view url, std::string_view origin) { return ++asked, url.rfind(origin, 0) == 0; };
    const std::string_view pieces[] = {R"({"road":)", R"("shown"})"}, pong[] = {"[", "9]"};
    const CheckedPieces message{pieces, 1};
    PageMemo memo;
    auto post = [&](PageMemo& m, PageTest test) {
      PageDelivery one{main.get(), &m, message};
      r.app->post_to_shown_pages(std::span(&one, 1), test);
      return one.result;
    };
    ASSERT_TRUE(main->hide());
    EXPECT_EQ(post(memo, ours), PagePost::Dropped);
    ASSERT_TRUE(main->show());
    EXPECT_EQ(post(memo, ours), PagePost::Posted);
    EXPECT_EQ(post(memo, ours), PagePost::Posted);
    EXPECT_EQ(asked, 1);
    PageMemo other;
    EXPECT_EQ(post(other, [](std::string_view, std::string_view) { return false; }), PagePost::Dropped);
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 5;"));
    EXPECT_EQ(*page(*main, "return got.messages[4];"), Json::parse(R"({"road":"shown"})"));
    ASSERT_TRUE(page(*main,
                     "window.order = [];"
                     "await __PLINKARD__.listen('pong', (p) => order.push(p));"
                     "__PLINKARD__.messages.addEventListener('message', (e) => order.push(e.data));"
                     "return true;"));
    PageDelivery both[] = {{main.get(), &memo, {pong, 1}, "pong"}, {main.get(), &memo, message}};
    r.app->post_to_shown_pages(both, ours);
    EXPECT_EQ(both[0].result, PagePost::Posted);
    EXPECT_EQ(both[1].result, PagePost::Posted);
    ASSERT_TRUE(page_until(*main, "return order.length === 2;"));
    EXPECT_EQ(*page(*main, "return order;"), Json::parse(R"([[9],{"road":"shown"}])"));

    // A page that has not loaded yet cannot take a message: the caller hears so (and falls back to an event).
    auto early = r.app->run_on_main([&]() -> std::pair<bool, std::string> {
      WindowOptions o;
      o.label = "tray";
      o.visible = false;
      auto w = r.app->create_window(o);
      if (!w) return {true, w.error()};
      Status s = (*w)->post_message("{}");
      return {s.ok(), s ? "" : s.error()};
    });
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->first);
    EXPECT_EQ(early->second, "The page cannot take messages.");

    // A reload makes a new document: its listeners start from nothing and messages wait for the page,
    // then reach the new document's listeners, never the old one's.
    (void)page(*main, "setTimeout(() => location.reload()); return true;");
    EXPECT_TRUE(page_until(*main, "return " LOADED " && got.events.length === 0;"));
    ASSERT_TRUE(on_expected_road(*main));
    ASSERT_TRUE(page(*main,
                     "__PLINKARD__.messages.addEventListener('message', (e) => got.messages.push(e.data));"
                     "return true;"));
    ASSERT_TRUE(main->post_message(R"({"after":"reload"})"));
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 1;"));
    EXPECT_EQ(*page(*main, "return got.messages[0];"), Json::parse(R"({"after":"reload"})"));
  });
}

TEST(GtkBackend, NewestFramesWaitForThePageToReadThem) {
  if (!g_by_extension) GTEST_SKIP() << "the slot is read through the extension";
  AppRun run;
  run_app(run, [](AppRun& r) {
    auto main = r.app->get_window("main");
    ASSERT_TRUE(page_until(*main, kLoaded));
    ASSERT_TRUE(main->show());
    const char* listen =
        "__PLINKARD__.messages.addEventListener('message', (e) => got.messages.push([e.data.n, e.age]));"
        "return true;";
    ASSERT_TRUE(page(*main, listen));
    ASSERT_TRUE(on_expected_road(*main));
    PageTest ours = [](std::string_view url, std::string_view origin) { return url.rfind(origin, 0) == 0; };
    PageMemo memo;
    auto frame = [&](Window& w, int n, bool newest = true, std::size_t pad = 0) {
      const std::string text = "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + std::string(pad, 'x') + "\"}";
      const std::string_view pieces[] = {text};
      PageDelivery d{&w, &memo, {pieces, 1}, {}, newest};
      r.app->post_to_shown_pages(std::span(&d, 1), ours);
      return d.result;
    };
    auto pull = [&](Window& w) { return page(w, "return __PLINKARD__.pull();").value_or("no answer"); };

    // A page that has not read the slot is sent every frame; once it has, frames wait there.
    EXPECT_EQ(frame(*main, 1), PagePost::Posted);
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 1;"));
    int n = 2;
    ASSERT_TRUE(until([&] { return frame(*main, n++) == PagePost::Posted && pull(*main) == true; }));
    ASSERT_TRUE(page(*main, "got.messages = []; return true;"));

    // Nothing crosses until the page reads, and then only the newest, with its age.
    for (int i = 100; i < 103; ++i) EXPECT_EQ(frame(*main, i), PagePost::Posted);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(*page(*main, "return got.messages.length;"), 0);
    EXPECT_EQ(pull(*main), true);
    EXPECT_EQ(pull(*main), false);
    auto got = page(*main, "return got.messages;");
    ASSERT_TRUE(got && got->size() == 1) << (got ? got->dump() : got.error());
    EXPECT_EQ((*got)[0][0], 102);
    EXPECT_GE((*got)[0][1].get<double>(), 250);

    // Every other message still arrives, in its order, while frames wait.
    EXPECT_EQ(frame(*main, 200, false), PagePost::Posted);
    EXPECT_EQ(frame(*main, 201), PagePost::Posted);
    EXPECT_EQ(frame(*main, 202, false), PagePost::Posted);
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 3;"));
    EXPECT_EQ(pull(*main), true);
    EXPECT_EQ(*page(*main, "return got.messages.map((m) => m[0]);"), Json::parse("[102,200,202,201]"));

    // A frame too long for the slot is sent, and the page reads nothing older after it.
    EXPECT_EQ(frame(*main, 300), PagePost::Posted);
    EXPECT_EQ(frame(*main, 301, true, kLatestSlotBytes), PagePost::Posted);
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 5 && got.messages[4][0] === 301;"));
    EXPECT_EQ(pull(*main), false);

    // Hidden, nothing is kept for later either.
    ASSERT_TRUE(main->hide());
    EXPECT_EQ(frame(*main, 400), PagePost::Dropped);
    ASSERT_TRUE(main->show());
    EXPECT_EQ(pull(*main), false);

    // A new document is sent frames until it reads, and never reads what was kept for the old one.
    EXPECT_EQ(frame(*main, 500), PagePost::Posted);
    (void)page(*main, "setTimeout(() => location.reload()); return true;");
    ASSERT_TRUE(page_until(*main, "return " LOADED " && got.messages.length === 0;"));
    ASSERT_TRUE(page(*main, listen));
    ASSERT_TRUE(on_expected_road(*main));
    EXPECT_EQ(frame(*main, 600), PagePost::Posted);
    ASSERT_TRUE(page_until(*main, "return got.messages.length === 1;"));
    EXPECT_EQ(*page(*main, "return got.messages[0][0];"), 600);
    EXPECT_EQ(pull(*main), false);

    // One that read before the shell greeted it has its frames kept from the first.
    (void)page(*main, "setTimeout(() => { location.href = 'index.html?pull-early'; }); return true;");
    ASSERT_TRUE(page_until(*main, "return " LOADED " && location.search === '?pull-early';"));
    ASSERT_TRUE(page(*main, listen));
    ASSERT_TRUE(on_expected_road(*main));
    EXPECT_EQ(*page(*main, "return window.earlyPull;"), false);
    ASSERT_TRUE(until([&] { return gtk::page_frames_read_when_painted(*main); }));
    EXPECT_EQ(frame(*main, 800), PagePost::Posted);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(*page(*main, "return got.messages.length;"), 0);
    EXPECT_EQ(pull(*main), true);
    EXPECT_EQ(*page(*main, "return got.messages[0][0];"), 800);

    // A window destroyed while frames are being written for it: the writer hears it is gone.
    WindowOptions mini;
    mini.label = "mini";
    mini.url = "index.html?surface=mini";
    mini.size = LogicalSize{300, 200};
    auto created = r.app->create_window(mini);
    ASSERT_TRUE(created) << created.error();
    auto m = *created;
    ASSERT_TRUE(page_until(*m, kLoaded));
    ASSERT_TRUE(on_expected_road(*m));
    ASSERT_TRUE(until([&] { return frame(*m, n++) == PagePost::Posted && pull(*m) == true; }));
    std::atomic<bool> gone{false};
    std::thread writer([&] {
      PageMemo own;
      const std::string_view pieces[] = {R"({"n":1})"};
      while (!gone) {
        PageDelivery d{m.get(), &own, {pieces, 1}, {}, true};
        r.app->post_to_shown_pages(std::span(&d, 1), ours);
        if (d.result == PagePost::Gone) gone = true;
      }
    });
    ASSERT_TRUE(m->destroy());
    writer.join();
    EXPECT_EQ(frame(*m, 700), PagePost::Gone);
  });
}

TEST(GtkBackend, EveryTextReachesThePageAsItWasSent) {
  // Texts that would end a script's string or line, or break it, if they were ever spliced into one.
  const std::string texts[] = {
      R"(q"b\s");window.injected=true;//)",
      "</script>\xE2\x80\xA8\xE2\x80\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
      std::string("\x01\x1f\n\r\t\x7f", 6),
      "${window.injected=true}`'",
      "",
      // Past the sizes where the arguments' framing offsets take two and four bytes.
      std::string(300, 'a'),
      std::string(70000, 'b'),
  };
  AppRun run;
  run_app(run, [&](AppRun& r) {
    auto main = r.app->get_window("main");
    ASSERT_TRUE(page_until(*main, kLoaded));
    ASSERT_TRUE(on_expected_road(*main));
    ASSERT_TRUE(page(*main,
                     "await __PLINKARD__.listen('ping', (p) => got.events.push(p));"
                     "__PLINKARD__.messages.addEventListener('message', (e) => got.messages.push(e.data.payload));"
                     "return true;"));
    Json sent = Json::array();
    for (const auto& text : texts) {
      ASSERT_TRUE(main->post_message(Json{{"plinkard", "controller-frame"}, {"payload", text}}.dump()));
      ASSERT_TRUE(main->emit("ping", text));                            // from a value
      ASSERT_TRUE(main->emit_text("ping", CheckedJson::string(text)));  // from a checked text
      sent.push_back(text);
    }
    ASSERT_TRUE(page_until(*main, "return got.events.length === " + std::to_string(2 * sent.size()) + ";"));
    EXPECT_EQ(*page(*main, "return got.messages;"), sent);
    EXPECT_EQ(*page(*main, "return got.events.filter((_, i) => i % 2 === 0);"), sent);
    EXPECT_EQ(*page(*main, "return got.events.filter((_, i) => i % 2 === 1);"), sent);
    EXPECT_EQ(*page(*main, "return window.injected === undefined;"), true);
  });
}

TEST(GtkBackend, NavigationAwayAndNewWindowsAreRefused) {
  AppRun run;
  run_app(run, [](AppRun& r) {
    auto main = r.app->get_window("main");
    ASSERT_TRUE(page_until(*main, kLoaded));
    EXPECT_EQ(*page(*main, "window.marker = 42; return window.open('https://example.com/') === null;"), true);
    (void)page(*main, "location.href = 'https://example.com/'; return true;");
    (void)page(*main, "location.href = 'file:///etc/hostname'; return true;");
    // A round trip through the shell after both tries: the same document still runs.
    EXPECT_EQ(*page(*main, "return (await __PLINKARD__.invoke('echo')).label + window.marker;"), "main42");
    EXPECT_TRUE(main->url().value_or("").starts_with("plinkard://localhost/index.html"));
    EXPECT_EQ(r.app->windows().size(), 1u);
  });
}

TEST(GtkBackend, ClosingAndExitFollowTheHandlers) {
  AppRun run;
  std::atomic<int> closes{0};
  run.on_window = [&](Window&, WindowEvent& ev) {
    if (ev.kind == WindowEventKind::CloseRequested && closes.fetch_add(1) == 0) ev.prevent_close();
  };
  int code = run_app(run, [&](AppRun& r) {
    auto main = r.app->get_window("main");
    ASSERT_TRUE(page_until(*main, kLoaded));
    ASSERT_TRUE(main->close());  // kept by the handler
    EXPECT_TRUE(main->is_visible());
    EXPECT_TRUE(r.app->get_window("main"));
    ASSERT_TRUE(main->close());  // now it goes, and with it the last window
    EXPECT_TRUE(until([&] { return r.logged("run:exit"); }));
    EXPECT_FALSE(main->is_visible()) << "queries fail once the window is gone";
    EXPECT_FALSE(main->show());
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(run.logged("main:close"));
  EXPECT_TRUE(run.logged("main:destroyed"));
  EXPECT_TRUE(run.logged("run:window-destroyed"));
  EXPECT_TRUE(run.logged("run:exit-requested")) << "the last window's exit request carries no code";
}

TEST(GtkBackend, AnExitRequestCanBePreventedAndCarriesItsCode) {
  AppRun run;
  std::atomic<int> asks{0};
  run.on_run = [&](RunEvent& ev) {
    if (ev.kind == RunEventKind::ExitRequested && asks.fetch_add(1) == 0) ev.prevent_exit();
  };
  int code = run_app(run, [&](AppRun& r) {
    r.app->request_exit(3);
    EXPECT_TRUE(until([&] { return r.logged("run:exit-requested=3"); }));
    EXPECT_FALSE(r.logged("run:exit=3"));
    // The loop still runs: a main-thread task answers.
    auto alive = r.app->run_on_main([] { return 5; });
    EXPECT_EQ(alive.value_or(0), 5);
    r.app->request_exit(4);
    EXPECT_TRUE(until([&] { return r.logged("run:exit=4"); }));
    EXPECT_FALSE(r.app->post_to_main([] {})) << "posting fails once the loop has ended";
  });
  EXPECT_EQ(code, 4);
}

// What X11 says about a window, found by its title.
std::string x11(const std::string& tool, const std::string& title) {
  std::string cmd = "id=$(xdotool search --name '^" + title + "$' | head -n1) && " + tool + " -id \"$id\" 2>&1";
  return plinkard::xvfb::output(cmd);
}

TEST(GtkBackend, RunTimeWindowsCarryTheirOptionsToTheWindowSystem) {
  AppRun run;
  run_app(run, [](AppRun& r) {
    WindowOptions toast;
    toast.label = "toast";
    toast.title = "Toast";
    toast.url = "index.html?surface=toast";
    toast.size = LogicalSize{420, 130};
    toast.visible = false;
    toast.decorations = false;
    toast.shadow = false;
    toast.transparent = true;
    toast.always_on_top = true;
    toast.skip_taskbar = true;
    toast.focusable = false;
    // Monitors are named by their connector (Xvfb has one RandR output,
    // "screen"), so two monitors of one model stay apart.
    auto monitors = r.app->available_monitors();
    ASSERT_TRUE(monitors && !monitors->empty());
    EXPECT_EQ(monitors->front().name, "screen");
    auto w = r.app->create_window(toast);
    ASSERT_TRUE(w) << w.error();
    ASSERT_TRUE((*w)->set_ignore_cursor_events(true));
    ASSERT_TRUE((*w)->center());
    EXPECT_EQ((*w)->outer_position().value_or({}).x, (1920 - 420) / 2);
    ASSERT_TRUE((*w)->set_position(PhysicalPosition{100, 50}));
    ASSERT_TRUE((*w)->show());
    ASSERT_TRUE(until([&] { return x11("xprop", "Toast").find("_NET_WM_STATE") != std::string::npos; }));
    std::string props = x11("xprop", "Toast");
    EXPECT_NE(props.find("_NET_WM_STATE_ABOVE"), std::string::npos) << props;
    EXPECT_NE(props.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << props;
    EXPECT_NE(props.find("Client accepts input or input focus: False"), std::string::npos) << props;
    EXPECT_TRUE((*w)->is_always_on_top().value_or(false));
    EXPECT_TRUE(until([&] { return (*w)->outer_position().value_or({}) == PhysicalPosition{100, 50}; }));
    ASSERT_TRUE(page_until(**w, kLoaded));
    EXPECT_EQ(*page(**w, "return __PLINKARD__.label;"), "toast");

    // A region cuts the window to its outline (the mini player's rounded box); empty removes it.
    auto main = r.app->get_window("main");
    ASSERT_TRUE(main->show());
    std::vector<PhysicalPosition> outline = {{110, 50},  {110, 60},  {100, 60},  {100, 240}, {110, 240}, {110, 250},
                                             {290, 250}, {290, 240}, {300, 240}, {300, 60},  {290, 60},  {290, 50}};
    auto extents = [] {
      std::string info = x11("xwininfo -shape", "Main");
      auto at = info.find("Window shape extents:");
      if (at == std::string::npos) return std::string();
      auto from = info.find_first_not_of(' ', at + 21);
      return info.substr(from, info.find('\n', from) - from);
    };
    ASSERT_TRUE(main->set_region(outline));
    EXPECT_TRUE(until([&] { return extents() == "200x200+100+50"; })) << extents();
    ASSERT_TRUE(main->set_region({}));
    // An unshaped window has no shape extents at all.
    EXPECT_TRUE(until([&] {
      return x11("xwininfo -shape", "Main").find("Map State") != std::string::npos && extents().empty();
    })) << extents();
  });
}

TEST(GtkBackend, TheTrayReportsClicksAndItsMenu) {
  AppRun run;
  std::mutex m;
  std::vector<TrayClick> clicks;
  std::vector<std::string> chosen;
  run_app(run, [&](AppRun& r) {
    auto menu = r.app->create_menu({{"show", "Open"}, {"quit", "Quit"}});
    ASSERT_TRUE(menu);
    TrayOptions options;
    options.tooltip = "Test";
    options.menu = *menu;
    options.menu_on_left_click = false;
    options.on_click = [&](AppHandle&, const TrayClick& c) {
      std::lock_guard<std::mutex> g(m);
      clicks.push_back(c);
    };
    options.on_menu = [&](AppHandle&, const std::string& id) {
      std::lock_guard<std::mutex> g(m);
      chosen.push_back(id);
    };
    auto tray = r.app->create_tray(options);
    ASSERT_TRUE(tray) << tray.error();
    ASSERT_TRUE((*menu)->insert({"mini", "Open mini player"}, 1));
    // Where the tray host put the icon: its embedded window carries the tray's title.
    auto icon_centre = []() -> std::optional<PhysicalPosition> {
      FILE* p = popen("xdotool search --name '^Test$' getwindowgeometry --shell 2>/dev/null", "r");
      if (!p) return std::nullopt;
      char line[128];
      int x = -1, y = -1, w = 0, h = 0;
      while (std::fgets(line, sizeof line, p)) {
        std::sscanf(line, "X=%d", &x), std::sscanf(line, "Y=%d", &y);
        std::sscanf(line, "WIDTH=%d", &w), std::sscanf(line, "HEIGHT=%d", &h);
      }
      pclose(p);
      if (x < 0 || y < 0 || w <= 0) return std::nullopt;
      return PhysicalPosition{x + w / 2, y + h / 2};
    };
    std::optional<PhysicalPosition> at;
    ASSERT_TRUE(until([&] { return (at = icon_centre()).has_value(); })) << "the icon was never embedded";
    auto click = [&](int button) {
      std::string cmd = "xdotool mousemove " + std::to_string(at->x) + " " + std::to_string(at->y) + " click " +
                        std::to_string(button) + " >/dev/null 2>&1";
      return std::system(cmd.c_str()) == 0;
    };
    auto clicked = [&](std::size_t n) {
      std::lock_guard<std::mutex> g(m);
      return clicks.size() >= n;
    };
    ASSERT_TRUE(click(1));
    ASSERT_TRUE(until([&] { return clicked(2); })) << "the tray icon never reported a click";
    {
      std::lock_guard<std::mutex> g(m);
      EXPECT_EQ(clicks[0].button, MouseButton::Left);
      EXPECT_EQ(clicks[0].state, ButtonState::Down);
      EXPECT_EQ(clicks[1].state, ButtonState::Up);
      EXPECT_EQ(clicks[0].position, *at);
      EXPECT_GT(clicks[0].icon.size.width, 0u);
      clicks.clear();
    }
    // A right click opens the menu; the second item is the one inserted later.
    auto shown_windows = [] {
      int n = 0;
      if (FILE* p = popen("xdotool search --onlyvisible --class gtk_backend_test 2>/dev/null", "r")) {
        char line[64];
        while (std::fgets(line, sizeof line, p)) ++n;
        pclose(p);
      }
      return n;
    };
    int before = shown_windows();
    ASSERT_TRUE(click(3));
    ASSERT_TRUE(until([&] { return clicked(1); }));
    ASSERT_TRUE(until([&] { return shown_windows() > before; })) << "the menu never opened";
    ASSERT_EQ(std::system("xdotool key Down Down Return >/dev/null 2>&1"), 0);
    EXPECT_TRUE(until([&] {
      std::lock_guard<std::mutex> g(m);
      return !chosen.empty();
    }));
    std::lock_guard<std::mutex> g(m);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen[0], "mini");
  });
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--page-messages=extension") g_by_extension = true;
  // Every run keeps its storage in a fresh folder.
  char tmpl[] = "/tmp/plinkard-gtk-test-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  setenv("XDG_CONFIG_HOME", tmpl, 1);
  int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  std::fflush(nullptr);
  _exit(rc);
}
