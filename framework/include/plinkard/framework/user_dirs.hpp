#pragma once
// The user's own folders. Without an absolute $XDG_CONFIG_HOME or $HOME there
// is no folder that is surely this user's: shared places such as /tmp, where
// any local user could create the folder first, are never used instead.
#include <filesystem>

#include "plinkard/framework/result.hpp"

namespace plinkard::fw {

inline constexpr const char* kNoUserConfigDir =
    "Plinkard cannot tell where your settings belong: set HOME (or XDG_CONFIG_HOME) to a folder of your own.";

// $XDG_CONFIG_HOME when it is absolute, else $HOME/.config when HOME is.
Result<std::filesystem::path> user_config_dir();
// $XDG_CACHE_HOME when it is absolute, else $HOME/.cache when HOME is.
Result<std::filesystem::path> user_cache_dir();

}  // namespace plinkard::fw
