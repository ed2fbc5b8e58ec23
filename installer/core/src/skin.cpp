/*
 * Computes where the installer's controls go and what is painted, without touching a window. A
 * page id is turned into a PageInfo, which then steers the placement of the child controls, the
 * timer interval and the list of drawing operations. Coordinates are written in DIP and pass
 * through scale() on their way to pixels. Operations are listed in paint order, so later ones
 * cover earlier ones. The functions keep no state between calls; elapsed time, percent and the
 * running choice count come from the caller.
 */
#include "mibbin/skin.h"

#include <cmath>
#include <cstdlib>

namespace mibbin {

int scale(int v, int dpi) {
  // Widened to 64 bits so the product cannot overflow. Division truncates towards zero, so half
  // the divisor is added with the sign of n: at 120 dpi, 10 is 12.5 and gives 13, and -10 gives
  // -13.
  std::int64_t n = static_cast<std::int64_t>(v) * dpi;
  std::int64_t q = (n >= 0 ? n + 48 : n - 48) / 96;
  return static_cast<int>(q);
}

Rect scale_rect(int l, int t, int r, int b, int dpi) {
  return Rect{scale(l, dpi), scale(t, dpi), scale(r, dpi), scale(b, dpi)};
}

// Scales the width by itself, so equal controls get equal pixel sizes wherever they stand. The
// right edge can therefore differ from scale_rect: at 120 dpi, x 33 with width 265 ends at 41 +
// 331 = 372, while edge 298 scales to 373.
Rect place(int x, int y, int w, int h, int dpi) {
  int px = scale(x, dpi), py = scale(y, dpi);
  return Rect{px, py, px + scale(w, dpi), py + scale(h, dpi)};
}

// ---- page table ----

PageInfo page_info(std::u16string_view id) {
  // The views set here point at string literals, so the returned row stays valid after the id's
  // buffer is gone.
  PageInfo p;
  auto set = [&p](PageKind k, std::u16string_view t, std::u16string_view b, std::u16string_view c) {
    p.kind = k;
    p.title = t;
    p.body = b;
    p.caption = c;
  };
  // Order matters further down: "maintenance0" and "maintenance1" must be tested before the bare
  // prefix, which takes every other id starting that way, such as "maintenance2". An id that
  // matches nothing, the empty one included, becomes Other with no title or body.
  if (id == u"welcome") {
    set(PageKind::Welcome, u"Install Plinkard",
        u"Control Spotify from your keyboard.\nBuild a layout around your music.", u"Install the player");
    p.mascot = MascotMode::Hop;
    p.mascot_x = 398, p.mascot_y = 108, p.mascot_size = 156;
  } else if (id == u"thanks") {
    set(PageKind::Thanks, u"Installation complete", u"Plinkard is ready to open.", u"Installation complete");
    p.mascot = MascotMode::Flip;
    p.mascot_x = 410, p.mascot_y = 112, p.mascot_size = 140;
  } else if (id == u"kept") {
    set(PageKind::Kept, u"Uninstall complete", u"App files removed. Your settings\nare saved for next time.",
        u"Removed. Settings kept.");
  } else if (id == u"gone") {
    set(PageKind::Gone, u"Uninstall complete", u"App files and settings removed.\nShared settings are unchanged.",
        u"App and settings removed.");
  } else if (id == u"partial") {
    set(PageKind::Partial, u"Files remain", u"Some files could not be removed.\nClose the app and check the folder.",
        u"Some files or settings remain.");
  } else if (id == u"confirm") {
    set(PageKind::Confirm, u"Uninstall Plinkard", u"Choose whether to keep your data.\nShared settings stay in place.",
        u"Choose which data to remove");
  } else if (id == u"maintenance0") {
    set(PageKind::Maintenance, u"Already installed", u"Repair this copy or remove the app.", u"Repair or uninstall");
  } else if (id == u"maintenance1") {
    set(PageKind::Maintenance, u"Update Plinkard", u"Update in place to keep your folder,\nsettings and shortcuts.",
        u"Update the installed app");
  } else if (id.substr(0, 11) == u"maintenance") {
    set(PageKind::Maintenance, u"Older version",
        u"A newer version is installed. Older\nversions may miss newer settings.", u"A newer version is installed");
  } else if (id == u"terms") {
    set(PageKind::Terms, u"", u"", u"Software terms");
  } else if (id == u"folder") {
    set(PageKind::Folder, u"", u"", u"Installation folder");
  } else if (id == u"install") {
    set(PageKind::Install, u"", u"", u"Installing");
  } else if (id == u"remove") {
    set(PageKind::Remove, u"", u"", u"Uninstalling");
  } else {
    set(PageKind::Other, u"", u"", u"Install the player");
  }
  return p;
}

// ---- layout ----

Placement outer_child_placement(int id, int dpi) {
  Placement p;
  // Three buttons 112 wide with gaps of 12, the last ending at 568, the right margin of the pages.
  // The -1 stands for an id without a place.
  int x = id == kIdNext ? 456 : id == kIdCancel ? 332 : id == kIdBack ? 208 : -1;
  if (x >= 0) {
    p.action = Placement::Action::Move;
    p.rect = place(x, 338, 112, 39, dpi);
    p.skin = true;
  } else {
    p.action = Placement::Action::Hide;
    // Hidden children also get a one-DIP rectangle outside the client area.
    p.rect = place(-20, -20, 1, 1, dpi);
  }
  return p;
}

// Covers the top 318 of 396 DIP; the line from frame_ops and the button row lie below it.
Rect inner_dialog_rect(int dpi) { return place(0, 0, kClientW, kInnerH, dpi); }

// A child that matches its page's rule returns early, and whatever is left drops to the Hide at
// the end. The caller must start k at 0 for each walk over the children and pass the same variable
// throughout, because only a placed choice advances it.
Placement inner_child_placement(const PageInfo& page, const ChildDesc& child, int& k, int dpi) {
  Placement p;
  auto move = [&](int x, int y, int w, int h) {
    p.action = Placement::Action::Move;
    p.rect = place(x, y, w, h, dpi);
  };
  if (page.kind == PageKind::Terms) {
    if (child.id == kIdLicence) {
      move(32, 108, 536, 161);
      p.licence = true;
      return p;
    }
    if (child.button_class) {
      move(32, 278, 536, 30);
      p.skin = true;
      return p;
    }
  } else if (page.kind == PageKind::Folder) {
    switch (child.id) {
      case kIdBrowse:
        move(451, 196, 117, 38);
        p.skin = true;
        return p;
      case kIdFolder: move(32, 198, 405, 33); return p;
      case kIdSpaceReq: move(33, 255, 265, 25); return p;
      case kIdSpaceAvail: move(300, 255, 265, 25); return p;
      default: break;
    }
  } else if (page.progress()) {
    if (child.id == kIdProgress) {
      // Out of sight; its range and position still feed the drawn bar.
      move(252, -4, 1, 1);
      p.progress_source = true;
      return p;
    }
    if (child.id == kIdStatus) {
      move(32, 287, 536, 24);
      return p;
    }
  } else if (page.stacks_choices()) {
    if (child.button_class && child.auto_radio_or_check) {
      // Rows start at 203, 242 and 281. The third ends at 311, inside the 318 high dialog; a
      // fourth would start at 320 and be out of view.
      move(32, 203 + 39 * k, 334, 30);
      p.skin = true;
      ++k;
      return p;
    }
  }
  p.action = Placement::Action::Hide;
  p.rect = place(246, -10, 1, 1, dpi);
  return p;
}

int page_timer_interval(const PageInfo& page, bool animation_allowed) {
  // Progress pages tick even when animation is not allowed, since the percent has to be read again
  // while work goes on.
  if (page.progress()) return 200;
  if ((page.kind == PageKind::Welcome || page.kind == PageKind::Thanks) && animation_allowed) return 40;
  return 0;
}

// ---- progress ----

int progress_percent(bool has_source, std::int64_t low, std::int64_t high, std::int64_t pos) {
  // Also keeps the divisor below above zero.
  if (!has_source || low >= high) return 0;
  std::int64_t num = (pos - low) * 100;
  std::int64_t den = high - low;
  if (num <= 0) return 0;
  // Rounds to nearest by adding half the divisor, with both sides doubled to stay in integers: 1
  // of 8 is 12.5 and gives (200 + 8) / 16 = 13. Only positive values get here, so truncation is
  // harmless.
  std::int64_t q = (2 * num + den) / (2 * den);
  if (q > 100) q = 100;
  return static_cast<int>(q);
}

// 536 is the width of the track, from 32 to 568. The result is cut to whole DIP: 1 percent gives
// 5.
int progress_fill_dip(int percent) { return percent * 536 / 100; }

int progress_fill_radius_dip(int percent) {
  // Half the fill width, so a short bar is not rounder than it is wide: 1 percent gives 2, 2
  // percent gives 5, and from 3 percent on the track's own radius of 6 applies.
  int r = percent * 536 / 200;
  return r < 1 ? 1 : r > 6 ? 6 : r;
}

// ---- mascot ----

int mascot_elapsed(std::int64_t since_start_ms, bool animation_allowed, MascotMode mode) {
  // Without animation the mascot is shown in its final pose: the flip ends on the back face, the
  // hop on the ground.
  if (!animation_allowed) return mode == MascotMode::Flip ? 960 : 0;
  if (since_start_ms < 0) return 0;
  return since_start_ms > 960 ? 960 : static_cast<int>(since_start_ms);
}

// The flip is imitated by squeezing the square horizontally to |cos| of the turning angle; the
// sign of the cosine picks the face. The hop keeps the full width and only moves up and down.
MascotFrame mascot_frame(int x_dip, int y_dip, int s_dip, int elapsed_ms, MascotMode mode, int dpi) {
  constexpr double kPi = 3.14159265358979323846;
  MascotFrame f;
  if (mode == MascotMode::None) return f;
  if (elapsed_ms < 0) elapsed_ms = 0;
  if (elapsed_ms > 960) elapsed_ms = 960;
  double t = elapsed_ms / 960.0;
  double c = 1.0;
  if (mode == MascotMode::Flip) {
    // The first 15 percent, 144 ms, holds the front still. The half turn fills the rest and is
    // edge-on at 552 ms.
    double u = (t - 0.15) / 0.85;
    if (u < 0) u = 0;
    c = std::cos(u * kPi);
  }
  int S = scale(s_dip, dpi);
  int w = static_cast<int>(std::lround(std::fabs(c) * S));
  if (w == 0) w = 1;
  f.size_px = S;
  f.width_px = w;
  f.front = c >= 0;
  // Half a sine wave: zero at both ends, with the peak of 4 DIP at 480 ms.
  f.lift_px = mode == MascotMode::Hop ? static_cast<int>(std::lround(std::sin(t * kPi) * scale(4, dpi))) : 0;
  // Too thin to draw. The size, face and lift are already filled in, but dest stays empty.
  if (w < 2) return f;
  f.draw = true;
  // Keeps the squeezed image centred: with S 140 and w 70 it starts 35 pixels in.
  int x = scale(x_dip, dpi) + (S - w) / 2;
  int y = scale(y_dip, dpi) - f.lift_px;
  f.dest = Rect{x, y, x + w, y + S};
  return f;
}

const std::u16string_view kMascotLines[3] = {u"/\\_/\\", u"( ^.^ )", u"/> <\\"};

// The division by 6 is done in whole DIP before scaling: 140 gives 23.
int mascot_font_px(int s_dip, int dpi) { return scale(s_dip / 6, dpi); }

Rect mascot_band(int i, int s_dip, int dpi) {
  // Three adjoining bands, each a fifth of the square, with a fifth left free above and below: for
  // 140 they are 28 to 56, 56 to 84 and 84 to 112.
  int top = s_dip * i / 5 + s_dip / 5;
  int bottom = s_dip * i / 5 + 2 * s_dip / 5;
  return Rect{0, scale(top, dpi), scale(s_dip, dpi), scale(bottom, dpi)};
}

int mascot_corner_px(int dpi) { return scale(32, dpi); }

// ---- drawing operations ----

namespace {

DrawOp fill(Rect r, std::uint32_t color) {
  DrawOp op;
  op.kind = OpKind::Fill;
  op.rect = r;
  op.color = color;
  return op;
}

DrawOp round(Rect r, int radius_px, std::uint32_t color) {
  DrawOp op;
  op.kind = OpKind::Round;
  op.rect = r;
  op.radius = radius_px;
  op.color = color;
  return op;
}

DrawOp ellipse(Rect r, std::uint32_t color) {
  DrawOp op;
  op.kind = OpKind::Ellipse;
  op.rect = r;
  op.color = color;
  return op;
}

DrawOp text(Rect r, std::u16string t, int size_dip, int weight, std::uint32_t color, Align align, int dpi) {
  DrawOp op;
  op.kind = OpKind::Text;
  op.rect = r;
  op.text = std::move(t);
  op.font_px = scale(size_dip, dpi);
  op.weight = weight;
  op.color = color;
  op.align = align;
  return op;
}

DrawOp mascot(int x, int y, int s, MascotMode mode, int elapsed, int dpi) {
  DrawOp op;
  op.kind = OpKind::Mascot;
  // The resting square, without lift or squeeze. The DIP values are kept beside it because
  // mascot_frame takes DIP and does its own scaling.
  op.rect = Rect{scale(x, dpi), scale(y, dpi), scale(x, dpi) + scale(s, dpi), scale(y, dpi) + scale(s, dpi)};
  op.mascot = mode;
  op.mascot_x_dip = x;
  op.mascot_y_dip = y;
  op.mascot_size_dip = s;
  op.elapsed = elapsed;
  return op;
}

std::u16string number(int v) {
  std::u16string s;
  bool neg = v < 0;
  // Negating in unsigned arithmetic also works for the smallest int, whose positive value does not
  // fit an int.
  unsigned u = neg ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  // Runs at least once, so 0 becomes "0" and not an empty text.
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + u % 10));
    u /= 10;
  } while (u != 0);
  if (neg) s.insert(s.begin(), u'-');
  return s;
}

}  // namespace

