#pragma once
// The X display as the tests under Xvfb read it: what a command prints,
// pictures of the whole screen and the colour of one of their pixels.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace plinkard::xvfb {

// What a shell command writes on its standard output.
inline std::string output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// A picture of the whole screen.
inline bool screenshot(const std::string& png) {
  std::string cmd = "import -window root '" + png + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The colour of one pixel of a picture, "rrggbb", or empty.
inline std::string pixel(const std::string& png, int x, int y) {
  return output("convert '" + png + "' -format '%[hex:p{" + std::to_string(x) + "," + std::to_string(y) +
                "}]' info: 2>/dev/null")
      .substr(0, 6);
}

}  // namespace plinkard::xvfb
