/*
 * Creates the shared state objects that the surfaces code looks up through the app; the launch
 * state also gets its timers before it is handed out.
 */
#include "plinkard/surfaces/launch.hpp"
#include "plinkard/surfaces/state.hpp"

namespace plinkard::surfaces {

std::shared_ptr<Launch> new_launch() {
  auto launch = std::make_shared<Launch>();
  launch->timers = new_launch_timers();
  return launch;
}
std::shared_ptr<Surfaces> new_surfaces() { return std::make_shared<Surfaces>(); }
std::shared_ptr<Deadlines> new_deadlines() { return std::make_shared<Deadlines>(); }
std::shared_ptr<Owner> new_owner() { return std::make_shared<Owner>(); }
std::shared_ptr<Mini> new_mini() { return std::make_shared<Mini>(); }

}  // namespace plinkard::surfaces
