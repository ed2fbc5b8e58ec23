#pragma once
// The program's fixed description, handed to the framework once at start-up.
#include <string>
#include <string_view>

#include "plinkard/framework/context.hpp"

namespace plinkard::app {

// The content security policy of every page, without script-src (the
// framework appends script-src 'self' with the script hashes).
inline constexpr std::string_view kSecurityPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "connect-src 'self' ipc: http://ipc.localhost";

// The complete context: identity, the "main" window, the policy, the access
// table of the framework's built-in commands, the asset table and the icon.
fw::Context build_context();

// The policy as sent with an HTML page: the base policy plus script-src.
std::string full_security_policy(const fw::Context& context);

}  // namespace plinkard::app
