// The on-demand surfaces (mini player and quick controls), their placement,
// visibility bookkeeping and the "surface_window" actions of their pages.
#include <algorithm>
#include <cmath>
#include <limits>

#include "internal.hpp"
#include "plinkard/framework/saturate.hpp"

namespace plinkard::surfaces {

using namespace std::chrono_literals;

namespace {

constexpr auto kHiddenLimit = 12s;
constexpr const char* kUnsupported = "Unsupported surface action";
constexpr const char* kClosing = "Plinkard is closing";
constexpr const char* kMiniUnavailable = "Mini player unavailable";
constexpr const char* kPinUnavailable = "Mini player pin unavailable";
constexpr const char* kGone = "The window no longer exists.";

std::uint32_t to_u32(double v) {
  // NaN and negative values become 0, and large ones stop at the maximum, because converting a
  // double outside the integer's range is undefined in C++.
  if (std::isnan(v) || v <= 0) return 0;
  v = std::round(v);
  if (v >= 4294967295.0) return 4294967295u;
  return std::uint32_t(v);
}

bool contains(const fw::PhysicalPosition& at, const fw::PhysicalSize& size, double x, double y) {
  // The right and bottom edges are exclusive: a monitor at 0 with width 1920 holds 1919.5 but not
  // 1920, so a point on a shared border belongs to one monitor only. The sums are made in double
  // and cannot overflow.
  return x >= at.x && y >= at.y && x < double(at.x) + size.width && y < double(at.y) + size.height;
}

// Builds the window hidden, so that it can be placed before it is seen. The mini player starts in
// its remembered shade and pin state: an unreadable shade counts as unfolded, and an unknown or
// unreadable pin as pinned. The generation goes into the page's address, so that the page can name
// its instance in later actions.
fw::WindowOptions surface_options(AppHandle& app, const std::string& label, std::uint64_t generation) {
  auto& s = app.state<Surfaces>();
  fw::WindowOptions o;
  o.label = label;
  o.url = "index.html?surface=" + label;
  o.visible = false;
  o.decorations = false;
  o.transparent = true;
  o.skip_taskbar = true;
  if (label == "mini") {
    bool shaded = false;
    if (auto g = s.shade.lock()) shaded = (*g)->shaded;
    bool pinned = true;
    if (auto g = s.pin.lock()) pinned = **g != kPinOff;
    o.url += "&miniGeneration=" + std::to_string(generation);
    o.title = detail::product_name(app) + " Mini Player";
    o.size = fw::LogicalSize{480, shaded ? 104.0 : 390.0};
    o.min_size = fw::LogicalSize{260, shaded ? 104.0 : 320.0};
    o.resizable = true;
    o.shadow = false;
    o.always_on_top = pinned;
  } else if (label == "tray") {
    o.title = detail::product_name(app) + " Quick Controls";
    o.size = fw::LogicalSize{380, 570};
    o.min_size = fw::LogicalSize{320, 300};
    o.resizable = false;
    o.shadow = true;
    o.always_on_top = true;
  } else {
    o.title = detail::product_name(app);
  }
  return o;
}

// Places the window near the anchor (or the work area's bottom-right corner),
// inside the work area, then shows it.
Status place_and_show(AppHandle& app, const fw::WindowPtr& window, std::optional<Anchor> anchor) {
  auto monitors = app.available_monitors();
  if (!monitors) return fw::error(monitors.error());
  std::optional<fw::Monitor> chosen;
  if (anchor)
    for (const auto& m : *monitors)
      if (contains(m.position, m.size, anchor->x, anchor->y)) {
        chosen = m;
        break;
      }
  // The monitor under the anchor comes first, then the window's current one, then the first in the
  // list. With none at all, the window is shown wherever it stands.
  if (!chosen) {
    auto current = window->current_monitor();
    if (current && current->has_value()) chosen = **current;
  }
  if (!chosen && !monitors->empty()) chosen = monitors->front();
  if (!chosen) return set_surface_visible(app, *window, true);

  const double s = chosen->scale_factor;
  const auto& wa = chosen->work_area;
  // The inner size: the outer one grows with the shadow, and reading it back
  // would shrink the panel a little on every opening.
  auto size = window->inner_size();
  if (!size) return fw::error(size.error());
  const double w = size->width, h = size->height;
  // Despite the names, these are the final sizes: the window's own, cut to the work area less a
  // margin of 16 units, but with a floor of 260 by 300. At scale 1, a 380 wide window stays 380 on
  // a 1920 wide area and becomes 284 on a 300 wide one.
  double max_w = std::min(std::max(260 * s, double(wa.size.width) - 16 * s), w);
  double max_h = std::min(std::max(300 * s, double(wa.size.height) - 16 * s), h);
  if (w > max_w || h > max_h) {
    Status st = window->set_size(fw::PhysicalSize{to_u32(max_w), to_u32(max_h)});
    if (!st) return st;
  }
  const double left = wa.position.x, top = wa.position.y;
  const double right = left + wa.size.width, bottom = top + wa.size.height;
  const double ax = anchor ? anchor->x : right, ay = anchor ? anchor->y : bottom;
  // Example at scale 1: a 380 by 570 window, no anchor, work area 1920 by 1040 at the origin. x
  // would be 1558 but is held to 1532, 8 pixels from the edge, and y is 458. The upper bound is
  // applied last and never falls below the area's own left or top, so a window too large for the
  // area starts at that corner.
  double x = std::min(std::max(ax - max_w + 18 * s, left + 8), std::max(right - max_w - 8, left));
  double y = std::min(std::max(ay - max_h - 12 * s, top + 8), std::max(bottom - max_h - 8, top));
  Status st = window->set_position(fw::PhysicalPosition{fw::round_i32(x), fw::round_i32(y)});
  if (!st) return st;
  return set_surface_visible(app, *window, true);
}

// A new mini window goes back where the last one was retired, when that
// point is still on a monitor; the placement is used once.
std::optional<Status> restore_mini_placement(AppHandle& app, const fw::WindowPtr& window) {
  std::optional<MiniPlacement> saved;
  // The slot is emptied even when the point turns out to be on no monitor. Returning nothing sends
  // open_surface on to the usual placement, while a returned status, error included, is final.
  if (auto g = app.state<Surfaces>().saved_mini_placement.lock()) saved = std::exchange(**g, std::nullopt);
  if (!saved) return std::nullopt;
  auto monitors = app.available_monitors();
  if (!monitors) return std::nullopt;
  for (const auto& m : *monitors) {
    const auto& wa = m.work_area;
    if (!contains(wa.position, wa.size, saved->x, saved->y)) continue;
    std::uint32_t w = std::min(saved->width, wa.size.width), h = std::min(saved->height, wa.size.height);
    // Only the right and bottom need a limit, since the saved point is already inside the area.
    // With an area from 0 to 1920, a saved x of 1700 and a width of 480 give 1440.
    std::int64_t x = std::min<std::int64_t>(saved->x, std::int64_t(wa.position.x) + wa.size.width - w);
    std::int64_t y = std::min<std::int64_t>(saved->y, std::int64_t(wa.position.y) + wa.size.height - h);
    Status st = window->set_size(fw::PhysicalSize{w, h});
    if (!st) return st;
    st = window->set_position(fw::PhysicalPosition{std::int32_t(x), std::int32_t(y)});
    if (!st) return st;
    return set_surface_visible(app, *window, true);
  }
  return std::nullopt;
}

Result<Json> status_of(AppHandle& app, const std::string& label, const fw::WindowPtr& window) {
  bool visible = true;
  if (window) {
    auto v = window->is_visible();
    // An absent window or a failed query counts as visible. For the main window, being minimised
    // counts as not visible.
    visible = v ? *v : true;
    if (label == "main" && visible) {
      auto m = window->is_minimized();
      if (m && *m) visible = false;
    }
  }
  bool shaded = false;
  if (label == "mini") {
    if (auto g = app.state<Surfaces>().shade.lock()) shaded = (*g)->shaded;
  }
  Json out{{"visible", visible}, {"shaded", shaded}};
  if (label == "mini") {
    auto pin = app.state<Surfaces>().pin.lock();
    if (!pin) return fw::error(kPinUnavailable);
    auto actual = window ? window->is_always_on_top() : Result<bool>(fw::error(kGone));
    // What the window reports takes precedence over the stored pin, which serves when there is no
    // window or the query fails.
    out["pinned"] = actual ? *actual : **pin != kPinOff;
  }
  return out;
}

Result<Json> as_null(const Status& s) {
  if (!s) return fw::error(s.error());
  return Json(nullptr);
}

// While the page has unsaved work, the timer that follows hiding is stopped and earlier checkpoint
// marks are cleared. When the work is done and the window is still hidden, the timer resumes with
// what remains of the 12 seconds counted from the hide, not with a new limit.
Result<Json> mini_draft(AppHandle& app, bool enabled) {
  auto& s = app.state<Surfaces>();
  s.mini_draft.store(enabled);
  if (enabled) {
    auto cp = s.mini_checkpoint.lock();
    if (!cp) return fw::error("Mini checkpoint unavailable");
    (*cp)->pending_hidden_since.reset();
    (*cp)->acknowledged_hidden_since.reset();
    cancel_slot(app, kSlotMini);
    return Json(nullptr);
  }
  auto v = s.mini_visibility.lock();
  if (!v) return fw::error("Mini visibility unavailable");
  if ((*v)->hidden_since) arm_slot(app, kSlotMini, detail::remaining(app, *(*v)->hidden_since, kHiddenLimit));
  return Json(nullptr);
}

Result<Json> mini_saved(AppHandle& app, const std::string& ticket) {
  auto& s = app.state<Surfaces>();
  // The visibility lock is taken before the checkpoint lock, in the same order as in
  // set_surface_visible. Reversing it in one place could deadlock the two.
  auto v = s.mini_visibility.lock();
  if (!v) return fw::error("Mini visibility unavailable");
  const auto since = (*v)->hidden_since;
  if (s.mini_draft.load()) return Json(nullptr);
  auto cp = s.mini_checkpoint.lock();
  if (!cp) return fw::error("Mini checkpoint unavailable");
  // The confirmation counts only for the newest ticket and for the hiding it was issued in. If the
  // window was shown and hidden again, `since` differs and the call has no effect, though it still
  // returns null and not an error.
  if (since && (*cp)->pending_hidden_since == since && ticket == std::to_string((*cp)->ticket_counter)) {
    (*cp)->pending_hidden_since.reset();
    (*cp)->acknowledged_hidden_since = since;
    // Zero delay: once the page has saved, there is no reason to sit out the rest of the limit.
    arm_slot(app, kSlotMini, fw::Clock::duration::zero());
  }
  return Json(nullptr);
}

}  // namespace

// Opens a surface, or shows the one that exists. The transition lock is held to the end, so that
// opening cannot interleave with the mini player's own actions, which take the same lock.
Status open_surface(AppHandle& app, const std::string& label, std::optional<std::uint64_t> expected_revision,
                    std::optional<Anchor> anchor) {
  auto transition = detail::take_transition(app);
  if (!transition) return fw::error("Window creation unavailable");
  if (is_quitting(app)) return fw::error(kClosing);
  const bool mini = label == "mini";
  std::uint64_t revision = 0;
  if (mini) {
    auto r = policy_revision_if_enabled(app);
    if (!r) return fw::error(r.error());
    revision = *r;
    // The mini player's caller must name the preference revision it acted on; a missing or
    // outdated one is refused, so an old request cannot reopen a player that was switched off
    // since.
    if (!expected_revision || *expected_revision != revision) return fw::error("Mini preference changed");
  }
  if (!may_open(app, label)) return fw::error("This player is closing. Open it again in a moment.");

  fw::WindowPtr window = app.get_window(label);
  const bool fresh = !window;
  std::uint64_t generation = 0;
  if (mini) {
    auto g = claim_instance(app, revision, fresh);
    if (!g) return fw::error(g.error());
    generation = *g;
    if (fresh) app.state<Surfaces>().mini_draft.store(false);
  }
  if (fresh) {
    auto built = app.create_window(surface_options(app, label, generation));
    if (!built) {
      // The instance was claimed before the window existed, so a failed creation has to give it
      // back.
      if (mini) release_instance(app);
      return fw::error(built.error());
    }
    window = *built;
  }

  if (mini) {
    // The preference may have changed while the window was being created. The window is then not
    // shown, and its slot is set to run at once.
    if (!mini_allowed(app)) {
      arm_slot(app, kSlotMini, fw::Clock::duration::zero());
      return fw::error("Mini preference changed");
    }
    // An existing mini player stays where the user left it.
    if (!fresh) return set_surface_visible(app, *window, true);
    auto& hooks = app.state<Surfaces>().hooks;
    if (hooks.install_borderless_subclass) hooks.install_borderless_subclass(app, window);
    if (auto placed = restore_mini_placement(app, window)) return *placed;
    return place_and_show(app, window, anchor);
  }
  // The tray panel is placed again on each opening, because its anchor can differ; other windows
  // are placed only when new.
  if (label == "tray" || fresh) return place_and_show(app, window, anchor);
  return set_surface_visible(app, *window, true);
}

// The window call comes first, and the bookkeeping follows only if it succeeded, so a failed show
// or hide leaves the timers as they were. Showing cancels the surface's slot; hiding notes the
// time and arms the slot for 12 seconds.
Status set_surface_visible(AppHandle& app, fw::Window& window, bool visible) {
  const std::string label = window.label();
  const bool mini = label == "mini";
  if (visible) {
    if (is_quitting(app)) return fw::error(kClosing);
    if (mini && !mini_allowed(app)) return fw::error(kMiniUnavailable);
    Status st = window.show();
    if (st) st = window.unminimize();
    if (st) st = window.set_focus();
    if (!st) return st;
  } else {
    Status st = window.hide();
    if (!st) return st;
    if (mini) mini_hidden(app);
  }

  auto& s = app.state<Surfaces>();
  const int slot = mini ? kSlotMini : kSlotTray;
  if (auto v = (mini ? s.mini_visibility : s.tray_visibility).lock()) {
    (*v)->hidden_since = visible ? std::nullopt : std::optional<Instant>(app.clock().now());
    if (mini) {
      // A confirmation from an earlier hiding must not count for the next one, so both marks are
      // cleared on every change of visibility.
      if (auto cp = s.mini_checkpoint.lock()) {
        (*cp)->pending_hidden_since.reset();
        (*cp)->acknowledged_hidden_since.reset();
      }
    }
    if (visible) cancel_slot(app, slot);
    else arm_slot(app, slot, kHiddenLimit);
  }
  (void)window.emit("surface-visible", visible);
  return {};
}

void route_from_surface(AppHandle& app, const std::string& destination) {
  // A failed hide is ignored: the request for the main window matters more.
  if (auto tray = app.get_window("tray")) (void)set_surface_visible(app, *tray, false);
  request_main(app, destination);
}

namespace {
// Both ways of asking, the direct call and the stored check, go through here and so cannot
// disagree.
bool wants_frames(const Owner& owner, Mini& mini, Surfaces& surfaces) {
  if (!mini_allowed_with(owner, mini)) return false;
  // A shade that cannot be read does not keep the frames away.
  return !surfaces.shade.read([](const Shade& s) { return s.shaded; }).value_or(false);
}
}  // namespace

bool mini_wants_frames(AppHandle& app) {
  return wants_frames(app.state<Owner>(), app.state<Mini>(), app.state<Surfaces>());
}

std::function<bool(AppHandle&)> mini_frames_check(AppHandle& app) {
  // Shares ownership of the three states, so the returned function stays usable without looking
  // them up again; the app it is passed is not used.
  return [owner = app.shared_state<Owner>(), mini = app.shared_state<Mini>(),
          surfaces = app.shared_state<Surfaces>()](AppHandle&) { return wants_frames(*owner, *mini, *surfaces); };
}

void seed_pin_state(AppHandle& app, bool pinned) {
  if (auto g = app.state<Surfaces>().pin.lock())
    if (**g == kPinUnknown) **g = pinned ? kPinOn : kPinOff;
}

void record_tray_focus_loss(AppHandle& app) {
  if (auto g = app.state<Surfaces>().tray_focus_loss.lock()) **g = app.clock().now();
}

std::optional<Instant> tray_focus_loss(AppHandle& app) {
  auto g = app.state<Surfaces>().tray_focus_loss.lock();
  return g ? **g : std::nullopt;
}

Result<Json> surface_window_action(AppHandle& app, const commands::SurfaceWindowArgs& a) {
  const std::string& caller = a.label;
  const bool from_mini = caller == "mini", from_tray = caller == "tray";
  if (caller != "main" && !from_mini && !from_tray) return fw::error(commands::kUnavailableFromWindow);

  // The mini player's own actions are ordered with opening and retiring, and
  // only the current instance may act.
  std::optional<fw::PoisonGuard<std::monostate>> transition;
  // The lock lives in the function's scope and thus covers the whole action. The generation is
  // checked under it, so a page left over from an earlier instance is refused before any action
  // runs.
  if (from_mini) {
    if (auto t = detail::take_transition(app)) transition.emplace(std::move(*t));
    else return fw::error(kMiniUnavailable);
    auto g = check_generation(app, a.mini_generation);
    if (!g) return fw::error(g.error());
  }
  fw::WindowPtr window = app.get_window(caller);
  const std::string& action = a.action;

  if (action == "pin" && from_mini) {
    if (!a.enabled) return fw::error("Missing pin state");
    auto& pin = app.state<Surfaces>().pin;
    // Tested before the window is touched, so that the pin is not changed on screen when it could
    // not be recorded.
    if (pin.is_poisoned()) return fw::error(kPinUnavailable);
    if (!mini_allowed(app)) return fw::error(kMiniUnavailable);
    if (!window) return fw::error(kGone);
    // The pin lock is not held across the window call; the transition lock
    // already orders the mini player's actions.
    Status st = window->set_always_on_top(*a.enabled);
    if (!st) return fw::error(st.error());
    auto g = pin.lock();
    if (!g) return fw::error(kPinUnavailable);
    **g = *a.enabled ? kPinOn : kPinOff;
    return Json(nullptr);
  }
  if (action == "shade" && from_mini) {
    if (!a.enabled) return fw::error("Missing windowshade state");
    auto& hook = app.state<Surfaces>().hooks.set_mini_shade;
    if (!hook) return fw::error(kNotBuiltText);
    if (!window) return fw::error(kGone);
    return as_null(hook(app, *window, *a.enabled));
  }
  if (action == "shape" && from_mini) {
    if (!a.shape) return fw::error("Missing mini player shape");
    auto& hook = app.state<Surfaces>().hooks.apply_mini_shape;
    if (!hook) return fw::error(kNotBuiltText);
    if (!window) return fw::error(kGone);
    return as_null(hook(app, *window, *a.shape));
  }
  if (action == "drag" && from_mini) {
    if (!window) return fw::error(kGone);
    return as_null(window->start_dragging());
  }
  if (action == "dismiss" && (from_mini || from_tray)) {
    if (!window) return fw::error(kGone);
    return as_null(set_surface_visible(app, *window, false));
  }
  if (action == "quit" && from_tray) {
    route_from_surface(app, "quit");
    return Json(nullptr);
  }
  if (action == "open") {
    // The mini player uses destination names of its own, so the main page can tell where the
    // request came from.
    route_from_surface(app, from_mini ? "mini-home" : "home");
    return Json(nullptr);
  }
  if (action == "settings") {
    route_from_surface(app, from_mini ? "mini-settings" : "settings");
    return Json(nullptr);
  }
  if (action == "player") {
    route_from_surface(app, "player");
    return Json(nullptr);
  }
  if (action == "status") return status_of(app, caller, window);
  if (action == "mini-draft" && from_mini) {
    if (!a.enabled) return fw::error("Missing save status");
    return mini_draft(app, *a.enabled);
  }
  if (action == "mini-saved" && from_mini) {
    if (!a.ticket) return fw::error("Missing checkpoint");
    return mini_saved(app, *a.ticket);
  }
  // A known action sent by a caller that may not use it ends here too, just like an unknown one.
  return fw::error(kUnsupported);
}

}  // namespace plinkard::surfaces
