/*
 * Pins the calculations behind the installer's skin: which texts and settings a page id selects,
 * where native controls go, and which drawing operations a page, button or dialog yields. Page
 * tests look up a PageInfo first and hand it to the placement, timer or drawing functions. Drawing
 * is compared as an ordered list of DrawOp, so an inserted operation shifts the indexes after it.
 * Many rectangles are given at 96 DPI, where design units equal pixels, and others at 144, where
 * the factor is 1.5 and rounding shows.
 */
#include "mibbin/skin.h"

#include <gtest/gtest.h>

namespace mibbin {
namespace {

// The value is multiplied by the DPI and divided by 96, with halves going away from zero: 39 gives
// 58.5 and so 59, and -1 gives -1.5 and so -2. Plain integer division would give 58 and -1, which
// moves edges by a pixel.
TEST(Scale, MultiplyDivideRoundsToNearest) {
  EXPECT_EQ(scale(600, 96), 600);
  EXPECT_EQ(scale(600, 144), 900);
  EXPECT_EQ(scale(396, 144), 594);
  EXPECT_EQ(scale(39, 144), 59);  // 58.5 rounds up
  EXPECT_EQ(scale(1, 144), 2);    // 1.5 rounds up
  EXPECT_EQ(scale(-4, 144), -6);
  EXPECT_EQ(scale(-1, 144), -2);  // halves away from zero
  EXPECT_EQ(scale(13, 120), 16);  // 16.25
  EXPECT_EQ(scale(0, 144), 0);
}

TEST(PageTable, Rows) {
  PageInfo w = page_info(u"welcome");
  EXPECT_EQ(w.kind, PageKind::Welcome);
  EXPECT_EQ(w.title, u"Install Plinkard");
  EXPECT_EQ(w.body, u"Control Spotify from your keyboard.\nBuild a layout around your music.");
  EXPECT_EQ(w.caption, u"Install the player");
  EXPECT_EQ(w.mascot, MascotMode::Hop);
  EXPECT_EQ(w.mascot_x, 398);
  EXPECT_EQ(w.mascot_y, 108);
  EXPECT_EQ(w.mascot_size, 156);

  PageInfo t = page_info(u"thanks");
  EXPECT_EQ(t.mascot, MascotMode::Flip);
  EXPECT_EQ(t.mascot_size, 140);
  EXPECT_TRUE(t.finish());
  EXPECT_TRUE(t.stacks_choices());

  EXPECT_EQ(page_info(u"kept").caption, u"Removed. Settings kept.");
  EXPECT_EQ(page_info(u"gone").caption, u"App and settings removed.");
  EXPECT_EQ(page_info(u"partial").title, u"Files remain");
  EXPECT_EQ(page_info(u"confirm").caption, u"Choose which data to remove");
  EXPECT_EQ(page_info(u"maintenance0").title, u"Already installed");
  EXPECT_EQ(page_info(u"maintenance1").title, u"Update Plinkard");
  EXPECT_EQ(page_info(u"terms").caption, u"Software terms");
  EXPECT_EQ(page_info(u"folder").caption, u"Installation folder");
  EXPECT_EQ(page_info(u"install").caption, u"Installing");
  EXPECT_TRUE(page_info(u"install").progress());
  EXPECT_EQ(page_info(u"remove").caption, u"Uninstalling");
  EXPECT_TRUE(page_info(u"remove").progress());
  EXPECT_EQ(page_info(u"kept").mascot, MascotMode::None);
}

// Ids are compared by case. After the "maintenance" prefix, 0 and 1 have titles of their own,
// while 2 and a missing suffix both mean an older version. An unknown id is not an error: it
// yields Other with an empty title and body, no mascot and the same caption as welcome.
TEST(PageTable, MaintenancePrefix) {
  PageInfo m2 = page_info(u"maintenance2");
  EXPECT_EQ(m2.kind, PageKind::Maintenance);
  EXPECT_EQ(m2.title, u"Older version");
  EXPECT_EQ(m2.caption, u"A newer version is installed");
  EXPECT_EQ(page_info(u"maintenance").title, u"Older version");
  PageInfo cap = page_info(u"Maintenance0");
  EXPECT_EQ(cap.kind, PageKind::Other);
  EXPECT_EQ(cap.title, u"");
  EXPECT_EQ(cap.body, u"");
  EXPECT_EQ(cap.caption, u"Install the player");
  EXPECT_EQ(cap.mascot, MascotMode::None);
  EXPECT_EQ(page_info(u"Welcome").kind, PageKind::Other);
  EXPECT_EQ(page_info(u"").kind, PageKind::Other);
}

// Next at 144 DPI starts at 456 * 1.5 = 684 and 338 * 1.5 = 507. Its size is 168 by 59, the height
// being 39 * 1.5 = 58.5 rounded up. A child with no place in the skin is hidden and also parked
// outside the window at a size of 1 by 1.
TEST(Layout, OuterButtonsAt96And144) {
  Placement next96 = outer_child_placement(kIdNext, 96);
  EXPECT_EQ(next96.action, Placement::Action::Move);
  EXPECT_TRUE(next96.skin);
  EXPECT_EQ(next96.rect, (Rect{456, 338, 568, 377}));
  Placement next = outer_child_placement(kIdNext, 144);
  EXPECT_EQ(next.rect, (Rect{684, 507, 684 + 168, 507 + 59}));
  EXPECT_EQ(outer_child_placement(kIdCancel, 144).rect, (Rect{498, 507, 498 + 168, 507 + 59}));
  EXPECT_EQ(outer_child_placement(kIdBack, 144).rect, (Rect{312, 507, 312 + 168, 507 + 59}));
  Placement other = outer_child_placement(1028, 96);  // the branding text
  EXPECT_EQ(other.action, Placement::Action::Hide);
  EXPECT_FALSE(other.skin);
  EXPECT_EQ(other.rect, (Rect{-20, -20, -19, -19}));
  EXPECT_EQ(inner_dialog_rect(96), (Rect{0, 0, 600, 318}));
  EXPECT_EQ(inner_dialog_rect(144), (Rect{0, 0, 900, 477}));
}

TEST(Layout, TermsPage) {
  PageInfo p = page_info(u"terms");
  int k = 0;
  Placement lic = inner_child_placement(p, {kIdLicence, false, false}, k, 96);
  EXPECT_TRUE(lic.licence);
  EXPECT_EQ(lic.rect, (Rect{32, 108, 568, 269}));
  Placement box = inner_child_placement(p, {1034, true, true}, k, 144);
  EXPECT_TRUE(box.skin);
  EXPECT_EQ(box.rect, (Rect{48, 417, 48 + 804, 417 + 45}));
  Placement text = inner_child_placement(p, {1006, false, false}, k, 96);
  EXPECT_EQ(text.action, Placement::Action::Hide);
  EXPECT_EQ(text.rect, (Rect{246, -10, 247, -9}));
  EXPECT_EQ(k, 0);
}

TEST(Layout, FolderPage) {
  PageInfo p = page_info(u"folder");
  int k = 0;
  EXPECT_EQ(inner_child_placement(p, {kIdBrowse, true, false}, k, 96).rect, (Rect{451, 196, 568, 234}));
  EXPECT_TRUE(inner_child_placement(p, {kIdBrowse, true, false}, k, 96).skin);
  EXPECT_EQ(inner_child_placement(p, {kIdFolder, false, false}, k, 96).rect, (Rect{32, 198, 437, 231}));
  EXPECT_FALSE(inner_child_placement(p, {kIdFolder, false, false}, k, 96).skin);
  EXPECT_EQ(inner_child_placement(p, {kIdSpaceReq, false, false}, k, 96).rect, (Rect{33, 255, 298, 280}));
  // Position and size are scaled separately and then added. A top of 255 gives 382.5, so 383, and
  // a height of 25 gives 37.5, so 38, which puts the bottom at 421. Scaling a bottom edge of 280
  // directly would give 420.
  EXPECT_EQ(inner_child_placement(p, {kIdSpaceAvail, false, false}, k, 144).rect,
            (Rect{450, 383, 450 + 398, 383 + 38}));
  EXPECT_EQ(inner_child_placement(p, {1020, true, false}, k, 96).action, Placement::Action::Hide);
}

TEST(Layout, ProgressPage) {
  PageInfo p = page_info(u"install");
  int k = 0;
  // The native bar is moved, not hidden, but to a one-pixel rectangle above the dialog's top edge.
  // It serves as the source of the progress value while the page draws a bar of its own.
  Placement bar = inner_child_placement(p, {kIdProgress, false, false}, k, 96);
  EXPECT_TRUE(bar.progress_source);
  EXPECT_EQ(bar.action, Placement::Action::Move);
  EXPECT_EQ(bar.rect, (Rect{252, -4, 253, -3}));
  EXPECT_EQ(inner_child_placement(p, {kIdStatus, false, false}, k, 96).rect, (Rect{32, 287, 568, 311}));
  EXPECT_EQ(inner_child_placement(p, {1016, false, false}, k, 96).action, Placement::Action::Hide);
  EXPECT_EQ(inner_child_placement(p, {1027, true, false}, k, 96).action, Placement::Action::Hide);
}

// k counts the choices placed so far and picks the row: 203 for the first and 242 for the second,
// each 30 high. The control between them is not a choice, so it is hidden and uses up no row. k
// must start at 0 for each page, and a page without stacked choices leaves it unchanged.
TEST(Layout, StackedChoices) {
  for (const char16_t* id : {u"confirm", u"thanks", u"maintenance0", u"maintenance7"}) {
    PageInfo p = page_info(id);
    int k = 0;
    Placement a = inner_child_placement(p, {1200, true, true}, k, 96);
    EXPECT_EQ(inner_child_placement(p, {1201, true, false}, k, 96).action, Placement::Action::Hide);
    Placement b = inner_child_placement(p, {1202, true, true}, k, 96);
    EXPECT_EQ(a.rect, (Rect{32, 203, 366, 233}));
    EXPECT_EQ(b.rect, (Rect{32, 242, 366, 272}));
    EXPECT_TRUE(a.skin);
    EXPECT_EQ(k, 2);
  }
  PageInfo w = page_info(u"welcome");
  int k = 0;
  EXPECT_EQ(inner_child_placement(w, {1200, true, true}, k, 96).action, Placement::Action::Hide);
  EXPECT_EQ(k, 0);
}

// Progress pages keep their interval of 200 whether or not animation is allowed. The mascot pages
// need a timer only to animate, so they get 40 or 0, and a page with neither gets 0.
TEST(Layout, TimerIntervals) {
  EXPECT_EQ(page_timer_interval(page_info(u"install"), false), 200);
  EXPECT_EQ(page_timer_interval(page_info(u"remove"), true), 200);
  EXPECT_EQ(page_timer_interval(page_info(u"welcome"), true), 40);
  EXPECT_EQ(page_timer_interval(page_info(u"thanks"), true), 40);
  EXPECT_EQ(page_timer_interval(page_info(u"welcome"), false), 0);
  EXPECT_EQ(page_timer_interval(page_info(u"thanks"), false), 0);
  EXPECT_EQ(page_timer_interval(page_info(u"kept"), true), 0);
}

// An empty or reversed range gives 0 instead of a bad division. Positions outside the range are
// clamped: 150 in 0 to 100 gives 100, and 50 in 100 to 200 gives 0. Rounding is to the nearest, so
// 29849 of 30000 is 99.497 and gives 99, while 100 can appear slightly before the end.
TEST(Progress, Percent) {
  EXPECT_EQ(progress_percent(false, 0, 100, 50), 0);
  EXPECT_EQ(progress_percent(true, 0, 0, 0), 0);
  EXPECT_EQ(progress_percent(true, 10, 5, 7), 0);
  EXPECT_EQ(progress_percent(true, 0, 30000, 30), 0);
  EXPECT_EQ(progress_percent(true, 0, 30000, 29851), 100);  // 99.503 rounds up
  EXPECT_EQ(progress_percent(true, 0, 30000, 29849), 99);
  EXPECT_EQ(progress_percent(true, 0, 200, 1), 1);  // 0.5 rounds up
  EXPECT_EQ(progress_percent(true, 0, 100, 150), 100);
  EXPECT_EQ(progress_percent(true, 100, 200, 50), 0);
  EXPECT_EQ(progress_percent(true, 0, 30000, 15000), 50);
}

// The full width is 536, so 1 percent is 5.36 and gives 5. The radius is half the fill's width, 5
// / 2 = 2, but stays between 1 and 6 in these cases, so a narrow fill does not get corners wider
// than itself.
TEST(Progress, Fill) {
  EXPECT_EQ(progress_fill_dip(0), 0);
  EXPECT_EQ(progress_fill_dip(1), 5);
  EXPECT_EQ(progress_fill_radius_dip(1), 2);
  EXPECT_EQ(progress_fill_dip(100), 536);
  EXPECT_EQ(progress_fill_radius_dip(100), 6);
  EXPECT_EQ(progress_fill_radius_dip(0), 1);
}

// The fill follows the track so that it is painted on top. It is left out at 0 percent, which is
// why the list drops from 9 to 8 and the body text moves from index 7 to 6.
TEST(Progress, PageOps) {
  PageState s;
  s.page = page_info(u"install");
  s.percent = 1;
  s.version = u"1.0.1";
  s.detail = u"Extract: C:\\Program Files\\Plinkard\\x.dll";
  std::vector<DrawOp> ops = page_ops(s);
  ASSERT_EQ(ops.size(), 9u);
  EXPECT_EQ(ops[0].text, u"Plinkard");
  EXPECT_EQ(ops[0].color, kText);
  EXPECT_EQ(ops[1].text, u"Version 1.0.1");
  EXPECT_EQ(ops[1].align, Align::LineRight);
  EXPECT_EQ(ops[2].rect, (Rect{32, 56, 568, 57}));
  EXPECT_EQ(ops[3].text, u"Installing");
  EXPECT_EQ(ops[3].font_px, 36);
  EXPECT_EQ(ops[3].weight, 650);
  EXPECT_EQ(ops[4].text, u"1%");
  EXPECT_EQ(ops[5].kind, OpKind::Round);
  EXPECT_EQ(ops[5].radius, 6);
  EXPECT_EQ(ops[6].rect, (Rect{32, 187, 37, 199}));
  EXPECT_EQ(ops[6].radius, 2);
  EXPECT_EQ(ops[6].color, kAccent);
  EXPECT_EQ(ops[7].text, u"Setting up the player and audio controls.");
  EXPECT_EQ(ops[8].align, Align::TopPathEllipsis);
  EXPECT_EQ(ops[8].color, kMuted);

  s.page = page_info(u"remove");
  s.percent = 0;
  ops = page_ops(s);
  ASSERT_EQ(ops.size(), 8u);  // no fill at 0%
  EXPECT_EQ(ops[3].text, u"Uninstalling");
  EXPECT_EQ(ops[4].text, u"0%");
  EXPECT_EQ(ops[6].text, u"Removing Plinkard from this computer.");
}

TEST(PageOps, AcceptanceBrand) {
  PageState s;
  s.page = page_info(u"kept");
  s.acceptance = true;
  std::vector<DrawOp> ops = page_ops(s);
  EXPECT_EQ(ops[0].text, u"Plinkard Acceptance");
  EXPECT_EQ(ops[0].color, kAccent);
}

// Pages with stacked choices start their title at 78 instead of 105, which leaves room for the
// rows below. At 144 DPI the welcome title's top is 105 * 1.5 = 157.5, rounded to 158.
TEST(PageOps, TitleHeights) {
  PageState s;
  s.dpi = 96;
  s.page = page_info(u"kept");
  EXPECT_EQ(page_ops(s)[3].rect, (Rect{32, 105, 382, 153}));
  EXPECT_EQ(page_ops(s)[4].rect, (Rect{33, 166, 365, 236}));
  EXPECT_EQ(page_ops(s)[4].align, Align::Wrapped);
  s.page = page_info(u"confirm");
  EXPECT_EQ(page_ops(s)[3].rect, (Rect{32, 78, 382, 126}));
  s.page = page_info(u"maintenance3");
  EXPECT_EQ(page_ops(s)[3].rect.top, 78);
  s.dpi = 144;
  s.page = page_info(u"welcome");
  std::vector<DrawOp> ops = page_ops(s);
  ASSERT_EQ(ops.size(), 6u);
  EXPECT_EQ(ops[3].rect, (Rect{48, 158, 573, 230}));
  EXPECT_EQ(ops[3].font_px, 48);
  EXPECT_EQ(ops[5].kind, OpKind::Mascot);
  EXPECT_EQ(ops[5].rect, (Rect{597, 162, 597 + 234, 162 + 234}));
}

TEST(PageOps, TermsAndFolder) {
  PageState s;
  s.page = page_info(u"terms");
  std::vector<DrawOp> ops = page_ops(s);
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[3].text, u"Software terms");
  EXPECT_EQ(ops[3].font_px, 26);
  s.page = page_info(u"folder");
  ops = page_ops(s);
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[3].text, u"Installation folder");
  EXPECT_EQ(ops[4].color, kMuted);
}

