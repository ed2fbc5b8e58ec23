/*
 * Turns data into the forms that the page, its script channel and a second start of the program
 * exchange, and answers a few questions about folders and devices. A page address becomes a table
 * name in app_path, an entry in resolve_asset and plain bytes in unpack. Calls travel from the
 * script of channel_script as text that split_call takes apart, and reply_text builds the answer
 * that script parses; message_script carries data the other way. The functions keep no state
 * between calls, so what they return depends on their arguments and, for the folder and device
 * helpers, on the system.
 */
#include "logic.hpp"

#include <brotli/decode.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "plinkard/framework/json_limit.hpp"
#include "plinkard/framework/user_dirs.hpp"

namespace plinkard::fw::gtk::detail {

namespace {

// JSON text that is safe to place in a script: invalid UTF-8 is replaced, and
// the two line separators that older parsers reject are escaped.
std::string script_json(const Json& value) {
  // The replace handler matters because the JSON library's default is to throw on invalid UTF-8.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\xE2\x80\xA8") == 0) {
      out += "\\u2028";
      // Together with the loop's own step this passes all three bytes of the separator.
      i += 2;
    } else if (text.compare(i, 3, "\xE2\x80\xA9") == 0) {
      out += "\\u2029";
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Appends the script rule to the configured policy, with "; " only when there is something to
// separate. A policy of "img-src 'self'" and one hash H give "img-src 'self'; script-src 'self'
// H". The hashes are copied as they stand, so they must already be in the form a policy expects.
std::string page_policy(const Context& context) {
  std::string policy = context.security_policy;
  if (!policy.empty()) policy += "; ";
  policy += "script-src 'self'";
  for (const std::string& hash : context.assets.script_hashes) policy.append(" ").append(hash);
  return policy;
}

std::string app_path(std::string_view url) {
  // An address outside the app gives the same empty result as the app's root, so a caller that
  // must tell them apart has to test is_app_url itself.
  if (!is_app_url(url)) return {};
  std::string_view rest = url.substr(kOrigin.size());
  // The cut comes before decoding, so an encoded "%3F" stays part of the file name and does not
  // start a query.
  if (auto cut = rest.find_first_of("?#"); cut != std::string_view::npos) rest = rest.substr(0, cut);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  // The address carries the file name percent-encoded; the table holds it plain.
  std::string out;
  out.reserve(rest.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Only a complete escape is decoded: "a%20b" becomes "a b", while "%zz" or a "%" with fewer
    // than two characters after it is copied unchanged.
    if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) >= 0 && hex(rest[i + 2]) >= 0) {
      out += char(hex(rest[i + 1]) * 16 + hex(rest[i + 2]));
      i += 2;
    } else {
      out += rest[i];
    }
  }
  return out;
}

// Looks up the path without its query, fragment and leading slashes. An empty or unknown path
// falls back to index.html, so a page that makes up its own routes still loads; a caller cannot
// tell from the result that the name was missing.
const Asset* resolve_asset(const AssetTable& table, std::string_view path) {
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos) path = path.substr(0, cut);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (!path.empty())
    if (const Asset* a = table.find(path)) return a;
  return table.find("index.html");
}

std::optional<std::string> unpack(const Asset& asset) {
  // The recorded size fixes the output buffer, so a stream that unpacks to more than that makes
  // the decoder fail instead of growing the buffer.
  std::string out(asset.size, '\0');
  std::size_t decoded = out.size();
  if (asset.size == 0) {
    // An empty file still has a (tiny) stream; decode into a scratch byte.
    std::uint8_t scratch = 0;
    // With a capacity of zero the decoder may not write anything; the scratch byte only supplies a
    // valid address, and a stream that holds data is refused.
    decoded = 0;
    if (BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded, &scratch) !=
        BROTLI_DECODER_RESULT_SUCCESS)
      return std::nullopt;
    return std::string();
  }
  // On success the decoder has replaced `decoded` with the count it wrote, so the comparison after
  // it also refuses a stream that ends short of the recorded size.
  if (BrotliDecoderDecompress(asset.brotli.size(), asset.brotli.data(), &decoded,
                              reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != asset.size)
    return std::nullopt;
  return out;
}

