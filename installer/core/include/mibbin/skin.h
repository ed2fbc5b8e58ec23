// The skinned pages and the in-use dialog as data: the
// page table, the geometry in device-independent pixels and its scaling,
// and what the painters draw, as a list of drawing operations in pixels.
// The Win32 layer only carries these out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mibbin {

// Palette (0xRRGGBB).
inline constexpr std::uint32_t kBackground = 0x101113;
inline constexpr std::uint32_t kSurface = 0x191A1E;
inline constexpr std::uint32_t kAccent = 0xB7BCFF;
inline constexpr std::uint32_t kMuted = 0xA1A2AD;
inline constexpr std::uint32_t kText = 0xF0F0F4;
inline constexpr std::uint32_t kLine = 0x40414D;

// Client area of the outer wizard and the inner page dialog, in DIP.
inline constexpr int kClientW = 600;
inline constexpr int kClientH = 396;
inline constexpr int kInnerH = 318;
inline constexpr int kTimerId = 871;

// v × dpi / 96 rounded to the nearest integer, halves away from zero (the
// system's multiply-divide).
int scale(int v, int dpi);

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};
// (left, top)–(right, bottom) in DIP to pixels, each edge scaled.
Rect scale_rect(int l, int t, int r, int b, int dpi);
// x, y, width × height in DIP to a pixel rectangle (each value scaled).
Rect place(int x, int y, int w, int h, int dpi);

enum class MascotMode { None, Hop, Flip };

enum class PageKind {
  Welcome,
  Thanks,
  Kept,
  Gone,
  Partial,
  Confirm,
  Maintenance,
  Terms,
  Folder,
  Install,
  Remove,
  Other
};

struct PageInfo {
  PageKind kind = PageKind::Other;
  std::u16string_view title;
  std::u16string_view body;
  std::u16string_view caption;
  MascotMode mascot = MascotMode::None;
  int mascot_x = 0, mascot_y = 0, mascot_size = 0;

  bool progress() const { return kind == PageKind::Install || kind == PageKind::Remove; }
  bool finish() const {
    return kind == PageKind::Thanks || kind == PageKind::Kept || kind == PageKind::Gone || kind == PageKind::Partial;
  }
  // "confirm", "thanks" and maintenance pages stack their radio buttons and
  // check boxes and put the title higher.
  bool stacks_choices() const {
    return kind == PageKind::Confirm || kind == PageKind::Thanks || kind == PageKind::Maintenance;
  }
};

// The row of the page table for an id (exact, case-sensitive; only the
// "maintenance" prefix looks at the first 11 characters).
PageInfo page_info(std::u16string_view id);

// ---- Layout ----

struct Placement {
  enum class Action { Move, Hide };
  Action action = Action::Hide;
  Rect rect;                     // pixels, in the parent's client area
  bool skin = false;             // install the control painter
  bool progress_source = false;  // the stock progress bar, read by the painter
  bool licence = false;          // the licence rich edit: surface colours, font
};

// Standard control ids.
inline constexpr int kIdNext = 1, kIdCancel = 2, kIdBack = 3;
inline constexpr int kIdLicence = 1000, kIdBrowse = 1001, kIdFolder = 1019, kIdSpaceReq = 1023, kIdSpaceAvail = 1024,
                     kIdProgress = 1004, kIdStatus = 1006;

// A child of the outer window other than the inner dialog.
Placement outer_child_placement(int id, int dpi);
// The inner dialog's place in the outer window.
Rect inner_dialog_rect(int dpi);

struct ChildDesc {
  int id = 0;
  bool button_class = false;         // window class "Button"
  bool auto_radio_or_check = false;  // BS_AUTORADIOBUTTON or BS_AUTOCHECKBOX
};
// A child of the inner dialog, walked in order; `k` counts stacked choices.
Placement inner_child_placement(const PageInfo& page, const ChildDesc& child, int& k, int dpi);

// Interval of timer 871 in ms, 0 for no timer.
int page_timer_interval(const PageInfo& page, bool animation_allowed);

// ---- Progress ----

// Percent of the progress source: 0 without one or when low >= high, else
// (pos − low) × 100 / (high − low) rounded to nearest and clamped to 0..100.
int progress_percent(bool has_source, std::int64_t low, std::int64_t high, std::int64_t pos);
// Fill width in whole DIP and its corner radius (clamped 1..6).
int progress_fill_dip(int percent);
int progress_fill_radius_dip(int percent);

// ---- Mascot ----

