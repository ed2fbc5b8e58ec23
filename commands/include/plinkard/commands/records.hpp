/*
 * Holds the plain values for workspaces, mini shapes, menu destinations and open or cancel
 * requests: the read_ functions turn JSON into a value or an error text, the _json functions build
 * JSON, and the write_ functions give that JSON as text.
 */
#pragma once
// Small records that cross between the shell and the interface.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plinkard/commands/args.hpp"
#include "plinkard/framework/result.hpp"

namespace plinkard::commands {

// Workspace pages; held as a number, 255 for no page.
enum class Page : std::uint8_t { Home = 0, Studio, Volume, Player, Appearance, Hotkeys, Settings };
// Lies outside the seven named pages, so test for it before calling page_name, which throws on it.
inline constexpr std::uint8_t kNoPage = 255;
std::string_view page_name(Page p);
fw::Result<Page> read_page(const OJson& v);

struct Workspace {
  Page page = Page::Home;
  double scroll_top = 0;
  bool operator==(const Workspace&) const = default;
};
fw::Result<Workspace> read_workspace(const OJson& v);
std::string write_workspace(const Workspace& w);
OJson workspace_json(const Workspace& w);

struct MiniShape {
  double width = 0;
  double height = 0;
  // The reader demands exactly four pairs of two numbers and keeps them in the order sent.
  std::array<std::array<double, 2>, 4> radii{};
  bool operator==(const MiniShape&) const = default;
};
fw::Result<MiniShape> read_mini_shape(const OJson& v);

// Each value is also the index of its name in records.cpp, so reorder both together.
enum class MenuDestination : std::uint8_t { Restore = 0, Home, Settings, Player, MiniHome, MiniSettings, Quit };
std::string_view destination_name(MenuDestination d);

struct OpenRequest {
  std::uint64_t id = 0;
  MenuDestination destination = MenuDestination::Restore;
  std::optional<Workspace> workspace;
};
OJson open_request_json(const OpenRequest& r);
std::string write_open_request(const OpenRequest& r);

struct CancelRequest {
  std::uint64_t id = 0;
  bool cancel_only = false;
};
OJson cancel_request_json(const CancelRequest& r);
std::string write_cancel_request(const CancelRequest& r);

}  // namespace plinkard::commands
