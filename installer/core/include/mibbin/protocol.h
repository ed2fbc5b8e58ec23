// What each export reads from and writes to the host's stack,
// and the small decisions around it, without Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "mibbin/stack.h"

namespace mibbin {

// Capacities of the texts `Page` keeps (units, terminator included).
inline constexpr std::size_t kHandleCap = 64;
inline constexpr std::size_t kPageIdCap = 40;
inline constexpr std::size_t kVersionCap = 48;
inline constexpr std::size_t kDetailCap = 1024;

// Texts `Page` keeps between calls. A text whose entry is missing from the
// stack keeps its previous value.
struct PageTexts {
  char16_t page_id[kPageIdCap] = {};
  char16_t version[kVersionCap] = {};
  char16_t detail[kDetailCap] = {};
};

// Pops the four entries of `Page` in order (handle, page id, version,
// detail) into `handle` (capacity kHandleCap) and `texts`. Missing entries
// are not popped; the handle text is empty when its entry is missing.
// Returns how many entries were popped.
int pop_page_args(HostStack& stack, char16_t (&handle)[kHandleCap], PageTexts& texts);

// A window handle written as an unsigned decimal number: digits only, at
// least one, no sign or space, and no larger than `max`. Zero is no window.
std::optional<std::uint64_t> parse_handle(std::u16string_view text, std::uint64_t max);

// True when the outer window's title contains "Plinkard Acceptance".
bool is_acceptance_title(std::u16string_view title);

// Plain mode: high contrast on, the high-contrast query failed, or the
// system reports a screen reader.
bool plain_mode_decision(bool high_contrast_query_ok, bool high_contrast_on, bool screen_reader_on);

// `Running`: the answer the user gave.
enum class RunningAnswer { Retry, Cancel };
// The mode text: "remove" is the uninstaller, anything else the installer.
bool running_is_uninstall(std::u16string_view mode);

// Runs the stack side of `Running`. `ask(uninstall)` shows the dialog or the
// message box and returns the answer. Returns false (stack untouched, `ask`
// not called) when there is no entry or string_size is below 7.
template <class Ask>
bool run_running(HostStack& stack, Ask&& ask) {
  if (!stack.has_top() || stack.string_size() < 7) return false;
  char16_t mode[kPageIdCap];
  stack.peek(mode, kPageIdCap);
  bool uninstall = running_is_uninstall(mode);
  stack.replace_top(u"cancel");
  if (ask(uninstall) == RunningAnswer::Retry) stack.replace_top(u"retry");
  return true;
}

// Runs the stack side of `RetireRuntime`. `retire(folder)` returns true for
// "ok". Returns false (stack untouched) when there is no entry or
// string_size is 7 or less. `folder_buf` holds the folder text (it needs
// string_size + 1 units; the caller allocates it).
template <class Retire>
bool run_retire(HostStack& stack, char16_t* folder_buf, std::size_t folder_cap, Retire&& retire) {
  if (!stack.has_top() || stack.string_size() <= 7 || folder_buf == nullptr || folder_cap == 0) return false;
  stack.peek(folder_buf, folder_cap);
  bool ok = retire(std::u16string_view(folder_buf));
  stack.replace_top(ok ? u"ok" : u"blocked");
  return true;
}

// Length of a terminated UTF-16 text.
std::size_t u16len(const char16_t* s);

}  // namespace mibbin
