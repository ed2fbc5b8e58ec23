// The program: the shell on the GTK backend with the embedded interface.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "plinkard/app/context.hpp"
#include "plinkard/core/app.hpp"
#include "plinkard/framework/gtk.hpp"

int main(int argc, char** argv) {
  // A dead service is a pipe error, not a dead shell.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv, argv + argc);
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  auto platform = plinkard::fw::gtk::make_platform(argc, argv);
  int code = plinkard::core::run_main(*platform, args, cwd, plinkard::app::build_context, true);
  // Worker threads outlive the loop; end without running static destructors under them.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(code);
}
