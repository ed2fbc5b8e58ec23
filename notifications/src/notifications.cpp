/*
 * Creates the shared notification state and plugs the command bodies into the dispatcher's table.
 * The test and ready commands run with a fixed window label, while the preferences command passes
 * on its caller's label, which is checked further down.
 */
#include "plinkard/notifications/notifications.hpp"

namespace plinkard::notifications {

std::shared_ptr<Notifications> new_notifications() { return std::make_shared<Notifications>(); }

void install_notification_commands(commands::CommandBodies& bodies) {
  // The dispatcher has applied the window rules of both "now" commands already.
  bodies.notification_test = [](AppHandle& app, bool desktop) { return notification_test(app, "main", desktop); };
  bodies.notification_ready = [](AppHandle& app) { return notification_ready(app, "toast"); };
  bodies.notification_preferences = [](AppHandle& app, const std::string& label, const commands::OJson& settings,
                                       const fw::Answer& answer) {
    notification_preferences_command(app, label, settings, answer);
  };
}

}  // namespace plinkard::notifications
