// The jacket: the art piece of the deck and the theme cards, falling back to
// the edition art. Each jacket module is a lazy chunk; one that fails to load
// shows nothing, except an interactive disc deck or turntable, which offers
// its retry.
import type { ComponentType, ReactNode } from "react";
import { Cosmos, EditionArt } from "../../common/art";
import type { ThemeId } from "../../common/theme/themes";
import { lazyView } from "../../shell/lazyView";
import { JACKET_LOADERS, type JacketModule, type JacketProps } from "./registry";

export function jacketModuleOf(skin: ThemeId): JacketModule | null {
  switch (skin) {
    case "retro": return "tape";
    case "y2k": case "myspace": return "popDeck";
    case "risograph": return "turntable";
    case "anime": case "cyberpunk": return "titles";
    default: return null;
  }
}

const jacketViews = new Map<JacketModule, ComponentType<JacketProps>>();

function jacketView(module: JacketModule): ComponentType<JacketProps> | null {
  const load = JACKET_LOADERS[module];
  if (!load) return null;
  if (!jacketViews.has(module)) {
    const retryWhenInteractive = module === "popDeck" || module === "turntable";
    jacketViews.set(module, lazyView(load, retryWhenInteractive ? (p: JacketProps) => !p.interactive : true));
  }
  return jacketViews.get(module)!;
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

/** `waiting` stands in while the skin's jacket module is not built yet (else the edition art). */
export function Jacket({ waiting, ...props }: JacketProps & { waiting?: ReactNode }) {
  if (props.skin === "orbital") return <Cosmos compact />;
  const module = jacketModuleOf(props.skin);
  const View = module ? jacketView(module) : null;
  if (!View) return module && waiting !== undefined ? <>{waiting}</> : <EditionArt skin={props.skin} />;
  const playing = module === "titles" ? false : props.playing;
  const interactive = module === "popDeck" ? true : module === "turntable" ? props.interactive : false;
  return <View {...props} playing={playing} interactive={interactive} />;
}
