// The skinned wizard: layout, subclass procedures, painters.
#include "plugin.h"

#include <commctrl.h>
#include <richedit.h>

namespace mibbin::win32 {

namespace {

// What the painters show: a snapshot taken when the page was laid out, so a
// later `Page` call that is refused changes nothing on screen.
struct Shown {
  PageInfo page;
  PageTexts texts;
  bool acceptance = false;
  bool animation_allowed = false;
  int dpi = 96;
};
// Filled at the start of layout_page and read by the painters and page_timer. The animation start
// and the progress value are read live from state() instead.
Shown g_shown;

constexpr UINT_PTR kSubclassId = 0x4D42;  // 'MB'

// Window class names ignore case, so "BUTTON" matches "Button". A class that can't be read matches
// nothing.
bool is_class(HWND hwnd, const wchar_t* name) {
  wchar_t cls[64];
  if (GetClassNameW(hwnd, cls, 64) == 0) return false;
  return lstrcmpiW(cls, name) == 0;
}

// The button type is a number in the low style bits, not a set of flags, so it is masked out and
// compared whole. Default push buttons and other types count as Push.
ControlType control_type(HWND hwnd) {
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  switch (style) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return ControlType::Check;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return ControlType::Radio;
    default: return ControlType::Push;
  }
}

// Asks the bar itself, so the host needs no call to report progress. A missing or destroyed bar is
// passed on as absent.
int current_percent() {
  State& s = state();
  if (s.progress == nullptr || !IsWindow(s.progress)) return progress_percent(false, 0, 0, 0);
  PBRANGE range = {};
  SendMessageW(s.progress, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  LRESULT pos = SendMessageW(s.progress, PBM_GETPOS, 0, 0);
  // The position is cut to int before widening, so a negative value keeps its sign in 64-bit
  // builds too.
  return progress_percent(true, range.iLow, range.iHigh, static_cast<std::int64_t>(static_cast<int>(pos)));
}

// Gathers the button's live state at paint time, so no copy of it can go stale. c.text points into
// buf, which holds up to 255 characters, so control_ops must run before this function returns.
std::vector<DrawOp> control_paint_ops(HWND hwnd, int w, int h) {
  ControlState c;
  c.type = control_type(hwnd);
  c.id = GetDlgCtrlID(hwnd);
  HWND parent = GetParent(hwnd);
  c.parent_is_outer = parent != nullptr && parent == state().outer;
  c.parent_is_inner = parent != nullptr && parent == state().inner;
  c.page = g_shown.page.kind;
  c.enabled = IsWindowEnabled(hwnd) != FALSE;
  LRESULT st = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
  c.pressed = (st & BST_PUSHED) != 0;
  // The third, indeterminate state counts as unchecked.
  c.checked = SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
  c.focused = GetFocus() == hwnd;
  wchar_t buf[256];
  int n = GetWindowTextW(hwnd, buf, 256);
  c.text = std::u16string_view(reinterpret_cast<const char16_t*>(buf), static_cast<std::size_t>(n > 0 ? n : 0));
  c.width_px = w;
  c.height_px = h;
  c.dpi = state().dpi;
  return control_ops(c);
}

// Draws the whole client area off-screen and copies it once. This is why WM_ERASEBKGND can be
// skipped: the background fill here covers the same area.
void paint(HWND hwnd, SkinKind kind) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT rc;
  GetClientRect(hwnd, &rc);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w > 0 && h > 0) {
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    FillRect(mem, &rc, state().background_brush);
    const int dpi = state().dpi;
    switch (kind) {
      case SkinKind::Frame: draw_ops(mem, frame_ops(dpi), dpi); break;
      case SkinKind::Page: {
        PageState ps_;
        ps_.page = g_shown.page;
        ps_.acceptance = g_shown.acceptance;
        ps_.version = g_shown.texts.version;
        ps_.detail = g_shown.texts.detail;
        // Pages without progress get 0 and don't query a bar.
        ps_.percent = g_shown.page.progress() ? current_percent() : 0;
        ps_.since_start_ms = static_cast<std::int64_t>(GetTickCount64() - state().animation_start);
        ps_.animation_allowed = g_shown.animation_allowed;
        ps_.dpi = dpi;
        draw_ops(mem, page_ops(ps_), dpi);
        break;
      }
      case SkinKind::Control: draw_ops(mem, control_paint_ops(hwnd, w, h), dpi); break;
    }
    BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  EndPaint(hwnd, &ps);
}

// Progress pages keep polling and repaint when the percentage changes: 41 after 41 does nothing,
// 42 does. Other pages use -1, which equals the reset value, so they repaint for animation alone.
void page_timer(HWND hwnd) {
  State& s = state();
  bool progress = g_shown.page.progress();
  ULONGLONG elapsed = GetTickCount64() - s.animation_start;
  // The tick that stops the timer still goes on to the repaint test below, so an animated page
  // gets a frame from after the end.
  if (!progress && elapsed > 959) KillTimer(hwnd, kTimerId);
  int value = progress ? current_percent() : -1;
  if ((!progress && g_shown.animation_allowed) || value != s.last_percent) {
    s.last_percent = value;
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

LRESULT CALLBACK skin_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  SkinKind kind = static_cast<SkinKind>(ref);
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(hwnd, kind); return 0;
    // These colour messages go to the parent of the control, so the skinned frame and page answer
    // for their children. The text background must match the returned brush, or the letters would
    // sit on boxes of another colour.
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, colour(kMuted));
      SetBkColor(dc, colour(kBackground));
      return reinterpret_cast<LRESULT>(state().background_brush);
    }
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, colour(kText));
      SetBkColor(dc, colour(kSurface));
      return reinterpret_cast<LRESULT>(state().surface_brush);
    }
    case WM_CTLCOLORBTN: return reinterpret_cast<LRESULT>(state().background_brush);
    case WM_TIMER:
      // Timers of other windows or with other ids are left to the original procedure.
      if (kind == SkinKind::Page && wp == static_cast<WPARAM>(kTimerId)) {
        page_timer(hwnd);
        return 0;
      }
      break;
    // The subclass has to be removed before the window is gone. Clearing state().inner keeps a
    // handle that Windows may reuse from being taken for the page.
    case WM_NCDESTROY: {
      KillTimer(hwnd, kTimerId);
      RemoveWindowSubclass(hwnd, skin_proc, kSubclassId);
      if (hwnd == state().inner) state().inner = nullptr;
      return DefSubclassProc(hwnd, msg, wp, lp);
    }
    default: break;
  }
  // The standard button may draw itself directly while handling these messages, outside WM_PAINT.
  // The original procedure runs first, then the skinned look is painted over it at once.
  if (kind == SkinKind::Control) {
    switch (msg) {
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_ENABLE:
      case WM_SETTEXT:
      case BM_SETCHECK:
      case BM_SETSTATE:
      case BM_SETSTYLE:
      case BM_CLICK:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_MOUSEMOVE:
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_CAPTURECHANGED:
      case WM_UPDATEUISTATE: {
        LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        // A click can make the parent destroy this button before the call returns, so the handle
        // is checked again.
        if (IsWindow(hwnd)) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
        return r;
      }
      default: break;
    }
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// The sibling order stays as it is, which matters because layout_page moves windows while walking
// that order. r is in the parent's client coordinates.
void move(HWND hwnd, const Rect& r) {
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void hide(HWND hwnd, const Rect& r) {
  ShowWindow(hwnd, SW_HIDE);
  move(hwnd, r);
}

// Works for rich edit controls, whose colours come from messages rather than from WM_CTLCOLOREDIT.
void style_licence(HWND edit, int dpi) {
  SendMessageW(edit, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(colour(kSurface)));
  CHARFORMAT2W cf = {};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR;
  // With CFM_COLOR in the mask, a clear effects field turns off the automatic colour, so
  // crTextColor takes effect.
  cf.dwEffects = 0;
  cf.yHeight = 210;  // 10.5 point in twips
  cf.crTextColor = colour(kText);
  lstrcpynW(cf.szFaceName, L"Segoe UI", LF_FACESIZE);
  // SCF_ALL restyles the text already in the control.
  SendMessageW(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
  int m = scale(10, dpi);
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(m, m));
}

}  // namespace

void skin(HWND hwnd, SkinKind kind) {
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  // Clipping keeps a parent's full-area copy from painting over its children, and siblings from
  // painting over each other.
  SetWindowLongPtrW(hwnd, GWL_STYLE, style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
  // Procedure and id together name the subclass, so skinning a window twice updates its kind
  // instead of adding a second layer.
  SetWindowSubclass(hwnd, skin_proc, kSubclassId, static_cast<DWORD_PTR>(kind));
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Expects the outer and inner handles that Page has checked, and runs again for each page. The
// snapshot comes first because the placement below depends on it.
void layout_page() {
  State& s = state();
  HWND outer = s.outer;
  HWND inner = s.inner;
  g_shown.page = page_info(s.texts.page_id);
  g_shown.texts = s.texts;
  g_shown.acceptance = s.acceptance;
  g_shown.animation_allowed = s.animation_allowed;

  // 1. Size and centre the outer window for a 600 × 396 DIP client area.
  s.dpi = window_dpi(outer);
  const int dpi = s.dpi;
  g_shown.dpi = dpi;
  SIZE size = window_size_for_client(outer, scale(kClientW, dpi), scale(kClientH, dpi), dpi);
  RECT wr;
  GetWindowRect(outer, &wr);
  // The window keeps its centre while its size changes: one from 0 to 800 that becomes 600 wide
  // starts at 400 - 300 = 100.
  int cx = (wr.left + wr.right) / 2, cy = (wr.top + wr.bottom) / 2;
  SetWindowPos(outer, nullptr, cx - size.cx / 2, cy - size.cy / 2, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);

  // 2. The outer window's own children.
  for (HWND c = GetWindow(outer, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    // The inner dialog is a child of the outer window as well, but it is placed and skinned
    // separately below.
    if (c == inner) continue;
    Placement p = outer_child_placement(GetDlgCtrlID(c), dpi);
    if (p.action == Placement::Action::Move) {
      move(c, p.rect);
      if (p.skin) skin(c, SkinKind::Control);
    } else {
      hide(c, p.rect);
    }
  }

  // 3. Frame and page.
  skin(outer, SkinKind::Frame);
  move(inner, inner_dialog_rect(dpi));
  skin(inner, SkinKind::Page);

  // 4. The inner dialog's children, in order.
  int k = 0;
  for (HWND c = GetWindow(inner, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    ChildDesc d;
    d.id = GetDlgCtrlID(c);
    d.button_class = is_class(c, L"Button");
    LONG_PTR bs = GetWindowLongPtrW(c, GWL_STYLE) & BS_TYPEMASK;
    // Other window classes use the same low style bits for their own purposes, so the type counts
    // for buttons alone.
    d.auto_radio_or_check = d.button_class && (bs == BS_AUTORADIOBUTTON || bs == BS_AUTOCHECKBOX);
    Placement p = inner_child_placement(g_shown.page, d, k, dpi);
    if (p.action == Placement::Action::Hide) {
      hide(c, p.rect);
      continue;
    }
    move(c, p.rect);
    if (p.skin) skin(c, SkinKind::Control);
    if (p.licence) style_licence(c, dpi);
    // current_percent reads this bar from now on.
    if (p.progress_source) s.progress = c;
  }

  // 5. to 7.
  dark_title_bar(outer);
  SetWindowTextW(inner, reinterpret_cast<const wchar_t*>(g_shown.page.caption.data()));
  // The previous timer must go even when the new interval is 0, or it would keep ticking on a page
  // that needs none.
  KillTimer(inner, kTimerId);
  int interval = page_timer_interval(g_shown.page, g_shown.animation_allowed);
  if (interval > 0) SetTimer(inner, kTimerId, static_cast<UINT>(interval), nullptr);
  InvalidateRect(outer, nullptr, FALSE);
  InvalidateRect(inner, nullptr, FALSE);
}

}  // namespace mibbin::win32
