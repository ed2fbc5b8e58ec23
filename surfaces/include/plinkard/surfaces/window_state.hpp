#pragma once
// The main window's stored placement ("window-v1.json") and the choice whether
// to reopen on the remembered monitor ("remember-monitor.json").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plinkard/framework/framework.hpp"

namespace plinkard::surfaces {

struct Display {
  std::optional<std::string> name;
  std::int32_t x = 0;
  std::int32_t y = 0;
  double scale = 1.0;
  bool operator==(const Display&) const = default;
};

struct Geometry {
  double width = 0;
  double height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool maximized = false;
  std::optional<Display> display;
  bool operator==(const Geometry&) const = default;
};

// The stored forms. A geometry outside 720..10000 x 600..10000 is not usable.
std::string write_geometry(const Geometry& g);
std::optional<Geometry> read_geometry(const std::string& text);
bool usable(const Geometry& g);
std::optional<Geometry> load_geometry(const std::filesystem::path& dir);
bool read_remember_monitor(const std::filesystem::path& dir);

// Where a stored geometry lands on the monitors that exist now.
struct RestorePlacement {
  bool center = false;  // no monitor to place on: let the window system centre it
  fw::PhysicalPosition position;
  fw::PhysicalSize size;
  bool maximized = false;
};
RestorePlacement place(const std::optional<Geometry>& saved, const fw::LogicalSize& configured,
                       bool configured_maximized, bool remember_monitor, const std::vector<fw::Monitor>& monitors,
                       const std::optional<fw::Monitor>& primary);

void save_window_state(fw::AppHandle& app, fw::Window& main);
void restore_window_state(fw::AppHandle& app);
void keep_in_work_area(fw::Window& main);
fw::Result<bool> remember_monitor(fw::AppHandle& app, std::optional<bool> enabled);

}  // namespace plinkard::surfaces
