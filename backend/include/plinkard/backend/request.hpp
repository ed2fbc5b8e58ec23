#pragma once
// The road of a page's controller request: the allow-list, the checks by
// calling window, the session rules and the answers the small windows see.
#include <cstdint>
#include <optional>
#include <string>

#include "plinkard/backend/backend.hpp"

namespace plinkard::backend {

bool is_allowed_method(const std::string& method, const Json& params);
// The reduced set of the mini player and the tray panel.
bool check_restricted_params(const std::string& method, const Json& params);
bool valid_seek_params(const Json& params);

// The allow-list, the pipe, and the snapshot check of "state.get" results.
Reply dispatch_controller_request(ServiceSession& session, const std::string& method, const Json& params);

// The reply as the mini player and the tray panel see it.
Reply map_reply_for_ui(Reply reply, std::optional<std::uint64_t> acknowledged_percent);

// The blocking half of a page's request (after the command's own checks).
struct PageRequest {
  std::string label;
  std::string method;
  Json params;
  std::optional<std::string> expected_session;
  std::optional<std::uint64_t> mini_generation;  // for the mini player: the generation it proved
};
Reply run_page_request(AppHandle& app, const PageRequest& request);

// Cancels a shortcut recording once the main window has been hidden.
void cancel_capture_when_hidden(AppHandle& app);

// The task bodies of "controller_request" and "controller_restart".
void controller_request_command(AppHandle& app, commands::ControllerRequestArgs args, const fw::Answer& answer);
void controller_restart_command(AppHandle& app, const fw::Answer& answer);

}  // namespace plinkard::backend
