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

// The one-pass check stands in for the parser wherever nothing is built, so
// both must draw the line in the same place.
TEST(JsonLimit, TheCheckAcceptsWhatTheParserAccepts) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      // numbers: the grammar, and values that are not finite as a double
      {"-0", true},
      {"1E+2", true},
      {"1e-400", true},
      {"0.0e99999", true},
      {"1.7976931348623157e308", true},
      {"1.7976931348623158e308", true},
      {"1.7976931348623159e308", false},
      {"-1.8e308", false},
      {"1e309", false},
      {"0.1e310", false},
      {"0.001e311", true},
      {"1" + std::string(308, '0'), true},
      {"1" + std::string(309, '0'), false},
      {"1e99999999999999999999999", false},
      {"01", false},
      {"1.", false},
      {".5", false},
      {"-", false},
      {"+1", false},
      {"1e", false},
      // texts: escapes, surrogates, UTF-8, control characters
      {R"("\ud83d\ude00")", true},
      {R"("\ud800")", false},
      {R"("\udc00")", false},
      {R"("\ud800\u0041")", false},
      {R"("\/\b\f\n\r\t\"\\")", true},
      {R"("\x")", false},
      {R"("\u12G4")", false},
      {"\"\xC3\xA9\xF0\x9F\x98\x80\x7F\"", true},
      {"\"\xC0\x80\"", false},
      {"\"\xED\xA0\x80\"", false},
      {"\"\xF4\x90\x80\x80\"", false},
      {"\"\xE2\x82\"", false},
      {"\"\x01\"", false},
      {"\"a\0b\""s, false},
      {"\"never closed", false},
      // structure, white space, literals and the byte order mark
      {" \t\r\n{\"a\":[1,{}],\"b\":null}\n", true},
      {"\f1", false},
      {R"({"a":1,})", false},
      {R"({,})", false},
      {R"({"a" 1})", false},
      {R"({1:2})", false},
      {"[1,]", false},
      {"[1 2]", false},
      {"tru", false},
      {"nulll", false},
      {"\xEF\xBB\xBF{}", true},
      {"\xEF\xBB{}", false},
      {"\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(fw::accept_json_limited(c.text), c.ok);
    EXPECT_EQ(fw::parse_json_limited(c.text).has_value(), c.ok);
  }
  // The parser ends its input at a NUL byte; the check does not.
  const std::string trailing = "{\"v\":1}\0garbage"s;
  EXPECT_TRUE(fw::parse_json_limited(trailing).has_value());
  EXPECT_FALSE(fw::accept_json_limited(trailing));
}

TEST(JsonLimit, TheOutermostMembersAsWritten) {
  std::vector<fw::JsonMemberText> members;
  ASSERT_TRUE(
      fw::scan_json_limited(R"( { "v" : 1 , "data":{"s":"a}\"]","d":[1]}, "d\u0061ta" :[ 2 ],"v":true} )", members));
  std::vector<std::pair<std::string, std::string>> got;
  got.reserve(members.size());
  for (auto& m : members) got.emplace_back(m.key, m.value);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"v", "1"}, {"data", R"({"s":"a}\"]","d":[1]})"}, {"d\\u0061ta", "[ 2 ]"}, {"v", "true"}};
  EXPECT_EQ(got, want);

  // How deep each value nests, whatever its own members do on the way.
  ASSERT_TRUE(fw::scan_json_limited(R"({"a":{"x":[[1]],"y":1},"b":2,"c":[]})", members));
  std::vector<std::size_t> depths;
  depths.reserve(members.size());
  for (auto& m : members) depths.push_back(m.depth);
  EXPECT_EQ(depths, (std::vector<std::size_t>{3, 0, 1}));
  EXPECT_EQ(fw::CheckedJson::check(R"({"a":{"x":[[1]],"y":1},"b":2})")->depth(), 4u);
  EXPECT_EQ(fw::CheckedJson::check("7")->depth(), 0u);

  for (const char* text : {"[1,{\"a\":2}]", "\"x\"", "{}"}) {
    EXPECT_TRUE(fw::scan_json_limited(text, members)) << text;
    EXPECT_TRUE(members.empty()) << text;
  }
  EXPECT_FALSE(fw::scan_json_limited(R"({"a":1,"b":)", members));
}

