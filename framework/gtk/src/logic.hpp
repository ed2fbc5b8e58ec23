#pragma once
// The parts of the GTK backend that need no display: serving rules, the
// channel's wire forms, window shapes and the single-instance hand-over.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "origin.hpp"
#include "plinkard/framework/framework.hpp"

namespace plinkard::fw::gtk::detail {

// The policy sent with every HTML page: the context's policy plus script-src.
std::string page_policy(const Context& context);

// The path part of an app address, without the leading "/", query or fragment.
std::string app_path(std::string_view url);

// The file that answers a request for `path`: the entry itself, else "index.html".
const Asset* resolve_asset(const AssetTable& table, std::string_view path);

// The whole entry decompressed; nullopt when the stream is damaged.
std::optional<std::string> unpack(const Asset& asset);

// A page call is "<command>\n<argument JSON>".
std::optional<std::pair<std::string, std::string>> split_call(std::string_view message);

// What the page's promise receives: {"ok":bool,"value":...}.
std::string reply_text(bool ok, const Json& value);

// The script injected at document start into every page of a window; `software`
// tells the page that there is no GPU, so that it can choose what to draw with.
std::string channel_script(const std::string& label, bool software);

// A page message as a script: the channel's message function (when the page
// has the channel) called with the message's text, given in consecutive
// pieces, as one string literal, so the page parses exactly that text, as it
// would parse the text passed as an argument.
std::string message_script(std::span<const std::string_view> pieces);

// A polygon as the rectangles that fill it (even-odd), rows with the same
// spans merged. The window shape is cut from these.
std::vector<PhysicalRect> polygon_rects(const std::vector<PhysicalPosition>& polygon);

// One line that carries a later start's arguments and folder to the first.
std::string encode_handover(const std::vector<std::string>& args, const std::string& cwd);
std::optional<std::pair<std::vector<std::string>, std::string>> decode_handover(std::string_view line);

// Where the shell keeps its files: $XDG_CONFIG_HOME/<identifier>, else
// ~/.config/<identifier>; refused when neither is known.
Result<std::filesystem::path> app_data_dir(const std::string& identifier);

// The per-user folder of the single-instance socket: $XDG_RUNTIME_DIR, else a
// private folder under /tmp.
std::filesystem::path runtime_dir();

// The folder of the web-process extension beside `program` ("web-extensions"),
// when it and everything in it are this user's (or root's) and nobody else may
// write to them: the views' web processes load every library there. Else why not.
Result<std::filesystem::path> page_extension_folder(const std::filesystem::path& program);

// True when `dri` holds a DRM render node ("renderD" followed by its number)
// that this process may open for reading and writing: a GPU it can draw with.
bool has_render_node(const std::filesystem::path& dri);

}  // namespace plinkard::fw::gtk::detail