// Without animation each mode is shown at rest, however much time has passed: 0 for Hop, and 960
// for Flip, whose last frame is the back face. With animation the time is passed on up to a cap of
// 960.
TEST(PageOps, MascotElapsedWithAndWithoutAnimation) {
  PageState s;
  s.page = page_info(u"welcome");
  s.animation_allowed = false;
  s.since_start_ms = 500;
  EXPECT_EQ(page_ops(s).back().elapsed, 0);
  s.page = page_info(u"thanks");
  EXPECT_EQ(page_ops(s).back().elapsed, 960);
  s.animation_allowed = true;
  EXPECT_EQ(page_ops(s).back().elapsed, 500);
  s.since_start_ms = 5000;
  EXPECT_EQ(page_ops(s).back().elapsed, 960);
}

// The hop peaks halfway through its 960 ms: at 480 the lift is 4 at 96 DPI and 4 * 1.5 = 6 at 144.
// The lift is subtracted from the top, so 108 becomes 104.
TEST(Mascot, HopRisesFourDipAndSettles) {
  MascotFrame a = mascot_frame(398, 108, 156, 0, MascotMode::Hop, 96);
  EXPECT_TRUE(a.draw);
  EXPECT_TRUE(a.front);
  EXPECT_EQ(a.lift_px, 0);
  EXPECT_EQ(a.dest, (Rect{398, 108, 554, 264}));
  MascotFrame mid = mascot_frame(398, 108, 156, 480, MascotMode::Hop, 96);
  EXPECT_EQ(mid.lift_px, 4);
  EXPECT_EQ(mid.dest.top, 104);
  EXPECT_EQ(mascot_frame(398, 108, 156, 480, MascotMode::Hop, 144).lift_px, 6);
  EXPECT_EQ(mascot_frame(398, 108, 156, 960, MascotMode::Hop, 96).lift_px, 0);
}

