#pragma once
// The real backend: GTK 3 and WebKitGTK. Nothing of GTK leaks through here.
#include <memory>

#include "plinkard/framework/framework.hpp"

namespace plinkard::fw::gtk {

// Takes GTK's own command-line options out of argc/argv.
std::unique_ptr<Platform> make_platform(int& argc, char**& argv);

}  // namespace plinkard::fw::gtk
