#include "plinkard/framework/user_dirs.hpp"

#include <cstdlib>

namespace plinkard::fw {

Result<std::filesystem::path> user_config_dir() {
  // Relative values are ignored, as the base directory rules say.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::filesystem::path(x);
  if (const char* h = std::getenv("HOME"); h && *h == '/') return std::filesystem::path(h) / ".config";
  return error(kNoUserConfigDir);
}

}  // namespace plinkard::fw
