#pragma once
// The controller service as the shell keeps it: its session, pipe and flags.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "plinkard/core/commands.hpp"

namespace plinkard::backend {

class Backend {
 public:
  // Set when the process was started with "--startup"; taken once.
  std::atomic<bool> startup_launch{false};
  // Follows the service's "/behavior/closeToTray".
  std::atomic<bool> close_to_tray{false};
};

// The starting value: no session; `startup_launch` when any argument is exactly "--startup".
std::shared_ptr<Backend> new_backend(const std::vector<std::string>& args);

void install_backend_commands(core::CommandBodies& bodies);

}  // namespace plinkard::backend
