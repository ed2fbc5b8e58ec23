/*
 * Saves the main window's geometry as JSON and works out where to put the window when it is
 * restored. Sizes are stored in logical units and positions in physical pixels, with the monitor's
 * origin and scale beside them, so that place() can map them onto the chosen monitor and clamp the
 * result to its work area. A geometry file that fails a check counts as absent, and the configured
 * size is used instead. restore_window_state and keep_in_work_area share one flag that tells when
 * the window has left the maximised state.
 */
#include "plinkard/surfaces/window_state.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "plinkard/commands/args.hpp"
#include "plinkard/framework/saturate.hpp"
#include "plinkard/os/os.hpp"

namespace plinkard::surfaces {

namespace {

constexpr std::size_t kMaxFileBytes = 4096;
constexpr const char* kGeometryFile = "window-v1.json";
constexpr const char* kRememberFile = "remember-monitor.json";

// Whether the main window was maximised at its last resize.
std::atomic<bool> g_was_maximized{false};

// The test is written as !(v > 0) so that NaN also gives 0; casting NaN or an out-of-range double
// to an integer would be undefined.
std::uint32_t saturate_u32(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return std::uint32_t(v);
}

// min() over the terms that are numbers.
double min_skipping_nan(std::initializer_list<double> terms) {
  // Starts as NaN so the first real number replaces it: {1440, NaN, 1280} gives 1280. The result
  // is NaN only when no term is a number.
  double out = std::numeric_limits<double>::quiet_NaN();
  for (double t : terms)
    if (!std::isnan(t)) out = std::isnan(out) ? t : std::min(out, t);
  return out;
}

std::int32_t clamp_axis(std::int32_t v, std::int32_t lo, std::int64_t span, std::int64_t size) {
  // Summed in 64 bits so that lo + span cannot overflow. With lo 0, span 1920 and size 1440, hi is
  // 480, so a position of 600 becomes 480. std::clamp needs lo <= hi, hence the early return.
  std::int64_t hi = std::int64_t(lo) + span - size;
  if (hi < lo) return lo;  // larger than the work area: its left or top edge
  return std::int32_t(std::clamp<std::int64_t>(v, lo, hi));
}

bool contains(const fw::Monitor& m, double x, double y) {
  // The right and bottom edges are excluded, so a point on the border of two adjoining monitors
  // belongs to just one of them.
  return x >= m.position.x && y >= m.position.y && x < double(m.position.x) + m.size.width &&
         y < double(m.position.y) + m.size.height;
}

}  // namespace

// NaN fails these comparisons and is rejected too.
bool usable(const Geometry& g) { return g.width >= 720 && g.width <= 10000 && g.height >= 600 && g.height <= 10000; }

std::string write_geometry(const Geometry& g) {
  commands::OJson j = commands::OJson::object();
  j["width"] = g.width;
  j["height"] = g.height;
  j["x"] = g.x;
  j["y"] = g.y;
  j["maximized"] = g.maximized;
  // A monitor without a usable scale is no monitor to come back to.
  if (g.display && std::isfinite(g.display->scale) && g.display->scale > 0) {
    commands::OJson d = commands::OJson::object();
    d["name"] = g.display->name ? commands::OJson(*g.display->name) : commands::OJson(nullptr);
    d["x"] = g.display->x;
    d["y"] = g.display->y;
    d["scale"] = g.display->scale;
    j["display"] = d;
  } else {
    j["display"] = nullptr;
  }
  return j.dump();
}

std::optional<Geometry> read_geometry(const std::string& text) {
  auto parsed = commands::parse_checked(text);
  // A repeated key makes the whole file invalid, so no choice between its values is needed.
  if (parsed.syntax_error || !parsed.duplicates.empty() || !parsed.value.is_object()) return std::nullopt;
  const auto& v = parsed.value;
  auto i32 = [](const commands::OJson& n, std::int32_t& out) {
    // Coordinates must be written as integers: 10.0 is refused here, though width and height
    // accept it.
    if (!n.is_number_integer()) return false;
    auto i = n.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) return false;
    out = std::int32_t(i);
    return true;
  };
  Geometry g;
  auto w = v.find("width"), h = v.find("height"), x = v.find("x"), y = v.find("y"), m = v.find("maximized");
  if (w == v.end() || h == v.end() || x == v.end() || y == v.end() || m == v.end()) return std::nullopt;
  if (!w->is_number() || !h->is_number() || !m->is_boolean()) return std::nullopt;
  g.width = w->get<double>();
  g.height = h->get<double>();
  g.maximized = m->get<bool>();
  if (!i32(*x, g.x) || !i32(*y, g.y)) return std::nullopt;
  auto d = v.find("display");
  // A missing display and a null one mean the same. One that is present must have all four fields,
  // of which only the name may be null.
  if (d != v.end() && !d->is_null()) {
    if (!d->is_object()) return std::nullopt;
    Display disp;
    auto n = d->find("name"), dx = d->find("x"), dy = d->find("y"), s = d->find("scale");
    if (n == d->end() || dx == d->end() || dy == d->end() || s == d->end()) return std::nullopt;
    if (n->is_string()) disp.name = n->get<std::string>();
    else if (!n->is_null()) return std::nullopt;
    if (!i32(*dx, disp.x) || !i32(*dy, disp.y) || !s->is_number()) return std::nullopt;
    disp.scale = s->get<double>();
    g.display = disp;
  }
  return g;
}

