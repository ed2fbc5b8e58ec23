#include "plinkard/framework/json_limit.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace plinkard::fw {

namespace {

// One pass over a JSON text that accepts what the library's parser with the
// nesting limit accepts (its UTF-8, escape, number and byte-order-mark rules
// included) and builds nothing. One difference: the library ends its input at
// a NUL byte outside a text and ignores what follows; here that is refused.
class Scanner {
 public:
  Scanner(std::string_view s, std::vector<JsonMemberText>* members) : s_(s), members_(members) {}

  bool run() {
    if (!s_.empty() && u(0) == 0xEF) {
      if (s_.size() < 3 || u(1) != 0xBB || u(2) != 0xBF) return false;
      i_ = 3;
    }
    space();
    if (!value()) return false;
    space();
    return i_ == s_.size();
  }

 private:
  unsigned char u(std::size_t k) const { return static_cast<unsigned char>(s_[k]); }
  bool more() const { return i_ < s_.size(); }

  void space() {
    while (more()) {
      char c = s_[i_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++i_;
    }
  }

  bool value() {
    if (!more()) return false;
    switch (s_[i_]) {
      case '{': return object();
      case '[': return array();
      case '"': return string();
      case 't': return word("true");
      case 'f': return word("false");
      case 'n': return word("null");
      default: return number();
    }
  }

  bool word(std::string_view w) {
    if (s_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }

  bool enter() {
    if (depth_ >= kJsonNestingLimit) return false;
    if (++depth_ > peak_) peak_ = depth_;
    if (depth_ > deepest_) deepest_ = depth_;
    return true;
  }

  // Past the comma or the closing bracket after a member or an element.
  bool after_item(char close, bool& done) {
    space();
    if (!more()) return false;
    if (s_[i_] == ',') {
      ++i_;
      space();
      return true;
    }
    if (s_[i_] != close) return false;
    ++i_;
    --depth_;
    done = true;
    return true;
  }

  bool object() {
    if (!enter()) return false;
    const bool outermost = depth_ == 1;
    ++i_;
    space();
    if (more() && s_[i_] == '}') return ++i_, --depth_, true;
    for (;;) {
      if (!more() || s_[i_] != '"') return false;
      std::size_t key = i_;
      if (!string()) return false;
      std::size_t key_end = i_;
      space();
      if (!more() || s_[i_] != ':') return false;
      ++i_;
      space();
      std::size_t start = i_;
      if (outermost) peak_ = depth_;
      if (!value()) return false;
      if (outermost && members_)
        members_->push_back({s_.substr(key + 1, key_end - key - 2), s_.substr(start, i_ - start), peak_ - depth_});
      bool done = false;
      if (!after_item('}', done)) return false;
      if (done) return true;
    }
  }

  bool array() {
    if (!enter()) return false;
    ++i_;
    space();
    if (more() && s_[i_] == ']') return ++i_, --depth_, true;
    for (;;) {
      if (!value()) return false;
      bool done = false;
      if (!after_item(']', done)) return false;
      if (done) return true;
    }
  }

  bool hex4(unsigned& code) {
    if (s_.size() - i_ < 4) return false;
    code = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      unsigned d;
      if (c >= '0' && c <= '9') d = unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
      else return false;
      code = code * 16 + d;
    }
    return true;
  }

  bool escape() {
    if (!more()) return false;
    char c = s_[i_++];
    if (c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't') return true;
    if (c != 'u') return false;
    unsigned code;
    if (!hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate alone
    if (code < 0xD800 || code > 0xDBFF) return true;
    // A high surrogate must be followed by an escaped low one.
    if (s_.size() - i_ < 2 || s_[i_] != '\\' || s_[i_ + 1] != 'u') return false;
    i_ += 2;
    return hex4(code) && code >= 0xDC00 && code <= 0xDFFF;
  }

  // Past the well-formed UTF-8 sequence of more than one byte at i_.
  bool multibyte() {
    unsigned char c = u(i_);
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) n = 3;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else return false;
    if (s_.size() - i_ < n) return false;
    if (u(i_ + 1) < lo || u(i_ + 1) > hi) return false;
    for (std::size_t k = 2; k < n; ++k)
      if (u(i_ + k) < 0x80 || u(i_ + k) > 0xBF) return false;
    i_ += n;
    return true;
  }

  bool string() {
    ++i_;
    while (more()) {
      unsigned char c = u(i_);
      if (c == '"') return ++i_, true;
      if (c == '\\') {
        ++i_;
        if (!escape()) return false;
      } else if (c >= 0x80) {
        if (!multibyte()) return false;
      } else if (c < 0x20) {
        return false;
      } else {
        ++i_;
      }
    }
    return false;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // The parser refuses a number whose value is not finite as a double.
  bool number() {
    const std::size_t start = i_;
    if (s_[i_] == '-') ++i_;
    if (!more() || !digit(s_[i_])) return false;
    // Decimal exponent of the first digit that is not zero, to know the value's size.
    std::int64_t lead = 0;
    bool nonzero = false;
    if (s_[i_] == '0') {
      ++i_;
    } else {
      nonzero = true;
      while (more() && digit(s_[i_])) ++i_, ++lead;
      --lead;
    }
    if (more() && s_[i_] == '.') {
      ++i_;
      if (!more() || !digit(s_[i_])) return false;
      for (; more() && digit(s_[i_]); ++i_)
        if (!nonzero) {
          --lead;
          nonzero = s_[i_] != '0';
        }
    }
    std::int64_t exp = 0;
    if (more() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      bool negative = false;
      if (more() && (s_[i_] == '+' || s_[i_] == '-')) negative = s_[i_++] == '-';
      if (!more() || !digit(s_[i_])) return false;
      for (; more() && digit(s_[i_]); ++i_)
        if (exp < 1000000000000000) exp = exp * 10 + (s_[i_] - '0');
      if (negative) exp = -exp;
    }
    if (!nonzero) return true;  // zero, however written
    std::int64_t magnitude = lead + exp;
    if (magnitude < 308) return true;
    if (magnitude > 308) return false;
    // Near the largest double only the rounded value tells.
    double d;
    const char* first = s_.data() + start;
    auto r = std::from_chars(first, s_.data() + i_, d);
    return r.ec == std::errc();
  }

  std::string_view s_;
  std::vector<JsonMemberText>* members_;
  std::size_t i_ = 0;
  std::size_t depth_ = 0;
  std::size_t peak_ = 0;  // the deepest point since the current member began

 public:
  std::size_t deepest() const { return deepest_; }

 private:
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

bool scan_json_limited(std::string_view text, std::vector<JsonMemberText>& members) {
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
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c != '"' && c != '\\' && c != 0x7F; });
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
    std::initializer_list<std::pair<std::string_view, const CheckedJson*>> members) {
  std::size_t size = 2, depth = 0;
  for (auto& [key, value] : members) {
    size += key.size() + value->text_.size() + 4;
    depth = std::max(depth, value->depth_);
  }
  if (depth + 1 > kJsonNestingLimit) return std::nullopt;
  std::string text;
  text.reserve(size);
  text += '{';
  for (auto& [key, value] : members) {
    if (text.size() > 1) text += ',';
    if (plain_text(key)) {
      text += '"';
      text += key;
      text += '"';
    } else {
      text += string(key).text_;
    }
    text += ':';
    text += value->text_;
  }
  text += '}';
  return CheckedJson(std::move(text), depth + 1);
}

}  // namespace plinkard::fw
