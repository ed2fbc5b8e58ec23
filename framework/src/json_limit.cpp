#include "plinkard/framework/json_limit.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace plinkard::fw {

namespace {

// One pass over a JSON text that accepts what the library's parser with the
// nesting limit accepts (its UTF-8, escape, number and byte-order-mark rules
// included) and builds nothing. One difference: the library ends its input at
// a NUL byte outside a text and ignores what follows; here that is refused.
// Every step takes the position and answers the position past what it read,
// or null when the text is not JSON there; the position lives in registers,
// since a frame line is scanned on every read.
class Scanner {
 public:
  Scanner(std::string_view s, std::vector<JsonMemberText>* members)
      : end_(s.data() + s.size()), begin_(s.data()), members_(members) {}

  // Marked hot, as the rest of the frame path: its code lies together, and a
  // frame that comes after a sleep touches few pages of it.
  [[gnu::hot]] bool run() {
    const char* p = begin_;
    if (p != end_ && u(*p) == 0xEF) {
      if (end_ - p < 3 || u(p[1]) != 0xBB || u(p[2]) != 0xBF) return false;
      p += 3;
    }
    p = value(space(p));
    return p && space(p) == end_;
  }

  std::size_t deepest() const { return deepest_; }

 private:
  static unsigned char u(char c) { return static_cast<unsigned char>(c); }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  const char* space(const char* p) const {
    while (p != end_ && u(*p) <= ' ' && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r')) ++p;
    return p;
  }

  [[gnu::hot]] const char* value(const char* p) {
    if (p == end_) return nullptr;
    switch (*p) {
      case '{': return object(p);
      case '[': return array(p);
      case '"': return string(p);
      case 't': return word(p, "true");
      case 'f': return word(p, "false");
      case 'n': return word(p, "null");
      default: return number(p);
    }
  }

  const char* word(const char* p, std::string_view w) const {
    if (std::size_t(end_ - p) < w.size() || std::string_view(p, w.size()) != w) return nullptr;
    return p + w.size();
  }

  bool enter() {
    if (depth_ >= kJsonNestingLimit) return false;
    if (++depth_ > peak_) peak_ = depth_;
    if (depth_ > deepest_) deepest_ = depth_;
    return true;
  }

  [[gnu::hot]] const char* object(const char* p) {
    if (!enter()) return nullptr;
    const bool outermost = depth_ == 1;
    p = space(p + 1);
    if (p != end_ && *p == '}') return --depth_, p + 1;
    for (;;) {
      if (p == end_ || *p != '"') return nullptr;
      const char* key = p;
      if (!(p = string(p))) return nullptr;
      const char* key_end = p;
      p = space(p);
      if (p == end_ || *p != ':') return nullptr;
      const char* start = p = space(p + 1);
      if (outermost) peak_ = depth_;
      if (!(p = value(p))) return nullptr;
      if (outermost && members_)
        members_->push_back({std::string_view(key + 1, std::size_t(key_end - key - 2)),
                             std::string_view(start, std::size_t(p - start)), peak_ - depth_});
      p = space(p);
      if (p == end_) return nullptr;
      if (*p == ',') {
        p = space(p + 1);
        continue;
      }
      if (*p != '}') return nullptr;
      return --depth_, p + 1;
    }
  }

  [[gnu::hot]] const char* array(const char* p) {
    if (!enter()) return nullptr;
    p = space(p + 1);
    if (p != end_ && *p == ']') return --depth_, p + 1;
    for (;;) {
      // Numbers, the items of a frame's lists, skip the general dispatch.
      if (p != end_ && (digit(*p) || *p == '-')) {
        if (const char* past = number_run(p)) {
          p = space(past);  // past a comma: an item must follow
          continue;
        }
        p = number(p);
      } else {
        p = value(p);
      }
      if (!p) return nullptr;
      if (p != end_ && *p == ',') {  // no space around the comma, as the service writes
        if (++p != end_ && u(*p) > ' ') continue;
      } else {
        p = space(p);
        if (p == end_) return nullptr;
        if (*p != ',') return *p == ']' ? (--depth_, p + 1) : nullptr;
        ++p;
      }
      p = space(p);
    }
  }

  // Past a run of numbers written plainly, -?(0|[1-9][0-9]*)(.[0-9]+)?, each
  // followed by a comma, read 64 bytes at a time instead of byte by byte: the
  // run's last comma included, or null when there is no such run here. What
  // it does not take (spaces, exponents, the last item, a fault) is left to
  // number(), which then reads it as before.
  const char* number_run(const char* p) const {
#if defined(__SSE2__) || defined(_M_X64)
    const char* const start = p;
    while (end_ - p >= 64) {
      std::uint64_t d = 0, dot = 0, comma = 0, minus = 0, zero = 0;
      for (std::ptrdiff_t k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        auto bits = [k](__m128i m) { return std::uint64_t(std::uint32_t(_mm_movemask_epi8(m))) << (16 * k); };
        // Bytes from 0x80 compare as negative: none is a digit.
        d |= bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1))));
        dot |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
        comma |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
        minus |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
        zero |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('0')));
      }
      // Bit i stands for byte i. The run ends at the last comma before any other byte.
      if (const std::uint64_t other = ~(d | dot | comma | minus))
        comma &= (std::uint64_t(1) << std::countr_zero(other)) - 1;
      if (!comma) break;
      const int last = 63 - std::countl_zero(comma);
      const std::uint64_t in = (std::uint64_t(1) << last) - 1;  // the numbers, up to the last comma
      const std::uint64_t starts = (1 | comma << 1) & in;
      const std::uint64_t first = (starts & d) | (starts & minus) << 1;  // each number's first digit
      dot &= in;
      minus &= in;
      const bool plain = (starts & ~(d | minus)) == 0       // a number starts with a digit or a sign
                         && (minus & ~starts) == 0          // a sign only there
                         && (minus << 1 & ~d) == 0          // and a digit after it
                         && ((first & zero) << 1 & d) == 0  // no digit after a leading zero
                         && (dot >> 1 & ~d) == 0 &&
                         (dot << 1 & ~d) == 0  // a point between digits
                         // One point a number: each point's borrow stops at its own number's comma,
                         // and a second point of that number falls within the first one's span.
                         && (dot & (comma - (dot << 1))) == 0 && (comma >> 1 & ~d) == 0;  // a digit before a comma
      if (!plain) break;
      p += last + 1;
    }
    return p == start ? nullptr : p;
