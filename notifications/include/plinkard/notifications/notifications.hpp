#pragma once
// Notices of the service shown as toasts, and the user's preferences for them.
#include <atomic>
#include <cstdint>
#include <memory>

#include "plinkard/core/commands.hpp"

namespace plinkard::notifications {

class Notifications {
 public:
  // Bumped by every save so that an older, slower save never wins.
  std::atomic<std::uint64_t> revision{0};
};

std::shared_ptr<Notifications> new_notifications();

void install_notification_commands(core::CommandBodies& bodies);

}  // namespace plinkard::notifications
