#pragma once
// Where the per-user "start at sign-in" entries live. On Windows it is the
// current user's Run key; on Linux a desktop entry in the autostart folder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "plinkard/framework/result.hpp"

namespace plinkard::os {

class StartupStore {
 public:
  virtual ~StartupStore() = default;
  // The command of entry `name`; absent when missing or unreadable.
  virtual std::optional<std::string> read(const std::string& name) const = 0;
  virtual fw::Status write(const std::string& name, const std::string& command) = 0;
  virtual fw::Status remove(const std::string& name) = 0;
  // The command that starts `executable` at sign-in: the quoted path and " --startup".
  virtual std::string startup_command(const std::filesystem::path& executable) const = 0;
};

// Desktop entries "<name>.desktop" in `folder`.
std::unique_ptr<StartupStore> autostart_folder_store(std::filesystem::path folder);
// The user's own store: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart;
// without either it reads as empty and refuses every change.
std::unique_ptr<StartupStore> user_startup_store();

// Desktop Entry string escapes of a stored value, so that it reads back as written.
std::string escape_desktop_value(const std::string& s);
std::string unescape_desktop_value(const std::string& s);

}  // namespace plinkard::os
