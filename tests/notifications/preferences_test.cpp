/*
 * Checks the notification preferences from JSON text to stored file. Text is first decoded, which
 * settles shape and types, then validated for ranges and known names; encoding gives the compact
 * form that is saved. The Stored tests add the file in the app data folder, the preferences in
 * force and the revision counter, reached by loading at start or through the
 * "notification_preferences" command. A save takes effect just when its revision is still current
 * and the write succeeds.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "env.hpp"

using namespace notify_test;
using notifications::Preferences;

namespace {

// Compared byte for byte with the encoder's output, so member order, the lack of spaces and the
// form 6.0 all matter.
const std::string kDefaults =
    R"({"enabled":true,"desktop":false,"durationMs":2600,"position":"bottom-right",)"
    R"("categories":["volume","actions","media","system"],"motion":true,"motionMs":240,"distance":6.0})";

// The defaults with one member replaced by `member` (its raw JSON text).
std::string with(const std::string& key, const std::string& raw) {
  // A key that the defaults lack, such as "extra", is added instead of replaced. The raw text is
  // parsed as JSON, so a string value must bring its own quotes.
  auto j = commands::OJson::parse(kDefaults);
  j[key] = commands::OJson::parse(raw);
  return j.dump();
}

// Joins both stages, so a false result does not tell which one refused. Decoding must be tested
// first, because there is no record to validate when it fails.
bool accepted(const std::string& text) {
  auto p = notifications::parse_preferences(text);
  return p.ok() && notifications::validate_preferences(*p);
}

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is on file before the
// next load. An existing file is replaced.
void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The bounds are inclusive: 1000 to 8000 for durationMs, 100 to 600 for motionMs, 0 to 16 for
// distance. Categories may repeat, but five entries are refused even when each name is known.
// Space around the record is accepted; other trailing text is not.
TEST(Preferences, AcceptedAndRefusedRecords) {
  struct Case {
    // Kept as text because a JSON object built in memory could not hold the same key twice, as one
    // of the rows needs.
    std::string text;
    bool ok;
  } cases[] = {
      {kDefaults, true},
      {R"([true,false,2600,"bottom-right",["volume","actions","media","system"],true,240,6.0])", true},
      {"  " + kDefaults + " \t\r\n", true},
      {with("durationMs", "1000"), true},
      {with("durationMs", "8000"), true},
      {with("durationMs", "999"), false},
      {with("durationMs", "8001"), false},
      {with("durationMs", "2600.0"), false},
      {with("durationMs", "-2600"), false},
      {with("motionMs", "100"), true},
      {with("motionMs", "600"), true},
      {with("motionMs", "99"), false},
      {with("motionMs", "601"), false},
      {with("distance", "0"), true},
      {with("distance", "16"), true},
      {with("distance", "-0.1"), false},
      {with("distance", "16.5"), false},
      {with("position", R"("top-right")"), true},
      {with("position", R"("bottom-left")"), true},
      {with("position", R"("top-left")"), false},
      {with("position", R"("Top-right")"), false},
      {with("categories", "[]"), true},
      {with("categories", R"(["media","media"])"), true},
      {with("categories", R"(["media","actions","volume","system","media"])"), false},
      {with("categories", R"(["music"])"), false},
      {with("categories", R"("media")"), false},
      {with("enabled", "1"), false},
      {with("motion", "null"), false},
      {with("extra", "1"), false},
      {R"({"enabled":true,"enabled":true,"desktop":false,"durationMs":2600,"position":"bottom-right","categories":[],"motion":true,"motionMs":240,"distance":6.0})",
       false},
      {R"({"enabled":true,"desktop":false,"durationMs":2600,"position":"bottom-right","categories":[],"motion":true,"motionMs":240})",
       false},
      {R"([true,false,2600,"bottom-right",[],true,240])", false},
      {kDefaults + "x", false},
      {kDefaults + kDefaults, false},
      {"\"prefs\"", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepted(c.text), c.ok) << c.text;
}

TEST(Preferences, DecodingErrorsNameTheRecord) {
  EXPECT_EQ(notifications::parse_preferences("[1,2]").error(),
            "invalid length 2, expected struct Preferences with 8 elements");
  EXPECT_EQ(notifications::parse_preferences("\"x\"").error(),
            "invalid type: string \"x\", expected struct Preferences");
  // A negative number fails in decoding, since the field is unsigned. A value like 999 decodes and
  // is refused later by validation.
  EXPECT_EQ(notifications::parse_preferences(with("durationMs", "-1")).error(),
            "invalid value: integer `-1`, expected u64");
}

TEST(Preferences, EncodingIsCompactInFieldOrder) {
  EXPECT_EQ(notifications::encode_preferences(notifications::default_preferences()), kDefaults);
  Preferences p;
  p.distance = 7.5;
  p.categories = {};
  p.position = "top-right";
  p.duration_ms = 8000;
  EXPECT_EQ(
      notifications::encode_preferences(p),
      R"({"enabled":true,"desktop":false,"durationMs":8000,"position":"top-right","categories":[],"motion":true,"motionMs":240,"distance":7.5})");
  // Small distances stay in plain decimal and read back exactly.
  for (double d : {0.0, 0.1, 1e-5, 15.999999999999998, 16.0}) {
    p.distance = d;
    std::string text = notifications::encode_preferences(p);
    // Searching from offset 10 skips the letter e in the key "distance" itself, so a match could
    // come only from an exponent, as in 1e-5.
    EXPECT_EQ(text.substr(text.find("\"distance\":")).find('e', 10), std::string::npos) << text;
    auto back = notifications::parse_preferences(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_EQ(*back, p) << text;
  }
}

// Members are initialized in the order they are declared: env has to come before dir, and dir
// before file.
struct Stored : testing::Test {
  Env env;
  std::filesystem::path dir = env.handle().app_data_dir();
  std::filesystem::path file = dir / "notification-preferences.json";
  // Copies the preferences while the lock is held, so the caller can compare them after it is
  // released.
  Preferences current() {
    auto st = env.n().state.lock_ignoring_poison();
    return st->preferences;
  }
};

TEST_F(Stored, MissingFileKeepsTheDefaultsAndWritesNothing) {
  EXPECT_TRUE(notifications::load_preferences(env.handle()).ok());
  EXPECT_EQ(current(), notifications::default_preferences());
  EXPECT_FALSE(std::filesystem::exists(file));
}

// The record is padded with trailing spaces, which the parser accepts, so the size alone decides.
// At 4096 bytes the stored 5000 is ignored and 2600 stays; at 4095 it is read.
TEST_F(Stored, FilesOf4096BytesAndMoreAreIgnored) {
  std::string record = with("durationMs", "5000");
  write(file, record + std::string(4096 - record.size(), ' '));
  EXPECT_TRUE(notifications::load_preferences(env.handle()).ok());
  EXPECT_EQ(current().duration_ms, 2600u);

  write(file, record + std::string(4095 - record.size(), ' '));
  EXPECT_TRUE(notifications::load_preferences(env.handle()).ok());
  EXPECT_EQ(current().duration_ms, 5000u);
}

// Bad content is not reported as a failure: loading succeeds with the defaults, and the file keeps
// its bytes.
TEST_F(Stored, InvalidContentGivesTheDefaultsAndLeavesTheFile) {
  for (std::string text : {with("durationMs", "999"), with("extra", "0"), std::string("{not json"), kDefaults + ","}) {
    write(file, text);
    EXPECT_TRUE(notifications::load_preferences(env.handle()).ok());
    EXPECT_EQ(current(), notifications::default_preferences()) << text;
    EXPECT_EQ(read(file), text);
  }
}

TEST_F(Stored, CommandSavesTheRecordAtomically) {
  std::string record = with("desktop", "true");
  auto [ok, value] = env.platform.invoke("main", "notification_preferences", R"({"settings":)" + record + "}");
  EXPECT_TRUE(ok) << value;
  EXPECT_EQ(value, nullptr);
  // The file holds the re-encoded record, not the text the command received, so the expected text
  // goes through the parser and encoder as well.
  EXPECT_EQ(read(file), notifications::encode_preferences(*notifications::parse_preferences(record)));
  EXPECT_FALSE(std::filesystem::exists(dir / "notification-preferences.tmp"));
  EXPECT_TRUE(current().desktop);
  EXPECT_EQ(env.n().revision.load(), 1u);
}

// Rows differ in where they stop. A wrong window and an out-of-range value share one answer, while
// wrong shapes or types fail in decoding the argument and name the command and the cause.
TEST_F(Stored, CommandRefusals) {
  struct Case {
    std::string label, args, answer;
  } cases[] = {
      {"mini", R"({"settings":)" + kDefaults + "}", "Invalid notification preferences"},
      {"tray", R"({"settings":)" + kDefaults + "}", "Invalid notification preferences"},
      {"main", R"({"settings":)" + with("durationMs", "999") + "}", "Invalid notification preferences"},
      {"main", R"({"settings":[true]})",
       "invalid args `settings` for command `notification_preferences`: invalid length 1, expected struct Preferences "
       "with 8 elements"},
      {"main", R"({"settings":)" + with("motion", "\"yes\"") + "}",
       "invalid args `settings` for command `notification_preferences`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"main", R"({"settings":{"enabled":true}})",
       "invalid args `settings` for command `notification_preferences`: missing field `desktop`"},
  };
  for (const auto& c : cases) {
    auto [ok, value] = env.platform.invoke(c.label, "notification_preferences", c.args);
    EXPECT_FALSE(ok) << c.args;
    EXPECT_EQ(value, c.answer) << c.args;
  }
  // One Env serves the whole table, so a single refusal that saved something would show here.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(current(), notifications::default_preferences());
}

// The defaults are already in force, so the command answers with success without creating a file.
TEST_F(Stored, TheRecordInForceIsNotWrittenAgain) {
  auto [ok, value] = env.platform.invoke("main", "notification_preferences", R"({"settings":)" + kDefaults + "}");
  EXPECT_TRUE(ok) << value;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(Stored, AnOlderSaveThatRunsLastDoesNotWin) {
  auto a = *notifications::parse_preferences(with("durationMs", "3000"));
  auto b = *notifications::parse_preferences(with("durationMs", "4000"));
  // A was accepted as revision 1, B as revision 2; B's save runs first.
  env.n().revision = 2;
  EXPECT_TRUE(notifications::save_preferences(env.handle(), b, 2).ok());
  // Revision 1 is behind the current 2, so this save reports success but changes neither the file
  // nor the preferences.
  EXPECT_TRUE(notifications::save_preferences(env.handle(), a, 1).ok());
  EXPECT_EQ(read(file), notifications::encode_preferences(b));
  EXPECT_EQ(current().duration_ms, 4000u);
}

TEST_F(Stored, FailedWritesKeepTheOldPreferences) {
  std::filesystem::path blocked = dir / "blocked";
  // A regular file stands where a parent folder is needed, so the folder "sub" below it cannot be
  // created and the write fails.
  write(blocked, "a file where the folder should be");
  env.platform.set_app_data_dir(blocked / "sub");
  auto b = *notifications::parse_preferences(with("durationMs", "4000"));
  // Matches the revision passed to the save, so the save is not skipped as outdated and really
  // reaches the write.
  env.n().revision = 1;
  fw::Status s = notifications::save_preferences(env.handle(), b, 1);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(current().duration_ms, 2600u);
}

// Desktop is switched on so that the record differs from the one in force; an unchanged record is
// answered with success without a write.
TEST_F(Stored, APoisonedPresenterLockRefusesTheSave) {
  env.n().presenter.poison();
  auto [ok, value] =
      env.platform.invoke("main", "notification_preferences", R"({"settings":)" + with("desktop", "true") + "}");
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, "Notification setup unavailable");
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
