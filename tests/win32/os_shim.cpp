// The few os functions these sources reference, for Windows. The shell's
// os.cpp is POSIX-only; the autostart-folder store that needs the two file
// functions is linked here but not used.
#include <windows.h>

#include "plinkard/os/os.hpp"

namespace plinkard::os {

Status replace_file(const std::filesystem::path&, std::string_view, const std::string&) {
  return fw::error("replace_file is not part of the Windows test program");
}

Result<std::string> read_file_limited(const std::filesystem::path&, std::size_t) {
  return fw::error("read_file_limited is not part of the Windows test program");
}

Result<std::filesystem::path> executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    if (n == 0)
      return fw::error("could not find the program's own file (error " + std::to_string(GetLastError()) + ")");
    if (n < buffer.size()) return std::filesystem::path(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace plinkard::os
