// Reel geometry of the cassette and the wind animation its deck plays when
// it jumps: the tape moves from one spool to the other and both hubs turn,
// the emptier one faster.

/** Radius (drawing units) of the tape on a reel holding the fraction t: 19 empty, 45 full. */
export function reelRadius(t: number): number {
  const f = Number.isFinite(t) ? Math.min(1, Math.max(0, t)) : 0;
  return Math.sqrt(361 + 1664 * f);
}

/** How much faster the left (supply) hub turns than the right at position t. */
export function reelRatio(t: number): number {
  return reelRadius(1 - t) / reelRadius(t);
}

export interface WindParameters { degrees: number; duration: number }

/** A jump of delta seconds: signed hub degrees and milliseconds. */
export function windParameters(delta: number): WindParameters {
  const size = Math.sqrt(Math.abs(Number.isFinite(delta) ? delta : 0));
  return {
    degrees: Math.sign(delta || 0) * Math.min(1620, 80 + 74 * size),
    duration: Math.min(930, 205 + 38 * size),
  };
}

export const WIND_EASING = "cubic-bezier(.2,.08,.27,1)";
const SETTLE_MS = 20;

/** A hub's current rotation in degrees, from its own --rf-turn (kept by the wind) or 0. */
function turnOf(hub: HTMLElement): number {
  const v = Number.parseFloat(hub.style.getPropertyValue("--rf-turn"));
  return Number.isFinite(v) ? v : 0;
}

export interface WindRequest {
  /** The cassette (its tape window carries --rf-position; hubs are [data-hub="left" | "right"]). */
  element: HTMLElement;
  parameters: WindParameters;
  /** Tape fractions before and after. */
  from: number;
  to: number;
}

/** Plays a wind; the returned function cancels it (committing the final rotations). */
export function wind({ element, parameters, from, to }: WindRequest): () => void {
  const mid = (from + to) / 2;
  const hubs = [
    { el: element.querySelector<HTMLElement>("[data-hub='left']"), radius: reelRadius(1 - mid) },
    { el: element.querySelector<HTMLElement>("[data-hub='right']"), radius: reelRadius(mid) },
  ];
  const tape = element.querySelector<HTMLElement>(".rf-window") ?? element;
  const timing: KeyframeAnimationOptions = { duration: parameters.duration, easing: WIND_EASING, fill: "forwards" };
  element.setAttribute("data-winding", parameters.degrees < 0 ? "reverse" : "forward");
  const animations: Animation[] = [];
  const animate = (el: HTMLElement, frames: Keyframe[]) => {
    if (typeof el.animate === "function") animations.push(el.animate(frames, timing));
  };
  animate(tape, [{ "--rf-position": String(from) }, { "--rf-position": String(to) }] as Keyframe[]);
  const finals: [HTMLElement, number][] = [];
  for (const { el, radius } of hubs) {
    if (!el) continue;
    const start = turnOf(el);
    const end = start + (parameters.degrees * 30) / radius;
    finals.push([el, end]);
    animate(el, [{ transform: `rotate(${start}deg)` }, { transform: `rotate(${end}deg)` }]);
  }
  let done = false;
  const commit = () => {
    if (done) return;
    done = true;
    clearTimeout(timer);
    for (const [el, end] of finals) el.style.setProperty("--rf-turn", String(end % 360));
    for (const a of animations) a.cancel();
    element.removeAttribute("data-winding");
  };
  const timer = setTimeout(commit, parameters.duration + SETTLE_MS);
  return commit;
}
