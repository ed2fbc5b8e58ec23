#pragma once
// Program entry: wires the subsystems onto the framework in a fixed order.
#include <functional>
#include <string>
#include <vector>

#include "plinkard/core/commands.hpp"
#include "plinkard/framework/framework.hpp"

namespace plinkard::core {

using ContextFactory = std::function<fw::Context()>;

// Builds and runs the application; returns the process exit code. With
// `quit_on_signals`, SIGTERM, SIGINT and SIGHUP quit as the user's Quit does.
int run_main(fw::Platform& platform, const std::vector<std::string>& args, const std::string& cwd,
             const ContextFactory& build_context, bool quit_on_signals = false);

// The pieces run_main registers, exposed for tests.
std::shared_ptr<commands::CommandBodies> make_command_bodies();
fw::Status setup_app(fw::AppHandle& app);
void on_window_event(fw::AppHandle& app, fw::Window& window, fw::WindowEvent& event);
void on_run_event(fw::AppHandle& app, fw::RunEvent& event);
void on_second_instance(fw::AppHandle& app, const std::vector<std::string>& args, const std::string& cwd);
// A quit asked from outside: the same quit as the user's, without a question.
void on_quit_signal(fw::AppHandle& app, int signal);

// Connects each subsystem's hooks to the others; runs first in setup_app.
void wire_subsystems(fw::AppHandle& app);
// Posted by the service's output reader for the first state after a start at logon.
void hide_if_started_minimised(fw::AppHandle& app, bool start_minimised);
// The configured product name, else "Plinkard".
std::string product_name(const fw::Context& context);

// Builds the context on a thread with an 8 MiB stack (its tables nest deeply).
fw::Context build_context_on_big_stack(const ContextFactory& build_context);

}  // namespace plinkard::core
