#pragma once
// The shell's diagnostics: one line each on standard error, with the time (UTC),
// the level and the part of the shell that speaks, then the message:
//   2026-12-31T08:47:45.123Z warn notifications: Desktop notification unavailable: no display
// A message never breaks the line: line breaks in it become spaces.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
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

inline void write(Level level, std::string_view component, std::string_view message) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char stamp[32];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ ", int(now.tv_nsec / 1000000) % 1000);
  std::string line = std::string(stamp, n) + millis + format_line(level, component, message);
  // One write, so that lines of several threads never interleave.
  std::fflush(stderr);
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

inline void error(std::string_view component, std::string_view message) { write(Level::Error, component, message); }
inline void warn(std::string_view component, std::string_view message) { write(Level::Warn, component, message); }
inline void info(std::string_view component, std::string_view message) { write(Level::Info, component, message); }

}  // namespace plinkard::fw::log