std::optional<std::pair<std::string, std::string>> split_call(std::string_view message) {
  auto nl = message.find('\n');
  // The first line end is the separator, which is why the channel's invoke refuses a command name
  // that contains one. A message without a line end, or with nothing before it, is no call.
  if (nl == std::string_view::npos || nl == 0) return std::nullopt;
  std::string args(message.substr(nl + 1));
  // A bare "name\n" counts as a call with an empty object, so the arguments handed on are never
  // empty text. They are not checked as JSON here.
  if (args.empty()) args = "{}";
  return std::make_pair(std::string(message.substr(0, nl)), std::move(args));
}

// The envelope that invoke in channel_script parses: `ok` decides whether its promise gives
// `value` or throws it. A failure with the value "no" gives {"ok":false,"value":"no"}.
std::string reply_text(bool ok, const Json& value) {
  std::string text = ok ? "{\"ok\":true,\"value\":" : "{\"ok\":false,\"value\":";
  text += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  text += '}';
  return text;
}

// Builds the script that sets up window.__PLINKARD__. It does nothing when the channel already
// exists or the page has no message handler, so running it again keeps the registered listeners.
// The label passes through script_json because it lands inside script source. The wire formats
// must match the functions here: invoke posts the command, a line end and the JSON that split_call
// divides, and __message is the entry that message_script calls. A pulled frame is its age, a line
// end, then the JSON text.
std::string channel_script(const std::string& label, bool software) {
  // Handlers are registered before the shell hears of them, so an event sent
  // right after the shell's acknowledgement is never missed.
  return "(() => {\n"
         "  if (window.__PLINKARD__) return;\n"
         "  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.plinkard;\n"
         "  if (!handler) return;\n"
         "  const post = handler.postMessage.bind(handler);\n"
         "  // The extension's reader of the newest frame, the shell's alone.\n"
         "  const pullNative = typeof window.__plinkardPull === 'function' ? window.__plinkardPull : null;\n"
         "  delete window.__plinkardPull;\n"
         "  const parse = JSON.parse, stringify = JSON.stringify;\n"
         "  const handlers = new Map();\n"
         "  let nextId = 1;\n"
         "  const invoke = (command, args) => {\n"
         "    if (typeof command !== 'string' || command === '' || command.includes('\\n'))\n"
         "      return Promise.reject(`Command ${command} not found`);\n"
         "    let text;\n"
         "    try { text = stringify(args === undefined ? {} : args); } catch (e) { return Promise.reject(String(e)); "
         "}\n"
         "    if (text === undefined) text = 'null';\n"
         "    return post(command + '\\n' + text).then((reply) => {\n"
         "      const r = parse(reply);\n"
         "      if (r.ok) return r.value;\n"
         "      throw r.value;\n"
         "    });\n"
         "  };\n"
         "  // Page messages go straight to their listeners: a DOM event made for each\n"
         "  // would cost the page more than parsing the frame it carries.\n"
         "  const messageListeners = new Set();\n"
         "  const messages = Object.freeze({\n"
         "    addEventListener(type, fn) { if (type === 'message' && typeof fn === 'function') "
         "messageListeners.add(fn); },\n"
         "    removeEventListener(type, fn) { if (type === 'message') messageListeners.delete(fn); },\n"
         "  });\n"
         "  const channel = {\n"
         "    label: " +
         script_json(label) +
         ",\n"
         "    softwareRendering: " +
         (software ? "true" : "false") +
         ",\n"
         "    invoke,\n"
         "    listen(event, fn) {\n"
         "      if (typeof fn !== 'function') return Promise.reject('The event handler is not a function.');\n"
         "      const id = nextId++;\n"
         "      let m = handlers.get(event);\n"
         "      if (!m) handlers.set(event, (m = new Map()));\n"
         "      m.set(id, fn);\n"
         "      return invoke('plugin:event|listen', { event, handler: id }).then(() => id, (e) => {\n"
         "        m.delete(id);\n"
         "        throw e;\n"
         "      });\n"
         "    },\n"
         "    unlisten(event, id) {\n"
         "      const m = handlers.get(event);\n"
         "      if (m) { m.delete(id); if (m.size === 0) handlers.delete(event); }\n"
         "      return invoke('plugin:event|unlisten', { event, eventId: id }).then(() => undefined);\n"
         "    },\n"
         "    messages,\n"
         "  };\n"
         "  const hidden = (value) => ({ value, enumerable: false, writable: false, configurable: false });\n"
         "  // Events and messages arrive as JSON text and are parsed here, so the page\n"
         "  // gets exactly what a JSON message gives (a \"__proto__\" key stays a member).\n"
         "  Object.defineProperty(channel, '__event', hidden((event, text) => {\n"
         "    const m = handlers.get(event);\n"
         "    if (!m) return;\n"
         "    const payload = parse(text);\n"
         "    for (const fn of [...m.values()]) {\n"
         "      try { fn(payload); } catch (e) { setTimeout(() => { throw e; }); }\n"
         "    }\n"
         "  }));\n"
         "  // `age`: the milliseconds since the shell wrote a message the page read later.\n"
         "  const deliver = (text, age) => {\n"
         "    const event = Object.freeze({ data: parse(text), age });\n"
         "    for (const fn of [...messageListeners]) {\n"
         "      try { fn(event); } catch (e) { setTimeout(() => { throw e; }); }\n"
         "    }\n"
         "  };\n"
         "  Object.defineProperty(channel, '__message', hidden((text) => deliver(text, 0)));\n"
         "  // The newest frame, when the shell wrote one the page has not read: given to\n"
         "  // the message listeners as if it had been sent. Answers whether there was one.\n"
         "  Object.defineProperty(channel, 'pull', hidden(() => {\n"
         "    const got = pullNative ? pullNative() : null;\n"
         "    if (typeof got !== 'string') return false;\n"
         "    const line = got.indexOf('\\n');\n"
         "    deliver(got.slice(line + 1), Number(got.slice(0, line)));\n"
         "    return true;\n"
         "  }));\n"
         "  Object.freeze(channel);\n"
         "  Object.defineProperty(window, '__PLINKARD__', hidden(channel));\n"
         "})();\n";
}

