#pragma once
// The shell's diagnostics: one line each on standard error, with the time (UTC),
// the level and the part of the shell that speaks, then the message:
//   2026-12-31T08:47:45.123Z warn notifications: Desktop notification unavailable: no display
// A message never breaks the line: line breaks in it become spaces.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace plinkard::fw::log {

enum class Level { Error, Warn, Info };

inline const char* level_name(Level l) {
  switch (l) {
    case Level::Error: return "error";
    case Level::Warn: return "warn";
    case Level::Info: return "info";
  }
  return "info";
}

// The line as written, without its time.
inline std::string format_line(Level level, std::string_view component, std::string_view message) {
  std::string line;
  line.reserve(component.size() + message.size() + 16);
  line += level_name(level);
  line += ' ';
  line += component;
  line += ": ";
  for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
  line += '\n';
  return line;
}

// The time as 2026-12-31T08:47:45.123Z.
inline std::string utc_stamp(std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) {
  using namespace std::chrono;
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{floor<milliseconds>(now - day)};
  auto pad = [](long long v, int width) {
    std::string t = std::to_string(v);
    return std::string(width > int(t.size()) ? std::size_t(width) - t.size() : 0, '0') + t;
  };
  return pad(int(date.year()), 4) + "-" + pad(unsigned(date.month()), 2) + "-" + pad(unsigned(date.day()), 2) + "T" +
         pad(time.hours().count(), 2) + ":" + pad(time.minutes().count(), 2) + ":" + pad(time.seconds().count(), 2) +
         "." + pad(time.subseconds().count(), 3) + "Z";
}

inline void write(Level level, std::string_view component, std::string_view message) {
  std::string line = utc_stamp() + " " + format_line(level, component, message);
  // One write, so that lines of several threads never interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

inline void error(std::string_view component, std::string_view message) { write(Level::Error, component, message); }
inline void warn(std::string_view component, std::string_view message) { write(Level::Warn, component, message); }
inline void info(std::string_view component, std::string_view message) { write(Level::Info, component, message); }

}  // namespace plinkard::fw::log
