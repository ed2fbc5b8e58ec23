// "Running": the in-use dialog, and the plain message
// box, answered by a driver thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "wine_test.h"

namespace {

// Opens the in-use prompt through the plug-in's Running function and checks its wording, look and
// answers. Running holds the test thread until the prompt is closed, so run_with_driver and
// run_box start a second thread that finds the window, records what it shows and posts the reply.
// The record is shared by reference and may be read only after that thread has been joined.
// RunningDialog tests need a normal process and Plain tests one started with --plain, so the two
// groups cannot pass in the same run.
LRESULT CALLBACK owner_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

HWND make_owner(const wchar_t* title) {
  // A window class name can be registered only once per process, while every test makes a new
  // owner.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = owner_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MibbinTestOwner";
    RegisterClassW(&wc);
    registered = true;
  }
  HWND h = CreateWindowExW(0, L"MibbinTestOwner", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 640, 480, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  // Lets the new window handle its first messages before a prompt is opened over it.
  wt::pump(50);
  return h;
}

// The visible dialog owned by `owner` on thread `tid`.
struct FindCtx {
  HWND owner, found;
};

BOOL CALLBACK find_proc(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<FindCtx*>(lp);
  wchar_t cls[32];
  GetClassNameW(h, cls, 32);
  // #32770 is the system's class for dialogs and also for message boxes, so one search serves both
  // modes. A null owner accepts any dialog of the thread.
  if (std::wstring(cls) == L"#32770" && IsWindowVisible(h) &&
      (c->owner == nullptr || GetWindow(h, GW_OWNER) == c->owner)) {
    c->found = h;
    // FALSE ends the enumeration, so the first match is kept.
    return FALSE;
  }
  return TRUE;
}

HWND find_dialog(DWORD tid, HWND owner) {
  FindCtx ctx{owner, nullptr};
  EnumThreadWindows(tid, find_proc, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

// Filled by the driver thread. If timed_out is set, the other fields still hold their defaults and
// say nothing about the dialog.
struct Seen {
  std::wstring title, heading, title_label, message, cancel, retry;
  int client_w = 0, client_h = 0;
  int def_id = 0;
  bool focus_on_cancel = false;
  int statics = 0;
  COLORREF bg = 0, separator = 0, retry_fill = 0;
  bool timed_out = false;
};

// Runs `Running` on this thread while a driver thread inspects the dialog
// and then does `answer(dialog)`.
std::wstring run_with_driver(HWND owner, const std::wstring& mode, Seen& seen, std::function<void(HWND)> answer,
                             const wchar_t* dll = L"MibbinSkin.dll") {
  wt::Stack st(1024);
  st.push(mode);
  // Taken before the driver starts: inside it the same call would give the driver's own id, and
  // the search would look at the wrong thread.
  DWORD tid = GetCurrentThreadId();
  std::thread driver([&] {
    HWND dlg = nullptr;
    if (!wt::wait_for([&] { return (dlg = find_dialog(tid, owner)) != nullptr; })) {
      seen.timed_out = true;
      return;
    }
    // Leaves time for the dialog to set its focus and paint, since both are read below.
    Sleep(150);
    seen.title = wt::window_text(dlg);
    RECT rc;
    GetClientRect(dlg, &rc);
    seen.client_w = rc.right;
    seen.client_h = rc.bottom;
    LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
    // The low word holds a button id only if the high word says there is a default button;
    // otherwise 0 is recorded.
    seen.def_id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
    // Focus belongs to each thread's own input state, so GetFocus on the driver would not see the
    // dialog's.
    GUITHREADINFO gti{sizeof gti};
    GetGUIThreadInfo(tid, &gti);
    seen.focus_on_cancel = gti.hwndFocus == GetDlgItem(dlg, 2);
    // Statics are told apart by their order among the children alone: first heading, then title
    // label, then message. A static put before them would shift all three.
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      wchar_t cls[32];
      GetClassNameW(c, cls, 32);
      if (lstrcmpiW(cls, L"Static") == 0) {
        std::wstring t = wt::window_text(c);
        if (seen.statics == 0) seen.heading = t;
        if (seen.statics == 1) seen.title_label = t;
        if (seen.statics == 2) seen.message = t;
        ++seen.statics;
      }
    }
    seen.cancel = wt::window_text(GetDlgItem(dlg, 2));
    seen.retry = wt::window_text(GetDlgItem(dlg, 1));
    HDC dc = GetDC(dlg);
    // Points are in client coordinates of the dialog, so a change of layout can move the separator
    // away from (100, 163). The retry fill further down is read through the button's own DC and is
    // relative to that button.
    seen.bg = GetPixel(dc, 8, 8);
    seen.separator = GetPixel(dc, 100, 163);
    ReleaseDC(dlg, dc);
    HWND retry = GetDlgItem(dlg, 1);
    HDC bdc = GetDC(retry);
    seen.retry_fill = GetPixel(bdc, 12, 30);
    ReleaseDC(retry, bdc);
    answer(dlg);
  });
  st.call(wt::plugin(dll).running, owner);
  // The driver writes to seen and uses locals of this function, so it has to end before the
  // function returns.
  driver.join();
  // One entry went in and one must remain: the answer has replaced the mode.
  EXPECT_EQ(st.depth(), 1);
  return st.top();
}

class RunningDialog : public ::testing::Test {
 protected:
  HWND owner = nullptr;
  void SetUp() override {
    ASSERT_FALSE(wt::g_plain_process);
    owner = make_owner(L"Plinkard Setup");
  }
  void TearDown() override { DestroyWindow(owner); }
};

// Builds the message a button sends its parent: the id in the low word, BN_CLICKED in the high
// word and the button's handle. It is posted, so the driver does not wait while the dialog closes.
void click(HWND dlg, int id) {
  PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, id)));
}

