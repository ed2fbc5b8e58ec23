// Fuzzes what the service can send: its output through the reader and the
// message handling (replies, state, notices, frames), its error stream
// through the error-line reader, and the checks that values pass.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "plinkard/backend/backend.hpp"
#include "plinkard/backend/delivery.hpp"
#include "plinkard/backend/reader.hpp"
#include "plinkard/backend/request.hpp"
#include "plinkard/framework/json_limit.hpp"
#include "plinkard/framework/memory.hpp"

using namespace plinkard;
using fw::Json;

namespace {

struct Shell {
  Shell() {
    backend = backend::new_backend({});
    backend->hooks.mini_allowed = [](fw::AppHandle&) { return true; };
    backend->hooks.mini_wants_frames = [](fw::AppHandle&) { return true; };
    fw::Builder builder(platform);
    builder.manage(backend);
    fw::Context ctx;
    for (const char* l : {"main", "mini", "tray"}) ctx.windows.push_back(fw::WindowOptions{l});
    app = std::move(builder.build(ctx, {}, "/").value());
  }
  fw::memory::MemoryPlatform platform;
  std::shared_ptr<backend::Backend> backend;
  std::unique_ptr<fw::App> app;
};

backend::BufferedReader source(const std::string& bytes, std::size_t chunk) {
  auto pos = std::make_shared<std::size_t>(0);
  return backend::BufferedReader([&bytes, pos, chunk](char* buf, std::size_t n) -> long {
    std::size_t k = std::min({n, chunk, bytes.size() - *pos});
    std::memcpy(buf, bytes.data() + *pos, k);
    *pos += k;
    return long(k);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Shell* shell = new Shell();  // lives for the whole run
  shell->platform.clear_log();
  fw::AppHandle& app = shell->app->handle();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::size_t chunk = size ? 1 + data[0] % 64 : 1;

  // The output: replies to waiting requests "a" and "b", events, garbage.
  auto pipe = std::make_shared<backend::CommandPipe>(app.clock());
  auto slot_a = std::make_shared<backend::ReplySlot>(), slot_b = std::make_shared<backend::ReplySlot>();
  pipe->pending["a"] = slot_a;
  pipe->pending["b"] = slot_b;
  backend::ReaderContext ctx{&app,
                             shell->backend.get(),
                             pipe,
                             "S",
                             std::make_shared<std::atomic<bool>>(false),
                             std::make_shared<backend::LastErrorLine>()};
  auto out = source(bytes, chunk);
  backend::pipe_reader_loop(ctx, out);
  for (auto& e : shell->platform.emitted()) (void)e.payload.dump();  // every payload stays writable
  for (auto& p : shell->platform.posted())
    if (!fw::accept_json_limited(p.text)) __builtin_trap();

  // The one-pass check agrees with the parser, and a member's own text stands
  // for its parsed form.
  for (std::size_t pos = 0; pos <= bytes.size();) {
    std::size_t nl = std::min(bytes.find('\n', pos), bytes.size());
    std::string line = bytes.substr(pos, nl - pos);
    pos = nl + 1;
    std::vector<fw::JsonMemberText> members;
    bool scanned = fw::scan_json_limited(line, members);
    auto parsed = fw::parse_json_limited(line);
    // The parser alone stops at a NUL byte and ignores the rest.
    if (scanned ? !parsed : parsed && line.find('\0') == std::string::npos) __builtin_trap();
    if (!scanned || !parsed->is_object()) continue;
    Json& m = *parsed;
    for (auto& member : members) {
      if (member.key.find('\\') != std::string_view::npos) continue;
      auto value = fw::parse_json_limited(member.value);
      if (!value || !m.contains(std::string(member.key))) __builtin_trap();
      if (&member == &members.back() || std::none_of(&member + 1, members.data() + members.size(),
                                                     [&](auto& later) { return later.key == member.key; }))
        if (*value != m[std::string(member.key)]) __builtin_trap();
    }
  }

  // The error stream, with a token to mask.
  backend::LastErrorLine last;
  auto err = source(bytes, chunk);
  backend::stderr_reader_loop(err, "a", last);
  (void)Json(last.text).dump();  // valid UTF-8, or this throws
  if (last.text.size() > 4 * backend::kMaxErrorLineChars) __builtin_trap();

  // A value as a reply, a snapshot and page parameters.
  if (auto parsed = fw::parse_json_limited(bytes)) {
    Json& v = *parsed;
    for (bool session : {false, true}) {
      if (backend::valid_state_snapshot(v, session) != backend::project_state_for_surface(v, session).ok())
        __builtin_trap();
      (void)backend::project_reply_for_surface(v, session);
    }
    (void)backend::map_reply_for_ui(v, 40);
    for (const char* m : {"media.seek", "volume.set", "volume.preset", "volume.action", "state.get"}) {
      bool allowed = backend::is_allowed_method(m, v);
      if (backend::check_restricted_params(m, v) && !allowed) __builtin_trap();
    }
    std::atomic<bool> capturing{false}, tray{false};
    if (v.is_object()) (void)backend::unwrap_backend_response(v, "S", capturing, tray);
  }
  return 0;
}
