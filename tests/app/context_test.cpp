// The application context: the embedded interface matches the built files,
// the page answers unknown paths, and the policy and access table are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "asset_aids.hpp"
#include "plinkard/app/assets.hpp"
#include "plinkard/app/context.hpp"

namespace fs = std::filesystem;
using plinkard::app::build_context;
using plinkard::test::files_below;
using plinkard::test::read_file;
using plinkard::test::unpack;

TEST(AssetTable, HoldsExactlyTheBuiltFilesAndEachUnpacksToItsFile) {
  const auto context = build_context();
  const auto files = files_below(PLINKARD_UI_DIST);
  // An empty folder and an empty table would compare equal at the end, so this stops the test from
  // passing on nothing.
  ASSERT_FALSE(files.empty());
  std::set<std::string> keys;
  for (const auto& asset : context.assets.entries) {
    // insert() reports whether the key was new. Without this check the set would swallow a
    // duplicate and the final comparison would still hold.
    EXPECT_TRUE(keys.insert(std::string(asset.path)).second) << "duplicate key " << asset.path;
    // Checked before the bytes are compared, because read_file returns an empty string for a file
    // it cannot open.
    ASSERT_TRUE(files.count(std::string(asset.path))) << asset.path << " is not a built file";
    const auto bytes = unpack(asset);
    ASSERT_TRUE(bytes) << asset.path << " does not decompress";
    EXPECT_EQ(*bytes, read_file(fs::path(PLINKARD_UI_DIST) / std::string(asset.path))) << asset.path;
  }
  EXPECT_EQ(keys, files);
}

TEST(AssetTable, PageReferencesOnlyEntriesOfTheTable) {
  const auto* page = plinkard::app::find_asset("index.html");
  ASSERT_NE(page, nullptr);
  const std::string html = *unpack(*page);
  // Every root-relative address of the page is a key of the table.
  size_t at = 0, found = 0;
  // Finds each quoted value that starts with a slash and cuts out the key without it. For
  // "/assets/a.js" the closing quote is 13 characters after the opening one, so 11 characters are
  // taken: assets/a.js.
  while ((at = html.find("\"/", at)) != std::string::npos) {
    const size_t end = html.find('"', at + 1);
    const std::string key = html.substr(at + 2, end - at - 2);
    EXPECT_NE(plinkard::app::find_asset(key), nullptr) << key;
    ++found;
    at = end;
  }
  EXPECT_GE(found, 2u);  // the entry module and the React runtime preload
  // Only a script tag without attributes is matched, so tags that name a source pass. The style
  // search leaves the tag open and so matches with attributes too.
  EXPECT_EQ(html.find("<script>"), std::string::npos) << "no inline script";
  EXPECT_EQ(html.find("<style"), std::string::npos) << "no inline style";
}

// Separates two behaviours: find_asset and the context's own lookup return null for an unknown
// key, while serve_asset answers with the page.
TEST(AssetTable, LookupIsExactAndUnknownPathsAnswerThePage) {
  using plinkard::app::find_asset;
  using plinkard::app::serve_asset;
  const auto context = build_context();
  for (const auto& asset : plinkard::app::asset_entries()) {
    // Both lookups must return the address of the same entry, so the context has to refer to this
    // table and not to a copy of it.
    EXPECT_EQ(find_asset(asset.path), &asset);
    EXPECT_EQ(context.assets.find(asset.path), &asset);
  }
  EXPECT_EQ(context.assets.find("assets/none.js"), nullptr);
  EXPECT_EQ(find_asset("/index.html"), nullptr);  // keys carry no leading slash
  EXPECT_EQ(find_asset("INDEX.HTML"), nullptr);
  EXPECT_EQ(find_asset(""), nullptr);

  const auto* page = find_asset("index.html");
  struct Case {
    const char* path;
    const plinkard::fw::Asset* expected;
  };
  // Takes the first script in the table, so the test does not depend on the name of a built file.
  const auto* script = [] {
    for (const auto& a : plinkard::app::asset_entries())
      if (a.mime == "text/javascript") return &a;
    return static_cast<const plinkard::fw::Asset*>(nullptr);
  }();
  ASSERT_NE(script, nullptr);
  // Case holds bare pointers, so these strings need names and must live until the loop ends.
  const std::string script_path = "/" + std::string(script->path);
  const std::string script_query = script_path + "?v=2";
  // A query string is ignored in the lookup, and a path that matches no entry gets the page, even
  // one that looks like a script.
  for (const Case& c :
       {Case{"/", page}, Case{"", page}, Case{"/index.html", page}, Case{"/index.html?surface=toast", page},
        Case{"/workspace/settings", page}, Case{"/assets/missing-00000000.js", page}, Case{script_path.c_str(), script},
        Case{script_query.c_str(), script}})
    EXPECT_EQ(serve_asset(c.path), c.expected) << c.path;
}

