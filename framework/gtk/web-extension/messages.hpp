#pragma once
// The user messages between the shell's views and its extension in their web
// process (names and parameter types).

namespace plinkard::fw::gtk::detail {

// Shell to page, answered with a boolean ("b"): whether this page takes page
// messages this way (it is the app's own and has its channel). It carries the
// view's count of documents ("t") and, as its one descriptor, the view's slot
// of newest frames (latest_slot.hpp), when the shell has one.
inline constexpr const char* kExtensionHello = "plinkard-hello";

// Shell to page, not answered: a page message's text ("s") for the channel's
// message function.
inline constexpr const char* kExtensionMessage = "plinkard-message";

// Page to shell, not answered: the document the hello counted ("t") reads its
// newest frames from the slot when it paints, so they need not be sent.
inline constexpr const char* kExtensionPulling = "plinkard-pulling";

}  // namespace plinkard::fw::gtk::detail
