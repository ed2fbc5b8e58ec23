#pragma once
// Page messages: the fast road from the shell into one page, which frames take.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plinkard/framework/framework.hpp"
#include "plinkard/framework/json_limit.hpp"

namespace plinkard::backend {

// The kinds of page message; nothing else is ever posted.
enum class MessageKind { ControllerFrame, ControllerFrameMini };
std::string_view message_kind_name(MessageKind kind);

// The windows that show frames, each with the kind of its messages: "main"
// and "mini", no other window.
struct FrameWindow {
  std::string_view label;
  MessageKind kind;
};
inline constexpr std::array<FrameWindow, 2> kFrameWindows{
    {{"main", MessageKind::ControllerFrame}, {"mini", MessageKind::ControllerFrameMini}}};
// The kind of a window's frames, from that table.
std::optional<MessageKind> frame_message_kind(std::string_view label);

// {"plinkard":"<kind>","payload":<payload>} with no spaces, the payload's text
// verbatim, written over `message` (its storage used again); false past the
// nesting limit.
bool webview_message(MessageKind kind, fw::CheckedText payload, fw::CheckedJson& message);
std::optional<fw::CheckedJson> webview_message(MessageKind kind, fw::CheckedText payload);

// True only for the program's own page: the local origin's scheme (or https for
// an http origin) and host exactly, no port, path "/" or "/index.html".
bool is_app_main_page(std::string_view url, std::string_view local_origin);

// Posts to a visible, not minimised window that shows the program's page; when
// the page cannot take the message (or it would nest too deep), the same kind
// and payload go as an event. Every other failure drops the message.
void post_webview_message(fw::AppHandle& app, fw::Window& window, MessageKind kind, const fw::CheckedJson& payload);
// The same for messages many times a second: the page test's answer kept in
// `memo` for the next message to this window, and the message written over
// `message` (its storage used again).
void post_webview_message(fw::AppHandle& app, fw::Window& window, MessageKind kind, const fw::CheckedJson& payload,
                          fw::PageMemo& memo, fw::CheckedJson& message);

// One window's page message: its kind, the message already made (none: it
// would nest too deep, and only the event can carry the payload), the
// payload, and the page test's answer kept for the next message to this
// window. `result` answers Gone when the window no longer exists (nothing
// was sent).
struct PageMessage {
  fw::Window* window = nullptr;
  MessageKind kind = MessageKind::ControllerFrame;
  std::optional<fw::CheckedPieces> message;
  fw::CheckedPieces payload;
  fw::PageMemo* memo = nullptr;
  fw::PagePost result = fw::PagePost::Dropped;
};

// Posts each message as post_webview_message does, those of one frame in one
// post to the main thread.
void post_page_messages(fw::AppHandle& app, std::span<PageMessage> messages);

// The page messages of one frame for every window that shows it, as pieces:
// the frame's own text where it was read, the session's where it is kept,
// and the few bytes around them. Each page's copy is the only one made.
class FrameMessages {
 public:
  // {"sessionId":<session>,"frame":<frame>} as the payload; false when even
  // that nests past the limit (nothing can carry it). The texts must outlive
  // the messages.
  bool build(fw::CheckedText session_id, fw::CheckedText frame);
  // The message of `kind`; none when it would nest past the limit.
  std::optional<fw::CheckedPieces> message(MessageKind kind) const;
  fw::CheckedPieces payload() const;

 private:
  // For each kind: its head, then the payload's five pieces, then the closing brace.
  std::array<std::array<std::string_view, 7>, 2> pieces_;
  std::size_t depth_ = 0;  // the payload's
};

}  // namespace plinkard::backend
