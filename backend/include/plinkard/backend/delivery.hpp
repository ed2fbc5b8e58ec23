#pragma once
// The service's state, status and frames as events to the windows: the full
// state for "main", a checked projection for "mini" and "tray".
#include <string>
#include <string_view>

#include "plinkard/framework/framework.hpp"

namespace plinkard::backend {

using fw::Json;

enum class StatusKind { Status, Restarted };

bool valid_state_snapshot(const Json& state, bool require_session);
fw::Result<Json> project_state_for_surface(const Json& state, bool require_session);
fw::Result<Json> project_reply_for_surface(const Json& value, bool require_session);
bool has_session_id(const Json& value);

// The event name of a flow for a window label, or null for other labels.
const char* state_event_name(const std::string& label);
const char* status_event_name(const std::string& label, StatusKind kind);
const char* frame_event_name(const std::string& label);

void emit_state_to_surface(fw::AppHandle& app, const std::string& label, const Json& payload);
void emit_status_to_surface(fw::AppHandle& app, const std::string& label, StatusKind kind, const Json& payload);

// `message` is the whole "state" event; its "data" is moved out.
void handle_state_event(fw::AppHandle& app, const std::string& session_id, Json& message);
void broadcast_disconnected(fw::AppHandle& app, const std::string& session_id, const std::string& reason);
void deliver_snapshot(fw::AppHandle& app, const Json& state, bool restarted);

// {"sessionId","frame"} as the page message's payload text.
std::string frame_payload_text(const std::string& session_id, const Json& frame);
// The same around the frame's JSON text.
std::string frame_payload_text_raw(const std::string& session_id, std::string_view frame_text);
void forward_backend_frame(fw::AppHandle& app, fw::Window& window, const std::string& session_id, const Json& frame);
// The same with the payload text already built (shared by both windows).
void forward_frame_text(fw::AppHandle& app, fw::Window& window, const std::string& payload_text);

// {"plinkard": kind, "payload": payload_text}, written without spaces.
std::string webview_message_text(const std::string& kind, const std::string& payload_text);
// The route without the core's page test: post to a visible, unminimized
// window's page, else send the event.
void default_post_webview_message(fw::Window& window, const std::string& kind, const std::string& payload_text);

}  // namespace plinkard::backend
