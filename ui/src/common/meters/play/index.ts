// The play of each skin's meter.
import type { ThemeId } from "../../theme/themes";
import { LagoonPlay } from "./lagoon/lagoon";
import { SkyPlay } from "./orbital/sky";
import { PointPlay } from "./point";
import type { Play } from "./types";

export function createPlay(skin: ThemeId): Play | null {
  if (skin === "ascii" || skin === "cyberpunk" || skin === "anime") return new PointPlay(skin);
  if (skin === "aero") return new LagoonPlay();
  if (skin === "orbital") return new SkyPlay();
  return null;
}

export { playTexts, PLAY_DESCRIPTIONS, PLAY_HELP, SKY_HELP, type Play, type Point, type TouchInput } from "./types";
export { wirePlay, LAGOON_DRAG } from "./wiring";
export { BasePlay, PointPlay, catAt } from "./point";
export { LagoonPlay } from "./lagoon/lagoon";
export { SkyPlay, WIPE_CONFIRM } from "./orbital/sky";
