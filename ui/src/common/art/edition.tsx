// The edition art of each theme: the small picture that stands for it. Every
// drawing is its own chunk, loaded the first time it is shown; a drawing that
// fails to load shows nothing.
import { lazyView } from "../../shell/lazyView";
import { MASCOT_PICTURE } from "../media/pictures";
import type { ThemeId } from "../theme";
import "./art.css";

export const BRAND_PICTURE = MASCOT_PICTURE;

export const GlassArt = lazyView<{ id: string }>(() => import("./GlassArt").then((m) => m.GlassArt), true);
export const SignalArt = lazyView<{ id: string }>(() => import("./SignalArt").then((m) => m.SignalArt), true);
export const PrintArt = lazyView<{ id: string }>(() => import("./PrintArt").then((m) => m.PrintArt), true);
export const Cosmos = lazyView<{ compact?: boolean }>(() => import("./Cosmos").then((m) => m.Cosmos), true);

export type EditionKind = "brand" | "glass" | "signal" | "print";

export function editionKind(skin: ThemeId | string): EditionKind {
  if (skin === "modern") return "brand";
  if (skin === "aero" || skin === "xp" || skin === "y2k") return "glass";
  if (skin === "retro") return "signal";
  return "print";
}

export function EditionArt({ skin }: { skin: ThemeId | string }) {
  switch (editionKind(skin)) {
    case "brand": return <img className="edition-art edition-modern" src={BRAND_PICTURE} alt="" draggable={false} />;
    case "glass": return <GlassArt id={skin} />;
    case "signal": return <SignalArt id={skin} />;
    default: return <PrintArt id={skin} />;
  }
}
