#pragma once
// What both sides of the page-frame benchmark share: the frame (64 bands and a
// 256-point waveform, as the service sends them), how many are sent, and the
// CPU of this process with its web content process.
#include <unistd.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "../common/measure.hpp"

namespace plinkard::bench {

inline constexpr int kPageFrames = 3000;
inline constexpr const char* kBenchSession = "bench-page-frames";

// {"sessionId","frame"}: the payload of one page message.
inline std::string page_frame_payload() {
  nlohmann::json bands = nlohmann::json::array(), wave = nlohmann::json::array();
  for (int i = 0; i < 64; ++i) bands.push_back(std::round(1000 * (0.5 + 0.5 * std::sin(0.1 + i))) / 1000);
  for (int i = 0; i < 256; ++i) wave.push_back(std::round(1000 * std::sin(0.3 + i * 0.05)) / 1000);
  nlohmann::json frame = {{"source", "spotify"}, {"timestamp", 1700000000000LL}, {"bands", bands}, {"waveform", wave}};
  return std::string("{\"sessionId\":\"") + kBenchSession + "\",\"frame\":" + frame.dump() + "}";
}

// CPU (ms) of this process alone, and with its web content processes.
inline double own_cpu_ms() {
  for (auto& row : process_tree(getpid()))
    if (row.pid == getpid()) return row.cpu_ms;
  return 0;
}
inline double shell_and_page_cpu_ms() { return own_cpu_ms() + web_cpu_ms(getpid()); }

// The page's counter of frames taken, and how it is read.
inline const char* kCountExpression = "window.__benchFrames || 0";

}  // namespace plinkard::bench
