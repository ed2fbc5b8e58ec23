/*
 * Checks the mini player's window shape, its collapse to a strip and the removal of its native
 * border against a fake platform. The outline tests call the geometry helpers directly; the others
 * create a hidden "mini" window, run one operation on it and compare the fake's window state and
 * recorded calls. Failures are injected by operation name, so a test can see both the error
 * returned and what was rolled back. State changed by one step feeds the next within a test, so
 * the order of the steps matters.
 */
#include <cmath>

#include "shell.hpp"
#include "../log_lines.hpp"

namespace plinkard::shell::testing {
namespace {

using Points = std::vector<fw::PhysicalPosition>;

// Sizes and radii are in logical pixels. Every corner gets the same radius on both axes; tests
// that need uneven corners overwrite single entries afterwards.
commands::MiniShape box(double w, double h, double r) {
  commands::MiniShape s;
  s.width = w;
  s.height = h;
  for (auto& c : s.radii) c = {r, r};
  return s;
}

// The size is put straight into the fake's window state instead of being requested through the
// window, so a test can give physical sizes that differ from the logical ones in the shape.
fw::WindowPtr mini_window(Shell& s, fw::PhysicalSize size = {480, 390}) {
  fw::WindowOptions o{"mini"};
  o.visible = false;
  auto w = s.app->create_window(o);
  EXPECT_TRUE(w.ok());
  s.platform.edit_window("mini", [size](auto& st) { st.size = size; });
  return w.value();
}

TEST(MiniOutline, StaircaseOfAPixelBoxWithRoundCorners) {
  // Radii 4 on a 10 x 10 box: rows 0 and 9 are pulled in by 2, rows 1 and 8 by 1.
  Points want = {{2, 0},  {2, 1}, {1, 1}, {1, 2}, {0, 2},  {0, 8},  {1, 8}, {1, 9}, {2, 9}, {2, 10},
                 {8, 10}, {8, 9}, {9, 9}, {9, 8}, {10, 8}, {10, 2}, {9, 2}, {9, 1}, {8, 1}, {8, 0}};
  // The inset of a row is (1 - sqrt(1 - t²)) · r, with t taken at the middle of the row. Row 0 has
  // t = 1 - 0.5 / 4 = 0.875 and gives 2.06, rounded to 2; row 1 has t = 0.625 and gives 0.88,
  // rounded to 1; row 2 gives 0.29, rounded to 0. The outline starts at the top left and runs down
  // the left side, along the bottom and up the right side.
  CornerRadii r{4, 4};
  EXPECT_EQ(rounded_outline(10, 10, {r, r, r, r}, {0, 0}), want);

  // Square corners: two points per side; the offset moves every point.
  EXPECT_EQ(rounded_outline(30, 20, {}, {5, 7}), (Points{{5, 7}, {5, 27}, {35, 27}, {35, 7}}));

  // One round corner leaves the other three square.
  auto one = rounded_outline(10, 10, {CornerRadii{}, CornerRadii{}, CornerRadii{4, 4}, CornerRadii{}}, {0, 0});
  EXPECT_EQ(one.front(), (fw::PhysicalPosition{0, 0}));
  // A square bottom-left corner adds a single point, so the third point already belongs to the
  // bottom-right corner: 10 - 2 = 8.
  EXPECT_EQ(one[1], (fw::PhysicalPosition{0, 10}));
  EXPECT_EQ(one[2], (fw::PhysicalPosition{8, 10})) << "bottom-right pulled in on the last row";
}

TEST(MiniOutline, RadiiThatDoNotFitAreScaledTogether) {
  commands::MiniShape s = box(100, 50, 10);
  s.radii[0] = {80, 10};  // top-left and top-right ask for 160 of 100 horizontal pixels
  s.radii[1] = {80, 10};
  auto px = mini_corner_pixels(s, 200, 100);  // two device pixels per logical pixel
  ASSERT_TRUE(px.ok());
  // The top edge has the tightest fit, 100 / 160 = 0.625, and that one ratio is applied to both
  // axes of all corners. The top-left x becomes 80 · 0.625 · 2 = 100 device pixels. The bottom
  // corners would fit as they are but still go from 20 to 12.5, which keeps the proportions of the
  // shape.
  const double f = 100.0 / 160.0;
  EXPECT_DOUBLE_EQ((*px)[0].x, 80 * f * 2);
  EXPECT_DOUBLE_EQ((*px)[2].x, 10 * f * 2) << "the corners that fit shrink by the same ratio";
  EXPECT_DOUBLE_EQ((*px)[3].y, 10 * f * 2);

  // Sums of 0 never win the minimum.
  auto none = mini_corner_pixels(box(100, 50, 0), 100, 50);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ((*none)[1].x, 0);
}

TEST(MiniShapeAction, InvalidShapesAndUnmeasurableWindowsAreRefused) {
  Shell s;
  auto mini = mini_window(s);
  // Comparisons with NaN are false, so a check such as "less than zero" alone would let it pass;
  // infinity passes a sign check as well.
  const double nan = std::nan(""), inf = INFINITY;
  commands::MiniShape negative = box(200, 100, 10);
  negative.radii[2][1] = -1;
  commands::MiniShape nan_radius = box(200, 100, 10);
  nan_radius.radii[3][0] = nan;
  for (const auto& shape :
       {box(0, 100, 10), box(200, -1, 10), box(nan, 100, 0), box(200, inf, 0), negative, nan_radius})
    EXPECT_EQ(apply_mini_shape(*s.app, *mini, shape).error(), "Invalid mini player shape");
  // Refusal has to come before the window is touched, so not even a failed attempt may be
  // recorded.
  EXPECT_EQ(s.count("mini", "set_region"), 0u);

  for (fw::PhysicalSize empty : {fw::PhysicalSize{0, 390}, fw::PhysicalSize{480, 0}}) {
    s.platform.edit_window("mini", [empty](auto& st) { st.size = empty; });
    EXPECT_EQ(apply_mini_shape(*s.app, *mini, box(480, 390, 20)).error(), "Could not measure mini player window");
  }
}

TEST(MiniShapeAction, CutsTheWindowAndKeepsTheOldRegionWhenSettingFails) {
  Shell s;
  // 960 x 780 device pixels for a shape of 480 x 390 gives a scale of 2 on both axes.
  auto mini = mini_window(s, {960, 780});  // a 2x display
  ASSERT_TRUE(apply_mini_shape(*s.app, *mini, box(480, 390, 0)));
  EXPECT_EQ(s.window("mini").region, (Points{{0, 0}, {0, 780}, {960, 780}, {960, 0}}));

  ASSERT_TRUE(apply_mini_shape(*s.app, *mini, box(480, 390, 12)));
  Points rounded = s.window("mini").region;
  // Rounding removes the corners but must not shrink the window: the straight parts of the outline
  // still reach all four edges.
  EXPECT_EQ(bounds(rounded), (std::array<std::int32_t, 4>{0, 0, 960, 780}));
  // Row 0 of a 24-pixel radius: (1 - sqrt(1 - t²)) · 24 with t = 1 - 0.5 / 24, about 19.1.
  EXPECT_EQ(rounded.front().x, 19) << "the logical radius is scaled to device pixels";

  // The platform's own text "no" is replaced by a fixed message, and the region set before has to
  // survive.
  s.platform.fail("mini", "set_region", "no");
  EXPECT_EQ(apply_mini_shape(*s.app, *mini, box(480, 390, 0)).error(), "Could not set mini player region");
  EXPECT_EQ(s.window("mini").region, rounded);
}

fw::Json logical(double w, double h) { return fw::to_json(fw::Size(fw::LogicalSize{w, h})); }

TEST(MiniShade, CollapsesToTheStripAndRestoresTheStoredSize) {
  Shell s;
  auto mini = mini_window(s);
  auto& shade = s.app->state<Surfaces>().shade;
  ASSERT_TRUE(set_mini_shade(*s.app, *mini, true));
  EXPECT_EQ(s.window("mini").size, (fw::PhysicalSize{480, 104}));
  // The minimum height has to drop from 320 to 104 as well, or the strip would lie below the
  // allowed size.
  EXPECT_EQ(s.calls("mini", "set_min_size").back().arg, logical(260, 104));
  {
    // The block ends the lock before set_mini_shade runs again, as that call works on the same
    // state.
    auto g = shade.lock();
    EXPECT_TRUE((*g)->shaded);
    EXPECT_EQ((*g)->saved_width, 480);
    EXPECT_EQ((*g)->saved_height, 390);
  }
  // Shading twice changes nothing the second time.
  s.platform.edit_window("mini", [](auto& st) { st.size = {500, 104}; });
  // Counted after the edit, so the comparison sees just what the second call does. The width of
  // 500 must not be stored either: unshading below returns to 480.
  std::size_t calls = s.platform.calls("mini").size();
  ASSERT_TRUE(set_mini_shade(*s.app, *mini, true));
  EXPECT_EQ(s.platform.calls("mini").size(), calls);

  ASSERT_TRUE(set_mini_shade(*s.app, *mini, false));
  EXPECT_EQ(s.window("mini").size, (fw::PhysicalSize{480, 390})) << "the size stored at the first shade";
  EXPECT_EQ(s.calls("mini", "set_min_size").back().arg, logical(260, 320));
  auto g = shade.lock();
  EXPECT_FALSE((*g)->shaded);
  EXPECT_EQ((*g)->saved_width, 0);
  EXPECT_EQ((*g)->saved_height, 0);
}

// Both directions are tried. A failed collapse must leave the minimum at 320 and a failed restore
// must leave it at 104, so that the limit keeps matching the size the window really has.
TEST(MiniShade, AFailedResizeRestoresTheMinimumAndTheState) {
  Shell s;
  auto mini = mini_window(s);
  s.platform.fail("mini", "set_size", "The window cannot be resized.");
  EXPECT_EQ(set_mini_shade(*s.app, *mini, true).error(), "The window cannot be resized.");
  EXPECT_EQ(s.calls("mini", "set_min_size").back().arg, logical(260, 320));
  EXPECT_FALSE((*s.app->state<Surfaces>().shade.lock())->shaded);

  s.platform.clear_failures();
  ASSERT_TRUE(set_mini_shade(*s.app, *mini, true));
  s.platform.fail("mini", "set_size", "The window cannot be resized.");
  EXPECT_EQ(set_mini_shade(*s.app, *mini, false).error(), "The window cannot be resized.");
  EXPECT_EQ(s.calls("mini", "set_min_size").back().arg, logical(260, 104));
  EXPECT_TRUE((*s.app->state<Surfaces>().shade.lock())->shaded);

  s.app->state<Surfaces>().shade.poison();
  EXPECT_EQ(set_mini_shade(*s.app, *mini, false).error(), "Mini player sizing unavailable");
}

TEST(MiniBorder, SuppressedOnTheMainThreadAndFailuresOnlyReachTheErrorStream) {
  struct Case {
    bool fail;
    bool close_first;
    const char* stderr_text;
  } cases[] = {
      {false, false, ""},
      {true, false, "warn surfaces: Could not suppress the mini player's native border\n"},
      {false, true, "warn surfaces: Mini player closed before frame setup\n"},
  };
  for (const auto& c : cases) {
    Shell s;
    auto mini = mini_window(s);
    if (c.fail) s.platform.fail("mini", "suppress_native_border", "no");
    ::testing::internal::CaptureStderr();
    // This call just queues the work. Capturing starts before it and ends after the pump, so a
    // warning from either step would be seen.
    install_borderless_subclass(*s.app, mini);
    EXPECT_EQ(s.count("mini", "suppress_native_border"), 0u) << "a task for the main thread";
    if (c.close_first) {
      ASSERT_TRUE(mini->destroy());
    }
    // The queued task runs here and finds out now whether the window still exists, which is why
    // closing it after the call but before this line gives the "closed" warning.
    s.platform.pump();
    EXPECT_EQ(log_without_times(::testing::internal::GetCapturedStderr()), c.stderr_text);
    // A destroyed window has no state left to look at.
    if (!c.close_first) {
      EXPECT_EQ(s.window("mini").border_suppressed, !c.fail);
    }
  }
}

}  // namespace
}  // namespace plinkard::shell::testing
