#include "plinkard/framework/json_limit.hpp"

namespace plinkard::fw {

namespace {

// Follows the nesting and nothing else.
class DepthOnly : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override { return enter(); }
  bool end_array() override { return --depth_, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool enter() { return depth_ < kJsonNestingLimit && (++depth_, true); }
  std::size_t depth_ = 0;
};

}  // namespace

bool accept_json_limited(std::string_view text) {
  DepthOnly sax;
  return nlohmann::json::sax_parse(text, &sax);
}

}  // namespace plinkard::fw
