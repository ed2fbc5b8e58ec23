#pragma once
// The shipped runtime's layout under the "backend" folder, checked before a start.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plinkard/framework/result.hpp"

namespace plinkard::backend {

// Windows ships an embedded interpreter with its ._pth and DLL; the Linux
// build stages a link to the system's interpreter.
enum class RuntimePlatform { Windows, Linux };
#ifdef _WIN32
inline constexpr RuntimePlatform kHostRuntime = RuntimePlatform::Windows;
#else
inline constexpr RuntimePlatform kHostRuntime = RuntimePlatform::Linux;
#endif

struct RuntimeLayout {
  std::filesystem::path interpreter;
  std::filesystem::path service;
};

// The interpreter of a platform, relative to the backend folder.
std::filesystem::path interpreter_path(RuntimePlatform platform);

// The layout when every check of the platform's table passes, else the
// missing-or-incomplete text.
fw::Result<RuntimeLayout> check_runtime_layout(const std::filesystem::path& backend_dir, RuntimePlatform platform);

// M of a manifest "python" text of the form 3.M (one or two digits); none otherwise.
std::optional<std::string> python_minor(std::string_view version);
// The three lines of a ._pth file, with "\n" or "\r\n" ends.
bool valid_pth_lines(std::string_view text);

}  // namespace plinkard::backend