#else
    (void)p;
    return nullptr;
#endif
  }

  // Four hex digits at p into `code`; null when they are not there.
  const char* hex4(const char* p, unsigned& code) const {
    if (end_ - p < 4) return nullptr;
    code = 0;
    for (const char* e = p + 4; p != e; ++p) {
      char c = *p;
      unsigned d;
      if (c >= '0' && c <= '9') d = unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
      else return nullptr;
      code = code * 16 + d;
    }
    return p;
  }

  // p is past the backslash.
  const char* escape(const char* p) const {
    if (p == end_) return nullptr;
    char c = *p++;
    if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') return p;
    if (c != 'u') return nullptr;
    unsigned code;
    if (!(p = hex4(p, code))) return nullptr;
    if (code >= 0xDC00 && code <= 0xDFFF) return nullptr;  // a low surrogate alone
    if (code < 0xD800 || code > 0xDBFF) return p;
    // A high surrogate must be followed by an escaped low one.
    if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u') return nullptr;
    if (!(p = hex4(p + 2, code))) return nullptr;
    return code >= 0xDC00 && code <= 0xDFFF ? p : nullptr;
  }

  // Past the well-formed UTF-8 sequence of more than one byte at p.
  const char* multibyte(const char* p) const {
    unsigned char c = u(*p);
    std::ptrdiff_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) n = 3;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else return nullptr;
    if (end_ - p < n) return nullptr;
    if (u(p[1]) < lo || u(p[1]) > hi) return nullptr;
    for (std::ptrdiff_t k = 2; k < n; ++k)
      if (u(p[k]) < 0x80 || u(p[k]) > 0xBF) return nullptr;
    return p + n;
  }

  // Printable ASCII other than the quote and the backslash: nothing to look at.
  static bool plain(char c) { return u(c) >= 0x20 && u(c) < 0x80 && c != '"' && c != '\\'; }

  [[gnu::hot]] const char* string(const char* p) const {
    ++p;
    for (;;) {
      while (p != end_ && plain(*p)) ++p;
      if (p == end_) return nullptr;
      unsigned char c = u(*p);
      if (c == '"') return p + 1;
      if (c == '\\') p = escape(p + 1);
      else if (c >= 0x80) p = multibyte(p);
      else return nullptr;  // a control character
      if (!p) return nullptr;
    }
  }

  // Past the run of digits at p, eight bytes at a time where the text allows.
  const char* digits(const char* p) const {
    if constexpr (std::endian::native == std::endian::little) {
      while (end_ - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        // A byte is a digit when its high half is 3 and adding 6 keeps it so;
        // a carry out of a byte only follows a byte that is no digit.
        constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThree = 0x3030303030303030;
        std::uint64_t other = ((w & kHigh) ^ kThree) | (((w + 0x0606060606060606) & kHigh) ^ kThree);
        if (other) return p + (std::countr_zero(other) >> 3);
        p += 8;
      }
    }
    while (p != end_ && digit(*p)) ++p;
    return p;
  }

  // The parser refuses a number whose value is not finite as a double. Most
  // numbers have no exponent and fewer than 309 digits before the point, so
  // they are far below the largest double; the others are measured.
  [[gnu::hot]] const char* number(const char* p) const {
    const char* start = p;
    p += *p == '-';
    if (p == end_ || !digit(*p)) return nullptr;
    const char* whole = p;
    p = *p == '0' ? p + 1 : digits(p);
    const std::ptrdiff_t whole_digits = p - whole;
    if (p != end_ && *p == '.') {
      ++p;
      if (p == end_ || !digit(*p)) return nullptr;
      p = digits(p);
    }
    if ((p == end_ || (*p != 'e' && *p != 'E')) && whole_digits <= 308) return p;
    return measured_number(start);
  }

  // The same grammar, with the decimal exponent of the first digit that is
  // not zero, to know the value's size.
  const char* measured_number(const char* p) const {
    const char* start = p;
    if (*p == '-') ++p;
    std::int64_t lead = 0;
    bool nonzero = false;
    if (*p == '0') {
      ++p;
    } else {
      const char* first = p;
      p = digits(p);
      lead = (p - first) - 1;
      nonzero = true;
    }
    if (p != end_ && *p == '.') {
      ++p;
      if (!nonzero) {
        const char* zeros = p;
        while (p != end_ && *p == '0') ++p;
        if (p != end_ && digit(*p)) {
          nonzero = true;
          lead = -(p - zeros) - 1;
        }
      }
      p = digits(p);
    }
    std::int64_t exp = 0;
    if (p != end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      bool negative = false;
      if (p != end_ && (*p == '+' || *p == '-')) negative = *p++ == '-';
      if (p == end_ || !digit(*p)) return nullptr;
      for (; p != end_ && digit(*p); ++p)
        if (exp < 1000000000000000) exp = exp * 10 + (*p - '0');
      if (negative) exp = -exp;
    }
    if (!nonzero) return p;  // zero, however written
    std::int64_t magnitude = lead + exp;
    if (magnitude < 308) return p;
    if (magnitude > 308) return nullptr;
    // Near the largest double only the rounded value tells.
    double d;
    auto r = std::from_chars(start, p, d);
    return r.ec == std::errc() ? p : nullptr;
  }

  const char* const end_;
  const char* const begin_;
  std::vector<JsonMemberText>* members_;
  std::size_t depth_ = 0;
  std::size_t peak_ = 0;  // the deepest point since the current member began
  std::size_t deepest_ = 0;
};

