// "Page" on a wizard made of the host's standard
// control ids: layout, captions, refusals, and the drawn pixels.
#include "wine_test.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Window classes last for the whole process, so the flag lets later wizards skip the registration.
// The white brush differs from kBg, so an area that was not painted fails the pixel checks.
void register_classes() {
  static bool done = false;
  if (done) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = plain_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"MibbinTestWizard";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
  wc.lpszClassName = L"MibbinTestInner";
  RegisterClassW(&wc);
  done = true;
}

struct Wizard {
  HWND outer = nullptr, inner = nullptr, next = nullptr, cancel = nullptr, back = nullptr, brand = nullptr;
  HWND progress = nullptr, status = nullptr, details = nullptr, check1 = nullptr, check2 = nullptr, other = nullptr;

  explicit Wizard(const wchar_t* title = L"Plinkard Setup") {
    register_classes();
    HINSTANCE hi = GetModuleHandleW(nullptr);
    outer = CreateWindowExW(0, L"MibbinTestWizard", title, WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_CLIPCHILDREN, 50,
                            40, 503, 390, nullptr, nullptr, hi, nullptr);
    // For a child window, the menu argument of CreateWindowExW carries the control id.
    auto child = [&](HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int w,
                     int h) {
      return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), hi, nullptr);
    };
    back = child(outer, L"BUTTON", L"< &Back", BS_PUSHBUTTON | WS_TABSTOP, 3, 250, 330, 75, 23);
    next = child(outer, L"BUTTON", L"&Next >", BS_DEFPUSHBUTTON | WS_TABSTOP, 1, 330, 330, 75, 23);
    cancel = child(outer, L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 2, 410, 330, 75, 23);
    brand = child(outer, L"STATIC", L"Nullsoft Install System", 0, 1028, 5, 320, 200, 14);
    inner = child(outer, L"MibbinTestInner", L"", WS_CLIPCHILDREN, 1018, 0, 0, 497, 300);
    progress = child(inner, PROGRESS_CLASSW, L"", 0, 1004, 10, 50, 470, 14);
    status = child(inner, L"STATIC", L"Extract: a.dll", SS_LEFT, 1006, 10, 20, 470, 14);
    details = child(inner, L"BUTTON", L"Show &details", BS_PUSHBUTTON, 1027, 10, 80, 90, 23);
    check1 = child(inner, L"BUTTON", L"&Remove settings", BS_AUTOCHECKBOX, 1200, 10, 120, 200, 20);
    check2 = child(inner, L"BUTTON", L"Keep", BS_AUTORADIOBUTTON, 1201, 10, 150, 200, 20);
    other = child(inner, L"BUTTON", L"Group", BS_GROUPBOX, 1202, 10, 180, 200, 40);
    wt::pump(50);
  }
  // Destroying the outer window destroys its children with it, so the other handles need no
  // cleanup.
  ~Wizard() { DestroyWindow(outer); }

  // Pushes in reverse, since the last text pushed is the first one popped: the handle comes off
  // first, then the page id, then the other two.
  void call_page(const std::wstring& handle, const std::wstring& id, const wchar_t* dll = L"MibbinSkin.dll") {
    wt::Stack st(1024);
    st.push(L"C:\\Program Files\\Plinkard\\backend\\service.py");
    st.push(L"1.0.1");
    st.push(id);
    st.push(handle);
    st.call(wt::plugin(dll).page, outer);
    // This also runs for refused handles and in the plain process, so a call that changes nothing
    // must still take all four texts off the stack.
    EXPECT_EQ(st.depth(), 0);
    wt::pump(120);
  }
  std::wstring handle_text() const { return std::to_wstring(reinterpret_cast<UINT_PTR>(inner)); }
};

RECT child_rect(HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, GetParent(c), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT client(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r;
}

// Coordinates are relative to the client area. The point has to be visible, because GetPixel
// returns CLR_INVALID outside the clipping region.
COLORREF pixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

// Takes left, top, width and height, not right and bottom: a button from 456,338 to 568,377
// matches 456, 338, 112, 39. The copy in rr means that r is evaluated once.
#define EXPECT_RECT(r, l, t, w, h)    \
  do {                                \
    RECT rr = (r);                    \
    EXPECT_EQ(rr.left, l);            \
    EXPECT_EQ(rr.top, t);             \
    EXPECT_EQ(rr.right - rr.left, w); \
    EXPECT_EQ(rr.bottom - rr.top, h); \
  } while (0)

const COLORREF kBg = RGB(0x10, 0x11, 0x13), kAccent = RGB(0xB7, 0xBC, 0xFF), kLine = RGB(0x40, 0x41, 0x4D),
               kSurface = RGB(0x19, 0x1A, 0x1E);

// These tests need wt::g_plain_process to be false and PlainPage needs it to be true. A failed
// assertion in SetUp skips the test body.
class PageCalls : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(wt::g_plain_process); }
};

