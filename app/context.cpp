/*
 * Builds the fixed description of the program that the framework receives: identity, one window,
 * content policy, access table, assets and icon. build_context gathers these from the local
 * helpers and from the generated asset and icon functions. Two further functions work on the same
 * data: serve_asset maps a request path to an embedded file, and full_security_policy joins the
 * stored base policy with the script hashes kept in the context.
 */
#include "plinkard/app/context.hpp"

#include <array>
#include <initializer_list>

#include "plinkard/app/assets.hpp"
#include "plinkard/app/icon.hpp"

namespace plinkard::app {
namespace {

// Adds every label to each command's entry, so repeated calls for one plugin accumulate and none
// replaces an earlier grant.
void grant(fw::AccessTable& table, std::string_view plugin, std::initializer_list<std::string_view> commands,
           std::initializer_list<std::string_view> labels) {
  for (std::string_view command : commands) {
    // The key has the form "plugin:<plugin>|<command>", so plugin "event" with command "emit"
    // gives "plugin:event|emit".
    std::string name = "plugin:";
    name.append(plugin).append("|").append(command);
    // Indexing creates the entry on first use and finds it again on later calls.
    auto& allowed = table.grants[name];
    for (std::string_view label : labels) allowed.emplace(label);
  }
}

fw::AccessTable access_table() {
  fw::AccessTable table;
  // A named list keeps its backing array alive until the function returns, so each call below can
  // share it.
  const auto main = {std::string_view("main")};
  grant(table, "app",
        {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
         "framework_version", "version"},
        main);
  grant(table, "event", {"emit", "emit_to"}, main);
  // Every window listens to the shell's events; only main may emit.
  grant(table, "event", {"listen", "unlisten"}, {"main", "mini", "tray", "toast"});
  grant(table, "image", {"from_bytes", "from_path", "new", "rgba", "size"}, main);
  grant(table, "menu",
        {"append",
         "create_default",
         "get",
         "insert",
         "is_checked",
         "is_enabled",
         "items",
         "new",
         "popup",
         "prepend",
         "remove",
         "remove_at",
         "set_accelerator",
         "set_as_app_menu",
         "set_as_help_menu_for_nsapp",
         "set_as_window_menu",
         "set_as_windows_menu_for_nsapp",
         "set_checked",
         "set_enabled",
         "set_icon",
         "set_text",
         "text"},
        main);
  grant(table, "path",
        {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}, main);
  grant(table, "resources", {"close"}, main);
  grant(table, "tray",
        {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
         "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
        main);
  grant(table, "webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}, main);
  grant(table, "window",
        {"activity_name",
         "available_monitors",
         "current_monitor",
         "cursor_position",
         "get_all_windows",
         "inner_position",
         "inner_size",
         "is_always_on_top",
         "is_closable",
         "is_decorated",
         "is_enabled",
         "is_focused",
         "is_fullscreen",
         "is_maximizable",
         "is_maximized",
         "is_minimizable",
         "is_minimized",
         "is_resizable",
         "is_visible",
         "monitor_from_point",
         "outer_position",
         "outer_size",
         "primary_monitor",
         "scale_factor",
         "scene_identifier",
         "theme",
         "title",
         "internal_toggle_maximize",
         "close",
         "minimize",
         "start_dragging",
         "toggle_maximize"},
        main);
  return table;
}

fw::WindowOptions main_window() {
  fw::WindowOptions w;
  w.label = "main";
  w.url = "index.html";
  w.title = "Plinkard";
  w.size = fw::LogicalSize{1440, 940};
  w.min_size = fw::LogicalSize{720, 600};
  w.background = fw::Color{14, 16, 21, 255};
  w.visible = false;  // the launch logic shows it
  // With decorations off, the page can still move, minimize, maximize and close the window through
  // the window commands granted to "main" above.
  w.decorations = false;
  w.shadow = false;
  w.transparent = false;
  w.resizable = w.maximizable = w.minimizable = w.closable = true;
  w.focus = w.focusable = true;
  w.center = w.fullscreen = w.maximized = false;
  w.always_on_top = w.always_on_bottom = w.skip_taskbar = w.content_protected = false;
  w.drag_drop = true;
  w.zoom_hotkeys = false;
  return w;
}

}  // namespace

const fw::Asset* serve_asset(std::string_view path) {
  // The query or fragment must go first, since table keys are exact: "/assets/a.js?v=1" becomes
  // "/assets/a.js", then "assets/a.js" once the leading slashes are dropped.
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // "/", "" and "/?x" all end up empty here and go straight to the application page.
  if (!path.empty()) {
    if (const fw::Asset* asset = find_asset(path)) return asset;
  }
  // An unknown path gets the page too, so a misspelt script name yields HTML and not a null
  // result.
  return find_asset("index.html");
}

fw::Context build_context() {
  fw::Context c;
  c.product_name = "Plinkard";
  c.version = "1.0.1";
  c.identifier = "com.quorvane.v2";
  c.package_name = "quorvane-v2";
  c.description = "Plinkard, an independent Windows companion for Spotify";
  c.windows.push_back(main_window());
  c.security_policy = std::string(kSecurityPolicy);
  c.assets.entries = asset_entries();
  // This is the exact lookup, without the page fallback or path trimming of serve_asset.
  c.assets.lookup = &find_asset;
  c.assets.script_hashes = script_hashes();
  c.access = access_table();
  const std::span<const std::uint8_t> icon = icon_png();
  // Copies the bytes, so the context owns its icon independently of the span.
  c.default_icon_png = std::vector<std::uint8_t>(icon.begin(), icon.end());
  return c;
}

std::string full_security_policy(const fw::Context& context) {
  std::string policy = context.security_policy;
  // The base policy has no trailing semicolon, hence the leading one here. It must not gain a
  // script-src of its own: browsers keep the first of two equal directives and would ignore this
  // one with its hashes.
  policy += "; script-src 'self'";
  for (const std::string& hash : context.assets.script_hashes) policy.append(" ").append(hash);
  return policy;
}

}  // namespace plinkard::app