// The header and its line come first on every page. Progress, terms and folder pages then draw
// their own texts and return; the remaining kinds share one layout filled from the page table.
std::vector<DrawOp> page_ops(const PageState& s) {
  const int d = s.dpi;
  std::vector<DrawOp> ops;
  // Header.
  if (s.acceptance)
    ops.push_back(text(scale_rect(32, 15, 347, 43, d), u"Plinkard Acceptance", 14, 700, kAccent, Align::Line, d));
  else ops.push_back(text(scale_rect(32, 15, 347, 43, d), u"Plinkard", 14, 700, kText, Align::Line, d));
  ops.push_back(text(scale_rect(355, 15, 570, 43, d), u"Version " + std::u16string(s.version), 13, 500, kAccent,
                     Align::LineRight, d));
  ops.push_back(fill(scale_rect(32, 56, 568, 57, d), kLine));

  const PageInfo& p = s.page;
  if (p.progress()) {
    bool inst = p.kind == PageKind::Install;
    ops.push_back(
        text(scale_rect(32, 87, 509, 139, d), inst ? u"Installing" : u"Uninstalling", 36, 650, kText, Align::Line, d));
    ops.push_back(
        text(scale_rect(464, 90, 568, 140, d), number(s.percent) + u"%", 27, 600, kAccent, Align::LineRight, d));
    ops.push_back(round(scale_rect(32, 187, 568, 199, d), scale(6, d), kLine));
    int f = progress_fill_dip(s.percent);
    // At 0 percent the bar would have no width, so only the track is drawn.
    if (f > 0)
      ops.push_back(round(scale_rect(32, 187, 32 + f, 199, d), scale(progress_fill_radius_dip(s.percent), d), kAccent));
    ops.push_back(text(scale_rect(32, 228, 568, 253, d),
                       inst ? u"Setting up the player and audio controls." : u"Removing Plinkard from this computer.",
                       16, 400, kText, Align::Line, d));
    ops.push_back(
        text(scale_rect(32, 261, 568, 286, d), std::u16string(s.detail), 13, 400, kMuted, Align::TopPathEllipsis, d));
    return ops;
  }
  if (p.kind == PageKind::Terms) {
    // Placed higher and set smaller than other titles, because the licence box starts at 108.
    ops.push_back(text(scale_rect(32, 64, 568, 100, d), u"Software terms", 26, 650, kText, Align::Line, d));
    return ops;
  }
  if (p.kind == PageKind::Folder) {
    ops.push_back(text(scale_rect(32, 87, 532, 135, d), u"Installation folder", 33, 650, kText, Align::Line, d));
    ops.push_back(text(scale_rect(32, 146, 568, 178, d), u"Choose a folder. For updates, keep the registered folder.",
                       16, 400, kMuted, Align::Line, d));
    return ops;
  }
  // Pages with stacked choices begin 27 DIP higher to make room for the rows from 203 down.
  int y = p.stacks_choices() ? 78 : 105;
  ops.push_back(text(scale_rect(32, y, 382, y + 48, d), std::u16string(p.title), 32, 650, kText, Align::Line, d));
  ops.push_back(
      text(scale_rect(33, y + 61, 365, y + 131, d), std::u16string(p.body), 17, 400, kMuted, Align::Wrapped, d));
  if (p.mascot != MascotMode::None)
    ops.push_back(mascot(p.mascot_x, p.mascot_y, p.mascot_size, p.mascot,
                         mascot_elapsed(s.since_start_ms, s.animation_allowed, p.mascot), d));
  return ops;
}