// Elapsed time the mascot is drawn at: min(since_start, 960) when animation
// is allowed; otherwise 0 for the hop and 960 for the flip.
int mascot_elapsed(std::int64_t since_start_ms, bool animation_allowed, MascotMode mode);

struct MascotFrame {
  bool draw = false;  // false when the drawn width is below 2 pixels
  bool front = true;  // c >= 0: the icon (when it loads); else the back face
  int size_px = 0;    // S
  int width_px = 0;   // w
  int lift_px = 0;
  Rect dest;  // where the S × S square is stretched to
};
MascotFrame mascot_frame(int x_dip, int y_dip, int s_dip, int elapsed_ms, MascotMode mode, int dpi);

// Back face: the three lines, the font's character height in pixels and
// the band of line i (0..2) inside the S × S square, in pixels.
extern const std::u16string_view kMascotLines[3];
int mascot_font_px(int s_dip, int dpi);
Rect mascot_band(int i, int s_dip, int dpi);
// Corner ellipse of the clip, pixels (32 DIP).
int mascot_corner_px(int dpi);

// ---- Drawing operations ----

enum class Align { Line, LineRight, Centred, Wrapped, TopPathEllipsis };

enum class OpKind {
  Fill,      // solid rectangle
  Round,     // rounded rectangle, corner radius `radius`
  Ellipse,   // circle or ellipse inside rect
  Text,      // text in rect
  Polyline,  // pen `pen_px` through pts
  Frame,     // one-pixel frame on the rect's edge
  Mascot,    // mascot at rect.left/top with mascot_* fields
};

struct DrawOp {
  OpKind kind = OpKind::Fill;
  Rect rect;
  std::uint32_t color = 0;
  int radius = 0;  // pixels
  std::u16string text;
  int font_px = 0;  // character height in pixels
  int weight = 400;
  Align align = Align::Line;
  int pen_px = 0;
  int pts[6] = {};  // three points, pixels
  MascotMode mascot = MascotMode::None;
  int mascot_size_dip = 0;
  int mascot_x_dip = 0, mascot_y_dip = 0;
  int elapsed = 0;
};

struct PageState {
  PageInfo page;
  bool acceptance = false;
  std::u16string_view version;
  std::u16string_view detail;
  int percent = 0;
  std::int64_t since_start_ms = 0;
  bool animation_allowed = false;
  int dpi = 96;
};
// Everything the page painter draws on the inner dialog, in order (on a
// background already filled with kBackground).
std::vector<DrawOp> page_ops(const PageState& s);
// What the frame painter draws on the outer window.
std::vector<DrawOp> frame_ops(int dpi);

enum class ControlType { Push, Check, Radio };
struct ControlState {
  ControlType type = ControlType::Push;
  int id = 0;
  bool parent_is_outer = false;  // a child of the wizard's outer window
  bool parent_is_inner = false;  // a child of the inner page dialog
  PageKind page = PageKind::Other;
  bool enabled = true;
  bool pressed = false;
  bool checked = false;
  bool focused = false;
  std::u16string_view text;
  int width_px = 0, height_px = 0;
  int dpi = 96;
};
// Primary: id 1 and not a child of the inner page dialog.
bool control_is_primary(const ControlState& c);
// The label: "&" removed, "Next >" → "Next", "< Back" → "Back", and
// "Uninstall" for the outer primary button on the "confirm" page.
std::u16string control_label(const ControlState& c);
std::vector<DrawOp> control_ops(const ControlState& c);

// ---- In-use dialog and its plain replacement ----

struct InUseTexts {
  std::u16string_view window_title, heading, title, message, cancel, retry;
};
InUseTexts in_use_texts(bool uninstall, bool acceptance);
inline constexpr int kDialogW = 480, kDialogH = 245;
struct LabelSpec {
  Rect rect;  // pixels
  int font_px, weight;
  std::uint32_t color;
};
LabelSpec in_use_heading(int dpi);
LabelSpec in_use_title(int dpi);
LabelSpec in_use_message(int dpi);
Rect in_use_cancel_rect(int dpi);
Rect in_use_retry_rect(int dpi);
Rect in_use_mascot_area(int dpi);  // invalidated on every timer tick
std::vector<DrawOp> in_use_ops(std::int64_t since_start_ms, bool animation_allowed, int dpi);

inline constexpr std::u16string_view kPlainMessage =
    u"Save your edits and choose Quit from the tray, then select Retry. Spotify can keep playing.";
std::u16string_view plain_caption(bool acceptance);

}  // namespace mibbin