// How deep `v` nests, stopping once past the limit.
std::size_t depth_of(const nlohmann::json& v, std::size_t above) {
  if (!v.is_structured()) return 0;
  if (above >= kJsonNestingLimit) return kJsonNestingLimit + 1;
  std::size_t deepest = 0;
  for (const auto& e : v) {
    deepest = std::max(deepest, depth_of(e, above + 1));
    if (deepest > kJsonNestingLimit) break;
  }
  return deepest + 1;
}

}  // namespace

bool accept_json_limited(std::string_view text) { return Scanner(text, nullptr).run(); }

[[gnu::hot]] bool scan_json_limited(std::string_view text, std::vector<JsonMemberText>& members) {
  members.clear();
  return Scanner(text, &members).run();
}

std::optional<CheckedJson> CheckedJson::check(std::string text) {
  Scanner scanner(text, nullptr);
  if (!scanner.run()) return std::nullopt;
  return CheckedJson(std::move(text), scanner.deepest());
}

CheckedJson CheckedJson::of(const JsonMemberText& member) {
  return CheckedJson(std::string(member.value), member.depth);
}

std::optional<CheckedJson> CheckedJson::of(const nlohmann::json& value) {
  std::size_t depth = depth_of(value, 0);
  if (depth > kJsonNestingLimit) return std::nullopt;
  return CheckedJson(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), depth);
}

