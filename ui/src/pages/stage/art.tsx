// The jacket: the art piece of the deck and the theme cards, falling back to
// the edition art. Each jacket module is a lazy chunk; one that fails to load
// shows nothing, except an interactive disc deck or turntable, which offers
// its retry.
import type { ComponentType, ReactNode } from "react";
import { Cosmos, EditionArt } from "../../common/art";
import type { ThemeId } from "../../common/theme/themes";
import { lazyView } from "../../shell/lazyView";
import { JACKET_LOADERS, type JacketModule, type JacketProps } from "./registry";

export { progressOf, turntableInteractive } from "./jacketRules";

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

/** `waiting` stands in while the skin's jacket module is not built yet (else the edition art). */
export function Jacket({ waiting, ...props }: JacketProps & { waiting?: ReactNode }) {
  if (props.skin === "orbital") return <Cosmos compact />;
  const module = jacketModuleOf(props.skin);
  const View = module ? jacketView(module) : null;
  if (!View) return module && waiting !== undefined ? <>{waiting}</> : <EditionArt skin={props.skin} />;
  const playing = module === "titles" ? false : props.playing;
  // The cards draw the disc deck and the turntable still; only the deck's own jacket plays.
  const interactive = module === "popDeck" || module === "turntable" ? props.interactive : false;
  return <View {...props} playing={playing} interactive={interactive} />;
}
