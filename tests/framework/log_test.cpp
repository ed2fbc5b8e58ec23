/*
 * Captures what the log functions write to stderr and compares it exactly once the leading time is
 * cut off, then checks the time format by itself on fixed instants.
 */
#include <gtest/gtest.h>

#include "../log_lines.hpp"
#include "plinkard/framework/log.hpp"

namespace {

using namespace plinkard;

// In the second case the \r and the \n each become a space, so "two\nlines\r\n" ends in two spaces
// before the line's own newline.
TEST(Log, OneTimedLinePerMessageWithLevelAndPart) {
  struct Case {
    void (*say)(std::string_view, std::string_view);
    const char* part;
    const char* message;
    const char* line;
  } cases[] = {
      {fw::log::error, "backend", "Could not start", "error backend: Could not start\n"},
      {fw::log::warn, "surfaces", "two\nlines\r\n", "warn surfaces: two lines  \n"},
      {fw::log::info, "core", "", "info core: \n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    c.say(c.part, c.message);
    std::string raw = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log_without_times(raw), c.line) << raw;
    // Without this, a line printed with no time at all would still pass the comparison above.
    EXPECT_NE(raw, log_without_times(raw)) << "the line starts with its time: " << raw;
  }
}

TEST(Log, TheTimeIsUtcWithMilliseconds) {
  using namespace std::chrono;
  const auto at = sys_days{year{2026} / December / 31} + hours{8} + minutes{47} + seconds{5} + milliseconds{23};
  EXPECT_EQ(fw::log::utc_stamp(at), "2026-12-31T08:47:05.023Z");
  EXPECT_EQ(fw::log::utc_stamp(sys_days{year{1999} / January / 1}), "1999-01-01T00:00:00.000Z");
}

}  // namespace