// The turn takes the 816 ms from 144 to 960, so its midpoint is 144 + 408 = 552, where the mascot
// has no width to draw. A narrowed frame stays centred because its left edge moves by half the
// lost width. The last frame is the back face at full width.
TEST(Mascot, FlipTurnsToBackFace) {
  MascotFrame f0 = mascot_frame(410, 112, 140, 100, MascotMode::Flip, 96);
  EXPECT_TRUE(f0.front);
  EXPECT_EQ(f0.width_px, 140);  // unchanged for the first 144 ms
  EXPECT_EQ(mascot_frame(410, 112, 140, 144, MascotMode::Flip, 96).width_px, 140);
  MascotFrame edge = mascot_frame(410, 112, 140, 552, MascotMode::Flip, 96);
  EXPECT_FALSE(edge.draw);  // edge-on
  MascotFrame narrow = mascot_frame(410, 112, 140, 400, MascotMode::Flip, 96);
  EXPECT_TRUE(narrow.draw);
  EXPECT_LT(narrow.width_px, 140);
  EXPECT_EQ(narrow.dest.left, 410 + (140 - narrow.width_px) / 2);
  MascotFrame end = mascot_frame(410, 112, 140, 960, MascotMode::Flip, 96);
  EXPECT_FALSE(end.front);
  EXPECT_EQ(end.width_px, 140);
  EXPECT_EQ(end.lift_px, 0);
}

