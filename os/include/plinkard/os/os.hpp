#pragma once
// Operating-system services the shell needs beyond the framework.
#include <filesystem>
#include <string>
#include <string_view>

#include "plinkard/framework/result.hpp"

namespace plinkard::os {

using fw::Result;
using fw::Status;

// A random (version 4) UUID from the system's random source, lower-case.
std::string uuid_v4();

// Replaces `target` with `contents`: writes `temp_name` in the same folder
// (created exclusively, never through a link), flushes it to disk, then
// renames it over the target. The temporary file is removed on failure.
Status replace_file(const std::filesystem::path& target, std::string_view contents, const std::string& temp_name);

// Reads a whole regular file of at most `max_bytes`, never through a link and
// never blocking on a FIFO or device; anything else, or a larger file, is an error.
Result<std::string> read_file_limited(const std::filesystem::path& path, std::size_t max_bytes);

// The running program's own file.
Result<std::filesystem::path> executable_path();

}  // namespace plinkard::os
