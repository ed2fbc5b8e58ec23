#pragma once
// Page messages: the fast road from the shell into one page.
#include <optional>
#include <string>
#include <string_view>

#include "plinkard/framework/framework.hpp"

namespace plinkard::core {

// The kinds of page message; nothing else is ever posted.
enum class MessageKind { ControllerFrame, ControllerFrameMini };
std::string_view message_kind_name(MessageKind kind);

// {"plinkard":"<kind>","payload":<payload>} with no spaces, the payload's text
// verbatim; none when it would nest past the limit.
std::optional<fw::CheckedJson> webview_message(MessageKind kind, const fw::CheckedJson& payload);
// The same into `message`, whose storage is used again; false past the nesting limit.
bool webview_message(MessageKind kind, const fw::CheckedJson& payload, fw::CheckedJson& message);

// True only for the program's own page: the local origin's scheme (or https for
// an http origin) and host exactly, no port, path "/" or "/index.html".
bool is_app_main_page(std::string_view url, std::string_view local_origin);

// Posts to a visible, not minimised window that shows the program's page; when
// the page cannot take the message, the same kind and payload go as an event.
// Every other failure drops the message. Runs on the main thread.
void post_webview_message(fw::AppHandle& app, fw::Window& window, MessageKind kind, const fw::CheckedJson& payload);

}  // namespace plinkard::core
