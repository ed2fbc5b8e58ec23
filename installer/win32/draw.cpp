// Carries out the core's drawing operations with GDI, and the mascot.
#include "plugin.h"

namespace mibbin::win32 {

namespace {

// Turns a list of DrawOp values into GDI calls on a given device context. draw_ops walks the list
// in order and hands each operation to a helper, which creates the GDI objects it needs, selects
// them, draws, restores the old ones and deletes its own. draw_mascot is the larger case: it draws
// one face off-screen and squeezes it horizontally into place. Operation rectangles are used as
// pixels; the dpi argument serves the mascot alone.
const wchar_t* wtext(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// px is negated so that GDI reads it as character height, not cell height. The caller owns the
// font and must delete it.
HFONT make_font(int px, int weight, const wchar_t* face, DWORD quality, DWORD pitch) {
  return CreateFontW(-px, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, quality, pitch, face);
}

void fill_rect(HDC dc, const Rect& r, std::uint32_t c) {
  HBRUSH b = CreateSolidBrush(colour(c));
  RECT rc{r.left, r.top, r.right, r.bottom};
  FillRect(dc, &rc, b);
  DeleteObject(b);
}

// Shapes with no outline: GDI leaves out the right and bottom edge when
// there is no pen, so the rectangle is given one pixel larger.
void shape(HDC dc, const DrawOp& op) {
  HBRUSH b = CreateSolidBrush(colour(op.color));
  HGDIOBJ ob = SelectObject(dc, b);
  HGDIOBJ op_ = SelectObject(dc, GetStockObject(NULL_PEN));
  const Rect& r = op.rect;
  if (op.kind == OpKind::Ellipse) Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  else RoundRect(dc, r.left, r.top, r.right + 1, r.bottom + 1, 2 * op.radius, 2 * op.radius);
  // The old objects go back first, because a brush still selected into a device context must not
  // be deleted.
  SelectObject(dc, op_);
  SelectObject(dc, ob);
  DeleteObject(b);
}

void text(HDC dc, const DrawOp& op) {
  if (op.text.empty()) return;
  HFONT f = make_font(op.font_px, op.weight, L"Segoe UI", CLEARTYPE_QUALITY, DEFAULT_PITCH);
  HGDIOBJ of = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour(op.color));
  // DT_NOPREFIX keeps an ampersand visible instead of turning it into an underline. DT_VCENTER
  // works with DT_SINGLELINE alone, so wrapped text starts at the top.
  UINT flags = DT_NOPREFIX;
  switch (op.align) {
    case Align::Line: flags |= DT_SINGLELINE | DT_VCENTER | DT_LEFT; break;
    case Align::LineRight: flags |= DT_SINGLELINE | DT_VCENTER | DT_RIGHT; break;
    case Align::Centred: flags |= DT_SINGLELINE | DT_VCENTER | DT_CENTER; break;
    case Align::Wrapped: flags |= DT_WORDBREAK | DT_LEFT | DT_TOP; break;
    case Align::TopPathEllipsis: flags |= DT_SINGLELINE | DT_TOP | DT_LEFT | DT_PATH_ELLIPSIS; break;
  }
  RECT rc{op.rect.left, op.rect.top, op.rect.right, op.rect.bottom};
  DrawTextW(dc, wtext(op.text), -1, &rc, flags);
  SelectObject(dc, of);
  DeleteObject(f);
}

void polyline(HDC dc, const DrawOp& op) {
  HPEN p = CreatePen(PS_SOLID, op.pen_px, colour(op.color));
  HGDIOBJ old = SelectObject(dc, p);
  // pts holds x and y in turn for three points, which gives two joined segments.
  POINT pts[3] = {{op.pts[0], op.pts[1]}, {op.pts[2], op.pts[3]}, {op.pts[4], op.pts[5]}};
  Polyline(dc, pts, 3);
  SelectObject(dc, old);
  DeleteObject(p);
}

void frame(HDC dc, const DrawOp& op) {
  HBRUSH b = CreateSolidBrush(colour(op.color));
  RECT rc{op.rect.left, op.rect.top, op.rect.right, op.rect.bottom};
  FrameRect(dc, &rc, b);
  DeleteObject(b);
}

// Loaded on first use and kept for the life of the process. A failed load is kept as null too, and
// draw_mascot then shows the text face.
HICON mascot_icon() {
  static HICON icon =
      static_cast<HICON>(LoadImageW(state().module, MAKEINTRESOURCEW(101), IMAGE_ICON, 256, 256, LR_DEFAULTCOLOR));
  return icon;
}

}  // namespace

void draw_mascot(HDC dc, const DrawOp& op, int dpi) {
  MascotFrame f = mascot_frame(op.mascot_x_dip, op.mascot_y_dip, op.mascot_size_dip, op.elapsed, op.mascot, dpi);
  if (!f.draw) return;
  const int S = f.size_px;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, S, S);
  HGDIOBJ oldbmp = SelectObject(mem, bmp);
  RECT all{0, 0, S, S};
  // Filled before the clip is set, so the corners outside the rounded region keep the page
  // background.
  FillRect(mem, &all, state().background_brush);
  int corner = mascot_corner_px(dpi);
  // The region leaves out its right and bottom edge, hence S + 1 to cover S pixels.
  HRGN clip = CreateRoundRectRgn(0, 0, S + 1, S + 1, corner, corner);
  SelectClipRgn(mem, clip);
  // The text face serves two cases: the side that isn't the front, and a front whose icon could
  // not be loaded.
  HICON icon = f.front ? mascot_icon() : nullptr;
  if (icon != nullptr) {
    DrawIconEx(mem, 0, 0, icon, S, S, 0, nullptr, DI_NORMAL);
  } else {
    FillRect(mem, &all, state().surface_brush);
    HFONT font = make_font(mascot_font_px(op.mascot_size_dip, dpi), FW_BOLD, L"Consolas", ANTIALIASED_QUALITY,
                           FIXED_PITCH | FF_MODERN);
    HGDIOBJ of = SelectObject(mem, font);
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, colour(kAccent));
    for (int i = 0; i < 3; ++i) {
      Rect b = mascot_band(i, op.mascot_size_dip, dpi);
      RECT rc{b.left, b.top, b.right, b.bottom};
      DrawTextW(mem, reinterpret_cast<const wchar_t*>(kMascotLines[i].data()), static_cast<int>(kMascotLines[i].size()),
                &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(mem, of);
    DeleteObject(font);
  }
  SelectClipRgn(mem, nullptr);
  DeleteObject(clip);
  // HALFTONE averages source pixels when the width shrinks. GDI requires the brush origin to be
  // set after choosing this mode; both settings are put back afterwards.
  int oldmode = SetStretchBltMode(dc, HALFTONE);
  POINT org;
  SetBrushOrgEx(dc, 0, 0, &org);
  // The height stays S and the width becomes width_px, so a face of 96 pixels drawn 48 wide looks
  // half turned.
  StretchBlt(dc, f.dest.left, f.dest.top, f.width_px, S, mem, 0, 0, S, S, SRCCOPY);
  SetBrushOrgEx(dc, org.x, org.y, nullptr);
  SetStretchBltMode(dc, oldmode);
  SelectObject(mem, oldbmp);
  DeleteObject(bmp);
  DeleteDC(mem);
}

void draw_ops(HDC dc, const std::vector<DrawOp>& ops, int dpi) {
  // Later operations paint over earlier ones, so the order of the list matters.
  for (const DrawOp& op : ops) {
    switch (op.kind) {
      case OpKind::Fill: fill_rect(dc, op.rect, op.color); break;
      case OpKind::Round:
      case OpKind::Ellipse: shape(dc, op); break;
      case OpKind::Text: text(dc, op); break;
      case OpKind::Polyline: polyline(dc, op); break;
      case OpKind::Frame: frame(dc, op); break;
      case OpKind::Mascot: draw_mascot(dc, op, dpi); break;
    }
  }
}

}  // namespace mibbin::win32