std::optional<Geometry> load_geometry(const std::filesystem::path& dir) {
  auto text = os::read_file_limited(dir / kGeometryFile, kMaxFileBytes);
  if (!text) return std::nullopt;
  auto g = read_geometry(*text);
  // An unusable size discards the position and the maximised flag with it.
  if (!g || !usable(*g)) return std::nullopt;
  return g;
}

bool read_remember_monitor(const std::filesystem::path& dir) {
  auto text = os::read_file_limited(dir / kRememberFile, kMaxFileBytes);
  // Only the exact text "false" turns this off. A missing or unreadable file, or one with a
  // trailing newline, leaves it on.
  return !(text && *text == "false");
}

RestorePlacement place(const std::optional<Geometry>& saved, const fw::LogicalSize& configured,
                       bool configured_maximized, bool remember, const std::vector<fw::Monitor>& monitors,
                       const std::optional<fw::Monitor>& primary) {
  double width = saved ? saved->width : configured.width;
  double height = saved ? saved->height : configured.height;
  bool maximized = saved ? saved->maximized : configured_maximized;
  // A monitor is searched for only when `remember` holds, so clearing it here keeps the code below
  // from reading an empty `saved`.
  if (!saved) remember = false;

  const fw::Monitor* found = nullptr;
  bool by_centre = false;
  if (remember) {
    for (const auto& m : monitors) {
      // The saved name decides if there is one, otherwise the monitor's origin, otherwise the
      // window's centre. A name that matches nothing does not fall back to the origin.
      if (saved->display && saved->display->name) {
        if (m.name == *saved->display->name) found = &m;
      } else if (saved->display) {
        if (m.position == fw::PhysicalPosition{saved->display->x, saved->display->y}) found = &m;
      } else {
        // The saved size is logical, so it is scaled before halving: x 100, width 1440 and scale
        // 1.5 put the centre at 1180.
        double s = m.scale_factor;
        if (contains(m, saved->x + width * s / 2, saved->y + height * s / 2)) found = &m, by_centre = true;
      }
      if (found) break;
    }
  }
  RestorePlacement out;
  out.maximized = maximized;
  // With no monitor to measure against, size and position stay unset, and the caller must look at
  // `center` first.
  if (!found && !primary) {
    out.center = true;
    return out;
  }
  const fw::Monitor& target = found ? *found : *primary;
  double s = target.scale_factor;
  // On a 1920-pixel monitor at scale 1.5, a width of 1440 is cut to 1920 / 1.5 - 20 = 1260. The
  // 720 floor applies to that margin only; a narrower work area still wins.
  double lw = min_skipping_nan({width, std::max(target.size.width / s - 20, 720.0), target.work_area.size.width / s});
  double lh =
      min_skipping_nan({height, std::max(target.size.height / s - 60, 600.0), target.work_area.size.height / s});
  const auto& wa = target.work_area;
  fw::PhysicalPosition pos;
  if (!found) {
    // Centres in physical pixels: (1920 - 1.5 * 1260) / 2 puts the window 15 pixels from the work
    // area's left edge.
    pos.x = fw::truncate_i32(wa.position.x + std::trunc((double(wa.size.width) - s * lw) / 2));
    pos.y = fw::truncate_i32(wa.position.y + std::trunc((double(wa.size.height) - s * lh) / 2));
  } else if (!by_centre && saved->display) {
    // The offset from the old monitor's origin grows with the scale: 100 pixels at scale 1 become
    // 150 at scale 1.5. The ratio is used only once the saved scale proves finite and positive.
    double ratio = s / saved->display->scale;
    if (std::isfinite(saved->display->scale) && saved->display->scale > 0) {
      pos.x = fw::round_i32(target.position.x + (double(saved->x) - saved->display->x) * ratio);
      pos.y = fw::round_i32(target.position.y + (double(saved->y) - saved->display->y) * ratio);
    } else {
      pos = target.position;
    }
  } else {
    pos = {saved->x, saved->y};
  }
  // The size is fixed before the position is clamped, because the clamp needs the final size in
  // physical pixels.
  out.size = {saturate_u32(std::round(s * lw)), saturate_u32(std::round(s * lh))};
  pos.x = clamp_axis(pos.x, wa.position.x, wa.size.width, out.size.width);
  pos.y = clamp_axis(pos.y, wa.position.y, wa.size.height, out.size.height);
  out.position = pos;
  return out;
}