namespace {
// Printable ASCII with nothing to escape: such a text is its own JSON body.
bool plain_text(std::string_view s) {
  for (char c : s)
    if (c < 0x20 || c == '"' || c == '\\' || c == 0x7F) return false;
  return true;
}
}  // namespace

CheckedJson CheckedJson::string(std::string_view text) {
  if (plain_text(text)) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return CheckedJson(std::move(quoted), 0);
  }
  return CheckedJson(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), 0);
}

std::optional<CheckedJson> CheckedJson::object(
    std::initializer_list<std::pair<std::string_view, CheckedText>> members) {
  CheckedJson value;
  if (!value.assign_object(members)) return std::nullopt;
  return value;
}

bool CheckedJson::assign_object(std::initializer_list<std::pair<std::string_view, CheckedText>> members) {
  // Keys with nothing to escape (all of the program's own) are written as they are.
  auto key_text = [](std::string_view key, std::string& escaped) {
    if (plain_text(key)) return false;
    escaped = string(key).text_;
    return true;
  };
  std::string escaped;
  std::size_t size = members.size() ? 1 : 2, depth = 0;
  for (auto& [key, value] : members) {
    size += (key_text(key, escaped) ? escaped.size() : key.size() + 2) + value.text.size() + 2;
    depth = std::max(depth, value.depth);
  }
  if (depth + 1 > kJsonNestingLimit) return false;
  // A member that is this value's own text is read before it is overwritten.
  const char* own = text_.data();
  bool inside = std::any_of(members.begin(), members.end(), [&](auto& m) {
    return !m.second.text.empty() && std::less_equal<>()(own, m.second.text.data()) &&
           std::less<>()(m.second.text.data(), own + text_.capacity());
  });
  std::string fresh;
  std::string& text = inside ? fresh : text_;
  text.clear();
  text.reserve(size);
  text += '{';
  for (auto& [key, value] : members) {
    if (text.size() > 1) text += ',';
    if (key_text(key, escaped)) {
      text += escaped;
    } else {
      text += '"';
      text += key;
      text += '"';
    }
    text += ':';
    text += value.text;
  }
  text += '}';
  if (inside) text_.swap(fresh);
  depth_ = depth + 1;
  return true;
}

}  // namespace plinkard::fw
