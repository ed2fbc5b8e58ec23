/*
 * Checks that a directory holds a complete Python runtime for the service before its paths are
 * used. check_runtime_layout goes from the files to the manifest, and on Windows on to the files
 * named after the Python version found there. Each failure gives the same kRuntimeIncomplete
 * error, so the caller does not learn which check failed.
 */
#include "plinkard/backend/runtime.hpp"

#include <nlohmann/json.hpp>

#include "plinkard/backend/texts.hpp"
#include "plinkard/framework/json_limit.hpp"
#include "plinkard/os/os.hpp"

namespace plinkard::backend {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kManifestLimit = 1 << 20;
constexpr std::size_t kPthLimit = 1 << 16;

// The error_code overload makes an unreadable path count as missing instead of throwing.
bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

fs::path interpreter_path(RuntimePlatform platform) {
  return platform == RuntimePlatform::Windows ? fs::path("runtime") / "python.exe" : fs::path("runtime") / "python3";
}

// Gives the part after "3.": "3.12.4" yields "12", while "2.7" and "3.123" yield nothing. The
// result becomes part of file names, so only one or two digits pass.
std::optional<std::string> python_minor(std::string_view v) {
  auto dot = v.find('.');
  if (dot == std::string_view::npos || v.substr(0, dot) != "3") return std::nullopt;
  std::string_view rest = v.substr(dot + 1);
  std::string_view m = rest.substr(0, rest.find('.'));
  if (m.empty() || m.size() > 2) return std::nullopt;
  for (char c : m)
    if (c < '0' || c > '9') return std::nullopt;
  return std::string(m);
}

// The three lines must match in content and order, with nothing after them but one optional final
// line break; a blank fourth line fails.
bool valid_pth_lines(std::string_view text) {
  static constexpr std::string_view kLines[] = {"../_internal/base_library.zip", "../_internal", ".."};
  std::size_t n = 0, pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    // A carriage return is dropped only before a line feed, so CRLF files pass but a stray one at
    // the end of the text does not.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (n >= 3 || line != kLines[n]) return false;
    ++n;
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return n == 3;
}

fw::Result<RuntimeLayout> check_runtime_layout(const fs::path& dir, RuntimePlatform platform) {
  auto incomplete = [] { return fw::Result<RuntimeLayout>(fw::error(text::kRuntimeIncomplete)); };
  RuntimeLayout layout{dir / interpreter_path(platform), dir / "service.py"};
  if (!is_file(layout.interpreter) || !is_file(layout.service)) return incomplete();

  auto manifest = os::read_file_limited(dir / "runtime-manifest.json", kManifestLimit);
  if (!manifest) return incomplete();
  // A parse failure becomes a null value, which the object test below refuses.
  auto doc = fw::parse_json_limited<nlohmann::json>(*manifest).value_or(nlohmann::json());
  if (doc.is_discarded() || !doc.is_object()) return incomplete();
  auto python = doc.find("python");
  if (python == doc.end() || !python->is_string()) return incomplete();
  auto minor = python_minor(python->get_ref<const std::string&>());
  if (!minor) return incomplete();

  if (platform == RuntimePlatform::Windows) {
    // For minor "12" this reads python312._pth, and the library checked next is python312.dll.
    auto pth = os::read_file_limited(dir / "runtime" / ("python3" + *minor + "._pth"), kPthLimit);
    if (!pth || !valid_pth_lines(*pth)) return incomplete();
    if (!is_file(dir / "runtime" / ("python3" + *minor + ".dll"))) return incomplete();
    if (!is_file(dir / "_internal" / "base_library.zip")) return incomplete();
  }
  return layout;
}

}  // namespace plinkard::backend
