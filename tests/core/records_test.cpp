/*
 * Pins which JSON forms the record readers accept, the exact wording of many refusals, and the
 * exact bytes the writers produce. Text passes through parse_checked first, and its value goes to
 * read_workspace or read_mini_shape, which gives either a record or an error text. The writer
 * tests start from records built in code and compare whole strings, so key order and number format
 * count too.
 */
#include <gtest/gtest.h>

#include "plinkard/commands/records.hpp"

using namespace plinkard::commands;

namespace {

// When ok is true only expected is compared; when it is false only error is, and expected stays at
// its default.
struct WorkspaceCase {
  const char* json;
  bool ok;
  Workspace expected;
  const char* error;
};

// GoogleTest finds this by its name and argument type, and then shows a case as its JSON text.
void PrintTo(const WorkspaceCase& c, std::ostream* os) { *os << c.json; }

class WorkspaceRead : public testing::TestWithParam<WorkspaceCase> {};

TEST_P(WorkspaceRead, AcceptsAndRefuses) {
  const auto& c = GetParam();
  auto parsed = parse_checked(c.json);
  // Each case is well-formed JSON, so a refusal further down comes from the reader and not from
  // the parser.
  ASSERT_FALSE(parsed.syntax_error) << c.json;
  auto r = read_workspace(parsed.value);
  // Has to stop the test on a mismatch, since the branches below read either the record or the
  // error.
  ASSERT_EQ(r.ok(), c.ok) << c.json << (r.ok() ? "" : " -> " + r.error());
  if (c.ok) {
    EXPECT_EQ(*r, c.expected);
  } else {
    EXPECT_EQ(r.error(), c.error);
  }
}

// A workspace may be an object with its keys in either order or an array of exactly two elements,
// page first. The page is a name or an object such as {"settings":null}. Names are case-sensitive
// and unknown keys are refused, but a negative scrollTop like -5.5 passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkspaceRead,
    testing::Values(
        WorkspaceCase{R"({"page":"home","scrollTop":120})", true, {Page::Home, 120.0}, ""},
        WorkspaceCase{R"({"page":"home","scrollTop":-5.5})", true, {Page::Home, -5.5}, ""},
        WorkspaceCase{R"({"scrollTop":3,"page":"hotkeys"})", true, {Page::Hotkeys, 3.0}, ""},
        WorkspaceCase{R"({"page":{"settings":null},"scrollTop":0})", true, {Page::Settings, 0.0}, ""},
        WorkspaceCase{R"(["settings", 10])", true, {Page::Settings, 10.0}, ""},
        WorkspaceCase{R"(["settings"])", false, {}, "invalid length 1, expected struct Workspace with 2 elements"},
        WorkspaceCase{
            R"(["settings", 1, 2])", false, {}, "invalid length 3, expected struct Workspace with 2 elements"},
        WorkspaceCase{R"({"page":"Home","scrollTop":0})",
                      false,
                      {},
                      "unknown variant `Home`, expected one of `home`, `studio`, `volume`, `player`, `appearance`, "
                      "`hotkeys`, `settings`"},
        WorkspaceCase{R"({"page":"studio"})", false, {}, "missing field `scrollTop`"},
        WorkspaceCase{R"({"scrollTop":1})", false, {}, "missing field `page`"},
        WorkspaceCase{R"({"page":"home","scrollTop":0,"extra":1})",
                      false,
                      {},
                      "unknown field `extra`, expected `page` or `scrollTop`"},
        WorkspaceCase{R"({"page":"home","scrollTop":"0"})", false, {}, "invalid type: string \"0\", expected f64"},
        WorkspaceCase{R"(true)", false, {}, "invalid type: boolean `true`, expected struct Workspace"}));

// Unlike the workspace reader, this one drops an unknown key. Width 0 and height -4 pass, but
// radii needs four pairs of numbers.
TEST(MiniShapeRead, FormsAndLimits) {
  struct Case {
    const char* json;
    bool ok;
  } cases[] = {
      {R"({"width":320,"height":120.5,"radii":[[1,2],[3,4],[5,6],[7,8]]})", true},
      {R"({"width":0,"height":-4,"radii":[[0,0],[0,0],[0,0],[0,0]],"extra":"dropped"})", true},
      {R"([320,120,[[1,1],[1,1],[1,1],[1,1]]])", true},
      {R"([320,120])", false},
      {R"({"width":320,"height":120,"radii":[[1,1],[1,1],[1,1]]})", false},
      {R"({"width":320,"height":120,"radii":[[1,1,1],[1,1],[1,1],[1,1]]})", false},
      {R"({"width":320,"height":120,"radii":[1,[1,1],[1,1],[1,1]]})", false},
      {R"({"width":320,"height":120,"radii":[["a",1],[1,1],[1,1],[1,1]]})", false},
      {R"({"width":320,"radii":[[1,1],[1,1],[1,1],[1,1]]})", false},
  };
  for (const auto& c : cases) {
    auto r = read_mini_shape(parse_checked(c.json).value);
    EXPECT_EQ(r.ok(), c.ok) << c.json;
  }
  auto r = read_mini_shape(parse_checked(R"({"width":320,"height":120.5,"radii":[[1,2],[3,4],[5,6],[7,8]]})").value);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->radii[3][1], 8.0);
  EXPECT_EQ(r->height, 120.5);
  EXPECT_EQ(read_mini_shape(parse_checked("[1,2]").value).error(),
            "invalid length 2, expected struct MiniShape with 3 elements");
}

// Whole scroll positions keep a decimal part, so 40 is written as 40.0, while ids stay integers.
// The largest unsigned 64-bit id must keep every digit, which a conversion to double would lose.
// An absent workspace is written as null.
TEST(RecordWriters, ExactBytes) {
  EXPECT_EQ(write_workspace({Page::Home, 0}), R"({"page":"home","scrollTop":0.0})");
  EXPECT_EQ(write_workspace({Page::Appearance, 12.25}), R"({"page":"appearance","scrollTop":12.25})");
  EXPECT_EQ(write_workspace({Page::Studio, 0.1}), R"({"page":"studio","scrollTop":0.1})");
  EXPECT_EQ(write_open_request({7, MenuDestination::Restore, std::nullopt}),
            R"({"id":7,"destination":"restore","workspace":null})");
  EXPECT_EQ(
      write_open_request({18446744073709551615ull, MenuDestination::MiniSettings, Workspace{Page::Player, 40}}),
      R"({"id":18446744073709551615,"destination":"mini-settings","workspace":{"page":"player","scrollTop":40.0}})");
  EXPECT_EQ(write_cancel_request({7, false}), R"({"id":7,"cancelOnly":false})");
  EXPECT_EQ(write_cancel_request({8, true}), R"({"id":8,"cancelOnly":true})");
}

TEST(RecordWriters, NamesInOrder) {
  const char* pages[] = {"home", "studio", "volume", "player", "appearance", "hotkeys", "settings"};
  // The casts tie each name to its enumerator's number, so inserting or moving a value means
  // changing the table as well.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(page_name(Page(i)), pages[i]);
  const char* dest[] = {"restore", "home", "settings", "player", "mini-home", "mini-settings", "quit"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(destination_name(MenuDestination(i)), dest[i]);
}

}  // namespace
