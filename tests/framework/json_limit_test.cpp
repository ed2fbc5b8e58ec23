#include <gtest/gtest.h>

#include "plinkard/framework/json_limit.hpp"

using namespace plinkard;

namespace {

// `depth` containers, alternating objects and arrays from the outside in.
std::string nested(std::size_t depth) {
  std::string open, close;
  for (std::size_t i = 0; i < depth; ++i) {
    if (i % 2 == 0) open += R"({"k":)", close += "}";
    else open += "[", close += "]";
  }
  return open + "1" + std::string(close.rbegin(), close.rend());
}

}  // namespace

TEST(JsonLimit, NestingIsRefusedPastTheLimitWhileParsing) {
  struct Case {
    std::string text;
    bool ok;
  };
  const std::size_t limit = fw::kJsonNestingLimit;
  const Case cases[] = {
      {nested(1), true},
      {nested(limit), true},
      {nested(limit + 1), false},
      {std::string(100000, '[') + std::string(100000, ']'), false},
      {std::string(100000, '['), false},                                // never closed
      {"[" + nested(limit - 1) + "," + nested(limit - 1) + "]", true},  // depth, not count
      {"\"" + std::string(1000, '[') + "\"", true},                     // brackets in a text
      {"1 2", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(fw::accept_json_limited(c.text), c.ok);
    auto plain = fw::parse_json_limited(c.text);
    auto ordered = fw::parse_json_limited<nlohmann::ordered_json>(c.text);
    ASSERT_EQ(plain.has_value(), c.ok);
    ASSERT_EQ(ordered.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(plain->dump(), nlohmann::json::parse(c.text).dump());
    }
  }
}

TEST(JsonLimit, TheBuilderSaysWhy) {
  nlohmann::json root;
  fw::LimitedJsonBuilder<nlohmann::json> deep(root);
  EXPECT_FALSE(fw::parse_json_with(std::string_view(nested(fw::kJsonNestingLimit + 1)), root, deep));
  EXPECT_TRUE(deep.too_deep());
  EXPECT_EQ(deep.error(), fw::kJsonTooDeep);
  EXPECT_TRUE(root.is_null());

  fw::LimitedJsonBuilder<nlohmann::json> broken(root);
  EXPECT_FALSE(fw::parse_json_with(std::string_view("{\"a\":"), root, broken));
  EXPECT_FALSE(broken.too_deep());
  EXPECT_NE(broken.error().find("parse error"), std::string::npos) << broken.error();
}
