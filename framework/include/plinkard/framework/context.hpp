#pragma once
// The fixed, build-time description of the program that the framework is built from.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plinkard::fw {

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

struct LogicalPosition {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPosition&) const = default;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color&) const = default;
};

// Options of a window, declared in the context or created at run time.
struct WindowOptions {
  std::string label;
  std::string url = "index.html";  // a path of the app's own origin, query allowed
  std::string title;
  std::optional<LogicalSize> size;
  std::optional<LogicalSize> min_size;
  std::optional<LogicalSize> max_size;
  std::optional<LogicalPosition> position;
  std::optional<Color> background;
  bool visible = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;  // takes the focus when shown
  bool focusable = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop = true;
  bool zoom_hotkeys = false;
};

// One file of the embedded interface, Brotli-compressed.
struct Asset {
  std::string_view path;  // key without the leading slash, e.g. "index.html"
  std::string_view mime;
  std::span<const std::uint8_t> brotli;
  std::size_t size = 0;  // decompressed bytes
};

struct AssetTable {
  std::span<const Asset> entries;
  // 'sha256-...' sources of every script module, for the script-src directive.
  std::vector<std::string> script_hashes;

  // The generated table's own exact lookup (a perfect hash), when it has one.
  const Asset* (*lookup)(std::string_view path) = nullptr;

  const Asset* find(std::string_view path) const {
    if (lookup) return lookup(path);
    for (const Asset& a : entries)
      if (a.path == path) return &a;
    return nullptr;
  }
};

// Which built-in framework commands ("plugin:window|minimize") each window may call.
struct AccessTable {
  std::map<std::string, std::set<std::string>, std::less<>> grants;  // command -> labels

  bool allows(std::string_view command, std::string_view label) const {
    auto it = grants.find(command);
    return it != grants.end() && it->second.count(std::string(label)) > 0;
  }
};

struct Context {
  std::optional<std::string> product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string description;
  std::vector<WindowOptions> windows;  // created at start-up, in order
  std::string security_policy;         // without script-src; the backend adds it
  AssetTable assets;
  AccessTable access;
  std::optional<std::vector<std::uint8_t>> default_icon_png;
  // A fixed browser runtime folder relative to the executable, when configured.
  std::optional<std::string> fixed_runtime_path;
};

}  // namespace plinkard::fw
