// The installer host's plug-in interface, as the host uses it (our
// own small layer; no host SDK header is used).
//
// Every export is a cdecl function of the wide-character build:
//   void fn(HWND hwndParent, int string_size, WCHAR* variables,
//           StackEntry** stacktop, ExtraParameters* extra);
// A stack entry is a block from the global allocator: a pointer to the next
// entry, then string_size WCHARs of text. Popping frees it with GlobalFree.
#pragma once

#include <windows.h>

#include "mibbin/stack.h"

namespace mibbin::nsis {

static_assert(sizeof(WCHAR) == sizeof(char16_t), "stack text is UTF-16");

struct ExtraParameters;  // not used

using StackTop = StackEntry**;

using PluginFunction = void(__cdecl*)(HWND hwndParent, int string_size, WCHAR* variables, StackTop stacktop,
                                      ExtraParameters* extra);

inline void free_entry(void* p) { GlobalFree(static_cast<HGLOBAL>(p)); }
inline void* alloc_entry(std::size_t n) { return GlobalAlloc(GPTR, n); }

inline HostStack host_stack(StackTop top, int string_size) { return HostStack(top, string_size, free_entry); }

inline const char16_t* u16(const WCHAR* s) { return reinterpret_cast<const char16_t*>(s); }
inline const WCHAR* w(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

}  // namespace mibbin::nsis

#define MIBBIN_PLUGIN_EXPORT extern "C" void __cdecl
