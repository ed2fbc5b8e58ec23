/*
 * Cuts the mini player's window to a rounded outline and folds it to a title-only height and back.
 * For a shape, the radii are first scaled to the window's pixels, then the outline is walked row
 * by row into one polygon, which becomes the window's region. For the shade, the full logical size
 * is kept in the shared Surfaces state while the window is folded, under that state's lock. The
 * last function puts the entry points into the hook table, through which the window actions reach
 * them.
 */
#include "plinkard/surfaces/mini_shape.hpp"
#include "plinkard/framework/log.hpp"
#include "plinkard/framework/saturate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace plinkard::surfaces {

namespace {

constexpr int kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3;

// How far a corner's curve pulls the edge in at distance `d` (from the top or
// the bottom, at the row's centre) from the box's edge.
std::int64_t corner_inset(const CornerRadii& c, double d) {
  // Written as negated comparisons so that a NaN radius also gives 0. A zero `c.y` returns here
  // too, since callers pass distances of at least 0.5, so the division below never sees zero.
  if (!(c.x > 0) || !(d < c.y)) return 0;
  double t = 1.0 - d / c.y;
  // For a 10 by 10 radius at d = 0.5, t is 0.95, the root is about 0.312 and the inset rounds from
  // 6.88 to 7.
  return std::llround((1.0 - std::sqrt(std::max(0.0, 1.0 - t * t))) * c.x);
}

struct Side {
  std::vector<std::pair<std::int64_t, std::int64_t>> points;  // (edge, row)
  std::int64_t edge = 0;
  // Adds points only where the edge moves: the old edge and the new one, both at row `j`, which
  // makes a horizontal step. Edges 7, 7, 5 on rows 0 to 2 give (7,0), (7,2), (5,2); the caller
  // adds the closing point at the bottom.
  void row(std::int64_t j, std::int64_t e) {
    if (points.empty()) {
      points.emplace_back(e, j);
    } else if (e != edge) {
      points.emplace_back(edge, j);
      points.emplace_back(e, j);
    }
    edge = e;
  }
};

// Radii that sum to zero set no limit, and infinity drops out of the caller's minimum.
double quotient(double part, double sum) { return sum > 0 ? part / sum : std::numeric_limits<double>::infinity(); }

}  // namespace

std::vector<fw::PhysicalPosition> rounded_outline(std::uint32_t width, std::uint32_t height,
                                                  const std::array<CornerRadii, 4>& c, fw::PhysicalPosition offset) {
  Side left, right;
  const std::int64_t cw = width, ch = height;
  for (std::int64_t j = 0; j < ch; ++j) {
    const double r = double(j) + 0.5;
    const double q = double(ch - j) - 0.5;
    // Tall corners can overlap in a row, so the deeper inset of the two wins.
    left.row(j, std::max(corner_inset(c[kTopLeft], r), corner_inset(c[kBottomLeft], q)));
    right.row(j, cw - std::max(corner_inset(c[kTopRight], r), corner_inset(c[kBottomRight], q)));
  }
  left.points.emplace_back(left.edge, ch);
  right.points.emplace_back(right.edge, ch);

  std::vector<fw::PhysicalPosition> out;
  out.reserve(left.points.size() + right.points.size());
  // Left side downwards, then right side upwards, so that the points form one loop that does not
  // cross itself.
  for (const auto& [e, j] : left.points)
    out.push_back({fw::saturate_i32(e + offset.x), fw::saturate_i32(j + offset.y)});
  for (auto it = right.points.rbegin(); it != right.points.rend(); ++it)
    out.push_back({fw::saturate_i32(it->first + offset.x), fw::saturate_i32(it->second + offset.y)});
  return out;
}

fw::Result<std::array<CornerRadii, 4>> mini_corner_pixels(const commands::MiniShape& s, std::uint32_t cw,
                                                          std::uint32_t ch) {
  bool valid = std::isfinite(s.width) && std::isfinite(s.height) && s.width > 0 && s.height > 0;
  for (const auto& corner : s.radii)
    for (double v : corner) valid = valid && std::isfinite(v) && v >= 0;
  if (!valid) return fw::error(kInvalidMiniShape);

  const auto& r = s.radii;
  // Radii that do not fit are scaled down together, never clipped one by one.
  const double f = std::min({1.0, quotient(s.width, r[kTopLeft][0] + r[kTopRight][0]),
                             quotient(s.width, r[kBottomRight][0] + r[kBottomLeft][0]),
                             quotient(s.height, r[kTopLeft][1] + r[kBottomLeft][1]),
                             quotient(s.height, r[kTopRight][1] + r[kBottomRight][1])});
  std::array<CornerRadii, 4> out{};
  for (std::size_t i = 0; i < 4; ++i)
    out[i] = {r[i][0] * f * double(cw) / s.width, r[i][1] * f * double(ch) / s.height};
  return out;
}