TEST(Mascot, Elapsed) {
  EXPECT_EQ(mascot_elapsed(100, true, MascotMode::Hop), 100);
  EXPECT_EQ(mascot_elapsed(2000, true, MascotMode::Hop), 960);
  EXPECT_EQ(mascot_elapsed(2000, false, MascotMode::Hop), 0);
  EXPECT_EQ(mascot_elapsed(0, false, MascotMode::Flip), 960);
}

// The expected sizes drop fractions instead of rounding: 106 / 6 is 17.67 and the font is 17. At
// 156 a band is 31 high (156 / 5) and band i starts at 31 * (i + 1), so band 2 covers 93 to 124.
TEST(Mascot, BackFaceBands) {
  EXPECT_EQ(mascot_font_px(156, 96), 26);
  EXPECT_EQ(mascot_font_px(106, 96), 17);
  Rect b0 = mascot_band(0, 156, 96);
  EXPECT_EQ(b0, (Rect{0, 31, 156, 62}));
  EXPECT_EQ(mascot_band(2, 156, 96), (Rect{0, 93, 156, 124}));
  EXPECT_EQ(kMascotLines[1], u"( ^.^ )");
  EXPECT_EQ(mascot_corner_px(144), 48);
}

// 112 by 39 is the size of the outer buttons at 96 DPI. outer sets parent_is_outer only, so a test
// for the inner page has to set parent_is_inner itself.
ControlState push(int id, bool outer, PageKind page, std::u16string_view text) {
  ControlState c;
  c.type = ControlType::Push;
  c.id = id;
  c.parent_is_outer = outer;
  c.page = page;
  c.text = text;
  c.width_px = 112;
  c.height_px = 39;
  return c;
}

