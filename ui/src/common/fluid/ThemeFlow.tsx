// The pointer atmosphere where the appearance in force asks for it: over the
// whole interface (flow on) or inside a player (flow for players), with some
// strength; the "light" mode is the liquid current, "fluid" the water surface.
import { controller } from "../controller";
import { useControllerValue } from "../controller/hooks";
import { safeArtwork, useArtworkPalette } from "../media";
import { readableAccent } from "../media/colour";
import { effectiveAppearance, useAppearance, useFinish, useTheme } from "../theme";
import { FluidCurrent } from "./FluidCurrent";
import { LiquidCurrent } from "./LiquidCurrent";

export interface ThemeFlowProps {
  surface: "interface" | "player";
  suspended?: boolean;
  paused?: boolean;
  /** The modes drawn here (both by default): the interface's light current lives inside the application root. */
  modes?: readonly ("light" | "fluid")[];
}

export function ThemeFlow({ surface, suspended = false, paused = false, modes = ["light", "fluid"] }: ThemeFlowProps) {
  const theme = useTheme();
  const finish = useFinish(theme);
  const [record] = useAppearance();
  const artwork = safeArtwork(useControllerValue(controller, (s) => s.artwork)) || undefined;
  const palette = useArtworkPalette(artwork);
  const a = effectiveAppearance(record, theme, finish);
  const strength = a.flowStrength ?? 0.5;
  const on = surface === "interface" ? a.flowEnabled : a.flowPlayers;
  const mode = a.flowMode ?? "light";
  if (!on || !(strength > 0) || !modes.includes(mode)) return null;
  const accent = readableAccent(a.source === "artwork" ? (palette[0] ?? a.accent) : a.accent);
  if (mode === "light") {
    // A player sits outside the application root and its tokens: it is given its colours.
    const colors = surface === "player" ? { a: accent, b: palette[1] ?? accent } : undefined;
    return <LiquidCurrent surface={surface} strength={strength} speed={a.flowSpeed ?? 1} audio={a.flowAudio !== false}
      suspended={suspended || paused} colors={colors} />;
  }
  return (
    <FluidCurrent surface={surface} suspended={suspended} paused={paused} artwork={artwork} colors={palette}
      theme={{ flowStrength: strength, flowSpeed: a.flowSpeed, flowAudio: a.flowAudio, accent }} />
  );
}