std::vector<DrawOp> frame_ops(int dpi) { return {fill(scale_rect(32, 319, 568, 320, dpi), kLine)}; }

// A button with id 1 whose parent is neither the outer window nor the inner dialog counts as
// primary as well.
bool control_is_primary(const ControlState& c) { return c.id == kIdNext && !c.parent_is_inner; }

std::u16string control_label(const ControlState& c) {
  if (c.parent_is_outer && control_is_primary(c) && c.page == PageKind::Confirm) return u"Uninstall";
  std::u16string s;
  // Ampersands go first, so "&Next >" still matches the comparison below. A doubled "&&"
  // disappears completely.
  for (char16_t ch : c.text)
    if (ch != u'&') s.push_back(ch);
  if (s == u"Next >") return u"Next";
  if (s == u"< Back") return u"Back";
  return s;
}

std::vector<DrawOp> control_ops(const ControlState& c) {
  std::vector<DrawOp> ops;
  const int d = c.dpi;
  bool finish_or_progress = c.page == PageKind::Install || c.page == PageKind::Remove || c.page == PageKind::Thanks ||
                            c.page == PageKind::Kept || c.page == PageKind::Gone || c.page == PageKind::Partial;
  // Returning no operations leaves a disabled wizard button undrawn on these pages, instead of
  // showing it greyed.
  if (c.parent_is_outer && !c.enabled && finish_or_progress) return ops;
  bool primary = control_is_primary(c);
  std::u16string label = control_label(c);
  Rect client{0, 0, c.width_px, c.height_px};
  switch (c.type) {
    case ControlType::Push: {
      // The accent fill needs both primary and enabled; a disabled primary button looks like any
      // other disabled one.
      std::uint32_t fillc = primary && c.enabled ? (c.pressed ? kText : kAccent) : (c.pressed ? kLine : kSurface);
      ops.push_back(round(client, scale(8, d), fillc));
      std::uint32_t tc = !c.enabled ? kMuted : primary ? kBackground : kText;
      ops.push_back(text(client, std::move(label), 15, 600, tc, Align::Centred, d));
      break;
    }
    case ControlType::Check: {
      if (c.checked) {
        ops.push_back(round(scale_rect(2, 7, 18, 23, d), scale(3, d), kAccent));
        DrawOp mark;
        mark.kind = OpKind::Polyline;
        mark.color = kBackground;
        mark.pen_px = scale(2, d);
        // Three x, y pairs: down from (6, 15) to (9, 18), then up to (15, 11), inside the box
        // drawn from (2, 7) to (18, 23).
        int pts[6] = {6, 15, 9, 18, 15, 11};
        for (int i = 0; i < 6; ++i) mark.pts[i] = scale(pts[i], d);
        ops.push_back(mark);
      } else {
        ops.push_back(round(scale_rect(2, 7, 18, 23, d), scale(3, d), kMuted));
        // Covers the middle of the muted box, which leaves a 2 DIP border.
        ops.push_back(round(scale_rect(4, 9, 16, 21, d), scale(2, d), kBackground));
      }
      ops.push_back(text(Rect{scale(28, d), 0, c.width_px, c.height_px}, std::move(label), 15, 400,
                         c.enabled ? kText : kMuted, Align::Line, d));
      break;
    }
    case ControlType::Radio: {
      // Ring, hole and dot share the centre (10, 15). place() gives each the same width and
      // height, so they stay circles: at 120 dpi the dot is 8 by 8, where scaling its edges one by
      // one would give 7 by 8.
      ops.push_back(ellipse(place(2, 7, 16, 16, d), c.checked ? kAccent : kMuted));
      ops.push_back(ellipse(place(4, 9, 12, 12, d), kBackground));
      if (c.checked) ops.push_back(ellipse(place(7, 12, 6, 6, d), kAccent));
      ops.push_back(text(Rect{scale(28, d), 0, c.width_px, c.height_px}, std::move(label), 15, 400,
                         c.enabled ? kText : kMuted, Align::Line, d));
      break;
    }
  }
  // Added last so that nothing covers it. The primary button takes the dark colour, as an accent
  // frame would vanish on its accent fill.
  if (c.focused) {
    DrawOp f;
    f.kind = OpKind::Frame;
    int i = scale(1, d);
    f.rect = Rect{i, i, c.width_px - i, c.height_px - i};
    f.color = primary ? kBackground : kAccent;
    ops.push_back(f);
  }
  return ops;
}