namespace {

// Bytes a string literal cannot hold as they are: quote, backslash, control
// characters, and 0xE2, the lead byte of the line separators U+2028/U+2029.
constexpr auto kNeedsEscape = [] {
  // Indexed by byte value, so lookups need an unsigned char; a negative char would index outside
  // the table.
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = t['\\'] = t[0xE2] = true;
  return t;
}();

}  // namespace

// Marked hot, as the rest of the frame path: its code lies together. A frame's
// text is mostly digits and commas, so plain runs are copied whole.
[[gnu::hot]] std::string message_script(std::span<const std::string_view> pieces) {
  // The head opens a string literal and the tail closes it, so the pieces in between arrive as one
  // JSON text, which __message parses. The test in front makes the script do nothing on a page
  // without the channel.
  static constexpr std::string_view kHead = "window.__PLINKARD__ && window.__PLINKARD__.__message(\"", kTail = "\");";
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t size = kHead.size() + kTail.size();
  for (auto piece : pieces) size += piece.size();
  std::string out;
  // The extra quarter leaves room for escapes, so typical text is built without growing the string
  // again; more escapes only cost another allocation.
  out.reserve(size + size / 4);
  out += kHead;
  for (auto piece : pieces) {
    const char* const data = piece.data();
    const std::size_t n = piece.size();
    // Bytes from `run` up to `i` are plain and not yet copied. Each escape first copies that
    // stretch and then moves `run` past itself, so {"a":1} comes out as {\"a\":1}.
    std::size_t run = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(data[i]);
      if (!kNeedsEscape[c]) [[likely]]
        continue;
      out.append(data + run, i - run);
      run = i + 1;
      if (c == '"' || c == '\\') {
        out += '\\';
        out += char(c);
      } else if (c < 0x20) {
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      } else if (piece.compare(i, 3, "\xE2\x80\xA8") == 0) {
        out += "\\u2028";  // line separators end a string literal for older parsers
        i += 2;
        // `i` now stands on the separator's last byte, so the next plain run must start after it;
        // the value set above would copy its last two bytes as well.
        run = i + 1;
      } else if (piece.compare(i, 3, "\xE2\x80\xA9") == 0) {
        out += "\\u2029";
        i += 2;
        run = i + 1;
      } else {
        // Only the lead byte is written here. The bytes that follow it, such as 0x82 0xAC of the
        // euro sign, need no escape and go out with the next run.
        out += char(c);  // any other character led by 0xE2 stays as it is
      }
    }
    out.append(data + run, n - run);
  }
  out += kTail;
  return out;
}

