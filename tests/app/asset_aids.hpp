#pragma once
// What the asset table tests share: a file's bytes, an entry unpacked, and the
// files of a built folder by their relative names.
#include <brotli/decode.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "plinkard/framework/context.hpp"

namespace plinkard::test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Decompresses one entry; nullopt when the stream is damaged or has trailing bytes.
inline std::optional<std::string> unpack(const fw::Asset& asset) {
  std::string out(asset.size, '\0');
  size_t decoded = out.size();
  if (BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded,
                              reinterpret_cast<uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
    return std::nullopt;
  if (decoded != asset.size) return std::nullopt;
  return out;
}

// Every regular file below `root`, as a generic relative path.
inline std::set<std::string> files_below(const std::filesystem::path& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), root).generic_string());
  return files;
}

}  // namespace plinkard::test
