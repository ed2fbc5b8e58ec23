#include "plinkard/notifications/notifications.hpp"

namespace plinkard::notifications {

std::shared_ptr<Notifications> new_notifications() { return std::make_shared<Notifications>(); }

void install_notification_commands(core::CommandBodies&) {}

}  // namespace plinkard::notifications
