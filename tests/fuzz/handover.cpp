// Fuzzes what a second start sends the running copy over the single-instance
// socket, and the autostart entry's Exec value as it is read back: neither may
// crash, and what decodes must encode to the same again.
#include <cstdint>
#include <string>
#include <string_view>

#include "../../framework/gtk/src/logic.hpp"
#include "plinkard/os/startup_store.hpp"

using namespace plinkard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    if (auto decoded = fw::gtk::detail::decode_handover(input)) {
      std::string again = fw::gtk::detail::encode_handover(decoded->first, decoded->second);
      auto twice = fw::gtk::detail::decode_handover(again);
      if (!twice || twice->first != decoded->first || twice->second != decoded->second) __builtin_trap();
    }
  } else {
    const std::string text(input);
    (void)os::unescape_desktop_value(text);
    if (os::unescape_desktop_value(os::escape_desktop_value(text)) != text) __builtin_trap();
  }
  return 0;
}
