#pragma once
// The contract of the shell's seventeen commands: the dispatcher reads their
// arguments and applies the calling-window rules; the owning subsystems install
// the bodies. It sits below them all, so none of them depends on the dispatcher.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plinkard/commands/args.hpp"
#include "plinkard/commands/records.hpp"
#include "plinkard/framework/framework.hpp"

namespace plinkard::commands {

using fw::Answer;
using fw::AppHandle;
using fw::Json;

struct ControllerRequestArgs {
  std::string label;  // the calling window
  std::string method;
  OJson params;
  std::optional<std::string> expected_session;
  std::optional<std::string> mini_generation;
};

struct SurfaceWindowArgs {
  std::string label;
  std::string action;
  std::optional<bool> enabled;
  std::optional<MiniShape> shape;
  std::optional<std::string> mini_generation;
  std::optional<std::string> ticket;
};

struct CommandBodies {
  // Run now, on the delivering thread, after the dispatcher's window rules.
  std::function<fw::Result<Json>(AppHandle&)> main_ready;
  std::function<fw::Status(AppHandle&, std::uint64_t id)> main_opened;
  std::function<fw::Status(AppHandle&, std::uint64_t id, std::optional<Workspace>)> main_checkpoint;
  std::function<fw::Result<bool>(AppHandle&, std::optional<bool> enabled)> mini_memory_saver;
  std::function<bool(AppHandle&, bool animate)> launch_card;
  std::function<void(AppHandle&, bool animated)> controller_exit;
  std::function<fw::Result<Json>(AppHandle&, std::optional<bool> enabled)> desktop_startup;
  std::function<fw::Result<bool>(AppHandle&, std::optional<bool> enabled)> remember_monitor;
  std::function<fw::Status(AppHandle&, bool desktop)> notification_test;
  std::function<Json(AppHandle&)> notification_ready;  // for the "toast" window

  // Run as tasks; each answers exactly once. Window rules that are the same for
  // every argument are applied before; the bodies make the rest of the checks.
  std::function<void(AppHandle&, ControllerRequestArgs, Answer)> controller_request;
  std::function<void(AppHandle&, Answer)> controller_restart;  // "main" only
  std::function<void(AppHandle&, std::string label, std::optional<bool> enabled, std::optional<bool> pinned, Answer)>
      mini_policy;
  std::function<void(AppHandle&, SurfaceWindowArgs, Answer)> surface_window;  // "main", "mini", "tray"
  std::function<void(AppHandle&, bool enabled, Answer)> player_fullscreen;    // "main" only
  std::function<void(AppHandle&, bool skip, Answer)> launch_reveal;           // "main" only
  // `settings` is the record as sent: the notifications read it, then check the window.
  std::function<void(AppHandle&, std::string label, const OJson& settings, Answer)> notification_preferences;
};

inline constexpr const char* kUnavailableFromWindow = "Unavailable from this window";

}  // namespace plinkard::commands
