#pragma once
// Pixel coordinates from arithmetic that may leave the 32-bit range: clamped
// to it, with NaN as 0, so no cast is ever out of range.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plinkard::fw {

inline std::int32_t saturate_i32(std::int64_t v) {
  return std::int32_t(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Toward zero.
inline std::int32_t truncate_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  if (v <= double(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

// To the nearest, halves away from zero.
inline std::int32_t round_i32(double v) { return truncate_i32(std::round(v)); }

}  // namespace plinkard::fw
