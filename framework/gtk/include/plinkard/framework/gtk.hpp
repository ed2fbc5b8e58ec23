#pragma once
// The real backend: GTK 3 and WebKitGTK. Nothing of GTK leaks through here.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "plinkard/framework/framework.hpp"

namespace plinkard::fw::gtk {

// Takes GTK's own command-line options out of argc/argv.
std::unique_ptr<Platform> make_platform(int& argc, char**& argv);

// True when there is no GPU to draw with (no DRM render node this process may
// use): GL is then emulated on the CPU, and the webviews do without
// compositing, which there costs more than it saves.
bool software_rendering();
// Then, the rasteriser threads of the pages' GL (LP_NUM_THREADS in their web
// processes' environment), unless the user's environment names a count.
inline constexpr const char* kSoftwareRasterThreads = "2";

// Runs `body` as the body of an async function in the window's page and hands
// the awaited result as JSON text (or the error's text) to `done` on the main
// thread. For tests and benchmarks that drive a page; the program never calls it.
void evaluate_in_page(Window& window, const std::string& body, std::function<void(bool ok, std::string result)> done);

// True when the window's page takes page messages through the shell's
// extension in its web process (else they go as scripts). For tests and benchmarks.
bool page_messages_by_extension(Window& window);
// True when the window's page reads its newest frames from the shell's slot
// when it paints (so they are not sent). For tests and benchmarks.
bool page_frames_read_when_painted(Window& window);

// The same, waited for from a thread other than the main one: the parsed
// answer (discarded JSON when it does not parse), or the error's text.
inline Result<Json> evaluate_in_page_wait(Window& window, const std::string& body, std::chrono::milliseconds timeout) {
  auto answer = std::make_shared<std::promise<std::pair<bool, std::string>>>();
  auto future = answer->get_future();
  evaluate_in_page(window, body, [answer](bool ok, std::string text) { answer->set_value({ok, std::move(text)}); });
  if (future.wait_for(timeout) != std::future_status::ready) return fw::error("the page did not answer");
  auto [ok, text] = future.get();
  if (!ok) return fw::error(text);
  return Json::parse(text, nullptr, false);
}

}  // namespace plinkard::fw::gtk