TEST_F(PageCalls, BadHandleTextChangesNothing) {
  Wizard w;
  RECT before;
  GetWindowRect(w.outer, &before);
  // Covers text that is no number, empty text, a negative number and zero, each with a valid page
  // id, so only the handle can be the reason for the refusal. Size, caption and branding are
  // things a successful call changes.
  for (const wchar_t* bad : {L"not a number", L"", L"-1", L"0"}) {
    w.call_page(bad, L"welcome");
    RECT after;
    GetWindowRect(w.outer, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(wt::window_text(w.inner), L"");
    EXPECT_TRUE(IsWindowVisible(w.brand));
  }
}

TEST_F(PageCalls, WindowThatIsNotAChildChangesNothing) {
  Wizard w;
  // Its inner window is real and of the right class but has a different parent, so a check that
  // the handle is a window would not be enough to refuse it.
  Wizard stranger;
  RECT before;
  GetWindowRect(w.outer, &before);
  w.call_page(stranger.handle_text(), L"welcome");
  RECT after;
  GetWindowRect(w.outer, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(wt::window_text(stranger.inner), L"");
  // A grandchild is not a child either.
  w.call_page(std::to_wstring(reinterpret_cast<UINT_PTR>(w.status)), L"welcome");
  // The status line is a child of inner, not of outer; its old text shows that no caption was
  // written to it.
  EXPECT_EQ(wt::window_text(w.status), L"Extract: a.dll");
}

TEST_F(PageCalls, ProgressPageLayout) {
  Wizard w;
  SendMessageW(w.progress, PBM_SETRANGE32, 0, 30000);
  // Sets the bar to half of its range before the call, for the pixel checks on the fill below.
  SendMessageW(w.progress, PBM_SETPOS, 15000, 0);
  w.call_page(w.handle_text(), L"install");
  // The expected numbers are the unscaled layout values, so they hold at 96 dpi.
  EXPECT_RECT(client(w.outer), 0, 0, 600, 396);
  EXPECT_RECT(child_rect(w.next), 456, 338, 112, 39);
  EXPECT_RECT(child_rect(w.cancel), 332, 338, 112, 39);
  EXPECT_RECT(child_rect(w.back), 208, 338, 112, 39);
  EXPECT_FALSE(IsWindowVisible(w.brand));
  EXPECT_RECT(child_rect(w.brand), -20, -20, 1, 1);
  EXPECT_RECT(child_rect(w.inner), 0, 0, 600, 318);
  // The real bar is shrunk and moved above the client area but not destroyed: the page draws its
  // own track and still reads the position from this control.
  EXPECT_RECT(child_rect(w.progress), 252, -4, 1, 1);
  EXPECT_RECT(child_rect(w.status), 32, 287, 536, 24);
  EXPECT_FALSE(IsWindowVisible(w.details));
  EXPECT_RECT(child_rect(w.details), 246, -10, 1, 1);
  EXPECT_EQ(wt::window_text(w.inner), L"Installing");
  // Keeps the outer window's painting from running over the inner window and the buttons.
  EXPECT_TRUE(GetWindowLongPtrW(w.outer, GWL_STYLE) & WS_CLIPCHILDREN);
  EXPECT_TRUE(GetWindowLongPtrW(w.inner, GWL_STYLE) & WS_CLIPSIBLINGS);

  // Drawn: background, rule, the track and the 50% fill, the frame's separator.
  EXPECT_EQ(pixel(w.inner, 10, 10), kBg);
  EXPECT_EQ(pixel(w.inner, 300, 56), kLine);
  // The full track is 536 wide from x = 32, so half of it is 268 and the fill ends at 300: x = 100
  // lies inside and x = 500 beyond.
  EXPECT_EQ(pixel(w.inner, 100, 193), kAccent);  // inside the fill (32..300)
  EXPECT_EQ(pixel(w.inner, 500, 193), kLine);    // the track beyond it
  EXPECT_EQ(pixel(w.outer, 300, 319), kLine);
  EXPECT_EQ(pixel(w.outer, 10, 330), kBg);
  EXPECT_EQ(pixel(w.next, 20, 19), kAccent);     // primary button
  EXPECT_EQ(pixel(w.cancel, 20, 19), kSurface);  // secondary button

  // The timer follows the source.
  SendMessageW(w.progress, PBM_SETPOS, 30000, 0);
  wt::pump(500);
  EXPECT_EQ(pixel(w.inner, 500, 193), kAccent);
}

TEST_F(PageCalls, DisabledCancelOnFinishPageLeavesNoTrace) {
  Wizard w;
  EnableWindow(w.cancel, FALSE);
  w.call_page(w.handle_text(), L"thanks");
  EXPECT_EQ(wt::window_text(w.inner), L"Installation complete");
  EXPECT_EQ(pixel(w.cancel, 20, 19), kBg);
  // x = 56 is the middle of the 112 wide button; testing it as well as the left part catches a
  // label left behind on a cleared face.
  EXPECT_EQ(pixel(w.cancel, 56, 19), kBg);
  // Stacked choices on "thanks".
  EXPECT_RECT(child_rect(w.check1), 32, 203, 334, 30);
  // The second choice sits 39 below the first: 30 for the row and a gap of 9.
  EXPECT_RECT(child_rect(w.check2), 32, 242, 334, 30);
  // A group box is a BUTTON window too, but it is not a choice and must be hidden instead of
  // stacked.
  EXPECT_FALSE(IsWindowVisible(w.other));
  EXPECT_EQ(pixel(w.check1, 3, 15), RGB(0xA1, 0xA2, 0xAD));  // unchecked ring
  // BM_SETCHECK sends the parent no click notification, so the new ring colour has to come from
  // the button's own check state.
  SendMessageW(w.check1, BM_SETCHECK, BST_CHECKED, 0);
  wt::pump(50);
  EXPECT_EQ(pixel(w.check1, 3, 15), kAccent);
}

TEST_F(PageCalls, DisabledBackOnWelcomeIsPainted) {
  Wizard w;
  EnableWindow(w.back, FALSE);
  w.call_page(w.handle_text(), L"welcome");
  EXPECT_EQ(wt::window_text(w.inner), L"Install the player");
  // Unlike the disabled cancel button on "thanks", this one keeps its button face.
  EXPECT_EQ(pixel(w.back, 6, 19), kSurface);
  EXPECT_FALSE(IsWindowVisible(w.check1));  // no choices on "welcome"
}

TEST_F(PageCalls, CaptionsOfThePageTable) {
  Wizard w;
  // The last two rows show that ids are case-sensitive and that an unknown id falls back to the
  // welcome caption.
  struct {
    const wchar_t* id;
    const wchar_t* caption;
  } rows[] = {{L"kept", L"Removed. Settings kept."},
              {L"gone", L"App and settings removed."},
              {L"partial", L"Some files or settings remain."},
              {L"confirm", L"Choose which data to remove"},
              {L"maintenance0", L"Repair or uninstall"},
              {L"maintenance1", L"Update the installed app"},
              {L"maintenance2", L"A newer version is installed"},
              {L"terms", L"Software terms"},
              {L"folder", L"Installation folder"},
              {L"remove", L"Uninstalling"},
              {L"Maintenance0", L"Install the player"},
              {L"surprise", L"Install the player"}};
  for (auto& r : rows) {
    // The same wizard is used for each row, so the later calls run on a window that is already
    // laid out, and its size must not drift.
    w.call_page(w.handle_text(), r.id);
    EXPECT_EQ(wt::window_text(w.inner), r.caption) << std::string(r.id, r.id + wcslen(r.id));
    EXPECT_RECT(client(w.outer), 0, 0, 600, 396);
  }
}

TEST_F(PageCalls, ShortStackKeepsTheOtherTexts) {
  Wizard w;
  w.call_page(w.handle_text(), L"kept");
  wt::Stack st(1024);
  // With the page id missing, the caption from the first call has to stay; treating it as an
  // unknown id would give "Install the player".
  st.push(w.handle_text());  // only the handle
  st.call(wt::plugin(L"MibbinSkin.dll").page, w.outer);
  EXPECT_EQ(st.depth(), 0);
  EXPECT_EQ(wt::window_text(w.inner), L"Removed. Settings kept.");
}

// Uses a valid handle and page id, so it is the kind of process, not the arguments, that makes the
// call leave the window alone. It is a plain TEST because the PageCalls fixture would reject this
// process.
TEST(PlainPage, DoesNothing) {
  ASSERT_TRUE(wt::g_plain_process);
  Wizard w;
  RECT before;
  GetWindowRect(w.outer, &before);
  w.call_page(w.handle_text(), L"welcome");
  RECT after;
  GetWindowRect(w.outer, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(wt::window_text(w.inner), L"");
  EXPECT_TRUE(IsWindowVisible(w.brand));
}

}  // namespace
