#pragma once
// The real backend: GTK 3 and WebKitGTK. Nothing of GTK leaks through here.
#include <functional>
#include <memory>
#include <string>

#include "plinkard/framework/framework.hpp"

namespace plinkard::fw::gtk {

// Takes GTK's own command-line options out of argc/argv.
std::unique_ptr<Platform> make_platform(int& argc, char**& argv);

// Runs `body` as the body of an async function in the window's page and hands
// the awaited result as JSON text (or the error's text) to `done` on the main
// thread. For tests and benchmarks that drive a page; the program never calls it.
void evaluate_in_page(Window& window, const std::string& body, std::function<void(bool ok, std::string result)> done);

}  // namespace plinkard::fw::gtk
