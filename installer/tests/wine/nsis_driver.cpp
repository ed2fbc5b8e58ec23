// Drives the makensis test installer under wine: waits for each page (by the
// caption `Page` gives the inner dialog), checks its layout, asks the test
// script for a screenshot (ready-<name>.txt, answered by done-<name>.txt in
// the state folder), then presses the button that moves on. It answers the
// two in-use dialogs with "Try again" and "Cancel".
//
// Usage: mibbin_nsis_driver.exe STATE_FOLDER
// Writes STATE_FOLDER\driver.log: one "PASS name" or "FAIL name: detail" line
// per check. Exit code 0 when every step was reached.
#include <windows.h>
#include <commctrl.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "mibbin/skin.h"

namespace {

std::wstring g_state;
FILE* g_log = nullptr;
// Stays at 96 until wmain has read the screen's value; the expected sizes and the screenshot names
// depend on it.
int g_dpi = 96;
int g_failed = 0;

// Needs g_log to be open. The flush after each line keeps the results so far on disk if the driver
// is ended early.
void log_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vfprintf(g_log, fmt, ap);
  va_end(ap);
  fputc('\n', g_log);
  fflush(g_log);
}

// A failure is counted in g_failed, which decides the exit code, but does not stop the run;
// callers that cannot go on test the condition again themselves. The detail text is cut at 511
// characters.
void check(bool ok, const char* name, const char* fmt = "", ...) {
  if (ok) {
    log_line("PASS %s", name);
    return;
  }
  ++g_failed;
  char detail[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(detail, sizeof detail, fmt, ap);
  va_end(ap);
  log_line("FAIL %s: %s", name, detail);
}

// Polls every 25 ms and asks once more after the last sleep, so a condition that comes true during
// that sleep still counts. With ms = 100 the predicate runs at most five times. Only the sleeps
// count towards ms, so a slow predicate stretches the wait.
template <class Pred>
bool wait_for(Pred pred, int ms) {
  for (int t = 0; t < ms; t += 25) {
    if (pred()) return true;
    Sleep(25);
  }
  return pred();
}

// Returns at most 255 characters, and an empty string when the window has no text or the call
// fails.
std::wstring text_of(HWND h) {
  wchar_t buf[256];
  int n = GetWindowTextW(h, buf, 256);
  return std::wstring(buf, n > 0 ? n : 0);
}

std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

bool file_exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Asks the test script for a screenshot and waits for its answer.
bool screenshot(const std::string& name, HWND window) {
  // The file gets the client area's screen position and its size; a client rectangle starts at
  // 0,0, so right and bottom are the width and height.
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT rc;
  GetClientRect(window, &rc);
  std::wstring wname(name.begin(), name.end());
  // The line is written and closed under a .tmp name and then renamed, so whoever waits for the
  // .txt name cannot read a half-written file.
  std::wstring tmp = g_state + L"\\ready-" + wname + L".tmp";
  FILE* f = _wfopen(tmp.c_str(), L"w");
  if (f == nullptr) return false;
  fprintf(f, "%ld %ld %ld %ld %d\n", origin.x, origin.y, rc.right, rc.bottom, g_dpi);
  fclose(f);
  MoveFileW(tmp.c_str(), (g_state + L"\\ready-" + wname + L".txt").c_str());
  bool done = wait_for([&] { return file_exists(g_state + L"\\done-" + wname + L".txt"); }, 60000);
  check(done, ("screenshot " + name).c_str(), "the test script did not answer");
  return done;
}

// Set by the first wait in wmain; the helpers below need it to be valid.
HWND g_outer = nullptr;

// Looked up again on each call, because the page's dialog can be a different window after a button
// press.
HWND inner_dialog() { return FindWindowExW(g_outer, nullptr, L"#32770", nullptr); }

// Converts both corners from screen to the parent's client coordinates, the system in which the
// expected rectangles are given.
RECT child_rect(HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, GetParent(c), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void check_rect(const char* name, HWND c, const mibbin::Rect& want) {
  RECT r = child_rect(c);
  check(r.left == want.left && r.top == want.top && r.right == want.right && r.bottom == want.bottom, name,
        "at %ld,%ld-%ld,%ld, expected %d,%d-%d,%d", r.left, r.top, r.right, r.bottom, want.left, want.top, want.right,
        want.bottom);
}

struct Step {
  const char* id;
  const wchar_t* caption;
};

// Compares the page on screen with the placements of the skin library, scaled to g_dpi. Ids 1, 2
// and 3 are the next, cancel and back buttons. The numbers given to place are left, top, width and
// height before scaling.
void check_layout(const Step& s) {
  using namespace mibbin;
  std::string p = s.id;
  RECT rc;
  GetClientRect(g_outer, &rc);
  check(rc.right == scale(kClientW, g_dpi) && rc.bottom == scale(kClientH, g_dpi), (p + ": outer client size").c_str(),
        "%ldx%ld at %d dpi", rc.right, rc.bottom, g_dpi);
  check_rect((p + ": next button").c_str(), GetDlgItem(g_outer, 1), outer_child_placement(1, g_dpi).rect);
  check_rect((p + ": cancel button").c_str(), GetDlgItem(g_outer, 2), outer_child_placement(2, g_dpi).rect);
  check_rect((p + ": back button").c_str(), GetDlgItem(g_outer, 3), outer_child_placement(3, g_dpi).rect);
  check_rect((p + ": inner dialog").c_str(), inner_dialog(), inner_dialog_rect(g_dpi));
  HWND inner = inner_dialog();
  if (p == "terms") check_rect("terms: licence text", GetDlgItem(inner, 1000), place(32, 108, 536, 161, g_dpi));
  if (p == "folder") {
    check_rect("folder: folder field", GetDlgItem(inner, 1019), place(32, 198, 405, 33, g_dpi));
    check_rect("folder: browse button", GetDlgItem(inner, 1001), place(451, 196, 117, 38, g_dpi));
  }
  if (p == "install") check_rect("install: status line", GetDlgItem(inner, 1006), place(32, 287, 536, 24, g_dpi));
  if (p == "thanks") {
    HWND box = GetDlgItem(inner, 1034);
    // A missing box is not reported here; wmain checks for it on this page.
    if (box) check_rect("thanks: stacked check box", box, place(32, 203, 334, 30, g_dpi));
  }
}

// Gives the parent the notification a real click would cause. It is posted, not sent, so the
// driver does not block while the host handles it, for example while a modal in-use dialog is
// open.
void press(HWND parent, int id) {
  HWND b = GetDlgItem(parent, id);
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
}

HWND in_use_dialog() {
  HWND h = nullptr;
  // Passing the last hit back in continues the search after it. The installer window has the same
  // class, so the owner test is what singles out the dialog.
  while ((h = FindWindowExW(nullptr, h, L"#32770", nullptr)) != nullptr) {
    if (GetWindow(h, GW_OWNER) == g_outer && IsWindowVisible(h)) return h;
  }
  return nullptr;
}

bool answer_in_use(const char* name, int id) {
  HWND dlg = nullptr;
  // The predicate also stores the handle, so dlg is set once the wait succeeds.
  bool found = wait_for([&] { return (dlg = in_use_dialog()) != nullptr; }, 20000);
  check(found, (std::string(name) + ": in-use dialog shown").c_str(), "not found");
  if (!found) return false;
  Sleep(1100);  // the mascot settles
  RECT rc;
  GetClientRect(dlg, &rc);
  check(rc.right == mibbin::scale(480, g_dpi) && rc.bottom == mibbin::scale(245, g_dpi),
        (std::string(name) + ": dialog client size").c_str(), "%ldx%ld", rc.right, rc.bottom);
  check(text_of(dlg) == L"Plinkard Setup", (std::string(name) + ": dialog title").c_str(), "%s",
        narrow(text_of(dlg)).c_str());
  check(text_of(GetDlgItem(dlg, 1)) == L"Try again" && text_of(GetDlgItem(dlg, 2)) == L"Cancel setup",
        (std::string(name) + ": dialog buttons").c_str(), "texts differ");
  if (!screenshot(name, dlg)) return false;
  press(dlg, id);
  // Waits until the dialog is gone, so that a following call cannot pick up the one just answered.
  return wait_for([&] { return !IsWindow(dlg); }, 10000);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  g_state = argv[1];
  // Opened before the first check, since log_line writes to g_log without testing it.
  g_log = _wfopen((g_state + L"\\driver.log").c_str(), L"w");
  if (g_log == nullptr) return 2;
  using SetAwareFn = BOOL(WINAPI*)();
  // Must come before window sizes and the dpi are read, as the system may report scaled values to
  // a process that is not DPI aware. If the function is not found, the call is skipped.
  if (auto fn = reinterpret_cast<SetAwareFn>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDPIAware"))))
    fn();

  // The host adds the page's subcaption: "Plinkard Setup: License Agreement".
  auto find_outer = [] {
    HWND h = nullptr;
    while ((h = FindWindowExW(nullptr, h, L"#32770", nullptr)) != nullptr) {
      // rfind with position 0 matches only at the start of the title. The owner test leaves out
      // the in-use dialogs, which carry the same title but belong to the installer window.
      if (text_of(h).rfind(L"Plinkard Setup", 0) == 0 && GetWindow(h, GW_OWNER) == nullptr) return h;
    }
    return static_cast<HWND>(nullptr);
  };
  bool found = wait_for([&] { return (g_outer = find_outer()) != nullptr; }, 60000);
  check(found, "installer window shown", "no window titled Plinkard Setup...");
  if (!found) return 1;
  HDC dc = GetDC(nullptr);
  g_dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  log_line("INFO dpi %d", g_dpi);

  // The order must match the order in which the installer shows its pages, as each step waits for
  // its own caption.
  const Step steps[] = {{"welcome", L"Install the player"},
                        {"terms", L"Software terms"},
                        {"folder", L"Installation folder"},
                        {"install", L"Installing"},
                        {"thanks", L"Installation complete"}};
  for (const Step& s : steps) {
    HWND inner = nullptr;
    // Waiting for the caption, not just for a dialog, keeps the checks from running on the
    // previous page while the host is still switching.
    bool shown = wait_for(
        [&] {
          inner = inner_dialog();
          return inner != nullptr && text_of(inner) == s.caption;
        },
        30000);
    check(shown, (std::string(s.id) + ": page shown with its caption").c_str(), "inner dialog text '%s'",
          inner ? narrow(text_of(inner)).c_str() : "(none)");
    if (!shown) break;
    if (std::string(s.id) == "install") {
      // Screenshot while the bar is between 10% and 90%.
      HWND bar = GetDlgItem(inner, 1004);
      int pct = -1;
      bool mid = wait_for(
          [&] {
            PBRANGE r = {};
            // The bar belongs to another process, so the limits are taken from the return values
            // (TRUE gives the low one, FALSE the high one) and no pointer is passed.
            int lo = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, TRUE, 0));
            int hi = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
            (void)r;
            int pos = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
            // Kept outside the lambda so that a failed check can report the last reading.
            pct = mibbin::progress_percent(true, lo, hi, pos);
            return pct >= 10 && pct <= 90;
          },
          30000);
      check(mid, "install: progress between 10% and 90%", "last %d%%", pct);
      Sleep(450);
      check_layout(s);
      if (!screenshot(std::string(s.id) + "-" + std::to_string(g_dpi), g_outer)) break;
      // Next becoming enabled is taken as the end of the installation; pressing it is only useful
      // after that.
      bool finished = wait_for([&] { return IsWindowEnabled(GetDlgItem(g_outer, 1)) != FALSE; }, 60000);
      check(finished, "install: finished", "Next stayed disabled");
      if (!finished) break;
      Sleep(300);
    } else {
      Sleep(1100);  // past the 960 ms animation
      check_layout(s);
      if (!screenshot(std::string(s.id) + "-" + std::to_string(g_dpi), g_outer)) break;
    }
    if (std::string(s.id) == "thanks") {
      // Finish waits for the check box (and is not drawn while disabled).
      HWND box = GetDlgItem(inner, 1034);
      check(box != nullptr && IsWindowEnabled(GetDlgItem(g_outer, 1)) == FALSE,
            "thanks: Finish waits for the check box", "no check box, or Finish enabled");
      if (box != nullptr) SendMessageW(box, BM_CLICK, 0, 0);
      bool enabled = wait_for([&] { return IsWindowEnabled(GetDlgItem(g_outer, 1)) != FALSE; }, 10000);
      check(enabled, "thanks: Finish enabled after checking", "still disabled");
      Sleep(300);
      if (!screenshot("checked-" + std::to_string(g_dpi), g_outer)) break;
    }
    // Button 1 is Next on the earlier pages and Finish on the last one.
    press(g_outer, 1);
    if (std::string(s.id) == "welcome") {
      // The welcome page's leave function asks whether Plinkard is running.
      if (!answer_in_use(("inuse-retry-" + std::to_string(g_dpi)).c_str(), 1)) break;
      if (!answer_in_use(("inuse-cancel-" + std::to_string(g_dpi)).c_str(), 2)) break;
    }
  }
  bool closed = wait_for([] { return !IsWindow(g_outer); }, 30000);
  check(closed, "installer ended", "window still open");
  // Asks a window that is still open to close; the failure has already been counted.
  if (!closed) PostMessageW(g_outer, WM_CLOSE, 0, 0);
  log_line("END %d failed", g_failed);
  fclose(g_log);
  // One failed check is enough for exit code 1, even if the run got to the last page. Code 2 means
  // that the argument or the log file was missing.
  return g_failed == 0 ? 0 : 1;
}
