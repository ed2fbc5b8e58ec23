// The generator on a fixture folder: every kind of file round-trips, types
// follow the extension, and lookups of absent keys miss.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "asset_aids.hpp"
#include "plinkard/framework/context.hpp"

namespace fixture {
// Declared by hand, so these signatures must agree with the definitions linked into the test.
std::span<const plinkard::fw::Asset> asset_entries();
const plinkard::fw::Asset* find_asset(std::string_view key);
std::vector<std::string> script_hashes();
}  // namespace fixture

namespace fs = std::filesystem;

using plinkard::test::files_below;
using plinkard::test::read_file;
using plinkard::test::unpack;

// The loop proves that each entry has the right bytes; comparing the two sets afterwards also
// catches files that never reached the table.
TEST(AssetGenerator, EveryFixtureFileRoundTrips) {
  const fs::path root = FIXTURE_DIST;
  const auto files = files_below(root);
  std::set<std::string> keys;
  for (const auto& asset : fixture::asset_entries()) {
    keys.insert(std::string(asset.path));
    const auto bytes = unpack(asset);
    ASSERT_TRUE(bytes) << asset.path << " does not decompress";
    EXPECT_EQ(*bytes, read_file(root / std::string(asset.path))) << asset.path;
    // Compares addresses, so the lookup must return the table's own entry. Two entries with the
    // same key would fail, as only one of them can be found.
    EXPECT_EQ(fixture::find_asset(asset.path), &asset);
  }
  EXPECT_EQ(keys, files);
  EXPECT_GT(keys.size(), 300u);
}

TEST(AssetGenerator, ContentTypeFollowsTheExtension) {
  // The harder cases are an upper-case extension, a name without one, and a dot that belongs to
  // the folder in dir.v1/file; the last two fall back to the general binary type.
  const std::map<std::string, std::string> expected = {
      {"index.html", "text/html"},
      {"assets/index-a1b2c3d4.js", "text/javascript"},
      {"assets/lazy-a1b2c3d4.mjs", "text/javascript"},
      {"assets/index-a1b2c3d4.css", "text/css"},
      {"brand/mibbin.png", "image/png"},
      {"artwork/empty.svg", "image/svg+xml"},
      {"data/Upper.JSON", "application/json"},
      {"LICENSE", "application/octet-stream"},
      {"dir.v1/file", "application/octet-stream"},
      {"fonts/a.woff2", "font/woff2"},
      {"many/m0.txt", "text/plain"},
  };
  for (const auto& [key, mime] : expected) {
    const auto* asset = fixture::find_asset(key);
    ASSERT_NE(asset, nullptr) << key;
    EXPECT_EQ(asset->mime, mime) << key;
  }
  // An empty file must still have an entry, with size 0.
  EXPECT_EQ(fixture::find_asset("artwork/empty.svg")->size, 0u);
}

// The absent keys are near misses: a leading slash, a cut or padded name, a bare folder and a
// different case. A lookup by prefix or one that ignores case would find some of them.
TEST(AssetGenerator, AbsentKeysMissAndScriptsAreHashed) {
  for (const char* key :
       {"", "/index.html", "index.htm", "index.html ", "many/m300.txt", "many/", "assets", "ASSETS/index-a1b2c3d4.js"})
    EXPECT_EQ(fixture::find_asset(key), nullptr) << '"' << key << '"';
  // Two script modules: .js and .mjs. The hash of a known body, computed apart:
  // printf 'export const answer = 42;\n' | openssl sha256 -binary | base64
  const auto hashes = fixture::script_hashes();
  ASSERT_EQ(hashes.size(), 2u);
  EXPECT_NE(std::find(hashes.begin(), hashes.end(), "'sha256-ogmL2SsQv4uBbSS3VWsc6MSah50TBIkGXvEFHBfgQvY='"),
            hashes.end());
}
