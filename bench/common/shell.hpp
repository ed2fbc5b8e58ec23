#pragma once
// The program as it ships (same entry, context and backend), with a driver
// thread started once the loop is ready. The driver ends the run with its code.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "plinkard/app/context.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/framework/gtk.hpp"

namespace plinkard::bench {

using fw::Json;

inline fw::Result<Json> page(fw::Window& w, const std::string& body,
                             std::chrono::milliseconds timeout = std::chrono::seconds(120)) {
  return fw::gtk::evaluate_in_page_wait(w, body, timeout);
}

// Asks `ok` every `every` until it holds (true) or `limit` has passed (false).
inline bool until(const std::function<bool()>& ok, std::chrono::milliseconds limit,
                  std::chrono::milliseconds every = std::chrono::milliseconds(100)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(every);
  }
  return false;
}

// Waits, bounded, until the window shows the app's page after its load event.
inline bool main_page_loaded(fw::Window& w) {
  return until(
      [&] {
        auto r = page(w,
                      "const n = performance.getEntriesByType('navigation')[0];"
                      "return location.href.startsWith('plinkard://localhost/') && !!n && n.loadEventEnd > 0;",
                      std::chrono::seconds(5));
        return r && *r == true;
      },
      std::chrono::seconds(60), std::chrono::milliseconds(5));
}

class DrivenPlatform final : public fw::Platform {
 public:
  using Driver = std::function<int(fw::AppHandle&)>;
  DrivenPlatform(std::unique_ptr<fw::Platform> inner, Driver driver)
      : inner_(std::move(inner)), driver_(std::move(driver)) {}
  fw::Result<bool> claim_single_instance(const std::string& id, const std::vector<std::string>& args,
                                         const std::string& cwd) override {
    return inner_->claim_single_instance(id, args, cwd);
  }
  fw::Result<std::shared_ptr<fw::AppHandle>> build(fw::AppConfig config) override {
    return inner_->build(std::move(config));
  }
  int run(fw::AppHandle& app, fw::RunEventHandler handler) override {
    Driver driver = driver_;
    return inner_->run(app, [handler, driver](fw::AppHandle& a, fw::RunEvent& ev) {
      handler(a, ev);
      if (ev.kind == fw::RunEventKind::Ready) std::thread([&a, driver] { a.request_exit(driver(a)); }).detach();
    });
  }

 private:
  std::unique_ptr<fw::Platform> inner_;
  Driver driver_;
};

inline int run_program(int argc, char** argv, DrivenPlatform::Driver driver) {
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  DrivenPlatform platform(fw::gtk::make_platform(argc, argv), std::move(driver));
  int code = core::run_main(platform, args, cwd, app::build_context);
  std::fflush(nullptr);
  _exit(code);
}

// The program driven in its main window once that shows the page; 1 when it never does.
inline int run_on_main(int argc, char** argv, std::function<int(fw::AppHandle&, fw::Window&)> driver) {
  return run_program(argc, argv, [driver = std::move(driver)](fw::AppHandle& app) {
    auto main = app.get_window("main");
    if (!main || !main_page_loaded(*main)) return 1;
    return driver(app, *main);
  });
}

}  // namespace plinkard::bench