// ---- in-use dialog ----

InUseTexts in_use_texts(bool uninstall, bool acceptance) {
  InUseTexts t;
  t.window_title = acceptance ? (uninstall ? u"Plinkard Acceptance Uninstall" : u"Plinkard Acceptance Setup")
                              : (uninstall ? u"Plinkard Uninstall" : u"Plinkard Setup");
  // The acceptance heading is the same for setup and uninstall; there the window title and the
  // cancel label tell them apart.
  t.heading = acceptance ? u"Plinkard Acceptance" : uninstall ? u"Plinkard Uninstall" : u"Plinkard Setup";
  t.title = u"Plinkard is in use";
  t.message = u"Save your edits, then choose Quit from the tray. Spotify can keep playing.";
  t.cancel = uninstall ? u"Cancel uninstall" : u"Cancel setup";
  t.retry = u"Try again";
  return t;
}

LabelSpec in_use_heading(int dpi) { return {place(26, 23, 305, 21, dpi), scale(13, dpi), 700, kAccent}; }
LabelSpec in_use_title(int dpi) { return {place(26, 57, 305, 37, dpi), scale(26, dpi), 700, kText}; }
LabelSpec in_use_message(int dpi) { return {place(26, 102, 305, 61, dpi), scale(15, dpi), 400, kMuted}; }
Rect in_use_cancel_rect(int dpi) { return place(141, 184, 143, 39, dpi); }
Rect in_use_retry_rect(int dpi) { return place(296, 184, 158, 39, dpi); }
// Has to contain the mascot in every frame: it spans 337 to 443 across and, with the 4 DIP hop, 33
// to 143 down. The area ends at 163, where the dividing line begins.
Rect in_use_mascot_area(int dpi) { return scale_rect(332, 26, 478, 163, dpi); }

std::vector<DrawOp> in_use_ops(std::int64_t since_start_ms, bool animation_allowed, int dpi) {
  std::vector<DrawOp> ops;
  ops.push_back(fill(scale_rect(26, 163, 454, 164, dpi), kLine));
  // The hop is over after 960 ms; later ticks yield the same resting picture.
  int e = animation_allowed ? mascot_elapsed(since_start_ms, true, MascotMode::Hop) : 0;
  ops.push_back(mascot(337, 37, 106, MascotMode::Hop, e, dpi));
  return ops;
}

std::u16string_view plain_caption(bool acceptance) {
  return acceptance ? u"Plinkard Acceptance is in use" : u"Plinkard is in use";
}

}  // namespace mibbin
