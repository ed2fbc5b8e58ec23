#pragma once
// Ending the program from outside (a logout, `kill`, a service manager, Ctrl+C).
#include <sys/types.h>

#include <functional>

#include "plinkard/framework/result.hpp"

namespace plinkard::os {

// SIGTERM, SIGINT and SIGHUP quit the program cleanly. The first one calls
// `on_quit` with its number on a thread of the watcher's own, never inside the
// handler. A second one while that quit runs kills the process groups of the
// live children and ends the process at once with 128 + its number.
// Later calls only replace `on_quit`.
fw::Status watch_quit_signals(std::function<void(int)> on_quit);

// The process groups a second signal kills (each child leads its own).
void remember_child_group(pid_t group);
void forget_child_group(pid_t group);

}  // namespace plinkard::os
