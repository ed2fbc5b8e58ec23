#pragma once
// What the stage benchmark's two programs share: the rooms measured and the
// paint counter (animation frames in which any 2D canvas drew).
#include <string>
#include <vector>

namespace plinkard::bench {

// The rooms measured, by skin; each is the skin's first instrument. "home" is
// the Default theme's home page without a room: the page's own cost.
inline const std::vector<std::string>& stage_rooms() {
  static const std::vector<std::string> rooms{"home", "ascii",   "cyberpunk", "anime", "orbital",  "aero",
                                              "xp",   "myspace", "retro",     "y2k",   "risograph"};
  return rooms;
}

// Installs the paint counter once per document; `window.__benchPaints()` reads and resets it.
inline const char* kPaintCounter =
    "if (!window.__benchPaints) {"
    "  let frames = 0, marked = false;"
    "  const P = CanvasRenderingContext2D.prototype;"
    "  for (const m of "
    "['fillRect','strokeRect','fill','stroke','drawImage','putImageData','fillText','strokeText','clearRect']) {"
    "    const f = P[m]; P[m] = function (...a) { marked = true; return f.apply(this, a); };"
    "  }"
    "  const tick = () => { if (marked) { frames += 1; marked = false; } requestAnimationFrame(tick); };"
    "  requestAnimationFrame(tick);"
    "  window.__benchPaints = () => { const n = frames; frames = 0; return n; };"
    "}"
    "return window.__benchPaints();";

}  // namespace plinkard::bench