// The check takes short cuts for the numbers and lists of a frame line; every
// cut of such a line, and every one-byte change of it, must still be judged
// as the parser judges it.
TEST(JsonLimit, TheCheckAgreesWithTheParserAroundAFrameLine) {
  const std::string line =
      R"({"v":1,"event":"frame","data":{"bands":[0,0.5,-0.125,1,0.001,12345678901234567,1e-3,2E+5,-0.0e99999],)"
      R"("n":[1.7976931348623158e308,0.00001e312,)" +
      std::string("1") + std::string(308, '0') + R"(],"s":"a\u00e9\ud83d\ude00\n\"é","t":[true,false,null,{},[]]}})" +
      "\n";
  ASSERT_TRUE(fw::accept_json_limited(line));
  auto agree = [](const std::string& text) {
    return fw::accept_json_limited(text) == fw::parse_json_limited(text).has_value();
  };
  for (std::size_t n = 0; n < line.size(); ++n) EXPECT_TRUE(agree(line.substr(0, n))) << line.substr(0, n);
  const std::string swaps = "09-+.eE,]}[ \"x\x01";
  for (std::size_t at = 0; at < line.size(); ++at) {
    for (char c : swaps) {
      std::string changed = line;
      changed[at] = c;
      EXPECT_TRUE(agree(changed)) << changed;
    }
    std::string dropped = line;
    dropped.erase(at, 1);
    EXPECT_TRUE(agree(dropped)) << dropped;
  }
}

// Lists of plain numbers are read many bytes at a time: every short text of
// number bytes, at the start of such a list and across the end of the first
// bytes read together, is judged as the parser judges it.
TEST(JsonLimit, RunsOfNumbersAreJudgedAsTheParserJudgesThem) {
  std::string tail;
  for (int i = 0; i < 40; ++i) tail += ",0.25";
  std::string before[3];
  for (int i = 0; i < 30; ++i) before[1] += "1,";     // the text crosses the end of the first 64 bytes
  for (int i = 0; i < 12; ++i) before[2] += "-0.5,";  // and a little later, after signs and points
  const std::string alphabet = "01.-,e";
  std::vector<std::string> texts = {""};
  std::size_t checked = 0;
  for (std::size_t length = 1; length <= 6; ++length) {
    std::vector<std::string> longer;
    for (const auto& t : texts)
      for (char c : alphabet) longer.push_back(t + c);
    texts.swap(longer);
    for (const auto& t : texts) {
      for (const auto& b : before) {
        std::string text = "[";
        text.append(b).append(t).append(tail).append("]");
        ASSERT_EQ(fw::accept_json_limited(text), fw::parse_json_limited(text).has_value()) << text;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100000u);
}

TEST(JsonLimit, AnObjectIsWrittenOverTheValueItReplaces) {
  fw::CheckedJson value;
  EXPECT_EQ(value.text(), "null");
  const auto inner = fw::CheckedJson::check(R"({"b":[1,2]})");
  ASSERT_TRUE(value.assign_object({{"a", *inner}, {"k\"ey", fw::CheckedText{"7"}}}));
  EXPECT_EQ(value.text(), R"({"a":{"b":[1,2]},"k\"ey":7})");
  EXPECT_EQ(value.depth(), 3u);
  ASSERT_TRUE(value.assign_object({}));
  EXPECT_EQ(value.text(), "{}");
  // Its own text as a member is read before it is overwritten.
  ASSERT_TRUE(value.assign_object({{"x", value}, {"y", value}}));
  EXPECT_EQ(value.text(), R"({"x":{},"y":{}})");
  // Past the limit nothing changes.
  const auto deep = fw::CheckedJson::check(nested(fw::kJsonNestingLimit));
  EXPECT_FALSE(value.assign_object({{"deep", *deep}}));
  EXPECT_EQ(value.text(), R"({"x":{},"y":{}})");
}
