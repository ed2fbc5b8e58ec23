// The built-in commands the interface uses: events, window queries and requests, app facts.
#include "app.hpp"

#include "plinkard/framework/json_limit.hpp"

namespace plinkard::fw::gtk::detail {

// The built-in commands the interface uses; the access table was checked already.
bool GtkApp::builtin(Invocation& inv) {
  // The prefix is cut off by length without being compared, so the caller must pass a command that
  // starts with "plugin:". With "plugin:window|title" the name becomes "window|title", and the
  // part after the bar is what an error answer quotes.
  const std::string name = inv.command.substr(std::string_view("plugin:").size());
  // Text that does not parse, and JSON that is not an object, both end up as an empty object. The
  // lookups below can then use find() freely, and a missing argument is reported by its key.
  Json args = parse_json_limited<Json>(inv.args_json).value_or(Json::object());
  if (!args.is_object()) args = Json::object();
  auto text_arg = [&](const char* key) -> std::optional<std::string> {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // A rejected call still counts as handled, so this returns true and a branch can end with
  // "return bad(key)". A false result from this function means that the name is unknown here.
  auto bad = [&](const std::string& key) {
    inv.answer.reject("invalid args `" + key + "` for command `" + name.substr(name.find('|') + 1) + "`");
    return true;
  };
  // Null when the calling window has already gone. Listening needs a window and checks for that;
  // emitting and the app facts work without one.
  auto caller = find(inv.window_label);

  if (name == "event|listen" || name == "event|unlisten") {
    auto event = text_arg("event");
    if (!event || event->empty()) return bad("event");
    // The id goes in as "handler", comes back as the answer, and is handed in again as "eventId".
    // Listening with handler 7 resolves to 7, and unlistening with eventId 7 removes that entry.
    const char* key = name == "event|listen" ? "handler" : "eventId";
    auto it = args.find(key);
    // A negative number, a fraction or a string is turned away here, because the conversion to an
    // unsigned 64-bit id below would not report it.
    if (it == args.end() || !it->is_number_unsigned()) return bad(key);
    std::uint64_t id = it->get<std::uint64_t>();
    if (!caller) return void(inv.answer.reject(kGone)), true;
    if (name == "event|listen") {
      caller->add_listener(*event, id);
      inv.answer.resolve(id);
    } else {
      caller->remove_listener(*event, id);
      inv.answer.resolve(nullptr);
    }
    return true;
  }
  if (name == "event|emit" || name == "event|emit_to") {
    auto event = text_arg("event");
    if (!event || event->empty()) return bad("event");
    Json payload = args.contains("payload") ? args["payload"] : Json(nullptr);
    // Left empty, the target means a broadcast. For emit_to it may be written as "main" or as
    // {"label": "main"}; other shapes are rejected.
    std::optional<std::string> target;
    if (name == "event|emit_to") {
      auto it = args.find("target");
      if (it != args.end() && it->is_string()) target = it->get<std::string>();
      else if (it != args.end() && it->is_object() && it->contains("label") && (*it)["label"].is_string())
        target = (*it)["label"].get<std::string>();
      else return bad("target");
    }
    // The loop runs over a copy of the window list, so the list's lock is not held while scripts
    // are sent. Each window's status is dropped: one that is closing does not fail the call, and a
    // label without a window still resolves to null.
    for (auto& w : windows())
      if (!target || w->label() == *target) (void)w->emit(*event, payload);
    inv.answer.resolve(nullptr);
    return true;
  }
  if (name.rfind("window|", 0) == 0) {
    std::string op = name.substr(7);
    // The calling window is the default. An explicit label replaces it even when no such window
    // exists, so a wrong label is answered with an error and does not fall back to the caller.
    std::shared_ptr<GtkWin> w = caller;
    if (auto label = text_arg("label")) w = find(*label);
    auto answer_status = [&](const Status& s) {
      if (s) inv.answer.resolve(nullptr);
      else inv.answer.reject(s.error());
    };
    auto answer = [&](auto r, auto to) {
      if (r) inv.answer.resolve(to(*r));
      else inv.answer.reject(r.error());
    };
    auto same = [](const auto& v) { return Json(v); };
    auto geo = [](const auto& v) { return to_json(v); };
    // These three concern the application and not a window, so they are answered before the null
    // check on the window.
    if (op == "available_monitors" || op == "primary_monitor" || op == "get_all_windows") {
      if (op == "get_all_windows") {
        Json labels = Json::array();
        for (auto& x : windows()) labels.push_back(x->label());
        inv.answer.resolve(labels);
      } else if (op == "available_monitors") {
        Json list = Json::array();
        for (auto& m : monitors()) list.push_back(to_json(m));
        inv.answer.resolve(list);
      } else {
        auto m = primary_monitor();
        inv.answer.resolve(m && m->has_value() ? to_json(**m) : Json(nullptr));
      }
      return true;
    }
    if (!w) return void(inv.answer.reject(kGone)), true;
    // One copy under the window's lock serves the title, the flags and the scale used below, so
    // they belong to the same moment.
    Cache c = w->snapshot();
    if (op == "close") {
      // Later, not inside the page's own call: the view may go away.
      std::weak_ptr<GtkWin> weak = w;
      answer_status(post_to_main([weak] {
        if (auto x = weak.lock()) (void)x->close();
      }));
    } else if (op == "minimize") answer_status(w->minimize());
    else if (op == "toggle_maximize" || op == "internal_toggle_maximize")
      answer_status(c.maximized ? w->unmaximize() : w->maximize());
    else if (op == "start_dragging") answer_status(w->start_dragging());
    else if (op == "is_visible") answer(w->is_visible(), same);
    else if (op == "is_minimized") answer(w->is_minimized(), same);
    else if (op == "is_maximized") answer(w->is_maximized(), same);
    else if (op == "is_focused") answer(w->is_focused(), same);
    else if (op == "is_fullscreen") answer(w->is_fullscreen(), same);
    else if (op == "inner_size") answer(w->inner_size(), geo);
    else if (op == "outer_size") answer(w->outer_size(), geo);
    else if (op == "inner_position") answer(w->inner_position(), geo);
    else if (op == "outer_position") answer(w->outer_position(), geo);
    else if (op == "scale_factor") answer(w->scale_factor(), same);
    else if (op == "current_monitor") {
      auto m = w->current_monitor();
      if (!m) inv.answer.reject(m.error());
      else inv.answer.resolve(m->has_value() ? to_json(**m) : Json(nullptr));
    } else if (op == "title") inv.answer.resolve(c.title);
    else if (op == "is_decorated") inv.answer.resolve(c.decorated);
    else if (op == "is_resizable") inv.answer.resolve(c.resizable);
    else if (op == "is_always_on_top") inv.answer.resolve(c.above);
    else if (op == "is_closable") inv.answer.resolve(w->options().closable);
    else if (op == "is_maximizable") inv.answer.resolve(w->options().maximizable);
    else if (op == "is_minimizable") inv.answer.resolve(w->options().minimizable);
    else if (op == "is_enabled") inv.answer.resolve(true);
    else if (op == "theme") {
      gboolean dark = FALSE;
      g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
      inv.answer.resolve(dark ? "dark" : "light");
    } else if (op == "cursor_position") {
      GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
      GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
      int x = 0, y = 0;
      if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
      inv.answer.resolve(to_json(PhysicalPosition{x * c.scale, y * c.scale}));
    } else return false;
    return true;
  }
  if (name == "app|version") return void(inv.answer.resolve(config_.context.version)), true;
  if (name == "app|name")
    return void(inv.answer.resolve(config_.context.product_name.value_or(config_.context.package_name))), true;
  if (name == "app|identifier") return void(inv.answer.resolve(config_.context.identifier)), true;
  if (name == "app|supports_multiple_windows") return void(inv.answer.resolve(true)), true;
  return false;
}

}  // namespace plinkard::fw::gtk::detail
