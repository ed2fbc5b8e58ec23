// The installer host's string stack, seen without Windows headers.
//
// An entry is a block the host allocated: a pointer to the next entry, then
// `string_size` UTF-16 code units of text. Nothing guarantees a terminator
// inside those units, so every read here is bounded by `string_size`.
#pragma once

#include <cstddef>
#include <string_view>

namespace mibbin {

struct StackEntry {
  StackEntry* next;
  // followed by string_size char16_t units of text
};

// Where the text of an entry starts (right after the `next` pointer, which
// is also where the host's own layout puts it).
inline char16_t* entry_text(StackEntry* e) {
  return reinterpret_cast<char16_t*>(reinterpret_cast<unsigned char*>(e) + sizeof(StackEntry));
}
inline std::size_t entry_bytes(int string_size) {
  return sizeof(StackEntry) + static_cast<std::size_t>(string_size) * sizeof(char16_t);
}

using FreeEntryFn = void (*)(void*);

// A view of the host's stack for one call of an export.
class HostStack {
 public:
  HostStack(StackEntry** top, int string_size, FreeEntryFn free_entry)
      : top_(top), string_size_(string_size), free_(free_entry) {}

  // True when there is at least one entry to read.
  bool has_top() const;
  int string_size() const { return string_size_; }

  // Length of the top entry's text: the units before the first NUL, or
  // `string_size` when there is none within it.
  std::size_t top_length() const;

  // Pops the top entry into `out` (capacity `cap` units, always terminated
  // when cap > 0; longer text is truncated to cap - 1 units) and frees it.
  // Returns false and leaves `out` untouched when the stack is empty.
  bool pop(char16_t* out, std::size_t cap);

  // Copies the top entry's text without popping; same bounds as pop.
  bool peek(char16_t* out, std::size_t cap) const;

  // Replaces the top entry's text in place. Fails (and writes nothing) when
  // the stack is empty or the text and its terminator do not fit.
  bool replace_top(std::u16string_view text);

  // Pushing is the host's job; tests and the test driver use this to build a
  // stack. `alloc` must return a block of entry_bytes(string_size) bytes.
  using AllocEntryFn = void* (*)(std::size_t);
  bool push(std::u16string_view text, AllocEntryFn alloc);

 private:
  StackEntry** top_;
  int string_size_;
  FreeEntryFn free_;
};

// Bounded copy of a possibly unterminated text of at most `avail` units into
// `out` of capacity `cap` (terminated). Returns the number of units copied.
std::size_t bounded_copy(const char16_t* src, std::size_t avail, char16_t* out, std::size_t cap);

}  // namespace mibbin