fw::Result<PageArea> page_area(fw::Window& window) {
  auto inner = window.inner_size();
  if (!inner) return fw::error(inner.error());
  auto inner_pos = window.inner_position();
  if (!inner_pos) return fw::error(inner_pos.error());
  auto outer_pos = window.outer_position();
  if (!outer_pos) return fw::error(outer_pos.error());
  return PageArea{*inner,
                  {fw::saturate_i32(std::int64_t(inner_pos->x) - outer_pos->x),
                   fw::saturate_i32(std::int64_t(inner_pos->y) - outer_pos->y)}};
}

fw::Status apply_mini_shape(AppHandle&, fw::Window& window, const commands::MiniShape& shape) {
  // The shape is checked before the window is looked at.
  if (auto valid = mini_corner_pixels(shape, 1, 1); !valid) return fw::error(valid.error());
  auto area = page_area(window);
  if (!area) return fw::error(area.error());
  const fw::PhysicalSize inner = area->size;
  if (inner.width == 0 || inner.height == 0) return fw::error(kCouldNotMeasureMini);

  auto corners = mini_corner_pixels(shape, inner.width, inner.height);
  if (!corners) return fw::error(corners.error());
  auto polygon = rounded_outline(inner.width, inner.height, *corners, area->offset);
  if (polygon.size() < 3) return fw::error(kCouldNotCreateMiniRegion);
  // A region that cannot be set leaves the previous one in place.
  if (!window.set_region(polygon)) return fw::error(kCouldNotSetMiniRegion);
  return {};
}

fw::Status set_mini_shade(AppHandle& app, fw::Window& window, bool on) {
  auto shade = app.state<Surfaces>().shade.lock();
  if (!shade) return fw::error(kMiniSizingUnavailable);
  Shade& st = **shade;
  // Asking for the state already held changes nothing; folding twice would otherwise save the
  // folded height as the one to return to.
  if (on && !st.shaded) {
    auto scale = window.scale_factor();
    if (!scale) return fw::error(scale.error());
    auto size = window.inner_size();
    if (!size) return fw::error(size.error());
    const double w = size->width / *scale, h = size->height / *scale;
    // The minimum is changed before the size, so that the old minimum cannot hold the window at
    // its former height. If the resize fails, the old minimum comes back and the state stays
    // unshaded.
    if (fw::Status s = window.set_min_size(fw::Size(kMiniShadedMinSize)); !s) return s;
    if (fw::Status s = window.set_size(fw::Size(fw::LogicalSize{w, kShadedHeight})); !s) {
      (void)window.set_min_size(fw::Size(kMiniMinSize));
      return s;
    }
    st = Shade{true, w, h};
  } else if (!on && st.shaded) {
    if (fw::Status s = window.set_min_size(fw::Size(kMiniMinSize)); !s) return s;
    if (fw::Status s = window.set_size(fw::Size(fw::LogicalSize{st.saved_width, st.saved_height})); !s) {
      (void)window.set_min_size(fw::Size(kMiniShadedMinSize));
      return s;
    }
    // Cleared only after both calls succeeded; until then the saved size remains for another try.
    st = Shade{};
  }
  return {};
}

void suppress_mini_border(fw::Window& window) {
  if (!window.suppress_native_border()) fw::log::warn("surfaces", kBorderNotSuppressed);
}

void install_borderless_subclass(AppHandle& app, const fw::WindowPtr& window) {
  if (!window) return;
  // A weak pointer, so that the queued task does not keep a retired window alive.
  std::weak_ptr<fw::Window> weak = window;
  const std::string label = window->label();
  AppHandle* a = &app;
  (void)app.post_to_main([a, weak, label] {
    auto w = weak.lock();
    // The window may have been retired before the loop came round to this.
    if (!w || a->get_window(label) != w) {
      fw::log::warn("surfaces", kClosedBeforeFrameSetup);
      return;
    }
    suppress_mini_border(*w);
  });
}

void install_mini_shape_hooks(SurfaceHooks& hooks) {
  hooks.set_mini_shade = set_mini_shade;
  hooks.apply_mini_shape = apply_mini_shape;
  hooks.install_borderless_subclass = install_borderless_subclass;
}

}  // namespace plinkard::surfaces
