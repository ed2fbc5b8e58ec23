// The theme appearance record of the workspace (accent, surfaces, backdrop,
// glass). Readers take the defaults, then v1, v2, v3 in turn, each replacing
// the result when present and valid.
import { inRange, isBool, isHexColour, isPlainObject, oneOf, optional } from "../storage/checks";
import { parseStored, storageLayer, type StorageLayer } from "../storage/layer";
import { useSyncExternalStore } from "react";
import { onStorageKey, storedState, type StoredState } from "../storage/validated";
import { DENSITIES, type Finish } from "./finish";
import type { ThemeId } from "./themes";

export const APPEARANCE_KEY = "qrv2.theme.v3";
export const APPEARANCE_KEYS = ["qrv2.theme.v1", "qrv2.theme.v2", "qrv2.theme.v3"] as const;

export interface Appearance {
  source: "custom" | "artwork";
  accent: string;
  surface: "graphite" | "midnight" | "artwork";
  backdrop: "solid" | "glass" | "wash";
  artworkOpacity: number;
  blur: number;
  tint: number;
  radius: number;
  density: (typeof DENSITIES)[number];
  atmospherePalette?: "artwork" | "accent";
  atmosphere?: "still" | "breathe" | "aurora" | "prism";
  reactivity?: number;
  atmosphereSpeed?: number;
  surfaceHighlight?: number;
  surfaceShadow?: number;
  flowMode?: "light" | "fluid";
  flowEnabled?: boolean;
  flowPlayers?: boolean;
  flowAudio?: boolean;
  flowStrength?: number;
  flowSpeed?: number;
  material?: "solid" | "frosted" | "liquid" | "pearlescent" | "smoked";
  glassOpacity?: number;
  glassBlur?: number;
  glassSaturation?: number;
  glassMotion?: boolean;
}

export const DEFAULT_APPEARANCE: Appearance = Object.freeze({
  source: "artwork", accent: "#b7bcff", surface: "graphite", backdrop: "glass", artworkOpacity: 0.18, blur: 70,
  tint: 0.12, radius: 12, density: "comfortable", atmospherePalette: "artwork", atmosphere: "still",
  reactivity: 0.4, atmosphereSpeed: 0.7, surfaceHighlight: 0.12, surfaceShadow: 0.25, material: "solid",
  glassOpacity: 0.72, glassBlur: 28, glassSaturation: 1.5, glassMotion: false,
});

export function isAppearance(v: unknown): v is Appearance {
  return isPlainObject(v)
    && oneOf(v.source, ["custom", "artwork"]) && isHexColour(v.accent)
    && oneOf(v.surface, ["graphite", "midnight", "artwork"]) && oneOf(v.backdrop, ["solid", "glass", "wash"])
    && inRange(v.artworkOpacity, 0, 0.5) && inRange(v.blur, 0, 100) && inRange(v.tint, 0, 0.3)
    && inRange(v.radius, 0, 24) && oneOf(v.density, DENSITIES)
    && optional(v, "atmospherePalette", (x) => oneOf(x, ["artwork", "accent"]))
    && optional(v, "atmosphere", (x) => oneOf(x, ["still", "breathe", "aurora", "prism"]))
    && optional(v, "reactivity", (x) => inRange(x, 0, 1))
    && optional(v, "atmosphereSpeed", (x) => inRange(x, 0.2, 2))
    && optional(v, "surfaceHighlight", (x) => inRange(x, 0, 0.35))
    && optional(v, "surfaceShadow", (x) => inRange(x, 0, 0.6))
    && optional(v, "flowMode", (x) => oneOf(x, ["light", "fluid"]))
    && optional(v, "flowEnabled", isBool) && optional(v, "flowPlayers", isBool) && optional(v, "flowAudio", isBool)
    && optional(v, "flowStrength", (x) => inRange(x, 0, 1))
    && optional(v, "flowSpeed", (x) => inRange(x, 0.2, 2))
    && optional(v, "material", (x) => oneOf(x, ["solid", "frosted", "liquid", "pearlescent", "smoked"]))
    && optional(v, "glassOpacity", (x) => inRange(x, 0.35, 0.95))
    && optional(v, "glassBlur", (x) => inRange(x, 8, 60))
    && optional(v, "glassSaturation", (x) => inRange(x, 1, 2.5))
    && optional(v, "glassMotion", isBool);
}

/** The chain v1 → v2 → v3 over the defaults; a damaged version leaves the one before in force. */
export function readAppearance(layer: StorageLayer = storageLayer()): Appearance {
  let result: Appearance = DEFAULT_APPEARANCE;
  for (const key of APPEARANCE_KEYS) {
    try {
      const text = layer.read(key);
      if (text === null) continue;
      const value = parseStored(text);
      if (isAppearance(value)) result = value;
    } catch {
      // unreadable: keep what the earlier versions gave
    }
  }
  return result;
}

export const isAppearanceKey = (key: string | null) => key === null || key.startsWith("qrv2.theme.v");

let shared: StoredState<Appearance> | null = null;

/**
 * The page's one copy of the record on "qrv2.theme.v3" (older versions as its
 * default): an edit in this window reaches every reader at once, another
 * window's edit arrives through the storage event, and nothing else reads it.
 */
export function appearanceState(): StoredState<Appearance> {
  if (!shared) {
    const state = storedState(APPEARANCE_KEY, () => readAppearance(), isAppearance);
    onStorageKey(isAppearanceKey, () => state.reload());
    shared = state;
  }
  return shared;
}

/** Tests only: the next use reads storage afresh. */
export function resetAppearanceState(): void {
  shared = null;
}

/** [appearance, set, message] of the page's record. */
export function useAppearance(): [Appearance, (value: Appearance) => void, string] {
  const state = appearanceState();
  const value = useSyncExternalStore(state.subscribe, state.value, state.value);
  const message = useSyncExternalStore(state.subscribe, state.message, state.message);
  return [value, state.set, message];
}

/** The appearance in force: the stored record for the default theme, else the defaults dressed by the finish. */
export function effectiveAppearance(record: Appearance, theme: ThemeId, finish: Finish): Appearance {
  if (theme === "modern") return record;
  const flow = finish.flow !== "off";
  return {
    ...DEFAULT_APPEARANCE,
    density: finish.density,
    flowEnabled: flow,
    flowPlayers: flow,
    flowMode: finish.flow === "fluid" ? "fluid" : "light",
    flowStrength: finish.strength / 100,
    flowAudio: finish.fx,
    radius: finish.radius >= 0 ? finish.radius : DEFAULT_APPEARANCE.radius,
  };
}
