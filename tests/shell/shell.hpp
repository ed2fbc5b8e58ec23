#pragma once
// The test shell with the launch, tray, mini-window and full-screen pieces
// installed. No idle thread runs, so the only threads that wait on the fake
// clock are the ones a test starts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "../test_shell.hpp"

namespace plinkard::shell::testing {

using fw::Json;
using fw::memory::MemoryPlatform;
using namespace std::chrono_literals;
using namespace plinkard::surfaces;

struct Shell : plinkard::testing::Shell {
  // `extra` installs further command bodies.
  explicit Shell(const std::function<void(commands::CommandBodies&)>& extra = {})
      : plinkard::testing::Shell({.launch = true, .extra = extra}) {}
};

// The bounding box of a region polygon: left, top, right, bottom.
inline std::array<std::int32_t, 4> bounds(const std::vector<fw::PhysicalPosition>& polygon) {
  std::array<std::int32_t, 4> b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (auto& p : polygon) {
    b[0] = std::min(b[0], p.x);
    b[1] = std::min(b[1], p.y);
    b[2] = std::max(b[2], p.x);
    b[3] = std::max(b[3], p.y);
  }
  return b;
}

}  // namespace plinkard::shell::testing