TEST(AssetTable, ContentTypesAndScriptHashes) {
  const auto context = build_context();
  size_t scripts = 0;
  for (const auto& asset : context.assets.entries) {
    const std::string path(asset.path);
    const std::string ext = path.substr(path.rfind('.'));
    const std::map<std::string, std::string> expected = {{".html", "text/html"},
                                                         {".js", "text/javascript"},
                                                         {".css", "text/css"},
                                                         {".png", "image/png"},
                                                         {".svg", "image/svg+xml"}};
    // Files with other extensions pass without a check of their type.
    if (expected.count(ext)) {
      EXPECT_EQ(asset.mime, expected.at(ext)) << path;
    }
    if (ext == ".js") ++scripts;
  }
  EXPECT_GT(scripts, 0u);
  // One hash is expected for each .js file, so a script left out of the list makes the counts
  // differ.
  EXPECT_EQ(context.assets.script_hashes.size(), scripts);
  for (const auto& hash : context.assets.script_hashes) {
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(hash.rfind("'sha256-", 0), 0u) << hash;
    // The opening quote and sha256- make 8 characters. 32 bytes fill 11 groups of three, the last
    // one padded, and so give 44 characters; with the closing quote that is 53.
    EXPECT_EQ(hash.size(), 8 + 44 + 1) << hash;  // base64 of 32 bytes, quoted
    EXPECT_EQ(hash.back(), '\'');
  }
}

// The pictures the pages name ship in the table, and decode to pictures.
TEST(AssetTable, ShipsThePicturesThePagesName) {
  std::vector<std::string> paths = {"brand/mibbin.png",     "rolling-green.svg", "artwork/tides.svg",
                                    "artwork/solstice.svg", "artwork/prism.svg", "artwork/empty.svg"};
  // Three kinds with four endings add 12 names, from fish.png to veil-90.png, to the six above.
  for (const char* kind : {"fish", "swallow", "veil"})
    for (const char* turn : {"", "-45", "-70", "-90"}) paths.push_back(std::string(kind) + turn + ".png");
  for (const auto& path : paths) {
    const auto* asset = plinkard::app::find_asset(path);
    ASSERT_NE(asset, nullptr) << path;
    const auto bytes = unpack(*asset);
    ASSERT_TRUE(bytes) << path;
    if (path.ends_with(".png")) {
      EXPECT_EQ(asset->mime, "image/png");
      // The type alone does not show what the file holds, so the contents are checked as well. The
      // signature contains both CR LF and a lone LF, so any newline conversion on the way into the
      // table would show here.
      EXPECT_EQ(bytes->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path;
    } else {
      EXPECT_EQ(asset->mime, "image/svg+xml");
      EXPECT_NE(bytes->find("<svg"), std::string::npos) << path;
    }
  }
}

TEST(Context, IdentityAndPolicy) {
  const auto c = build_context();
  EXPECT_EQ(c.product_name, "Plinkard");
  EXPECT_EQ(c.version, "1.0.1");
  EXPECT_EQ(c.identifier, "com.quorvane.v2");
  EXPECT_EQ(c.package_name, "quorvane-v2");
  EXPECT_EQ(c.description, "Plinkard, an independent Windows companion for Spotify");
  EXPECT_EQ(c.security_policy,
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "connect-src 'self' ipc: http://ipc.localhost");
  const std::string full = plinkard::app::full_security_policy(c);
  // The base policy has no script-src of its own. The full one must append it straight after the
  // base text, with a hash directly behind 'self'.
  EXPECT_EQ(full.rfind(c.security_policy + "; script-src 'self' 'sha256-", 0), 0u) << full;
  // The leading space makes sure each hash stands as a source of its own and does not run into the
  // one before it.
  for (const auto& hash : c.assets.script_hashes) EXPECT_NE(full.find(" " + hash), std::string::npos);
}

TEST(Context, DeclaresOnlyTheHiddenUndecoratedMainWindow) {
  const auto c = build_context();
  // Asserted rather than expected, because the next line reads the first element.
  ASSERT_EQ(c.windows.size(), 1u);
  const auto& w = c.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Plinkard");
  EXPECT_EQ(w.size, (plinkard::fw::LogicalSize{1440, 940}));
  // The same 720 by 600 is the smallest saved size that usable() accepts and the floor that
  // place() applies, so these values should change together.
  EXPECT_EQ(w.min_size, (plinkard::fw::LogicalSize{720, 600}));
  EXPECT_FALSE(w.max_size);
  EXPECT_FALSE(w.position);
  EXPECT_EQ(w.background, (plinkard::fw::Color{14, 16, 21, 255}));
  EXPECT_FALSE(w.visible);
  EXPECT_FALSE(w.decorations);
  EXPECT_FALSE(w.shadow);
  EXPECT_FALSE(w.transparent);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.focus && w.focusable);
  // One flag that is set fails the whole expression, without telling which one it was.
  EXPECT_FALSE(w.center || w.fullscreen || w.maximized || w.always_on_top || w.always_on_bottom || w.skip_taskbar ||
               w.content_protected);
  EXPECT_TRUE(w.drag_drop);
  EXPECT_FALSE(w.zoom_hotkeys);
  EXPECT_FALSE(c.fixed_runtime_path);
}

