/*
 * Reads or changes the entry that starts the app at login, and reports the resulting state as
 * JSON. desktop_startup turns an optional flag into an action, and desktop_startup_entry carries
 * it out on the given store. Ownership is decided by comparing the stored command with the one for
 * the running executable.
 */
#include "plinkard/backend/desktop_startup.hpp"

#include "plinkard/os/os.hpp"

namespace plinkard::backend {

// Folds A to Z only, so the result does not depend on the locale; other bytes must match exactly.
bool equals_ignoring_ascii_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

fw::Result<fw::Json> desktop_startup_entry(const std::string& identifier, os::StartupStore& store,
                                           const fw::Result<std::filesystem::path>& executable, StartupAction action) {
  const bool can_configure = identifier == "com.quorvane.v2";
  const bool legacy = store.read(kLegacyStartupEntry).has_value();
  std::optional<std::string> own = store.read(kStartupEntry);
  // The path is needed even for a plain read, since enabled is judged against the expected
  // command.
  if (!executable) return fw::error(executable.error());
  const std::string expected = store.startup_command(*executable);

  // Other identifiers may still read the state.
  if (action != StartupAction::Read && !can_configure)
    return fw::error("Only the Plinkard production build can change Windows startup.");
  if (action == StartupAction::Enable) {
    if (legacy)
      return fw::error(
          "The original controller already starts with Windows. Turn off startup there before enabling it in Plinkard "
          "to avoid hotkey conflicts.");
    if (fw::Status s = store.write(kStartupEntry, expected); !s) return fw::error(s.error());
  } else if (action == StartupAction::Disable && own) {
    // Only an entry that points at this executable is removed. With no entry at all, disabling
    // succeeds without touching the store.
    if (!equals_ignoring_ascii_case(*own, expected))
      return fw::error("Another installation owns this startup entry. Plinkard left it unchanged.");
    if (fw::Status s = store.remove(kStartupEntry); !s) return fw::error(s.error());
  }

  // Read again so that the reply shows what is now stored rather than what was asked for. An entry
  // with a different command gives enabled false and otherConfigured true.
  own = store.read(kStartupEntry);
  const bool enabled = own && equals_ignoring_ascii_case(*own, expected);
  return fw::Json{{"canConfigure", can_configure},
                  {"enabled", enabled},
                  {"legacyConfigured", legacy},
                  {"otherConfigured", own.has_value() && !enabled}};
}

fw::Result<fw::Json> desktop_startup(fw::AppHandle& app, std::optional<bool> enabled) {
  auto store = os::user_startup_store();
  StartupAction action = !enabled ? StartupAction::Read : *enabled ? StartupAction::Enable : StartupAction::Disable;
  return desktop_startup_entry(app.context().identifier, *store, os::executable_path(), action);
}

}  // namespace plinkard::backend