// Accelerator marks and the arrows of the native captions are stripped. Each ampersand goes, so
// "R&&D" becomes "RD", whereas Windows draws a doubled one as a single "&". On the Confirm page id
// 1 reads "Uninstall" whatever its own text, and id 2 keeps its text.
TEST(Controls, Labels) {
  EXPECT_EQ(control_label(push(1, true, PageKind::Welcome, u"&Next >")), u"Next");
  EXPECT_EQ(control_label(push(3, true, PageKind::Welcome, u"< &Back")), u"Back");
  EXPECT_EQ(control_label(push(1, true, PageKind::Welcome, u"&Install")), u"Install");
  EXPECT_EQ(control_label(push(2, true, PageKind::Welcome, u"Cancel")), u"Cancel");
  EXPECT_EQ(control_label(push(1, true, PageKind::Confirm, u"&Next >")), u"Uninstall");
  EXPECT_EQ(control_label(push(2, true, PageKind::Confirm, u"Cancel")), u"Cancel");
  EXPECT_EQ(control_label(push(1, true, PageKind::Welcome, u"R&&D")), u"RD");
}

TEST(Controls, PrimaryButton) {
  ControlState next = push(1, true, PageKind::Welcome, u"Next");
  EXPECT_TRUE(control_is_primary(next));
  std::vector<DrawOp> ops = control_ops(next);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].kind, OpKind::Round);
  EXPECT_EQ(ops[0].color, kAccent);
  EXPECT_EQ(ops[0].radius, 8);
  EXPECT_EQ(ops[1].color, kBackground);
  EXPECT_EQ(ops[1].align, Align::Centred);
  EXPECT_EQ(ops[1].font_px, 15);
  EXPECT_EQ(ops[1].weight, 600);
  next.pressed = true;
  EXPECT_EQ(control_ops(next)[0].color, kText);
  next.pressed = false;
  // The focus frame is drawn last, one pixel inside the 112 by 39 button. It takes the background
  // colour because an accent frame would vanish on the accent fill; the secondary button's frame
  // can be accent.
  next.focused = true;
  ops = control_ops(next);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[2].kind, OpKind::Frame);
  EXPECT_EQ(ops[2].color, kBackground);
  EXPECT_EQ(ops[2].rect, (Rect{1, 1, 111, 38}));
  // The dialog's "Try again" is primary; an id 1 on the inner page is not.
  ControlState retry = push(1, false, PageKind::Other, u"Try again");
  EXPECT_TRUE(control_is_primary(retry));
  ControlState inner = push(1, false, PageKind::Other, u"x");
  inner.parent_is_inner = true;
  EXPECT_FALSE(control_is_primary(inner));
}

