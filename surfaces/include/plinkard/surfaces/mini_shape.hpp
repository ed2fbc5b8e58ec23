#pragma once
// The mini player's window outline, its window shade and its frame.
#include <array>
#include <cstdint>
#include <vector>

#include "plinkard/surfaces/state.hpp"

namespace plinkard::surfaces {

inline constexpr double kShadedHeight = 104;
inline constexpr fw::LogicalSize kMiniMinSize{260, 320};
inline constexpr fw::LogicalSize kMiniShadedMinSize{260, 104};

inline constexpr const char* kInvalidMiniShape = "Invalid mini player shape";
inline constexpr const char* kCouldNotMeasureMini = "Could not measure mini player window";
inline constexpr const char* kCouldNotCreateMiniRegion = "Could not create mini player region";
inline constexpr const char* kCouldNotSetMiniRegion = "Could not set mini player region";
inline constexpr const char* kMiniSizingUnavailable = "Mini player sizing unavailable";
inline constexpr const char* kBorderNotSuppressed = "Could not suppress the mini player's native border";
inline constexpr const char* kClosedBeforeFrameSetup = "Mini player closed before frame setup";

// One corner's radii in pixels: horizontal, vertical.
struct CornerRadii {
  double x = 0;
  double y = 0;
};

// The outline of a `width` x `height` pixel box with elliptic corners (top-left,
// top-right, bottom-right, bottom-left) as a pixel staircase: the left side top
// to bottom, then the right side bottom to top, every point moved by `offset`.
std::vector<fw::PhysicalPosition> rounded_outline(std::uint32_t width, std::uint32_t height,
                                                  const std::array<CornerRadii, 4>& corners,
                                                  fw::PhysicalPosition offset);

// A window's page: its size, and where it starts inside the window's frame
// (the origin of the window's region).
struct PageArea {
  fw::PhysicalSize size;
  fw::PhysicalPosition offset;
};
fw::Result<PageArea> page_area(fw::Window& window);

// The pixel radii of `shape` on a client area of cw x ch, scaled down together
// when the radii do not fit the box. Fails with "Invalid mini player shape".
fw::Result<std::array<CornerRadii, 4>> mini_corner_pixels(const commands::MiniShape& shape, std::uint32_t cw,
                                                          std::uint32_t ch);

// The "shape" action: cuts the window to the page's outline.
fw::Status apply_mini_shape(AppHandle& app, fw::Window& window, const commands::MiniShape& shape);
// The "shade" action: collapses to the 104-pixel strip or restores the size.
fw::Status set_mini_shade(AppHandle& app, fw::Window& window, bool on);
// For a new mini window: removes the native border on the main thread; a
// failure only goes to the error stream.
void install_borderless_subclass(AppHandle& app, const fw::WindowPtr& window);
// The main-thread half of the above.
void suppress_mini_border(fw::Window& window);

// Sets the three hooks of `Surfaces` that these serve.
void install_mini_shape_hooks(SurfaceHooks& hooks);

}  // namespace plinkard::surfaces
