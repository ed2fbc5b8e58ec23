/*
 * Finds the per-user config and cache folders from the environment, trying the XDG variable first
 * and then a folder under HOME. Paths are neither created nor checked for existence.
 */
#include "plinkard/framework/user_dirs.hpp"

#include <cstdlib>

namespace plinkard::fw {

Result<std::filesystem::path> user_config_dir() {
  // Relative values are ignored, as the base directory rules say.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return std::filesystem::path(x);
  // With HOME=/home/a and no usable XDG_CONFIG_HOME, this gives /home/a/.config.
  if (const char* h = std::getenv("HOME"); h && *h == '/') return std::filesystem::path(h) / ".config";
  return error(kNoUserConfigDir);
}

Result<std::filesystem::path> user_cache_dir() {
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') return std::filesystem::path(x);
  if (const char* h = std::getenv("HOME"); h && *h == '/') return std::filesystem::path(h) / ".cache";
  return error("Plinkard cannot tell where its cache belongs: set HOME (or XDG_CACHE_HOME) to a folder of your own.");
}

}  // namespace plinkard::fw