TEST(Controls, SecondaryButton) {
  ControlState cancel = push(2, true, PageKind::Welcome, u"Cancel");
  std::vector<DrawOp> ops = control_ops(cancel);
  EXPECT_EQ(ops[0].color, kSurface);
  EXPECT_EQ(ops[1].color, kText);
  cancel.pressed = true;
  EXPECT_EQ(control_ops(cancel)[0].color, kLine);
  cancel.pressed = false;
  cancel.focused = true;
  EXPECT_EQ(control_ops(cancel).back().color, kAccent);
}

// The list must be empty, not muted: on these pages a disabled button disappears, while on Welcome
// it stays visible in muted colours.
TEST(Controls, DisabledOnFinishAndProgressPagesLeavesNoTrace) {
  for (PageKind k :
       {PageKind::Thanks, PageKind::Kept, PageKind::Gone, PageKind::Partial, PageKind::Install, PageKind::Remove}) {
    ControlState c = push(2, true, k, u"Cancel");
    c.enabled = false;
    EXPECT_TRUE(control_ops(c).empty());
  }
}

TEST(Controls, DisabledBackOnWelcomeIsMuted) {
  ControlState back = push(3, true, PageKind::Welcome, u"< &Back");
  back.enabled = false;
  std::vector<DrawOp> ops = control_ops(back);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].color, kSurface);
  EXPECT_EQ(ops[1].color, kMuted);
  EXPECT_EQ(ops[1].text, u"Back");
  ControlState next = push(1, true, PageKind::Welcome, u"Next");
  next.enabled = false;
  EXPECT_EQ(control_ops(next)[0].color, kSurface);  // disabled primary is not accent
}

