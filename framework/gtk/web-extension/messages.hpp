#pragma once
// The user messages between the shell's views and its extension in their web
// process (names and parameter types).

namespace plinkard::fw::gtk::detail {

// Shell to page, answered with a boolean ("b"): whether this page takes page
// messages this way (it is the app's own and has its channel).
inline constexpr const char* kExtensionHello = "plinkard-hello";

// Shell to page, not answered: a page message's text ("s") for the channel's
// message function.
inline constexpr const char* kExtensionMessage = "plinkard-message";

}  // namespace plinkard::fw::gtk::detail