void save_window_state(fw::AppHandle& app, fw::Window& main) {
  auto visible = main.is_visible();
  auto full = main.is_fullscreen();
  auto minimized = main.is_minimized();
  // A hidden, minimised or full-screen window, or a failed query, leaves the previous file as it
  // is.
  if (!visible || !full || !minimized || !*visible || *full || *minimized) return;
  auto size = main.inner_size();
  auto pos = main.outer_position();
  auto scale = main.scale_factor();
  if (!size || !pos || !scale || !(*scale > 0)) return;
  std::filesystem::path dir = app.app_data_dir();
  Geometry g;
  g.width = size->width / *scale;
  g.height = size->height / *scale;
  g.x = pos->x;
  g.y = pos->y;
  auto maxed = main.is_maximized();
  g.maximized = maxed && *maxed;
  // An unnamed monitor is stored without a name, which makes place() match it by origin.
  if (auto m = main.current_monitor(); m && m->has_value()) {
    const fw::Monitor& mon = **m;
    g.display = Display{mon.name.empty() ? std::nullopt : std::optional<std::string>(mon.name), mon.position.x,
                        mon.position.y, mon.scale_factor};
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return;
  (void)os::replace_file(dir / kGeometryFile, write_geometry(g), "window-v1.tmp");
}

void restore_window_state(fw::AppHandle& app) {
  g_was_maximized.store(false);
  auto main = app.get_window("main");
  if (!main) return;
  std::filesystem::path dir = app.app_data_dir();
  auto saved = load_geometry(dir);
  fw::LogicalSize configured;
  bool configured_max = false;
  bool found_config = false;
  for (const auto& w : app.context().windows) {
    if (w.label == "main") {
      configured = w.size.value_or(fw::LogicalSize{800, 600});
      configured_max = w.maximized;
      found_config = true;
      break;
    }
  }
  // The configured size matters only without a saved geometry, so one of the two is enough to go
  // on.
  if (!saved && !found_config) return;
  bool remember = saved && read_remember_monitor(dir);
  std::vector<fw::Monitor> monitors;
  if (remember) {
    auto list = app.available_monitors();
    if (list) monitors = *list;
    else remember = false;
  }
  std::optional<fw::Monitor> primary;
  if (auto p = app.primary_monitor()) primary = *p;
  RestorePlacement pl = place(saved, configured, configured_max, remember, monitors, primary);
  if (pl.center) {
    (void)main->center();  // no monitor to place on: the window layer's own centring
  } else {
    (void)main->set_position(pl.position);
    (void)main->set_size(pl.size);
  }
  // Maximising comes last, so the normal position and size are already set when it happens.
  if (pl.maximized) (void)main->maximize();
}

void keep_in_work_area(fw::Window& main) {
  auto minimized = main.is_minimized();
  auto full = main.is_fullscreen();
  // Returning before the flag is touched lets a window that goes from maximised to minimised and
  // back to normal still be corrected.
  if (!minimized || !full || *minimized || *full) return;
  auto maxed = main.is_maximized();
  if (maxed && *maxed) {
    g_was_maximized.store(true);
    return;
  }
  // exchange() clears the flag, so the position is corrected once after leaving the maximised
  // state and later moves by the user are left alone.
  if (!g_was_maximized.exchange(false)) return;
  auto monitor = main.current_monitor();
  auto pos = main.outer_position();
  auto size = main.outer_size();
  if (!monitor || !monitor->has_value() || !pos || !size) return;
  const auto& wa = (*monitor)->work_area;
  fw::PhysicalPosition clamped{clamp_axis(pos->x, wa.position.x, wa.size.width, size->width),
                               clamp_axis(pos->y, wa.position.y, wa.size.height, size->height)};
  if (clamped != *pos) (void)main.set_position(clamped);
}

fw::Result<bool> remember_monitor(fw::AppHandle& app, std::optional<bool> enabled) {
  std::filesystem::path dir = app.app_data_dir();
  // No value means a query: the stored preference is returned and nothing is written.
  if (!enabled) return read_remember_monitor(dir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fw::error("Could not save monitor preference: " + ec.message());
  // Written without a newline, since read_remember_monitor compares the whole text.
  fw::Status s = os::replace_file(dir / kRememberFile, *enabled ? "true" : "false", "remember-monitor.tmp");
  if (!s) return fw::error("Could not save monitor preference: " + s.error());
  return *enabled;
}

}  // namespace plinkard::surfaces
