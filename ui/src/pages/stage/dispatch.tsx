// Stage and room dispatch: which module draws a scene part or a skin's room,
// mounted as a lazy chunk behind a hidden placeholder, with a retry button
// when its chunk fails. A scene or skin whose module is not built answers
// null / false, and the host keeps its plain layout.
//
// Hosts:
//   <StagePart {...stageProps} />      one themed part of the listening scene
//   stageBuilt(sceneId)                 whether a scene's themed parts can be drawn
//   <ThemeRoom {...roomProps} fallback={plainDeck} />   the theme deck's room
//   roomBuilt(skin)
import { useEffect, useRef, type ComponentType, type ReactNode } from "react";
import { stepAnimations } from "../../common/motion/stepped";
import type { ThemeId } from "../../common/theme/themes";
import { lazyView } from "../../shell/lazyView";
import type { RoomProps, StageProps } from "./props";
import { ROOM_LOADERS, STAGE_LOADERS, type Loader, type RoomModule, type StageModule } from "./registry";

const STAGE_OF: Readonly<Record<string, StageModule>> = {
  aero: "nature", orbital: "nature", ascii: "nature",
  myspace: "personal", xp: "personal",
  retro: "physical", stack: "physical", risograph: "physical", y2k: "physical",
  anime: "signal", cyberpunk: "signal",
};

const ROOM_OF: Readonly<Record<ThemeId, RoomModule>> = {
  modern: "folio",
  anime: "anime",
  cyberpunk: "cyber",
  retro: "mechanical", y2k: "mechanical", risograph: "mechanical",
  xp: "workstation",
  myspace: "profile",
  ascii: "tidepool",
  orbital: "biosphere", aero: "biosphere",
};

/** The stage module of a scene part; "print" is the Default scene's pure-style environment. */
export function stageModuleOf(sceneId: string, part: string): StageModule | "print" | null {
  if (sceneId === "modern") return part === "environment" ? "print" : null;
  return Object.hasOwn(STAGE_OF, sceneId) ? STAGE_OF[sceneId] : null;
}

export const roomModuleOf = (skin: ThemeId): RoomModule => ROOM_OF[skin];

/** One lazy view per module, made on first use so an unused module is never fetched. */
function viewCache<K extends string, P extends object>(loaders: Record<K, Loader<P> | null>) {
  const views = new Map<K, ComponentType<P>>();
  return (key: K): ComponentType<P> | null => {
    const load = loaders[key];
    if (!load) return null;
    let view = views.get(key);
    if (!view) {
      view = lazyView(load);
      views.set(key, view);
    }
    return view;
  };
}

const stageView = viewCache(STAGE_LOADERS);
const roomView = viewCache(ROOM_LOADERS);

/** Whether every themed part of the scene can be drawn (the Default scene is pure style). */
export function stageBuilt(sceneId: string): boolean {
  if (sceneId === "modern") return true;
  const module = stageModuleOf(sceneId, "instrument");
  return module !== null && module !== "print" && STAGE_LOADERS[module] !== null;
}

/**
 * Steps of the Default scene's breathing halo a second. Its 9 s swell changes the glow by about one colour level and
 * moves its faint edge by at most two pixels in half a second, so two steps look as smooth as the display's rate;
 * each one repaints half the window with the sleeve and its blurred shadow over it.
 */
export const PRINT_BREATH_FPS = 2;

function PrintLight() {
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = root.current;
    return el ? stepAnimations(el, PRINT_BREATH_FPS) : undefined;
  }, []);
  return (
    <div ref={root} className="print-light" aria-hidden="true">
      <div className="print-halo" />
      <div className="print-stripe" />
    </div>
  );
}

export function StagePart(props: StageProps) {
  const module = stageModuleOf(props.scene.id, props.part);
  if (module === "print") return <PrintLight />;
  const View = module ? stageView(module) : null;
  return View ? <View {...props} /> : null;
}

export const roomBuilt = (skin: ThemeId): boolean => ROOM_LOADERS[roomModuleOf(skin)] !== null;

/** The skin's room, remounted when the skin changes; the fallback while the skin has none. */
export function ThemeRoom({ fallback, ...props }: RoomProps & { fallback: ReactNode }) {
  const View = roomView(roomModuleOf(props.skin));
  return View ? <View key={props.skin} {...props} /> : <>{fallback}</>;
}
