#pragma once
// The shell's window-side state: launch, surfaces, retirement deadlines, the
// main-window owner and the mini player policy.
#include <atomic>
#include <memory>

#include "plinkard/core/commands.hpp"

namespace plinkard::surfaces {

class Launch {
 public:
  std::atomic<int> phase{0};  // no launch step taken yet
};

class Surfaces {};

class Deadlines {};

class Owner {
 public:
  std::atomic<bool> quitting{false};
  std::atomic<bool> keep_running{false};
};

class Mini {};

std::shared_ptr<Launch> new_launch();
std::shared_ptr<Surfaces> new_surfaces();
std::shared_ptr<Deadlines> new_deadlines();
std::shared_ptr<Owner> new_owner();
std::shared_ptr<Mini> new_mini();

void install_surface_commands(core::CommandBodies& bodies);

}  // namespace plinkard::surfaces
