// Setup hook, run and window events, and the second-instance callback.
#include "plinkard/core/app.hpp"

namespace plinkard::core {

fw::Status setup_app(fw::AppHandle& app) {
  // Until the launch sequence arrives, show the main window at once.
  if (auto main = app.get_window("main")) (void)main->show();
  return {};
}

void on_window_event(fw::Window&, fw::WindowEvent&) {}

void on_run_event(fw::AppHandle&, fw::RunEvent&) {}

void on_second_instance(fw::AppHandle& app, const std::vector<std::string>& args, const std::string&) {
  for (const auto& a : args)
    if (a == "--startup") return;  // a start at logon never brings a window forward
  if (auto main = app.get_window("main")) {
    (void)main->show();
    (void)main->unminimize();
    (void)main->set_focus();
  }
}

}  // namespace plinkard::core
