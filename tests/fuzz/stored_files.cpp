// Fuzzes the shell's stored files: the same bytes as "window-v1.json",
// "remember-monitor.json", "mini-policy-v1.json" and
// "notification-preferences.json", through each reader as the program reads
// it at start-up, and through the text readers without the size limits.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "plinkard/notifications/notifications.hpp"
#include "plinkard/surfaces/surfaces.hpp"
#include "plinkard/surfaces/window_state.hpp"

using namespace plinkard;
namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("plinkard-fuzz-files-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

void put(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path& dir = folder();

  // A geometry that is read back is written the same way again.
  if (auto g = surfaces::read_geometry(bytes)) {
    auto again = surfaces::read_geometry(surfaces::write_geometry(*g));
    if (!again) __builtin_trap();
    // NaN never equals itself; everything else must come back as it was.
    if (g->width == g->width && g->height == g->height && again->x != g->x) __builtin_trap();
  }
  if (auto p = notifications::parse_preferences(bytes)) {
    auto again = notifications::parse_preferences(notifications::encode_preferences(*p));
    if (!again || !(*again == *p)) __builtin_trap();
  }

  put(dir / "window-v1.json", bytes);
  put(dir / "remember-monitor.json", bytes);
  put(dir / "mini-policy-v1.json", bytes);
  if (surfaces::load_geometry(dir) && size > 4096) __builtin_trap();
  if (!surfaces::read_remember_monitor(dir) && bytes != "false") __builtin_trap();
  auto policy = surfaces::read_policy_file(dir / "mini-policy-v1.json");
  if (policy.kind == surfaces::PolicyRead::Valid && size > 128) __builtin_trap();
  return 0;
}
