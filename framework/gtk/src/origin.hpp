#pragma once
// The app's own origin, and the test of an address against it: shared by the
// shell and by its extension in the web process, which depends on nothing else.
#include <cstddef>
#include <string_view>

namespace plinkard::fw::gtk::detail {

inline constexpr std::string_view kScheme = "plinkard";
inline constexpr std::string_view kOrigin = "plinkard://localhost";

// True for an address of the app's own origin (any path, query or fragment).
inline bool is_app_url(std::string_view url) {
  if (url.size() < kOrigin.size()) return false;
  for (std::size_t i = 0; i < kOrigin.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kOrigin[i]) return false;
  }
  // The host must end here: "plinkard://localhost.evil" or "...localhost:8080" are not ours.
  if (url.size() == kOrigin.size()) return true;
  const char next = url[kOrigin.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace plinkard::fw::gtk::detail
