// The three exports.
#include <vector>

#include "nsis_plugin.h"
#include "plugin.h"

using namespace mibbin;
using namespace mibbin::win32;

namespace {

// Takes calls from the installer host, reads their arguments from its stack and passes the work
// on. Page checks the window handles, records the new page in the shared State and starts
// layout_page; Running asks whether to retry, and RetireRuntime passes on a folder. Running relies
// on values Page left in State, such as the acceptance flag when there is no valid parent window.
bool title_is_acceptance(HWND hwnd) {
  wchar_t title[512];
  int n = GetWindowTextW(hwnd, title, 512);
  if (n <= 0) return false;
  return is_acceptance_title(std::u16string_view(nsis::u16(title), static_cast<std::size_t>(n)));
}

}  // namespace

MIBBIN_PLUGIN_EXPORT Page(HWND hwndParent, int string_size, WCHAR*, nsis::StackTop stacktop, nsis::ExtraParameters*) {
  State& s = state();
  HostStack stack = nsis::host_stack(stacktop, string_size);
  char16_t handle_text[kHandleCap];
  // The arguments are taken before the checks, so a refused call has already replaced s.texts.
  pop_page_args(stack, handle_text, s.texts);

  s.outer = hwndParent;
  auto handle = parse_handle(handle_text, UINTPTR_MAX);
  if (!handle) return;
  HWND inner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(*handle));
  // The inner window must exist and be a direct child of the host's window.
  if (!IsWindow(inner) || hwndParent == nullptr || GetParent(inner) != hwndParent) return;
  if (plain_mode()) return;

  pin_library();
  s.inner = inner;
  s.page_called = true;
  // layout_page sets this again if it finds a progress bar; without the reset, a bar from an
  // earlier page would still be read.
  s.progress = nullptr;
  s.last_percent = -1;
  s.animation_start = GetTickCount64();
  s.acceptance = title_is_acceptance(hwndParent);
  BOOL animate = TRUE;
  // If the setting can't be read, animation is allowed.
  if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) animate = TRUE;
  s.animation_allowed = animate != FALSE;
  layout_page();
}

MIBBIN_PLUGIN_EXPORT Running(HWND hwndParent, int string_size, WCHAR*, nsis::StackTop stacktop,
                             nsis::ExtraParameters*) {
  HostStack stack = nsis::host_stack(stacktop, string_size);
  bool plain = plain_mode();
  run_running(stack, [&](bool uninstall) {
    bool acceptance =
        hwndParent != nullptr && IsWindow(hwndParent) ? title_is_acceptance(hwndParent) : state().acceptance;
    if (plain) {
      int r = MessageBoxW(hwndParent, nsis::w(kPlainMessage.data()), nsis::w(plain_caption(acceptance).data()),
                          MB_RETRYCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
      // Any result but IDRETRY, including 0 when the box can't be shown, counts as Cancel.
      return r == IDRETRY ? RunningAnswer::Retry : RunningAnswer::Cancel;
    }
    pin_library();
    return show_in_use_dialog(hwndParent, uninstall, acceptance) ? RunningAnswer::Retry : RunningAnswer::Cancel;
  });
}

MIBBIN_PLUGIN_EXPORT RetireRuntime(HWND, int string_size, WCHAR*, nsis::StackTop stacktop, nsis::ExtraParameters*) {
  HostStack stack = nsis::host_stack(stacktop, string_size);
  if (!stack.has_top() || string_size <= 7) return;
  std::vector<char16_t> folder(static_cast<std::size_t>(string_size) + 1);
  run_retire(stack, folder.data(), folder.size(), [](std::u16string_view f) { return retire_folder(f); });
}
