// The edition art (the small picture standing for a skin on theme cards and
// the sidebar strip) and the jacket (the art piece of the deck and the theme
// cards, falling back to the edition art). Each art module is a lazy chunk;
// art that fails to load shows nothing, except an interactive deck or
// turntable, which offers its retry.
import type { ComponentType } from "react";
import type { ThemeId } from "../../common/theme/themes";
import mibbin from "../../surfaces/tray/mibbin.png";
import { lazyView } from "../../shell/lazyView";
import { ART_LOADERS, JACKET_LOADERS, type ArtModule, type ArtProps, type JacketModule, type JacketProps } from "./registry";

export function artModuleOf(skin: ThemeId): ArtModule | "brand" {
  if (skin === "modern") return "brand";
  if (skin === "aero" || skin === "xp" || skin === "y2k") return "glass";
  if (skin === "retro") return "signal";
  return "print";
}

export function jacketModuleOf(skin: ThemeId): JacketModule | null {
  switch (skin) {
    case "retro": return "tape";
    case "y2k": case "myspace": return "popDeck";
    case "risograph": return "turntable";
    case "anime": case "cyberpunk": return "titles";
    case "orbital": return "cosmos";
    default: return null;
  }
}

const artViews = new Map<ArtModule, ComponentType<ArtProps>>();
const jacketViews = new Map<JacketModule, ComponentType<JacketProps>>();

function artView(module: ArtModule): ComponentType<ArtProps> | null {
  const load = ART_LOADERS[module];
  if (!load) return null;
  if (!artViews.has(module)) artViews.set(module, lazyView(load, true));
  return artViews.get(module)!;
}

function jacketView(module: JacketModule): ComponentType<JacketProps> | null {
  const load = JACKET_LOADERS[module];
  if (!load) return null;
  if (!jacketViews.has(module)) {
    const retryWhenInteractive = module === "popDeck" || module === "turntable";
    jacketViews.set(module, lazyView(load, retryWhenInteractive ? (p: JacketProps) => !p.interactive : true));
  }
  return jacketViews.get(module)!;
}

export function EditionArt({ skin, className }: ArtProps) {
  const module = artModuleOf(skin);
  if (module === "brand") {
    return <span className={`edition-modern${className ? ` ${className}` : ""}`}><img src={mibbin} alt="" draggable={false} /></span>;
  }
  const View = artView(module);
  return View ? <View skin={skin} className={className} /> : null;
}

/** Whether the turntable may be played: the shown track is the playing one (a missing media title or artist matches). */
export function turntableInteractive(shown: { title: string; artist: string }, media: { title?: string | null; artist?: string | null } | null | undefined): boolean {
  if (!media) return true;
  const title = media.title ?? "";
  const artist = media.artist ?? "";
  return (title === "" || title === shown.title) && (artist === "" || artist === shown.artist);
}

/** Progress for the tape jacket: none without a duration. */
export function progressOf(position: number | null | undefined, duration: number | null | undefined): number | null {
  if (typeof duration !== "number" || !Number.isFinite(duration) || duration <= 0) return null;
  const p = typeof position === "number" && Number.isFinite(position) ? position / duration : 0;
  return Math.min(1, Math.max(0, p));
}

export function Jacket(props: JacketProps) {
  const module = jacketModuleOf(props.skin);
  const View = module ? jacketView(module) : null;
  if (!View) return <EditionArt skin={props.skin} className={props.className} />;
  const playing = module === "titles" ? false : props.playing;
  const interactive = module === "popDeck" || module === "turntable" ? props.interactive : false;
  return <View {...props} playing={playing} interactive={interactive} />;
}
