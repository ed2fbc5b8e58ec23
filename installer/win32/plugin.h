// Process-wide state of the library and the Win32 pieces shared by the
// exports, the skinned pages and the in-use dialog.
#pragma once

#include <windows.h>

#include <cstdint>

#include "mibbin/protocol.h"
#include "mibbin/skin.h"

namespace mibbin::win32 {

struct State {
  HMODULE module = nullptr;
  int dpi = 96;
  HWND outer = nullptr;
  HWND inner = nullptr;
  PageTexts texts;
  HWND progress = nullptr;
  int last_percent = -1;
  ULONGLONG animation_start = 0;
  bool acceptance = false;
  bool animation_allowed = false;
  bool page_called = false;
  HBRUSH background_brush = nullptr;  // #101113, created at library load
  HBRUSH surface_brush = nullptr;     // #191A1E, created at library load
};

State& state();

inline COLORREF colour(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Plain mode, computed once per process (guarded by a one-time init).
bool plain_mode();

// Pins the library so the host's unloading after each call leaves it in
// memory while its window procedures and timers are alive.
void pin_library();

// DPI of a window: GetDpiForWindow when the system has it (resolved at run
// time), else the screen's logical pixels.
int window_dpi(HWND hwnd);
// The window size whose client area is w × h pixels for its styles and DPI.
SIZE window_size_for_client(HWND hwnd, int w, int h, int dpi);
// The window manager's immersive dark title bar.
void dark_title_bar(HWND hwnd);

// Kinds of skinned windows.
enum class SkinKind : DWORD_PTR { Frame = 1, Page = 2, Control = 3 };
void skin(HWND hwnd, SkinKind kind);

// Lays out and skins the page; `Page` calls it after its checks.
void layout_page();

// Carries out drawing operations on a device context.
void draw_ops(HDC dc, const std::vector<DrawOp>& ops, int dpi);
void draw_mascot(HDC dc, const DrawOp& op, int dpi);

// The in-use dialog. Returns true for "retry".
bool show_in_use_dialog(HWND owner, bool uninstall, bool acceptance);

// The retirement on the real file system.
bool retire_folder(std::u16string_view folder);

}  // namespace mibbin::win32