TEST_F(RunningDialog, TryAgainAnswersRetry) {
  Seen s;
  EXPECT_EQ(run_with_driver(owner, L"install", s, [](HWND d) { click(d, 1); }), L"retry");
  // Stops here on a timeout, as the checks below would only compare defaults.
  ASSERT_FALSE(s.timed_out);
  EXPECT_EQ(s.title, L"Plinkard Setup");
  EXPECT_EQ(s.client_w, 480);
  EXPECT_EQ(s.client_h, 245);
  EXPECT_EQ(s.statics, 3);
  EXPECT_EQ(s.heading, L"Plinkard Setup");
  EXPECT_EQ(s.title_label, L"Plinkard is in use");
  EXPECT_EQ(s.message, L"Save your edits, then choose Quit from the tray. Spotify can keep playing.");
  EXPECT_EQ(s.cancel, L"Cancel setup");
  EXPECT_EQ(s.retry, L"Try again");
  // Button 2 is the cancel button, so a stray Enter ends the setup instead of trying again.
  EXPECT_EQ(s.def_id, 2);
  EXPECT_TRUE(s.focus_on_cancel);
  EXPECT_EQ(s.bg, RGB(0x10, 0x11, 0x13));
  EXPECT_EQ(s.separator, RGB(0x40, 0x41, 0x4D));
  EXPECT_EQ(s.retry_fill, RGB(0xB7, 0xBC, 0xFF));
}

TEST_F(RunningDialog, CancelButtonAnswersCancel) {
  Seen s;
  EXPECT_EQ(run_with_driver(owner, L"install", s, [](HWND d) { click(d, 2); }), L"cancel");
  ASSERT_FALSE(s.timed_out);
}

TEST_F(RunningDialog, CloseBoxAnswersCancel) {
  Seen s;
  // The system command that a click on the close box produces, so the window's own closing path is
  // tested.
  EXPECT_EQ(run_with_driver(owner, L"install", s, [](HWND d) { PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }),
            L"cancel");
  ASSERT_FALSE(s.timed_out);
}

TEST_F(RunningDialog, EnterRightAfterOpeningCancels) {
  Seen s;
  EXPECT_EQ(run_with_driver(owner, L"install", s,
                            [](HWND d) {
                              HWND focus = GetDlgItem(d, 2);
                              // The key goes to the focused button, as from a keyboard, and the
                              // message loop has to turn it into a command. The value holds repeat
                              // count 1 and scan code 0x1C; the key-up adds the two top bits for
                              // "was down" and "released".
                              PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 0x001C0001);
                              PostMessageW(focus, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
                            }),
            L"cancel");
  ASSERT_FALSE(s.timed_out);
}

TEST_F(RunningDialog, EscapeCancels) {
  Seen s;
  EXPECT_EQ(run_with_driver(owner, L"install", s,
                            [](HWND d) { PostMessageW(GetDlgItem(d, 2), WM_KEYDOWN, VK_ESCAPE, 0x00010001); }),
            L"cancel");
}

TEST_F(RunningDialog, RemoveModeShowsUninstallWording) {
  Seen s;
  EXPECT_EQ(run_with_driver(owner, L"remove", s, [](HWND d) { click(d, 1); }), L"retry");
  // The owner's title still ends in "Setup", so the mode decides the ending and the title is not
  // simply copied.
  EXPECT_EQ(s.title, L"Plinkard Uninstall");
  EXPECT_EQ(s.heading, L"Plinkard Uninstall");
  EXPECT_EQ(s.cancel, L"Cancel uninstall");
}

TEST_F(RunningDialog, AcceptanceUninstaller) {
  // The wording follows the owner's title, so this test needs its own owner. It is also passed to
  // the driver, because the search compares owners.
  HWND acc = make_owner(L"Plinkard Acceptance Setup");
  Seen s;
  EXPECT_EQ(run_with_driver(acc, L"remove", s, [](HWND d) { click(d, 2); }), L"cancel");
  EXPECT_EQ(s.title, L"Plinkard Acceptance Uninstall");
  EXPECT_EQ(s.heading, L"Plinkard Acceptance");
  DestroyWindow(acc);
}

