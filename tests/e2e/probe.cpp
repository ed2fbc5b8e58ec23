// The program as it ships (the same entry, context and backend) with two test
// commands and a probe thread that drives the main window's page and reports
// each check on standard output as "E2E ok <check>" or "E2E fail <check>: why".
// tests/e2e/run.sh reads those lines.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "plinkard/app/context.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/framework/gtk.hpp"

using namespace plinkard;
using namespace std::chrono_literals;
using fw::Json;

namespace {

std::mutex g_out;
std::atomic<int> g_failures{0};
std::atomic<bool> g_second_instance{false};

void say(const std::string& line) {
  std::lock_guard<std::mutex> g(g_out);
  std::cout << line << std::endl;
}

void check(const std::string& name, bool ok, const std::string& why = "") {
  if (!ok) g_failures.fetch_add(1);
  say(std::string("E2E ") + (ok ? "ok " : "fail ") + name + (ok || why.empty() ? "" : ": " + why));
}

fw::Result<Json> page(fw::Window& w, const std::string& body, std::chrono::milliseconds timeout = 10s) {
  auto done = std::make_shared<std::promise<std::pair<bool, std::string>>>();
  auto future = done->get_future();
  fw::gtk::evaluate_in_page(w, body, [done](bool ok, std::string text) { done->set_value({ok, std::move(text)}); });
  if (future.wait_for(timeout) != std::future_status::ready) return fw::error("the page did not answer");
  auto [ok, text] = future.get();
  if (!ok) return fw::error(text);
  return Json::parse(text, nullptr, false);
}

bool until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

void probe(fw::AppHandle& app) {
  auto main = app.get_window("main");
  check("main-window-exists", main != nullptr);
  if (!main) return app.request_exit(1);
  check("main-window-shown", until([&] { return main->is_visible().value_or(false); }, 20s));
  bool loaded = until(
      [&] {
        auto r = page(*main,
                      "return location.href.startsWith('plinkard://localhost/index.html') &&"
                      " document.readyState === 'complete' && typeof window.__PLINKARD__ === 'object' &&"
                      " document.getElementById('root') !== null && document.getElementById('root').childElementCount > 0;",
                      3s);
        return r && *r == true;
      },
      30s);
  check("page-loaded-from-asset-table", loaded);
  auto title = page(*main, "return document.title;");
  check("page-title", title && *title == "Plinkard — Spotify controller", title ? title->dump() : title.error());

  auto status = page(*main, "return await __PLINKARD__.invoke('surface_window', {action: 'status'});");
  check("shell-command-answers", status && status->is_object() && status->value("visible", false) == true,
        status ? status->dump() : status.error());
  auto refused = page(*main, "try { await __PLINKARD__.invoke('no_such_command'); return 'ran'; } catch (e) { return e; }");
  check("unknown-command-refused", refused && *refused == "Command no_such_command not found",
        refused ? refused->dump() : refused.error());
  auto state = page(*main,
                    "try { const r = await __PLINKARD__.invoke('controller_request', {method: 'state.get', params: {}});"
                    " return {ok: true, session: typeof r._sessionId}; } catch (e) { return {ok: false, error: e}; }",
                    20s);
  check("service-answers-state", state && state->value("ok", false) == true && state->value("session", "") == "string",
        state ? state->dump() : state.error());

  auto event = page(*main,
                    "const got = new Promise((resolve) => __PLINKARD__.listen('e2e-ping', resolve));"
                    "await new Promise((r) => setTimeout(r, 0));"
                    "await __PLINKARD__.invoke('e2e_emit', {event: 'e2e-ping', payload: {n: 1, text: 'ping'}});"
                    "return await got;");
  check("event-reaches-page", event && *event == Json{{"n", 1}, {"text", "ping"}}, event ? event->dump() : event.error());
  auto message = page(*main,
                      "const got = new Promise((resolve) => __PLINKARD__.messages.addEventListener('message',"
                      " (e) => resolve(e.data), {once: true}));"
                      "await __PLINKARD__.invoke('e2e_post', {text: JSON.stringify({plinkard: 'controller-frame',"
                      " payload: {frame: [1, 2, 3]}})});"
                      "return await got;");
  check("page-message-reaches-page",
        message && *message == Json{{"plinkard", "controller-frame"}, {"payload", {{"frame", {1, 2, 3}}}}},
        message ? message->dump() : message.error());

  auto toggled = page(*main,
                      "await __PLINKARD__.invoke('plugin:window|toggle_maximize', {label: 'main'});"
                      "const on = await __PLINKARD__.invoke('plugin:window|is_maximized', {label: 'main'});"
                      "await __PLINKARD__.invoke('plugin:window|toggle_maximize', {label: 'main'});"
                      "const off = await __PLINKARD__.invoke('plugin:window|is_maximized', {label: 'main'});"
                      "return [on, off];");
  check("window-command-runs", toggled && *toggled == Json::array({true, false}), toggled ? toggled->dump() : toggled.error());

  say("E2E ready-for-second-start");
  check("second-start-handed-over", until([] { return g_second_instance.load(); }, 30s));
  app.request_exit(g_failures.load() == 0 ? 0 : 1);
}

// The shipped backend with the test's additions around it.
class ProbePlatform final : public fw::Platform {
 public:
  explicit ProbePlatform(std::unique_ptr<fw::Platform> inner) : inner_(std::move(inner)) {}

  fw::Result<bool> claim_single_instance(const std::string& identifier, const std::vector<std::string>& args,
                                         const std::string& cwd) override {
    return inner_->claim_single_instance(identifier, args, cwd);
  }

  fw::Result<std::shared_ptr<fw::AppHandle>> build(fw::AppConfig config) override {
    auto commands = config.on_command;
    config.on_command = [commands](fw::AppHandle& app, fw::Invocation& inv) {
      if (inv.command != "e2e_emit" && inv.command != "e2e_post") return commands && commands(app, inv);
      Json args = Json::parse(inv.args_json, nullptr, false);
      auto w = app.get_window(inv.window_label);
      if (!w || !args.is_object()) return inv.answer.reject("bad e2e call"), true;
      fw::Status s = inv.command == "e2e_emit" ? w->emit(args.value("event", ""), args.value("payload", Json()))
                                               : w->post_message(args.value("text", ""));
      return s ? inv.answer.resolve(nullptr) : inv.answer.reject(s.error()), true;
    };
    auto second = config.on_second_instance;
    config.on_second_instance = [second](fw::AppHandle& app, const std::vector<std::string>& args, const std::string& cwd) {
      say("E2E second-instance " + Json(args).dump() + " " + Json(cwd).dump());
      g_second_instance.store(true);
      if (second) second(app, args, cwd);
    };
    auto built = inner_->build(std::move(config));
    if (built) {
      bool any = false;
      for (auto& w : (*built)->windows()) any = any || (*w).is_visible().value_or(true);
      check("no-window-visible-at-start", !any);
    }
    return built;
  }

  int run(fw::AppHandle& app, fw::RunEventHandler handler) override {
    return inner_->run(app, [handler](fw::AppHandle& a, fw::RunEvent& ev) {
      handler(a, ev);
      if (ev.kind == fw::RunEventKind::Ready) std::thread([&a] { probe(a); }).detach();
    });
  }

 private:
  std::unique_ptr<fw::Platform> inner_;
};

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  ProbePlatform platform(fw::gtk::make_platform(argc, argv));
  int code = core::run_main(platform, args, cwd, app::build_context);
  if (code == 0 && g_failures.load() != 0) code = 1;
  say("E2E exit " + std::to_string(code));
  std::fflush(nullptr);
  _exit(code);
}
