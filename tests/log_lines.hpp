#pragma once
// Captured diagnostics without their times, so that a test can compare the
// rest of each line exactly: "warn surfaces: ...\n". A line without a
// well-formed time is kept whole, and so fails the comparison.
#include <regex>
#include <sstream>
#include <string>

inline std::string log_without_times(const std::string& captured) {
  static const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )");
  std::istringstream in(captured);
  std::string line, out;
  while (std::getline(in, line))
    out += std::regex_replace(line, stamp, "", std::regex_constants::format_first_only) + "\n";
  return out;
}
