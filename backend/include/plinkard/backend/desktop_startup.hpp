#pragma once
// Starting the program when the user signs in.
#include <optional>

#include "plinkard/framework/framework.hpp"
#include "plinkard/os/startup_store.hpp"

namespace plinkard::backend {

enum class StartupAction { Read, Enable, Disable };

inline constexpr const char* kStartupEntry = "QuorvaneV2";
inline constexpr const char* kLegacyStartupEntry = "Quorvane";

// A-Z and a-z compared alike; every other byte exactly.
bool equals_ignoring_ascii_case(const std::string& a, const std::string& b);

// The status record {"canConfigure","enabled","legacyConfigured","otherConfigured"} or an error text.
fw::Result<fw::Json> desktop_startup_entry(const std::string& identifier, os::StartupStore& store,
                                           const fw::Result<std::filesystem::path>& executable, StartupAction action);

// The "desktop_startup" command for the main window.
fw::Result<fw::Json> desktop_startup(fw::AppHandle& app, std::optional<bool> enabled);

}  // namespace plinkard::backend
