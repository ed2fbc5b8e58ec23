#pragma once
// The command handler core registers with the framework: it reads a call by the
// contract (plinkard/commands) and runs the body a subsystem installed.
#include <memory>

#include "plinkard/commands/commands.hpp"
#include "plinkard/framework/framework.hpp"

namespace plinkard::core {

bool dispatch_command(fw::AppHandle& app, fw::Invocation& call,
                      const std::shared_ptr<const commands::CommandBodies>& bodies);

}  // namespace plinkard::core