// Cuts the polygon into horizontal bands and turns the inside of each into rectangles. The L shape
// (0,0) (10,0) (10,5) (4,5) (4,10) (0,10) has rows 0, 5 and 10 and gives a 10x5 rectangle at (0,0)
// and a 4x5 one at (0,5). Fewer than three points, or points all on one row, give an empty list.
std::vector<PhysicalRect> polygon_rects(const std::vector<PhysicalPosition>& polygon) {
  std::vector<PhysicalRect> out;
  if (polygon.size() < 3) return out;
  std::vector<std::int32_t> ys;
  ys.reserve(polygon.size());
  for (auto& p : polygon) ys.push_back(p.y);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Between two consecutive vertex rows the spans are constant for a staircase;
  // for slanted edges, sample each pixel row.
  bool rectilinear = true;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    auto a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    // One slanted edge is enough to switch the whole polygon to sampling by pixel row.
    if (a.x != b.x && a.y != b.y) rectilinear = false;
  }
  std::vector<std::int32_t> rows;
  if (rectilinear) {
    rows = ys;
  } else {
    // The last row is included because it closes the band above it; it starts none of its own.
    for (std::int32_t y = ys.front(); y <= ys.back(); ++y) rows.push_back(y);
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> previous;
  std::vector<std::size_t> open;  // indexes in `out` of the rects of `previous`
  for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
    // Vertices have whole coordinates, so a line half a pixel down never passes through one, and
    // each crossing is counted once.
    double yc = rows[r] + 0.5;
    std::vector<double> xs;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      auto a = polygon[i], b = polygon[(i + 1) % polygon.size()];
      // Skips edges with both ends on the same side of the line. That includes horizontal ones, so
      // the division below never has a zero divisor.
      if ((a.y <= yc) == (b.y <= yc)) continue;
      xs.push_back(a.x + (yc - a.y) * double(b.x - a.x) / double(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    std::vector<std::pair<std::int32_t, std::int32_t>> spans;
    // Sorted crossings alternate between entering and leaving the shape, so each pair bounds one
    // inside stretch.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      auto x0 = std::int32_t(std::lround(xs[i])), x1 = std::int32_t(std::lround(xs[i + 1]));
      if (x1 > x0) spans.emplace_back(x0, x1);
    }
    std::int32_t y0 = rows[r], h = rows[r + 1] - rows[r];
    // A band with the same spans as the one above makes those rectangles taller instead of adding
    // new ones, which keeps the list short for slanted shapes with straight parts.
    if (spans == previous) {
      for (std::size_t idx : open) out[idx].size.height += std::uint32_t(h);
      continue;
    }
    previous = spans;
    open.clear();
    for (auto [x0, x1] : spans) {
      // The index is noted before the push, when it equals the new rectangle's position. Indexes
      // stay valid when `out` grows, where pointers would not.
      open.push_back(out.size());
      out.push_back(PhysicalRect{{x0, y0}, {std::uint32_t(x1 - x0), std::uint32_t(h)}});
    }
  }
  return out;
}