TEST_F(RunningDialog, OtherCommandsAreIgnored) {
  Seen s;
  EXPECT_EQ(run_with_driver(owner, L"install", s,
                            [](HWND d) {
                              PostMessageW(d, WM_COMMAND, MAKEWPARAM(1234, BN_CLICKED), 0);
                              // Gives the dialog time to act on the unknown id. Had it closed, the
                              // click would be left out and the answer would not be "retry".
                              Sleep(200);
                              if (IsWindow(d)) click(d, 1);
                            }),
            L"retry");
}

TEST_F(RunningDialog, StackTooSmallIsLeftAlone) {
  // "inst" takes 5 characters with its terminator and fits. "retry" would just fit with 6, but
  // "cancel" needs 7, so not every answer has room. No driver runs here, so the call must return
  // without opening a dialog.
  wt::Stack st(6);
  st.push(L"inst");
  st.call(wt::plugin(L"MibbinSkin.dll").running, owner);
  EXPECT_EQ(st.top(), L"inst");
  wt::Stack empty(1024);
  empty.call(wt::plugin(L"MibbinSkin.dll").running, owner);
  EXPECT_EQ(empty.depth(), 0);
}

// ---- plain mode: run as a separate process with --plain ----

class Plain : public ::testing::Test {
 protected:
  HWND owner = nullptr;
  void SetUp() override {
    // Plain mode is chosen for the whole process at start-up, so these tests stop at once in a
    // normal run.
    ASSERT_TRUE(wt::g_plain_process) << "run the Plain tests with --plain";
    owner = make_owner(L"Plinkard Setup");
  }
  void TearDown() override { DestroyWindow(owner); }
};

struct BoxSeen {
  std::wstring caption, text;
  int def_id = 0, focus_id = 0;
  bool has_retry = false, has_cancel = false, timed_out = false;
};

// The counterpart of run_with_driver for the message box: the mode is fixed to "install", and
// press is the id of the button to choose.
std::wstring run_box(HWND owner, BoxSeen& seen, int press) {
  wt::Stack st(1024);
  st.push(L"install");
  DWORD tid = GetCurrentThreadId();
  std::thread driver([&] {
    HWND box = nullptr;
    if (!wt::wait_for([&] { return (box = find_dialog(tid, owner)) != nullptr; })) {
      seen.timed_out = true;
      return;
    }
    Sleep(100);
    seen.caption = wt::window_text(box);
    // 0xFFFF is the id that the message box gives its text.
    seen.text = wt::window_text(GetDlgItem(box, 0xFFFF));
    // The default button: the one drawn as default and holding the focus.
    for (int id : {IDRETRY, IDCANCEL}) {
      HWND b = GetDlgItem(box, id);
      // The button type is a value in the low style bits and not a flag, so it is masked out and
      // compared as a whole.
      if (b && (GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) seen.def_id = id;
    }
    GUITHREADINFO gti{sizeof gti};
    GetGUIThreadInfo(tid, &gti);
    seen.focus_id = gti.hwndFocus ? GetDlgCtrlID(gti.hwndFocus) : 0;
    seen.has_retry = GetDlgItem(box, IDRETRY) != nullptr;
    seen.has_cancel = GetDlgItem(box, IDCANCEL) != nullptr;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, press)));
  });
  st.call(wt::plugin(L"MibbinSkin.dll").running, owner);
  driver.join();
  return st.top();
}

TEST_F(Plain, RunningShowsTheStandardMessageBox) {
  BoxSeen s;
  EXPECT_EQ(run_box(owner, s, IDRETRY), L"retry");
  ASSERT_FALSE(s.timed_out);
  EXPECT_EQ(s.caption, L"Plinkard is in use");
  EXPECT_EQ(s.text, L"Save your edits and choose Quit from the tray, then select Retry. Spotify can keep playing.");
  EXPECT_TRUE(s.has_retry);
  EXPECT_TRUE(s.has_cancel);
  // Drawing and focus are checked separately, because Enter goes by the focused button while the
  // style only shows which one looks like the default.
  EXPECT_EQ(s.def_id, IDCANCEL);
  EXPECT_EQ(s.focus_id, IDCANCEL);
}

TEST_F(Plain, CancelInTheMessageBox) {
  BoxSeen s;
  EXPECT_EQ(run_box(owner, s, IDCANCEL), L"cancel");
  ASSERT_FALSE(s.timed_out);
}

TEST_F(Plain, AcceptanceCaption) {
  HWND acc = make_owner(L"Plinkard Acceptance Setup");
  BoxSeen s;
  EXPECT_EQ(run_box(acc, s, IDCANCEL), L"cancel");
  // The caption keeps the owner's title without its last word, so this edition is named in plain
  // mode too.
  EXPECT_EQ(s.caption, L"Plinkard Acceptance is in use");
  DestroyWindow(acc);
}

}  // namespace