// An unchecked box is two nested squares, the inner one inset by 2 in the background colour, which
// leaves an outline 2 pixels thick. Checking swaps the inner square for a polyline, so the count
// stays 3 and the text keeps index 2.
TEST(Controls, CheckBox) {
  ControlState c;
  c.type = ControlType::Check;
  c.text = u"&Remove settings";
  c.width_px = 334;
  c.height_px = 30;
  c.parent_is_inner = true;
  std::vector<DrawOp> ops = control_ops(c);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].rect, (Rect{2, 7, 18, 23}));
  EXPECT_EQ(ops[0].color, kMuted);
  EXPECT_EQ(ops[1].rect, (Rect{4, 9, 16, 21}));
  EXPECT_EQ(ops[1].color, kBackground);
  EXPECT_EQ(ops[2].text, u"Remove settings");
  EXPECT_EQ(ops[2].rect.left, 28);
  EXPECT_EQ(ops[2].color, kText);
  c.checked = true;
  ops = control_ops(c);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].color, kAccent);
  EXPECT_EQ(ops[1].kind, OpKind::Polyline);
  EXPECT_EQ(ops[1].pen_px, 2);
  EXPECT_EQ(ops[1].pts[0], 6);
  EXPECT_EQ(ops[1].pts[5], 11);
  c.enabled = false;
  EXPECT_EQ(control_ops(c)[2].color, kMuted);
}