std::string encode_handover(const std::vector<std::string>& args, const std::string& cwd) {
  // The dump is compact and escapes line ends inside strings, so the final "\n" is the only one
  // and read_line on the other side gets the whole hand-over. Invalid UTF-8 in an argument or
  // folder name is replaced, so such a name arrives altered.
  return Json{{"args", args}, {"cwd", cwd}}.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<std::pair<std::vector<std::string>, std::string>> decode_handover(std::string_view line) {
  // Text that does not parse becomes a null value, which the object test below rejects like any
  // other wrong shape.
  Json j = parse_json_limited<Json>(line).value_or(Json());
  if (!j.is_object() || !j.contains("args") || !j["args"].is_array() || !j.contains("cwd") || !j["cwd"].is_string())
    return std::nullopt;
  std::vector<std::string> args;
  for (auto& a : j["args"]) {
    // One argument that is not a string rejects the whole hand-over; InstanceServer::serve then
    // closes the connection without "ok". An empty list is accepted.
    if (!a.is_string()) return std::nullopt;
    args.push_back(a.get<std::string>());
  }
  return std::make_pair(std::move(args), j["cwd"].get<std::string>());
}

// Only composes the path and creates nothing; a failure to find the base folder is passed on with
// its own message.
Result<std::filesystem::path> app_data_dir(const std::string& identifier) {
  auto base = user_config_dir();
  if (!base) return error(base.error());
  return *base / identifier;
}

std::filesystem::path runtime_dir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  // A relative value counts as unset. InstanceServer::claim makes the same test to decide whether
  // it must create and check the fallback folder, so the two conditions have to change together.
  // For user 1000 the fallback is /tmp/plinkard-1000.
  if (xdg && *xdg == '/') return xdg;
  return std::filesystem::path("/tmp") / ("plinkard-" + std::to_string(getuid()));
}

Result<std::filesystem::path> page_extension_folder(const std::filesystem::path& program) {
  std::error_code ec;
  // Resolves links and fails when the folder does not exist, so the checks below look at the real
  // folder and not at a link to it.
  const std::filesystem::path folder = std::filesystem::canonical(program.parent_path() / "web-extensions", ec);
  if (ec) return error("there is no extension folder beside the program");
  // Only this user or root may have put code there, and only they may change it.
  auto own = [](const std::filesystem::path& path, bool folder) {
    struct stat st {};
    // lstat looks at a link itself, so a link among the entries is refused as not being a regular
    // file, and so is a subfolder.
    if (lstat(path.c_str(), &st) != 0) return false;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
    return (st.st_uid == getuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  };
  if (!own(folder, true)) return error(folder.string() + " may be changed by others");
  for (auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (!own(entry.path(), false)) return error(entry.path().string() + " may be changed by others");
  // When the folder cannot be opened the loop runs zero times, so without this test an unreadable
  // folder would pass as an empty one.
  if (ec) return error(folder.string() + " cannot be read");
  return folder;
}

bool has_render_node(const std::filesystem::path& dri) {
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(dri, ec)) {
    std::string name = entry.path().filename().string();
    // The name needs at least one digit after the seven characters of "renderD": "renderD128"
    // passes, while "renderD" and "card0" do not.
    if (name.rfind("renderD", 0) != 0 || name.size() == 7) continue;
    if (name.find_first_not_of("0123456789", 7) != std::string::npos) continue;
    // A node counts only when this process may both read and write it, and the first such node
    // settles the answer. A missing folder yields no entries and so gives false.
    if (access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace plinkard::fw::gtk::detail
