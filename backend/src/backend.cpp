#include "plinkard/backend/backend.hpp"

#include <algorithm>

namespace plinkard::backend {

std::shared_ptr<Backend> new_backend(const std::vector<std::string>& args) {
  auto b = std::make_shared<Backend>();
  b->startup_launch.store(std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--startup"; }));
  return b;
}

void install_backend_commands(core::CommandBodies&) {}

}  // namespace plinkard::backend
