#pragma once
// Reading JSON that comes from outside the program (service lines, page calls
// and messages, stored files). Parsing is iterative, but copying and writing a
// value out again recurse, so one nesting limit is checked while parsing and a
// value deeper than that is never built.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// Whether `text` is one JSON value within the limit; nothing is built.
bool accept_json_limited(std::string_view text);

}  // namespace plinkard::fw
