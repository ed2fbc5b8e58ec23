// Page and action transitions of the workspace. A route change animates the
// page's main element (with the skin's keyframes when effects are on); any
// other change runs inside a view transition.
import { currentExperience, type ExperienceSettings } from "../storage/experience";
import { motionAllowed } from "./allowed";

export type TransitionKind = "route" | "action" | (string & {});

const PLAIN_EASING = "cubic-bezier(.2,.75,.2,1)";
const REST: Keyframe = { opacity: 1, transform: "none" };

export interface SkinKeyframes { easing: string; frames: Keyframe[] }

/** The keyframe set of a skin, or null for the default look. */
export function skinKeyframes(skin: string | null, distance: number): SkinKeyframes | null {
  const s = Math.min(Number.isFinite(distance) ? distance : 0, 16);
  const px = (n: number) => `${n}px`;
  switch (skin) {
    case "retro":
      return { easing: "steps(4,end)", frames: [
        { opacity: 0.72, transform: `translateY(${px(s)})` },
        { opacity: 1, transform: "translateY(-1px)", offset: 0.75 }, REST] };
    case "anime":
      return { easing: "cubic-bezier(.16,.7,.2,1)", frames: [
        { opacity: 0.75, transform: `translate(${px(s)}, ${px(-s / 2)})` }, REST] };
    case "y2k":
      return { easing: "cubic-bezier(.17,.79,.3,1.1)", frames: [
        { opacity: 0.6, transform: `perspective(1200px) rotateY(${-s / 3}deg)` }, REST] };
    case "myspace":
      return { easing: "steps(5,end)", frames: [{ opacity: 0.72, transform: `translateY(${px(s / 2)})` }, REST] };
    case "orbital":
      return { easing: "cubic-bezier(.12,.65,.24,1)", frames: [
        { opacity: 0.55, transform: `translate(${px(s)}, ${px(-s / 2)})` }, REST] };
    case "ascii":
      return { easing: "steps(6,end)", frames: [{ opacity: 0.7, transform: `translateX(${px(s)})` }, REST] };
    case "cyberpunk":
      return { easing: "steps(4,end)", frames: [
        { opacity: 0.5, transform: `translateX(${px(s)})` },
        { opacity: 1, transform: "translateX(-2px)", offset: 0.72 }, REST] };
    case "risograph":
      return { easing: "cubic-bezier(.25,.8,.4,1.2)", frames: [{ opacity: 0.7, transform: `translateY(${px(-s)})` }, REST] };
    case "xp":
      return { easing: "steps(3,end)", frames: [
        { opacity: 0.5, transform: `translate(${px(s / 2)}, ${px(s / 2)})` }, REST] };
    case "aero":
      return { easing: "cubic-bezier(.16,.85,.35,1)", frames: [{ opacity: 0.48, transform: `scale(${1 - s / 620})` }, REST] };
    default:
      return null;
  }
}

/** The route animation for the current settings and document marks. */
export function routeAnimation(settings: ExperienceSettings, root: HTMLElement):
  { frames: Keyframe[]; duration: number; easing: string } {
  const { duration, distance } = settings.motion;
  const style = settings.motion.style ?? "slide";
  const skin = skinKeyframes(root.getAttribute("data-skin"), distance);
  if (skin && root.getAttribute("data-fx") !== "off" && style !== "fade" && distance > 0) {
    return { frames: skin.frames, duration: Math.min(duration, 260), easing: skin.easing };
  }
  const from = style === "fade" ? "none" : style === "zoom" ? "scale(0.985)" : `translateY(${distance}px)`;
  return { frames: [{ opacity: 0.25, transform: from }, REST], duration, easing: PLAIN_EASING };
}

const FRAMED_PAGES = new Set(["appearance", "volume", "hotkeys", "settings"]);

/** The workspace element, or its "main" child on the pages that frame their content. */
export function routeTarget(doc: Document = document): Element | null {
  const workspace = doc.querySelector("[data-workspace], .workspace");
  if (!workspace) return null;
  const page = workspace.getAttribute("data-page") ?? workspace.getAttribute("data-workspace");
  if (page && FRAMED_PAGES.has(page)) return workspace.querySelector(":scope > main") ?? workspace;
  return workspace;
}

interface ViewTransitionLike { finished: Promise<unknown>; skipTransition(): void }
type StartViewTransition = (update: () => void) => ViewTransitionLike;

export interface TransitionEnv {
  root?: HTMLElement;
  settings?: () => ExperienceSettings;
  allowed?: () => boolean;
  target?: () => Element | null;
}

let token = 0;
let runningView: ViewTransitionLike | null = null;
let runningAnimation: Animation | null = null;
// The change of a transition that was superseded before its update ran.
let unapplied: (() => void) | null = null;

/**
 * Runs the state change inside an animated transition. A newer transition
 * skips the running one; the skipped change is still applied, first.
 */
export function interfaceTransition(apply: () => void, kind: TransitionKind = "action",
  env: TransitionEnv = {}): Promise<void> {
  const root = env.root ?? document.documentElement;
  const settings = env.settings ?? currentExperience;
  const allowed = env.allowed ?? (() => motionAllowed(settings()));

  const earlier = unapplied;
  unapplied = null;
  try {
    runningView?.skipTransition();
  } catch {
    // already finished
  }
  runningView = null;
  runningAnimation?.cancel();
  runningAnimation = null;
  earlier?.();

  const mine = ++token;
  root.setAttribute("data-ui-transition", kind);
  if (kind === "route") root.setAttribute("data-route-transition", "true");
  const clear = () => {
    if (mine !== token) return;
    root.removeAttribute("data-ui-transition");
    root.removeAttribute("data-route-transition");
    root.style.removeProperty("--transition-player-inset");
  };

  if (kind === "route") {
    apply();
    clear();
    if (!allowed()) return Promise.resolve();
    const target = (env.target ?? (() => routeTarget(root.ownerDocument)))();
    if (!target || typeof (target as HTMLElement).animate !== "function") return Promise.resolve();
    const { frames, duration, easing } = routeAnimation(settings(), root);
    const animation = (target as HTMLElement).animate(frames, { duration, easing });
    runningAnimation = animation;
    return animation.finished.then(() => undefined, () => undefined).finally(() => {
      if (runningAnimation === animation) runningAnimation = null;
    });
  }

  const doc = root.ownerDocument as Document & { startViewTransition?: StartViewTransition };
  if (!allowed() || typeof doc.startViewTransition !== "function") {
    apply();
    clear();
    return Promise.resolve();
  }

  let applied = false;
  const applyOnce = () => {
    if (applied) return;
    applied = true;
    if (unapplied === applyOnce) unapplied = null;
    apply();
  };
  const measure = () => {
    const bar = doc.querySelector('.player-bar[data-visible="true"]');
    const view = doc.defaultView;
    if (!bar || !view) return;
    const inset = Math.max(0, view.innerHeight - bar.getBoundingClientRect().top);
    root.style.setProperty("--transition-player-inset", `${inset}px`);
  };
  measure();
  unapplied = applyOnce;
  try {
    const view = doc.startViewTransition.call(doc, () => {
      if (mine === token) applyOnce();
      measure();
    });
    runningView = view;
    return view.finished.then(() => undefined, () => undefined).finally(() => {
      if (runningView === view) runningView = null;
      if (unapplied === applyOnce) unapplied = null;
      clear();
    });
  } catch {
    applyOnce();
    clear();
    return Promise.resolve();
  }
}
