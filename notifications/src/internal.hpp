#pragma once
// Pieces shared by the preferences and the toast flow.
#include <optional>

#include "plinkard/notifications/notifications.hpp"

namespace plinkard::notifications::detail {

// The hooks with their defaults filled in.
bool quitting(AppHandle& app, Notifications& n);
void arm_slot(AppHandle& app, Notifications& n, ToastSlot slot, fw::Clock::duration delay);
void cancel_slot(AppHandle& app, Notifications& n, ToastSlot slot);
void retry_slot(AppHandle& app, Notifications& n, ToastSlot slot);

// Hides the toast window, when there is one, and schedules its retirement at
// once (no delay) or after `delay`.
void hide_and_retire(AppHandle& app, Notifications& n, std::optional<fw::Clock::duration> delay);

}  // namespace plinkard::notifications::detail
