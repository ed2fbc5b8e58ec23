#pragma once
// Page messages: the fast road from the shell into one page, which frames take.
#include <optional>
#include <string>
#include <string_view>

#include "plinkard/framework/framework.hpp"
#include "plinkard/framework/json_limit.hpp"

namespace plinkard::backend {

// The kinds of page message; nothing else is ever posted.
enum class MessageKind { ControllerFrame, ControllerFrameMini };
std::string_view message_kind_name(MessageKind kind);
// The kind of a window's frames: "main" and "mini" show them, no other window.
std::optional<MessageKind> frame_message_kind(std::string_view label);

// {"plinkard":"<kind>","payload":<payload>} with no spaces, the payload's text
// verbatim, written over `message` (its storage used again); false past the
// nesting limit.
bool webview_message(MessageKind kind, fw::CheckedText payload, fw::CheckedJson& message);
std::optional<fw::CheckedJson> webview_message(MessageKind kind, fw::CheckedText payload);

// True only for the program's own page: the local origin's scheme (or https for
// an http origin) and host exactly, no port, path "/" or "/index.html".
bool is_app_main_page(std::string_view url, std::string_view local_origin);

// True when the window is known to be visible and not minimised: the windows
// that take page messages.
bool shows_page(fw::Window& window);

// Posts to a visible, not minimised window that shows the program's page; when
// the page cannot take the message, the same kind and payload go as an event.
// Every other failure drops the message.
void post_webview_message(fw::AppHandle& app, fw::Window& window, MessageKind kind, const fw::CheckedJson& payload);

// What the route keeps for one window between its frames: the last address
// and origin tested with the answer, and the message's storage.
struct PageRoute {
  std::string url, origin;
  bool tested = false;
  bool ours = false;
  fw::CheckedJson message;
};
// The same for a window its caller has just found visible and not minimised
// (a frame's route).
void post_to_shown_window(fw::Window& window, std::string_view local_origin, MessageKind kind,
                          const fw::CheckedJson& payload, PageRoute& route);

}  // namespace plinkard::backend
