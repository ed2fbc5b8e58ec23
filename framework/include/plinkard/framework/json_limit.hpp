#pragma once
// Reading JSON that comes from outside the program (service lines, page calls
// and messages, stored files). Parsing is iterative, but copying and writing a
// value out again recurse, so one nesting limit is checked while parsing and a
// value deeper than that is never built.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace plinkard::fw {

// Arrays and objects may nest this deep and no deeper.
inline constexpr std::size_t kJsonNestingLimit = 128;
// How the reader describes a value that nests deeper.
inline constexpr const char* kJsonTooDeep = "recursion limit exceeded";

// Builds the value of one JSON text and stops at the nesting limit. A reader
// that needs to watch keys derives from it and hides the members it extends.
template <class J>
class LimitedJsonBuilder : public nlohmann::detail::json_sax_dom_parser<J> {
  using Base = nlohmann::detail::json_sax_dom_parser<J>;

 public:
  explicit LimitedJsonBuilder(J& root) : Base(root, false) {}

  bool start_object(std::size_t n) { return enter() && Base::start_object(n); }
  bool start_array(std::size_t n) { return enter() && Base::start_array(n); }
  bool end_object() { return --depth_, Base::end_object(); }
  bool end_array() { return --depth_, Base::end_array(); }
  template <class E>
  bool parse_error(std::size_t, const std::string&, const E& e) {
    error_ = e.what();
    return false;
  }

  std::size_t depth() const { return depth_; }
  bool too_deep() const { return too_deep_; }
  // The reader's description of what was wrong, empty when nothing was.
  const std::string& error() const { return error_; }

 private:
  bool enter() {
    if (depth_ >= kJsonNestingLimit) {
      too_deep_ = true;
      error_ = kJsonTooDeep;
      return false;
    }
    ++depth_;
    return true;
  }

  std::size_t depth_ = 0;
  bool too_deep_ = false;
  std::string error_;
};

// Runs `builder` over `text`; on failure `root` is left null and the builder
// holds the reason.
template <class J, class Builder>
bool parse_json_with(std::string_view text, J& root, Builder& builder) {
  if (J::sax_parse(text, &builder)) return true;
  root = nullptr;
  return false;
}

// The value of `text`, or nullopt when it is not one JSON value within the limit.
template <class J = nlohmann::json>
std::optional<J> parse_json_limited(std::string_view text) {
  J value;
  LimitedJsonBuilder<J> builder(value);
  if (!parse_json_with(text, value, builder)) return std::nullopt;
  return value;
}

// Whether `text` is one JSON value within the limit; nothing is built, and
// nothing but the text may follow (the library's parser stops at a NUL byte).
bool accept_json_limited(std::string_view text);

// A member of the outermost object as written: the key between its quotes
// (escapes not decoded), the value's own text, and how deep the value nests
// (0 for a scalar).
struct JsonMemberText {
  std::string_view key;
  std::string_view value;
  std::size_t depth = 0;
};

// accept_json_limited, and when the value is an object, its members in the
// order written (duplicates included).
bool scan_json_limited(std::string_view text, std::vector<JsonMemberText>& members);

// Checked JSON text that someone else holds: a CheckedJson, or a member's
// value as scan_json_limited found it (checked with the whole text).
struct CheckedText {
  std::string_view text;
  std::size_t depth = 0;
  static CheckedText of(const JsonMemberText& member) { return {member.value, member.depth}; }
};

// Checked JSON text handed over in consecutive pieces: whoever copies it
// copies the pieces, and nobody joins them first.
struct CheckedPieces {
  std::span<const std::string_view> pieces;
  std::size_t depth = 0;
  std::size_t size() const {
    std::size_t n = 0;
    for (auto piece : pieces) n += piece.size();
    return n;
  }
};

// JSON text known to be one value within the nesting limit: checked once
// where it is made, so what it is handed to never reads it again. Objects
// are put together from checked values with their members in the order given.
class CheckedJson {
 public:
  CheckedJson() : text_("null"), depth_(0) {}
  static std::optional<CheckedJson> check(std::string text);
  // A member's value as scan_json_limited found it.
  static CheckedJson of(const JsonMemberText& member);
  // A value's text (invalid UTF-8 in its texts replaced); none past the limit.
  static std::optional<CheckedJson> of(const nlohmann::json& value);
  static CheckedJson string(std::string_view text);
  // Text checked elsewhere, joined.
  static CheckedJson join(CheckedPieces text) {
    std::string joined;
    joined.reserve(text.size());
    for (auto piece : text.pieces) joined += piece;
    return CheckedJson(std::move(joined), text.depth);
  }
  // {"key": value, ...}; none when it would nest past the limit.
  static std::optional<CheckedJson> object(std::initializer_list<std::pair<std::string_view, CheckedText>> members);
  // The same written over this value, whose storage is used again (what is
  // made many times a second needs no new memory each time); false, and this
  // value unchanged, when it would nest past the limit.
  bool assign_object(std::initializer_list<std::pair<std::string_view, CheckedText>> members);

  const std::string& text() const { return text_; }
  std::size_t depth() const { return depth_; }
  operator CheckedText() const { return {text_, depth_}; }

 private:
  CheckedJson(std::string text, std::size_t depth) : text_(std::move(text)), depth_(depth) {}
  std::string text_;
  std::size_t depth_;
};

}  // namespace plinkard::fw
