// The fluid current where the appearance in force asks for it: over the whole
// interface (flow on) or inside a player (flow for players), in mode "fluid"
// with some strength. The "light" mode is drawn by the workspace's own blobs.
import { controller } from "../controller";
import { useControllerState } from "../controller/hooks";
import { safeArtwork, useArtworkPalette } from "../media";
import { readableAccent } from "../media/colour";
import { effectiveAppearance, useAppearance, useFinish, useTheme } from "../theme";
import { FluidCurrent } from "./FluidCurrent";

export function ThemeFlow({ surface, suspended = false, paused = false }: { surface: "interface" | "player"; suspended?: boolean; paused?: boolean }) {
  const theme = useTheme();
  const finish = useFinish(theme);
  const [record] = useAppearance();
  const state = useControllerState(controller);
  const artwork = safeArtwork(state.artwork) || undefined;
  const palette = useArtworkPalette(artwork);
  const a = effectiveAppearance(record, theme, finish);
  const strength = a.flowStrength ?? 0.5;
  const on = surface === "interface" ? a.flowEnabled : a.flowPlayers;
  if (!on || a.flowMode !== "fluid" || !(strength > 0)) return null;
  const accent = readableAccent(a.source === "artwork" ? (palette[0] ?? a.accent) : a.accent);
  return (
    <FluidCurrent surface={surface} suspended={suspended} paused={paused} artwork={artwork} colors={palette}
      theme={{ flowStrength: strength, flowSpeed: a.flowSpeed, flowAudio: a.flowAudio, accent }} />
  );
}
