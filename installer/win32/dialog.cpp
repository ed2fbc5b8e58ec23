// The in-use dialog, from an in-memory template.
#include <cstring>

#include "plugin.h"

namespace mibbin::win32 {

namespace {

// Shows a modal question and returns true for retry, false for cancel. show_in_use_dialog puts a
// Record on its stack and passes its address through WM_INITDIALOG into DWLP_USER, where
// dialog_proc finds it for later messages. open_dialog creates the labels, buttons, fonts and
// timer at run time, and paint_dialog draws the rest through draw_ops. WM_DESTROY stops the timer
// and frees the fonts, so the Record must outlive the window; the modal call ensures that.
constexpr INT_PTR kRetry = 1;
constexpr INT_PTR kCancel = 2;
constexpr UINT_PTR kDialogTimer = 1;

// Owns the three fonts from open_dialog to WM_DESTROY; heading and title also tell the labels
// apart when they are coloured.
struct Record {
  bool uninstall = false;
  bool animation_allowed = false;
  bool acceptance = false;
  HFONT heading = nullptr, title = nullptr, message = nullptr;
  ULONGLONG start = 0;
};

// The length is dropped here, so the text must be null-terminated.
const wchar_t* wv(std::u16string_view s) { return reinterpret_cast<const wchar_t*>(s.data()); }

// The negative height asks GDI for font_px of character height; a positive one would mean cell
// height.
HFONT label_font(const LabelSpec& l) {
  return CreateFontW(-l.font_px, 0, 0, 0, l.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

HWND make_label(HWND dlg, const LabelSpec& l, std::u16string_view text, HFONT font) {
  HWND h = CreateWindowExW(0, L"STATIC", wv(text), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, l.rect.left,
                           l.rect.top, l.rect.width(), l.rect.height(), dlg, nullptr, state().module, nullptr);
  if (h) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return h;
}

HWND make_button(HWND dlg, int id, const Rect& r, std::u16string_view text) {
  return CreateWindowExW(0, L"BUTTON", wv(text), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r.left, r.top,
                         r.width(), r.height(), dlg, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), state().module,
                         nullptr);
}

void open_dialog(HWND dlg, Record* rec) {
  const int dpi = state().dpi;
  InUseTexts t = in_use_texts(rec->uninstall, rec->acceptance);
  SetWindowTextW(dlg, wv(t.window_title));
  dark_title_bar(dlg);

  SIZE size = window_size_for_client(dlg, scale(kDialogW, dpi), scale(kDialogH, dpi), dpi);
  RECT owner_rect;
  HWND owner = GetWindow(dlg, GW_OWNER);
  // With no usable owner the dialog is centred in the work area. For an owner from 100 to 900 and
  // a window 400 wide, x is 500 - 200 = 300.
  if (owner == nullptr || !GetWindowRect(owner, &owner_rect)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &owner_rect, 0);
  int x = (owner_rect.left + owner_rect.right) / 2 - size.cx / 2;
  int y = (owner_rect.top + owner_rect.bottom) / 2 - size.cy / 2;
  SetWindowPos(dlg, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);

  LabelSpec heading = in_use_heading(dpi), title = in_use_title(dpi), message = in_use_message(dpi);
  rec->heading = label_font(heading);
  rec->title = label_font(title);
  rec->message = label_font(message);
  make_label(dlg, heading, t.heading, rec->heading);
  make_label(dlg, title, t.title, rec->title);
  make_label(dlg, message, t.message, rec->message);
  HWND cancel = make_button(dlg, 2, in_use_cancel_rect(dpi), t.cancel);
  HWND retry = make_button(dlg, 1, in_use_retry_rect(dpi), t.retry);
  // A missing button ends the dialog as a cancel; the fonts made above are still freed in
  // WM_DESTROY.
  if (cancel == nullptr || retry == nullptr) {
    EndDialog(dlg, kCancel);
    return;
  }
  skin(cancel, SkinKind::Control);
  skin(retry, SkinKind::Control);
  // Cancel is the default and has the focus, so a plain Enter cancels. Escape does too, because 2
  // is IDCANCEL.
  SendMessageW(dlg, DM_SETDEFID, 2, 0);
  SetFocus(cancel);
  rec->start = GetTickCount64();
  if (rec->animation_allowed) SetTimer(dlg, kDialogTimer, 40, nullptr);
}

void paint_dialog(HWND dlg, Record* rec) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dlg, &ps);
  RECT rc;
  GetClientRect(dlg, &rc);
  int w = rc.right, h = rc.bottom;
  if (w > 0 && h > 0) {
    // The picture is composed in a memory bitmap and copied in one step, so timer repaints don't
    // flicker.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    FillRect(mem, &rc, state().background_brush);
    std::int64_t since = rec ? static_cast<std::int64_t>(GetTickCount64() - rec->start) : 0;
    draw_ops(mem, in_use_ops(since, rec && rec->animation_allowed, state().dpi), state().dpi);
    BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  EndPaint(dlg, &ps);
}

INT_PTR CALLBACK dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  Record* rec = reinterpret_cast<Record*>(GetWindowLongPtrW(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // Messages that arrive before this one find DWLP_USER still zero, hence the null checks on
      // rec.
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      open_dialog(dlg, reinterpret_cast<Record*>(lp));
      return FALSE;  // the focus is set
    // A dialog procedure hands back this result through DWLP_MSGRESULT; 1 claims the erase is
    // done, since WM_PAINT covers the client area itself.
    case WM_ERASEBKGND: SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 1); return TRUE;
    case WM_PAINT: paint_dialog(dlg, rec); return TRUE;
    case WM_TIMER:
      if (wp == kDialogTimer && rec != nullptr) {
        // The tick that stops the timer still invalidates below, so a frame from after the end is
        // painted last.
        if (GetTickCount64() - rec->start > 959) KillTimer(dlg, kDialogTimer);
        Rect a = in_use_mascot_area(state().dpi);
        RECT rc{a.left, a.top, a.right, a.bottom};
        InvalidateRect(dlg, &rc, FALSE);
      }
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // The label is recognised by the font it carries. The brush for this message is returned
      // directly, not through DWLP_MSGRESULT.
      HFONT f = reinterpret_cast<HFONT>(SendMessageW(reinterpret_cast<HWND>(lp), WM_GETFONT, 0, 0));
      std::uint32_t c = kMuted;
      if (rec != nullptr && f == rec->heading) c = kAccent;
      else if (rec != nullptr && f == rec->title) c = kText;
      SetTextColor(dc, colour(c));
      SetBkColor(dc, colour(kBackground));
      return reinterpret_cast<INT_PTR>(state().background_brush);
    }
    case WM_CTLCOLORBTN: return reinterpret_cast<INT_PTR>(state().background_brush);
    case WM_COMMAND:
      if (LOWORD(wp) == 1) EndDialog(dlg, kRetry);
      else if (LOWORD(wp) == 2) EndDialog(dlg, kCancel);
      return TRUE;
    case WM_CLOSE: EndDialog(dlg, kCancel); return TRUE;
    case WM_DESTROY:
      KillTimer(dlg, kDialogTimer);
      if (rec != nullptr) {
        if (rec->heading) DeleteObject(rec->heading);
        if (rec->title) DeleteObject(rec->title);
        if (rec->message) DeleteObject(rec->message);
        rec->heading = rec->title = rec->message = nullptr;
      }
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

bool show_in_use_dialog(HWND owner, bool uninstall, bool acceptance) {
  // DLGTEMPLATE, then empty menu, class and title arrays; no font.
  alignas(DWORD) WORD tmpl[32] = {};
  DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(tmpl);
  t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
  t->dwExtendedStyle = WS_EX_CONTROLPARENT;
  t->cdit = 0;
  Record rec;
  rec.uninstall = uninstall;
  // Page measures the animation setting, so until a Page call has passed its checks the dialog
  // stays still.
  rec.animation_allowed = state().page_called && state().animation_allowed;
  rec.acceptance = acceptance;
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  INT_PTR r = DialogBoxIndirectParamW(state().module, t, owner, dialog_proc, reinterpret_cast<LPARAM>(&rec));
  // A dialog that can't be created gives 0 or -1, which counts as cancel.
  return r == kRetry;
}

}  // namespace mibbin::win32
