// The notifications on the surfaces' retirement deadlines and quitting flag.
#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/surfaces.hpp"

namespace plinkard::notifications {

void connect_notifications(AppHandle& app) {
  Hooks& h = app.state<Notifications>().hooks;
  h.quitting = [](AppHandle& a) { return surfaces::is_quitting(a); };
  // The enum's value is the slot number itself: Retirement arrives as 3 and Expiry as 4.
  h.arm_slot = [](AppHandle& a, ToastSlot s, fw::Clock::duration d) { surfaces::arm_slot(a, int(s), d); };
  h.cancel_slot = [](AppHandle& a, ToastSlot s) { surfaces::cancel_slot(a, int(s)); };
  h.retry_slot = [](AppHandle& a, ToastSlot s) { surfaces::retry_slot(a, int(s)); };
  // The sense is inverted here: a label that may not be opened counts as being retired.
  h.being_retired = [](AppHandle& a, const std::string& label) { return !surfaces::may_open(a, label); };
  h.close_and_wait = [](AppHandle& a, const fw::WindowPtr& w) { return surfaces::close_and_wait(a, w); };
  // The opposite direction: when a slot falls due, the deadlines call back into the two jobs.
  auto& d = app.state<surfaces::Deadlines>().hooks;
  d.toast_retirement = toast_retirement_job;
  d.toast_expiry = toast_expiry_job;
}

}  // namespace plinkard::notifications
