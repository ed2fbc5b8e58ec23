// The workspace root wears the theme appearance record: its classes and
// custom properties follow the record, the theme and the shown artwork.
import { useEffect, useMemo, type CSSProperties } from "react";
import { useArtworkPalette } from "../../common/media";
import { useSoftenedPicture } from "../../common/media/soften";
import { readableAccent } from "../../common/media/colour";
import {
  effectiveAppearance, themeStore, useAppearance, useFinish, useTheme,
  type Appearance, type ThemeId,
} from "../../common/theme";
import { useShownTrack } from "../../pages/appearance/track";

export { effectiveAppearance } from "../../common/theme";

export interface RootLook {
  className: string;
  style: CSSProperties;
  /** The artwork palette and the readable accent, for the layers inside the root. */
  palette: readonly string[];
  accent: string;
}

/** Classes and custom properties of the application root; `soft` is the artwork already blurred, when made. */
export function rootLook(a: Appearance, theme: ThemeId, palette: readonly string[], artwork: string,
  soft: string | null = null): RootLook {
  const classes = ["app", `surface-${a.surface}`, `backdrop-${a.backdrop}`, `density-${a.density}`, `material-${a.material ?? "solid"}`];
  if (a.glassMotion === true) classes.push("glass-motion");
  if (soft) classes.push("artwork-softened");
  const first = palette[0] ?? "#c7c7c7";
  const accent = readableAccent(a.source === "artwork" ? first : a.accent);
  const style: Record<string, string> = {
    "--surface-highlight": String(a.surfaceHighlight ?? 0.12),
    "--surface-shadow": String(a.surfaceShadow ?? 0.25),
    "--artwork": `url(${JSON.stringify(artwork)})`,
    "--artwork-opacity": String(a.artworkOpacity),
    "--artwork-blur": `${a.blur}px`,
    ...(soft ? { "--artwork-soft": `url(${JSON.stringify(soft)})` } : {}),
    "--surface-tint": `${a.tint * 100}%`,
    "--art-accent": first,
    "--glass-opacity": `${(a.glassOpacity ?? 0.72) * 100}%`,
    "--glass-blur": `${a.glassBlur ?? 28}px`,
    "--glass-saturation": String(a.glassSaturation ?? 1.5),
  };
  // Under a skin the skin's own accent and radius tokens dress the frame.
  if (theme === "modern") {
    style["--accent"] = accent;
    style["--mint"] = accent;
    style["--radius"] = `${a.radius}px`;
  }
  return { className: classes.join(" "), style: style as CSSProperties, palette, accent };
}

/** The application root's classes and custom properties. */
export function useWorkspaceAppearance(): RootLook {
  const theme = useTheme();
  const finish = useFinish(theme);
  const [record] = useAppearance();
  const track = useShownTrack();
  const palette = useArtworkPalette(track.artwork);
  useEffect(() => {
    themeStore().setArtworkPalette(palette.slice(0, 2));
  }, [palette]);
  const shown = useMemo(() => effectiveAppearance(record, theme, finish), [record, theme, finish]);
  const soft = useSoftenedPicture(shown.backdrop === "glass" ? track.artwork : null, shown.blur);
  const look = useMemo(
    () => rootLook(shown, theme, palette, track.artwork, soft),
    [shown, theme, palette, track.artwork, soft],
  );
  // Cards on the document body (tutorial, quick navigation) sit outside the
  // root: they read the accent from the document as --app-accent.
  const accent = (look.style as Record<string, string>)["--accent"];
  useEffect(() => {
    const root = document.documentElement;
    if (accent) root.style.setProperty("--app-accent", accent);
    else root.style.removeProperty("--app-accent");
    return () => void root.style.removeProperty("--app-accent");
  }, [accent]);
  return look;
}
