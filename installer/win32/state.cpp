/*
 * Keeps the DLL-wide state and offers window helpers that cope with system calls an older Windows
 * may lack. DllMain fills the shared State with the module handle and two brushes on load, and
 * frees the brushes on a dynamic unload. The optional functions are looked up once, cached in
 * function-local statics, and replaced by a fallback or skipped when absent.
 */
#include "plugin.h"

namespace mibbin::win32 {

namespace {
State g_state;
INIT_ONCE g_plain_once = INIT_ONCE_STATIC_INIT;
bool g_plain = false;

// Returns TRUE even when a query fails, because FALSE would leave the one-time initialisation
// undone and run this again on the next call.
BOOL CALLBACK compute_plain(PINIT_ONCE, PVOID, PVOID*) {
  HIGHCONTRASTW hc = {};
  hc.cbSize = sizeof hc;
  bool hc_ok = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) != FALSE;
  bool hc_on = hc_ok && (hc.dwFlags & HCF_HIGHCONTRASTON) != 0;
  BOOL reader = FALSE;
  bool reader_on = SystemParametersInfoW(SPI_GETSCREENREADER, 0, &reader, 0) != FALSE && reader != FALSE;
  g_plain = plain_mode_decision(hc_ok, hc_on, reader_on);
  return TRUE;
}
}  // namespace

State& state() { return g_state; }

// The answer is computed on first use, so a later change of the system settings goes unnoticed
// while the DLL stays loaded.
bool plain_mode() {
  InitOnceExecuteOnce(&g_plain_once, compute_plain, nullptr, nullptr);
  return g_plain;
}

void pin_library() {
  HMODULE h = nullptr;
  // FROM_ADDRESS makes the second argument an address inside this module instead of a name; PIN
  // keeps the module loaded until the process ends.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&pin_library), &h);
}

int window_dpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static GetDpiForWindowFn fn = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32
               ? reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
               : nullptr;
  }();
  if (fn != nullptr && hwnd != nullptr) {
    UINT d = fn(hwnd);
    if (d != 0) return static_cast<int>(d);
  }
  HDC dc = GetDC(nullptr);
  int d = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return d > 0 ? d : 96;
}

SIZE window_size_for_client(HWND hwnd, int w, int h, int dpi) {
  using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static AdjustForDpiFn fn = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<AdjustForDpiFn>(
                        reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")))
                  : nullptr;
  }();
  RECT r{0, 0, w, h};
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  // For a child window GetMenu does not return a usable menu, so children count as having none.
  BOOL menu = GetMenu(hwnd) != nullptr && !(style & WS_CHILD);
  if (fn == nullptr || !fn(&r, style, menu, ex, static_cast<UINT>(dpi))) AdjustWindowRectEx(&r, style, menu, ex);
  // The adjusted rectangle grows outwards, so left and top are usually negative and the size must
  // be a difference.
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void dark_title_bar(HWND hwnd) {
  using SetAttrFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static SetAttrFn fn = [] {
    // The module is not freed, since the cached pointer leads into it.
    HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return dwm ? reinterpret_cast<SetAttrFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))
               : nullptr;
  }();
  if (fn == nullptr) return;
  BOOL on = TRUE;
  const DWORD kImmersiveDarkMode = 20;
  fn(hwnd, kImmersiveDarkMode, &on, sizeof on);
}

}  // namespace mibbin::win32

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  using mibbin::win32::state;
  if (reason == DLL_PROCESS_ATTACH) {
    state().module = instance;
    state().background_brush = CreateSolidBrush(mibbin::win32::colour(mibbin::kBackground));
    state().surface_brush = CreateSolidBrush(mibbin::win32::colour(mibbin::kSurface));
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // The host loads and unloads the plug-in for every call that does not pin
    // it; at process exit (reserved set) the system takes everything anyway.
    DeleteObject(state().background_brush);
    DeleteObject(state().surface_brush);
    state().background_brush = state().surface_brush = nullptr;
  }
  return TRUE;
}
