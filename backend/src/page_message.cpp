#include "plinkard/backend/page_message.hpp"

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
  if (label == "main") return MessageKind::ControllerFrame;
  if (label == "mini") return MessageKind::ControllerFrameMini;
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

bool shows_page(fw::Window& window) {
  auto visible = window.is_visible();
  auto minimized = window.is_minimized();
  return visible.ok() && minimized.ok() && *visible && !*minimized;
}

void post_webview_message(fw::AppHandle& app, fw::Window& window, MessageKind kind, const fw::CheckedJson& payload) {
  if (!shows_page(window)) return;
  PageRoute route;
  post_to_shown_window(window, app.local_origin(), kind, payload, route);
}

void post_to_shown_window(fw::Window& window, std::string_view local_origin, MessageKind kind,
                          const fw::CheckedJson& payload, PageRoute& route) {
  // A page keeps its address for many frames: the answer for the last one is kept.
  auto ours = window.test_url([&route, &local_origin](std::string_view url) {
    if (!route.tested || url != route.url || local_origin != route.origin) {
      route.url.assign(url);
      route.origin.assign(local_origin);
      route.ours = is_app_main_page(url, local_origin);
      route.tested = true;
    }
    return route.ours;
  });
  if (!ours || !*ours) return;
  if (webview_message(kind, payload, route.message) && window.post_checked_message(route.message)) return;
  // The slower road carries the same data.
  (void)window.emit_text(std::string(message_kind_name(kind)), payload);
}

}  // namespace plinkard::backend
