// The theme's fluid flow over the whole interface, when the appearance in
// force asks for it (flow on, mode "fluid", some strength).
import { FluidCurrent } from "../../common/fluid/FluidCurrent";
import { useArtworkPalette } from "../../common/media";
import { readableAccent } from "../../common/media/colour";
import { useAppearance, useFinish, useTheme } from "../../common/theme";
import { useShownTrack } from "../../pages/appearance/track";
import { effectiveAppearance } from "./appearance";

export function WorkspaceFlow({ suspended }: { suspended: boolean }) {
  const theme = useTheme();
  const finish = useFinish(theme);
  const [record] = useAppearance();
  const track = useShownTrack();
  const palette = useArtworkPalette(track.artwork);
  const a = effectiveAppearance(record, theme, finish);
  const strength = a.flowStrength ?? 0.5;
  if (!a.flowEnabled || a.flowMode !== "fluid" || !(strength > 0)) return null;
  const accent = readableAccent(a.source === "artwork" ? (palette[0] ?? a.accent) : a.accent);
  return (
    <FluidCurrent surface="interface" suspended={suspended} artwork={track.artwork} colors={palette}
      theme={{ flowStrength: strength, flowSpeed: a.flowSpeed, flowAudio: a.flowAudio, accent }} />
  );
}
