#pragma once
// The embedded interface: every file of the built ui, generated at build time.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plinkard/framework/context.hpp"

namespace plinkard::app {

// Every entry of the table, in key order.
std::span<const fw::Asset> asset_entries();

// Exact lookup by key ("index.html", "assets/index-abc.js"); O(1).
const fw::Asset* find_asset(std::string_view key);

// 'sha256-...' sources of every script module of the table.
std::vector<std::string> script_hashes();

// What a request for a path of the app's origin is answered with: the file
// itself, or the application page for anything that is not in the table.
// Accepts "/x", "x", and strips a query or fragment.
const fw::Asset* serve_asset(std::string_view path);

}  // namespace plinkard::app
