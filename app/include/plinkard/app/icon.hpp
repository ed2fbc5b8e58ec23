#pragma once
// The program's icon as PNG, drawn at build time by app/icon/draw-icon.mjs.
#include <cstdint>
#include <span>

namespace plinkard::app {

std::span<const std::uint8_t> icon_png();

}  // namespace plinkard::app