TEST(Context, AccessTableGrantsByWindowLabel) {
  const auto c = build_context();
  // The total equals the sum of the counts per plugin below, so a new grant means changing both.
  EXPECT_EQ(c.access.grants.size(), 96u);
  const std::set<std::string> everyone = {"main", "mini", "tray", "toast"};
  size_t per_plugin_total = 0;
  std::map<std::string, size_t> per_plugin;
  for (const auto& [command, labels] : c.access.grants) {
    ASSERT_EQ(command.rfind("plugin:", 0), 0u) << command;
    // Takes the part between the 7-character prefix and the bar: in plugin:window|minimize the bar
    // is at 13, so 6 characters give window.
    per_plugin[command.substr(7, command.find('|') - 7)]++;
    ++per_plugin_total;
    // Listening and its undoing are open to all four windows; other commands, emitting an event
    // among them, belong to main alone.
    if (command == "plugin:event|listen" || command == "plugin:event|unlisten") {
      EXPECT_EQ(labels, everyone) << command;
    } else {
      EXPECT_EQ(labels, std::set<std::string>{"main"}) << command;
    }
  }
  EXPECT_EQ(per_plugin, (std::map<std::string, size_t>{{"app", 8},
                                                       {"event", 4},
                                                       {"image", 5},
                                                       {"menu", 22},
                                                       {"path", 8},
                                                       {"resources", 1},
                                                       {"tray", 12},
                                                       {"webview", 4},
                                                       {"window", 32}}));

  // Asks through allows() instead of reading the table. Unknown and empty labels are refused, and
  // a command without a grant is refused even to main.
  struct Case {
    const char* command;
    const char* label;
    bool allowed;
  };
  for (const Case& k :
       {Case{"plugin:window|minimize", "main", true}, Case{"plugin:window|minimize", "mini", false},
        Case{"plugin:window|minimize", "tray", false}, Case{"plugin:window|start_dragging", "toast", false},
        Case{"plugin:window|toggle_maximize", "main", true}, Case{"plugin:window|close", "main", true},
        Case{"plugin:event|listen", "toast", true}, Case{"plugin:event|unlisten", "mini", true},
        Case{"plugin:event|emit", "tray", false}, Case{"plugin:event|listen", "other", false},
        Case{"plugin:event|listen", "", false}, Case{"controller_request", "main", false},
        Case{"plugin:window|set_size", "main", false}})
    EXPECT_EQ(c.access.allows(k.command, k.label), k.allowed) << k.command << " from " << k.label;
}

TEST(Context, IconIsThePngDrawnForTheProgram) {
  const auto c = build_context();
  ASSERT_TRUE(c.default_icon_png);
  const auto& png = *c.default_icon_png;
  const std::string drawn = read_file(PLINKARD_ICON_PNG);
  // 33 bytes cover the 8-byte signature and the whole 25-byte IHDR chunk, so the fixed offsets
  // read below, up to 25, are within the data.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png, std::vector<std::uint8_t>(drawn.begin(), drawn.end()));
  const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), png.begin()));
  // IHDR: 256 x 256, 8-bit RGBA.
  auto be32 = [&](size_t at) { return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]; };
  // The header's data starts at 16, after the signature and the chunk's length and type. Width
  // comes first and height follows at 20, both big-endian: the bytes 0, 0, 1, 0 give 256.
  EXPECT_EQ(be32(16), 256);
  EXPECT_EQ(be32(20), 256);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
}
