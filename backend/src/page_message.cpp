#include "plinkard/backend/page_message.hpp"

#include <algorithm>

namespace plinkard::backend {

namespace {

struct Url {
  std::string_view scheme, host, path;
  bool has_port = false;
  bool ok = false;
};

// Just enough of a URL parser for our own addresses.
Url split(std::string_view url) {
  Url u;
  auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return u;
  u.scheme = url.substr(0, colon);
  std::string_view rest = url.substr(colon + 3);
  auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.find('@') != std::string_view::npos) return u;  // credentials: not ours
  auto port = authority.rfind(':');
  if (port != std::string_view::npos) {
    u.has_port = true;
    authority = authority.substr(0, port);
  }
  u.host = authority;
  if (end == std::string_view::npos) {
    u.path = "/";
  } else {
    std::string_view tail = rest.substr(end);
    auto q = tail.find_first_of("?#");
    u.path = tail.substr(0, q);
    if (u.path.empty()) u.path = "/";
  }
  u.ok = true;
  return u;
}

}  // namespace

std::string_view message_kind_name(MessageKind kind) {
  switch (kind) {
    case MessageKind::ControllerFrame: return "controller-frame";
    case MessageKind::ControllerFrameMini: return "controller-frame-mini";
  }
  return "controller-frame";
}

std::optional<MessageKind> frame_message_kind(std::string_view label) {
  for (const auto& w : kFrameWindows)
    if (w.label == label) return w.kind;
  return std::nullopt;
}

bool webview_message(MessageKind kind, fw::CheckedText payload, fw::CheckedJson& message) {
  // The kinds are fixed names of letters and hyphens: nothing to escape.
  static const auto kFrame = fw::CheckedJson::string(message_kind_name(MessageKind::ControllerFrame));
  static const auto kFrameMini = fw::CheckedJson::string(message_kind_name(MessageKind::ControllerFrameMini));
  return message.assign_object(
      {{"plinkard", kind == MessageKind::ControllerFrame ? kFrame : kFrameMini}, {"payload", payload}});
}

std::optional<fw::CheckedJson> webview_message(MessageKind kind, fw::CheckedText payload) {
  fw::CheckedJson message;
  if (!webview_message(kind, payload, message)) return std::nullopt;
  return message;
}

bool is_app_main_page(std::string_view url, std::string_view local_origin) {
  Url page = split(url);
  Url origin = split(local_origin);
  if (!page.ok || !origin.ok) return false;
  bool scheme_ok = page.scheme == origin.scheme || (origin.scheme == "http" && page.scheme == "https");
  return scheme_ok && page.host == origin.host && !page.has_port && (page.path == "/" || page.path == "/index.html");
}

void post_webview_message(fw::AppHandle& app, fw::Window& window, MessageKind kind, const fw::CheckedJson& payload) {
  fw::PageMemo memo;
  fw::CheckedJson message;
  post_webview_message(app, window, kind, payload, memo, message);
}

void post_webview_message(fw::AppHandle& app, fw::Window& window, MessageKind kind, const fw::CheckedJson& payload,
                          fw::PageMemo& memo, fw::CheckedJson& message) {
  const bool made = webview_message(kind, payload, message);
  const std::string_view text[] = {message.text()}, body[] = {payload.text()};
  PageMessage one{&window,
                  kind,
                  made ? std::optional<fw::CheckedPieces>({text, message.depth()}) : std::nullopt,
                  {body, payload.depth()},
                  &memo};
  post_page_messages(app, std::span(&one, 1));
}

// Marked hot, as the rest of the frame path: its code lies together, and a
// frame that comes after a sleep touches few pages of it.
[[gnu::hot]] void post_page_messages(fw::AppHandle& app, std::span<PageMessage> messages) {
  while (!messages.empty()) {
    // A frame's messages, one for each frame window, go in one post; one too
    // deep for a message goes as its event after the same look at the window.
    std::array<fw::PageDelivery, kFrameWindows.size()> batch;
    const std::size_t n = std::min(messages.size(), batch.size());
    for (std::size_t i = 0; i < n; ++i) {
      const PageMessage& m = messages[i];
      // Every kind is a frame, of which only the newest matters.
      batch[i] = m.message ? fw::PageDelivery{m.window, m.memo, *m.message, {}, true}
                           : fw::PageDelivery{m.window, m.memo, m.payload, message_kind_name(m.kind)};
    }
    app.post_to_shown_pages(std::span(batch).first(n), &is_app_main_page);
    for (std::size_t i = 0; i < n; ++i) {
      PageMessage& m = messages[i];
      m.result = batch[i].result;
      // The slower road carries the same data.
      if (m.message && m.result == fw::PagePost::Refused)
        (void)m.window->emit_text(std::string(message_kind_name(m.kind)), fw::CheckedJson::join(m.payload));
    }
    messages = messages.subspan(n);
  }
}

namespace {
// The kinds are fixed names of letters and hyphens: nothing to escape.
constexpr std::string_view kHeadMini = R"({"plinkard":"controller-frame-mini","payload":)";
constexpr std::string_view kHeadMain = R"({"plinkard":"controller-frame","payload":)";
}  // namespace

[[gnu::hot]] bool FrameMessages::build(fw::CheckedText session_id, fw::CheckedText frame) {
  std::size_t depth = std::max(session_id.depth, frame.depth) + 1;
  if (depth > fw::kJsonNestingLimit) return false;
  for (MessageKind kind : {MessageKind::ControllerFrame, MessageKind::ControllerFrameMini})
    pieces_[static_cast<std::size_t>(kind)] = {kind == MessageKind::ControllerFrameMini ? kHeadMini : kHeadMain,
                                               R"({"sessionId":)",
                                               session_id.text,
                                               R"(,"frame":)",
                                               frame.text,
                                               "}",
                                               "}"};
  depth_ = depth;
  return true;
}

[[gnu::hot]] std::optional<fw::CheckedPieces> FrameMessages::message(MessageKind kind) const {
  if (depth_ + 1 > fw::kJsonNestingLimit) return std::nullopt;
  return fw::CheckedPieces{pieces_[static_cast<std::size_t>(kind)], depth_ + 1};
}

[[gnu::hot]] fw::CheckedPieces FrameMessages::payload() const { return {std::span(pieces_[0]).subspan(1, 5), depth_}; }

}  // namespace plinkard::backend
