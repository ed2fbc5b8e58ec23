/*
 * Reads and rewrites the text entries of a linked stack through a pointer to the caller's top
 * pointer, so a pop or push is at once visible to others using that pointer. string_size_ is the
 * room for text in an entry, counted in char16_t units and including the terminator. Text too long
 * for its destination is cut by peek, pop and push, but refused by replace_top.
 */
#include "mibbin/stack.h"

#include <cstring>

namespace mibbin {

std::size_t bounded_copy(const char16_t* src, std::size_t avail, char16_t* out, std::size_t cap) {
  if (cap == 0) return 0;
  std::size_t n = 0;
  // Both bounds are tested before src[n] is read, so a source filled to avail without a terminator
  // is not overrun.
  while (n < avail && n + 1 < cap && src[n] != u'\0') {
    out[n] = src[n];
    ++n;
  }
  out[n] = u'\0';
  return n;
}

bool HostStack::has_top() const { return top_ != nullptr && *top_ != nullptr && string_size_ > 0; }

std::size_t HostStack::top_length() const {
  if (!has_top()) return 0;
  const char16_t* t = entry_text(*top_);
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(string_size_) && t[n] != u'\0') ++n;
  return n;
}

bool HostStack::peek(char16_t* out, std::size_t cap) const {
  if (!has_top()) return false;
  bounded_copy(entry_text(*top_), static_cast<std::size_t>(string_size_), out, cap);
  return true;
}

bool HostStack::pop(char16_t* out, std::size_t cap) {
  if (!has_top()) return false;
  StackEntry* e = *top_;
  *top_ = e->next;
  bounded_copy(entry_text(e), static_cast<std::size_t>(string_size_), out, cap);
  if (free_ != nullptr) free_(e);
  return true;
}

bool HostStack::replace_top(std::u16string_view text) {
  if (!has_top()) return false;
  // The terminator needs a unit too: "cancel" takes 7, so a size of 6 leaves the old text whole.
  if (text.size() + 1 > static_cast<std::size_t>(string_size_)) return false;
  char16_t* t = entry_text(*top_);
  if (!text.empty()) std::memcpy(t, text.data(), text.size() * sizeof(char16_t));
  t[text.size()] = u'\0';
  return true;
}

bool HostStack::push(std::u16string_view text, AllocEntryFn alloc) {
  if (top_ == nullptr || string_size_ <= 0 || alloc == nullptr) return false;
  auto* e = static_cast<StackEntry*>(alloc(entry_bytes(string_size_)));
  if (e == nullptr) return false;
  std::memset(static_cast<void*>(e), 0, entry_bytes(string_size_));
  char16_t* t = entry_text(e);
  std::size_t n = text.size() < static_cast<std::size_t>(string_size_) - 1 ? text.size()
                                                                           : static_cast<std::size_t>(string_size_) - 1;
  if (n > 0) std::memcpy(t, text.data(), n * sizeof(char16_t));
  t[n] = u'\0';
  e->next = *top_;
  *top_ = e;
  return true;
}

}  // namespace mibbin
