/*
 * Decodes what the host passes in: the page texts taken from its stack, a decimal handle, and the
 * mode, title and accessibility answers. These functions keep no state of their own.
 */
#include "mibbin/protocol.h"

namespace mibbin {

std::size_t u16len(const char16_t* s) {
  std::size_t n = 0;
  while (s[n] != u'\0') ++n;
  return n;
}

// The pop order is the protocol: handle, page id, version, detail. The result, 0 to 4, says how
// many buffers were filled; a later failure does not put earlier entries back.
int pop_page_args(HostStack& stack, char16_t (&handle)[kHandleCap], PageTexts& texts) {
  handle[0] = u'\0';
  int popped = 0;
  if (!stack.pop(handle, kHandleCap)) return popped;
  ++popped;
  if (!stack.pop(texts.page_id, kPageIdCap)) return popped;
  ++popped;
  if (!stack.pop(texts.version, kVersionCap)) return popped;
  ++popped;
  if (!stack.pop(texts.detail, kDetailCap)) return popped;
  return ++popped;
}

std::optional<std::uint64_t> parse_handle(std::u16string_view text, std::uint64_t max) {
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    std::uint64_t d = static_cast<std::uint64_t>(c - u'0');
    // Tests before multiplying, so v never exceeds max: with max 255 and v 25, digit 5 passes and
    // digit 6 is refused.
    if (v > (max - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  if (v == 0) return std::nullopt;
  return v;
}

bool is_acceptance_title(std::u16string_view title) {
  return title.find(u"Plinkard Acceptance") != std::u16string_view::npos;
}

bool plain_mode_decision(bool high_contrast_query_ok, bool high_contrast_on, bool screen_reader_on) {
  return !high_contrast_query_ok || high_contrast_on || screen_reader_on;
}

bool running_is_uninstall(std::u16string_view mode) { return mode == u"remove"; }

}  // namespace mibbin