// The mark follows the DPI, not height_px, which is still 30: a top of 7 gives 10.5, so 11, and a
// size of 16 gives 24. Unlike the check box, a checked radio button adds a shape, which moves the
// text from index 2 to 3.
TEST(Controls, RadioButton) {
  ControlState c;
  c.type = ControlType::Radio;
  c.text = u"Keep";
  c.width_px = 334;
  c.height_px = 30;
  c.parent_is_inner = true;
  c.dpi = 144;
  std::vector<DrawOp> ops = control_ops(c);
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].rect, (Rect{3, 11, 27, 35}));
  EXPECT_EQ(ops[0].color, kMuted);
  c.checked = true;
  ops = control_ops(c);
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].color, kAccent);
  EXPECT_EQ(ops[2].color, kAccent);
  EXPECT_EQ(ops[3].rect.left, 42);
}

// The first argument selects the uninstall wording and the second the acceptance name. With both
// set, the window title carries the action but the heading does not.
TEST(InUse, Texts) {
  InUseTexts s = in_use_texts(false, false);
  EXPECT_EQ(s.window_title, u"Plinkard Setup");
  EXPECT_EQ(s.heading, u"Plinkard Setup");
  EXPECT_EQ(s.cancel, u"Cancel setup");
  EXPECT_EQ(s.retry, u"Try again");
  InUseTexts u = in_use_texts(true, false);
  EXPECT_EQ(u.window_title, u"Plinkard Uninstall");
  EXPECT_EQ(u.heading, u"Plinkard Uninstall");
  EXPECT_EQ(u.cancel, u"Cancel uninstall");
  InUseTexts au = in_use_texts(true, true);
  EXPECT_EQ(au.window_title, u"Plinkard Acceptance Uninstall");
  EXPECT_EQ(au.heading, u"Plinkard Acceptance");
  EXPECT_EQ(in_use_texts(false, true).window_title, u"Plinkard Acceptance Setup");
  EXPECT_EQ(s.title, u"Plinkard is in use");
  EXPECT_EQ(plain_caption(false), u"Plinkard is in use");
  EXPECT_EQ(plain_caption(true), u"Plinkard Acceptance is in use");
}

// The buttons stand 12 apart (284 to 296), and Retry ends at 454, level with the separator. The
// mascot's time follows the same rule as on the pages: 0 without animation, otherwise capped at
// 960.
TEST(InUse, Geometry) {
  EXPECT_EQ(in_use_cancel_rect(96), (Rect{141, 184, 284, 223}));
  EXPECT_EQ(in_use_retry_rect(96), (Rect{296, 184, 454, 223}));
  EXPECT_EQ(in_use_heading(96).rect, (Rect{26, 23, 331, 44}));
  EXPECT_EQ(in_use_title(144).font_px, 39);
  EXPECT_EQ(in_use_message(96).color, kMuted);
  EXPECT_EQ(in_use_mascot_area(96), (Rect{332, 26, 478, 163}));
  std::vector<DrawOp> ops = in_use_ops(300, false, 96);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].rect, (Rect{26, 163, 454, 164}));
  EXPECT_EQ(ops[1].elapsed, 0);
  EXPECT_EQ(ops[1].mascot, MascotMode::Hop);
  EXPECT_EQ(in_use_ops(300, true, 96)[1].elapsed, 300);
  EXPECT_EQ(in_use_ops(3000, true, 96)[1].elapsed, 960);
}

// The line stays one pixel high at 144 DPI: its top is 319 * 1.5 = 478.5, so 479, and its bottom
// is 480. Scaling a height of 1 by itself would give 2. It lies just below the inner dialog, which
// ends at 318 at 96 DPI.
TEST(Frame, Separator) {
  EXPECT_EQ(frame_ops(96)[0].rect, (Rect{32, 319, 568, 320}));
  EXPECT_EQ(frame_ops(144)[0].rect, (Rect{48, 479, 852, 480}));
}

}  // namespace
}  // namespace mibbin
