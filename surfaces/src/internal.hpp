#pragma once
// Helpers shared by the surfaces' sources.
#include <optional>
#include <string>

#include "plinkard/surfaces/surfaces.hpp"

namespace plinkard::surfaces::detail {

inline std::string product_name(AppHandle& app) {
  const auto& n = app.context().product_name;
  return n && !n->empty() ? *n : std::string("Plinkard");
}

// Sends an event to one window when it exists; a failed send is dropped.
inline void emit_to(AppHandle& app, const std::string& label, const std::string& event, const Json& payload) {
  if (auto w = app.get_window(label)) (void)w->emit(event, payload);
}

// The transition lock. Off the main thread it is waited for; on the main
// thread it is only tried, so the event loop never waits on a retirement.
inline std::optional<fw::PoisonGuard<std::monostate>> take_transition(AppHandle& app) {
  auto& m = app.state<Surfaces>().transition;
  if (!app.is_main_thread()) return m.lock();
  std::unique_lock<std::mutex> l(m.native(), std::try_to_lock);
  if (!l.owns_lock() || m.is_poisoned()) return std::nullopt;
  return fw::PoisonGuard<std::monostate>(m, std::move(l));
}

inline std::chrono::seconds whole_seconds(fw::Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d);
}

// What is left of `total` since `since` (zero once it has passed).
inline fw::Clock::duration remaining(AppHandle& app, Instant since, fw::Clock::duration total) {
  auto elapsed = app.clock().now() - since;
  return elapsed >= total ? fw::Clock::duration::zero() : total - elapsed;
}

}  // namespace plinkard::surfaces::detail
