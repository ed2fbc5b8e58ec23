#pragma once
// The service's state, status and frames as events to the windows: the full
// state for "main", a checked projection for "mini" and "tray".
#include <string>
#include <string_view>

#include "plinkard/framework/framework.hpp"

namespace plinkard::backend {

using fw::Json;

class Backend;

enum class StatusKind { Status, Restarted };

bool valid_state_snapshot(const Json& state, bool require_session);
fw::Result<Json> project_state_for_surface(const Json& state, bool require_session);
fw::Result<Json> project_reply_for_surface(const Json& value, bool require_session);
bool has_session_id(const Json& value);

// The event name of a flow for a window label, or null for other labels.
const char* state_event_name(const std::string& label);
const char* status_event_name(const std::string& label, StatusKind kind);

// {"sessionId","data","revision"} in that order.
void emit_state_to_surface(fw::AppHandle& app, const std::string& label, const std::string& session_id,
                           const Json& data, const Json& revision);
void emit_status_to_surface(fw::AppHandle& app, const std::string& label, StatusKind kind, const Json& payload);

// `message` is the whole "state" event; its "data" is moved out.
void handle_state_event(fw::AppHandle& app, const std::string& session_id, Json& message);
void broadcast_disconnected(fw::AppHandle& app, const std::string& session_id, const std::string& reason);
void deliver_snapshot(fw::AppHandle& app, const Json& state, bool restarted);

// {"sessionId","frame"}, the page message's payload, in that order; none
// when the frame nests too deep to be sent.
std::optional<fw::CheckedJson> frame_payload(fw::CheckedText session_id, fw::CheckedText frame);
// The same into `payload`; false when the frame nests too deep.
bool frame_payload(fw::CheckedText session_id, fw::CheckedText frame, fw::CheckedJson& payload);
// To a window its caller has found visible and not minimised ("main" and
// "mini"; others show no frames).
void forward_backend_frame(fw::AppHandle& app, fw::Window& window, const std::string& session_id, const Json& frame);
// The same with the payload already built (shared by both windows).
void forward_frame_payload(fw::AppHandle& app, fw::Window& window, const fw::CheckedJson& payload);

}  // namespace plinkard::backend
