/*
 * Holds the fixed wording that the launch, pipe, request and delivery code returns as errors or
 * puts into status events. Most entries are whole messages used as they stand, while kLaunchFailed
 * is a prefix that gets the system's reason appended. Some texts exist in a longer form for the
 * main window and a shorter one for the mini player and tray panel, so a change to one may need
 * its partner changed too.
 */
#pragma once
// The bridge's display texts, shared by the code and its tests.

namespace plinkard::backend::text {

// start_backend returns this at its quitting checks: on entry, again under the lock on the current
// session, and once more after a replacement's first state reply.
inline constexpr const char* kClosing = "Plinkard is closing";
inline constexpr const char* kRuntimeIncomplete =
    "Plinkard's audio service is missing or incomplete. Run the installer again and choose Repair this installation.";
// Keep the trailing colon and space, because launch_session joins the spawn error straight onto
// it.
inline constexpr const char* kLaunchFailed = "Could not launch backend: ";
inline constexpr const char* kStdinUnavailable = "Backend stdin unavailable";
inline constexpr const char* kStdoutUnavailable = "Backend stdout unavailable";
inline constexpr const char* kStderrUnavailable = "Backend stderr unavailable";
inline constexpr const char* kPipeStartFailed = "Could not start the backend pipe.";
// Comes back when the child survived both the wait for a voluntary exit and the second that
// follows a kill. It blocks the next start.
inline constexpr const char* kNotExited =
    "Could not confirm the previous audio service has exited. Try again before restarting.";
inline constexpr const char* kMainUnavailable = "Main window unavailable";
// Stands for a state lock that could not be taken normally, not for a fault of the service itself.
inline constexpr const char* kStateUnavailable = "Plinkard's audio service state is unavailable. Restart Plinkard.";

inline constexpr const char* kStopped = "Plinkard's audio service is disconnected.";
inline constexpr const char* kDisconnected = "Plinkard's audio service is disconnected.";
inline constexpr const char* kBusy = "Plinkard is busy. Wait for pending commands to finish.";
inline constexpr const char* kTimedOut =
    "Backend command timed out. It may have completed; refresh state before repeating a cycle or media action.";
inline constexpr const char* kTooLarge = "Controller request exceeds size limit";
inline constexpr const char* kPipeFailed = "Backend pipe failed. Restart the backend to reconnect.";
inline constexpr const char* kOutputEnded = "Plinkard's audio service disconnected. Restart the backend to reconnect.";
inline constexpr const char* kMessageTooLong = "Backend message exceeds limit";
inline constexpr const char* kRequestFailed = "Backend request failed";

inline constexpr const char* kUnsupported = "Unsupported controller request";
inline constexpr const char* kUnavailableFromWindow = "Unavailable from this window";
inline constexpr const char* kMiniChanged = "Mini player instance changed";
inline constexpr const char* kMiniUnavailable = "Mini player unavailable";
inline constexpr const char* kSeekSuperseded = "Seek superseded or session closed";
inline constexpr const char* kSessionChanged = "Backend session changed or closed. Restart the backend to reconnect.";
inline constexpr const char* kShortcutUnavailable = "Shortcut recording unavailable";
inline constexpr const char* kFocusForShortcut = "Focus Plinkard before recording a shortcut.";
inline constexpr const char* kIncomplete =
    "The audio service returned incomplete playback information. Reconnect in Plinkard.";
inline constexpr const char* kBadVolumeAck = "Invalid volume acknowledgement";
inline constexpr const char* kTimedOutShort = "Backend command timed out. Check playback before repeating the action.";
inline constexpr const char* kCouldNotComplete =
    "Could not complete the request. Check playback and open Plinkard for details.";
// broadcast_disconnected sends this to the mini and tray windows in place of the real reason,
// which goes to the main window alone.
inline constexpr const char* kSmallDisconnected = "The audio service disconnected. Open Plinkard to reconnect.";

}  // namespace plinkard::backend::text
