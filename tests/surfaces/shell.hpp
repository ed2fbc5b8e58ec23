#pragma once
// The test shell with the surfaces' state and commands, the idle thread running
// on the fake clock, and the two run-event duties the surfaces rely on (a
// destroyed main window, exit refused while it is gone).
#include <mutex>
#include <optional>
#include <string>

#include "../test_shell.hpp"

namespace plinkard::surfaces::testing {

using fw::Json;
using fw::memory::MemoryPlatform;
using namespace std::chrono_literals;

struct Shell : plinkard::testing::Shell {
  explicit Shell(std::optional<std::string> product = std::nullopt)
      : plinkard::testing::Shell({.idle = true, .product = std::move(product)}) {}
};

}  // namespace plinkard::surfaces::testing

namespace plinkard::surfaces::testing {

// When the slot fires, counted from now; none when it is not armed.
inline std::optional<fw::Clock::duration> armed(Shell& s, int slot) {
  auto& d = s.app->state<Deadlines>();
  std::lock_guard<std::mutex> g(d.mutex);
  const auto& deadline = d.slots[std::size_t(slot)].deadline;
  if (!deadline) return std::nullopt;
  return *deadline - s.app->clock().now();
}

// Moves the fake clock and waits until the idle thread has looked at the slots again.
inline void tick(Shell& s, fw::Clock::duration d) {
  auto& clock = s.platform.clock();
  auto before = clock.waits_started();
  clock.advance(d);
  bool due = false;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    auto left = armed(s, slot);
    due = due || (left && *left <= fw::Clock::duration::zero());
  }
  // A due slot is handed over before the thread waits again.
  if (due) clock.await_waits_started(before);
  s.platform.pump();
}

}  // namespace plinkard::surfaces::testing
