#pragma once
// What the programs that run the shipped program under Xvfb share (the end-to-end
// probe and the toast probe): checks reported on standard output as
// "<PREFIX> ok <check>" or "<PREFIX> fail <check>: why", waits with a deadline,
// scripts run in a window's page, pictures of the screen, and the shipped
// program with a probe thread started when it is ready.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plinkard/app/context.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/framework/gtk.hpp"
#include "screen.hpp"

namespace plinkard::xvfb {

using namespace std::chrono_literals;
using fw::Json;

inline std::mutex g_out;
inline std::atomic<int> g_failures{0};
inline std::string g_prefix = "PROBE";  // the first word of every report line

inline void say(const std::string& line) {
  std::lock_guard<std::mutex> g(g_out);
  std::cout << line << std::endl;
}

inline bool check(const std::string& name, bool ok, const std::string& why = "") {
  if (!ok) g_failures.fetch_add(1);
  say(g_prefix + (ok ? " ok " : " fail ") + name + (ok || why.empty() ? "" : ": " + why));
  return ok;
}

inline bool until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Runs `body` as an async function in the window's page and reads its JSON answer.
inline fw::Result<Json> page(fw::Window& w, const std::string& body, std::chrono::milliseconds timeout = 10s) {
  return fw::gtk::evaluate_in_page_wait(w, body, timeout);
}

// The shipped backend with a test's additions: `adjust` changes the
// configuration before the build, `built` sees the application after it, and
// `probe` runs on a thread of its own once the program is ready.
class ProbePlatform final : public fw::Platform {
 public:
  ProbePlatform(std::unique_ptr<fw::Platform> inner, std::function<void(fw::AppHandle&)> probe,
                std::function<void(fw::AppConfig&)> adjust, std::function<void(fw::AppHandle&)> built = {})
      : inner_(std::move(inner)), probe_(std::move(probe)), adjust_(std::move(adjust)), built_(std::move(built)) {}

  fw::Result<bool> claim_single_instance(const std::string& identifier, const std::vector<std::string>& args,
                                         const std::string& cwd) override {
    return inner_->claim_single_instance(identifier, args, cwd);
  }

  fw::Result<std::shared_ptr<fw::AppHandle>> build(fw::AppConfig config) override {
    if (adjust_) adjust_(config);
    auto built = inner_->build(std::move(config));
    if (built && built_) built_(**built);
    return built;
  }

  int run(fw::AppHandle& app, fw::RunEventHandler handler) override {
    return inner_->run(app, [this, handler](fw::AppHandle& a, fw::RunEvent& ev) {
      handler(a, ev);
      if (ev.kind == fw::RunEventKind::Ready) std::thread([this, &a] { probe_(a); }).detach();
    });
  }

 private:
  std::unique_ptr<fw::Platform> inner_;
  std::function<void(fw::AppHandle&)> probe_;
  std::function<void(fw::AppConfig&)> adjust_;
  std::function<void(fw::AppHandle&)> built_;
};

// Runs the shipped program on the real backend with the probe, reports its
// exit ("<PREFIX> exit N", 1 when a check failed) and ends the process.
[[noreturn]] inline void run_program(int argc, char** argv, const std::vector<std::string>& args,
                                     std::function<void(fw::AppHandle&)> probe,
                                     std::function<void(fw::AppConfig&)> adjust,
                                     std::function<void(fw::AppHandle&)> built = {}) {
  signal(SIGPIPE, SIG_IGN);
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  ProbePlatform platform(fw::gtk::make_platform(argc, argv), std::move(probe), std::move(adjust), std::move(built));
  int code = core::run_main(platform, args, cwd, app::build_context);
  if (code == 0 && g_failures.load() != 0) code = 1;
  say(g_prefix + " exit " + std::to_string(code));
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace plinkard::xvfb
