// The risograph skin's record console: a spinning record with the cover on
// its label, a tonearm that pauses, resumes and cues playback, a stylus
// light, a hand grip that turns the record for show and a status card.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type PointerEvent as RPointerEvent } from "react";
import { controller } from "../../../common/controller";
import { safeArtwork } from "../../../common/controller/checks";
import type { ControllerStore } from "../../../common/controller/types";
import { EMPTY_ARTWORK } from "../../../common/media/pictures";
import { betweenMeterFrames } from "../../../common/meters/between";
import { useCoverExchangeContext } from "../../../common/media/cover";
import { HeldBox } from "../../../common/render";
import { shortestAngle } from "../deck/jog";
import type { JacketProps } from "../registry";
import { CENTRE, PIVOT, STYLUS, armAngle, grooveRadius, stylusAt } from "./tonearm";
import { useShownBetweenMeterFrames, useStillFollow } from "./armFollow";
import { SpinClock, stepAt } from "./spin";
import { useCue } from "./useCue";
import { useRecordSteps } from "./useRecordSteps";
import "./turntable.css";

export interface TurntableProps {
  title: string;
  artist: string;
  artwork: string;
  playing: boolean;
  interactive?: boolean;
  followArm?: boolean;
  store?: ControllerStore;
  className?: string;
}

export const ARM_DESCRIPTION = "Return to the dashed groove to resume. Drag beyond it to cue. Shift-drag horizontally for fine control. Arrow keys adjust by five seconds, Shift by one. Home and End select track limits. Escape cancels. Enter lowers or lifts the arm. P parks the arm.";
const SPIN_UP = 290;
const SPIN_DOWN = 195;
/** A step's frame is asked for this long before the step is due: the display's next frame lands about then. */
const STEP_WAKE_MS = 12;
const MINT = "#a2f2dc";
const AMBER = "#ffca69";

/** The rotor's spin animation, when the engine exposes it. */
const spinOf = (el: HTMLElement | null): Animation | null =>
  (el && typeof el.getAnimations === "function" ? el.getAnimations()[0] : undefined) ?? null;

/** The spin's animation length (a turn, ms): the style sheet's --vinyl-speed. */
const periodOf = (spin: Animation): number => Number(spin.effect?.getComputedTiming().duration) || 1800;

/**
 * The spin's rate eases up when playing starts and down when it stops; 0 while held by hand. With `eased` the page
 * holds the spin's animation and shows each of its steps itself, in a display frame no meter paints in: a step in a
 * meter's frame would repaint the whole page between the record and the meter. A record at rest asks for nothing.
 */
function useSpinRate(rotor: React.RefObject<HTMLDivElement | null>, spinning: boolean, held: boolean, eased: boolean,
  restarts: number, onStep: (step: number) => boolean, sync: React.RefObject<() => void>) {
  const rate = useRef(spinning ? 1 : 0);
  const clock = useRef<SpinClock | null>(null);
  const driven = useRef<Animation | null>(null);
  useLayoutEffect(() => {
    const spin = spinOf(rotor.current);
    if (!spin) return;
    if (!eased) {
      clock.current = null;
      driven.current = null;
      rate.current = spinning ? 1 : 0;
      spin.playbackRate = 1;
      if (spinning && spin.playState === "paused") spin.play();
      return;
    }
    const start = performance.now();
    // Motion turned back on brings a new animation, from the unturned record the page showed meanwhile.
    const restored = driven.current !== null && driven.current !== spin;
    if (restored) clock.current = null;
    driven.current = spin;
    const c = (clock.current ??= new SpinClock(Number(spin.currentTime) || 0, rate.current, start));
    if (held) c.ease(start, 0, 0);
    else c.ease(start, spinning ? 1 : 0, spinning ? SPIN_UP : SPIN_DOWN);
    spin.pause();
    let waiting: (() => void) | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const request = () => { waiting ??= betweenMeterFrames(() => { waiting = null; show(performance.now()); }); };
    let shown = stepAt(Number(spin.currentTime) || 0, periodOf(spin));
    const next = (now: number) => {
      rate.current = c.rateAt(now);
      // Easing, the rate changes at every frame; settled, the next step is a known time away.
      const wait = c.easing(now) ? 0 : c.untilStep(now, periodOf(spin));
      if (wait === Number.POSITIVE_INFINITY) return;
      if (wait <= STEP_WAKE_MS) request();
      else timer = setTimeout(request, wait - STEP_WAKE_MS);
    };
    const show = (now: number) => {
      // Motion turned off takes the animation away: it must not be brought back.
      if (spin.playState === "idle") return;
      const time = c.at(now);
      const step = stepAt(time, periodOf(spin));
      if (step !== shown) {
        shown = step;
        // A step shown from its picture leaves the hidden rotor where it is (moved, it would be restyled and
        // repainted for nothing); it is put at the spin's time when the live record shows again.
        if (!onStep(step)) spin.currentTime = time;
      }
      next(now);
    };
    sync.current = () => { if (spin.playState !== "idle") spin.currentTime = c.at(performance.now()); };
    if (restored) onStep(shown);
    next(start);
    return () => {
      waiting?.();
      clearTimeout(timer);
    };
  }, [rotor, spinning, held, eased, restarts, onStep, sync]);
  return rate;
}

/** The hand grip: a drag beyond 8 px of the centre turns the record by the angle swept. */
function useHandTurn(enabled: boolean) {
  const [angle, setAngle] = useState(0);
  const [held, setHeld] = useState(false);
  const drag = useRef<{ id: number; start: number; last: number | null; cx: number; cy: number } | null>(null);
  const end = (restore: boolean) => {
    const d = drag.current;
    drag.current = null;
    if (d && restore) setAngle(d.start);
    setHeld(false);
  };
  useEffect(() => {
    const blur = () => { if (drag.current) end(true); };
    window.addEventListener("blur", blur);
    return () => window.removeEventListener("blur", blur);
  }, []);
  const pointerAngle = (d: { cx: number; cy: number }, x: number, y: number) =>
    Math.hypot(x - d.cx, y - d.cy) > 8 ? Math.atan2(y - d.cy, x - d.cx) : null;
  return {
    angle, held,
    bind: {
      onPointerDown(e: RPointerEvent<HTMLDivElement>) {
        if (!enabled || e.button !== 0) return;
        const r = e.currentTarget.getBoundingClientRect();
        const d = { id: e.pointerId, start: angle, last: null as number | null, cx: r.left + r.width / 2, cy: r.top + r.height / 2 };
        d.last = pointerAngle(d, e.clientX, e.clientY);
        drag.current = d;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        setHeld(true);
      },
      onPointerMove(e: RPointerEvent<HTMLDivElement>) {
        const d = drag.current;
        if (!d || d.id !== e.pointerId) return;
        const now = pointerAngle(d, e.clientX, e.clientY);
        if (now !== null && d.last !== null) setAngle((a) => a + (shortestAngle(d.last, now) * 180) / Math.PI);
        d.last = now;
      },
      onPointerUp: () => end(false),
      onPointerCancel: () => end(true),
      onKeyDown(e: KeyboardEvent<HTMLDivElement>) {
        if (!enabled) return;
        if (e.key === "Escape" && drag.current) { e.preventDefault(); e.stopPropagation(); end(true); return; }
        const by = e.key === "ArrowLeft" || e.key === "ArrowDown" ? -15 : e.key === "ArrowRight" || e.key === "ArrowUp" ? 15 : null;
        if (e.key === "Home") setAngle(0);
        else if (by !== null) setAngle((a) => a + by);
        else return;
        e.preventDefault();
      },
    },
  };
}

const at = (x: number, y: number): CSSProperties => ({ left: `${(x / 368) * 100}%`, top: `${(y / 250) * 100}%` });

function Record({ artwork, className, style, rotor }: { artwork: string; className: string; style?: CSSProperties; rotor?: React.Ref<HTMLDivElement> }) {
  return (
    <div className={className} style={style}>
      <div ref={rotor} className="record-rotor">
        <div className="record-vinyl">
          <span className="record-label"><img src={safeArtwork(artwork) || EMPTY_ARTWORK} alt="" draggable={false}
            onError={(e) => { if (e.currentTarget.getAttribute("src") !== EMPTY_ARTWORK) e.currentTarget.setAttribute("src", EMPTY_ARTWORK); }} /></span>
        </div>
      </div>
    </div>
  );
}

export function Turntable({ title, artist, artwork, playing, interactive = false, followArm = false, store = controller, className }: TurntableProps) {
  const tt = useCue(store, interactive);
  const { cue, duration } = tt;
  // The position's follow (arm, pitch knob, time) steps between the meter's frames; a cue shows at once.
  const progress = useShownBetweenMeterFrames(tt.progress, cue !== null);
  const hint = useShownBetweenMeterFrames(tt.hint, cue !== null);
  const exchange = useCoverExchangeContext();
  const rotor = useRef<HTMLDivElement>(null);
  const svg = useRef<SVGSVGElement>(null);
  const arm = useRef<SVGGElement>(null);
  const hand = useHandTurn(interactive);
  const [light, setLight] = useState(false);
  const spinning = playing && !hand.held;
  const [eased, setEased] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const stepNow = () => {
    const spin = spinOf(rotor.current);
    return spin && spin.playState !== "idle" ? stepAt(Number(spin.currentTime) || 0, periodOf(spin)) : null;
  };
  // Shown from pictures only as the console steps it, untouched by hand and not being exchanged.
  const syncSpin = useRef<() => void>(() => undefined);
  const showStep = useRecordSteps(root, eased && !hand.held && hand.angle % 360 === 0 && !exchange, artwork, stepNow,
    () => syncSpin.current());
  // The spin's animation is taken away while motion is off and a new one comes with it: each is driven anew.
  const [restarts, setRestarts] = useState(0);
  useEffect(() => {
    const el = rotor.current;
    if (!el) return undefined;
    let seen = spinOf(el);
    const started = (e: AnimationEvent) => {
      const spin = e.target === el ? spinOf(el) : null;
      if (!spin || spin === seen) return;
      seen = spin;
      setRestarts((n) => n + 1);
    };
    el.addEventListener("animationstart", started);
    return () => el.removeEventListener("animationstart", started);
  }, []);
  const rate = useSpinRate(rotor, playing, hand.held, interactive, restarts, showStep, syncSpin);
  useLayoutEffect(() => setEased(interactive && spinOf(rotor.current) !== null), [interactive, restarts]);
  const [coast, setCoast] = useState<{ from: number; to: number } | null>(null);

  // The outgoing record keeps turning from where it was while it leaves.
  useLayoutEffect(() => {
    if (!exchange) { setCoast(null); return; }
    const spin = spinOf(rotor.current);
    const period = spin ? periodOf(spin) : 1800;
    const from = spin ? ((Number(spin.currentTime) || 0) / period) * 360 % 360 : 0;
    setCoast({ from, to: from + (360 * 145 * rate.current) / period });
  }, [exchange?.cover]); // eslint-disable-line react-hooks/exhaustive-deps

  const follows = interactive || followArm;
  const armDeg = cue ? cue.angle : !follows || (tt.parked && !playing) ? 0 : armAngle(progress);
  const percent = Math.round((cue?.target !== null && cue?.target !== undefined && duration > 0 ? cue.target / duration : progress) * 100);
  const heldProgress = cue ? (duration > 0 ? cue.seconds / duration : 0) : progress;
  const showMemory = interactive && (cue !== null || !tt.state.playing);
  const interacting = cue !== null;
  const scale = () => (svg.current ? svg.current.getBoundingClientRect().width / 368 : 1);
  useStillFollow(arm, armDeg, cue === null, scale);

  const armDown = (e: RPointerEvent<SVGGElement>) => {
    if (!interactive || e.button !== 0) return;
    e.preventDefault();
    if (tt.start({ pointer: e.pointerId, x: e.clientX, y: e.clientY, fine: e.shiftKey })) {
      (e.currentTarget as Element).setPointerCapture?.(e.pointerId);
    }
  };
  const armKey = (e: KeyboardEvent<SVGGElement>) => {
    if (!interactive) return;
    const small = e.shiftKey ? 1 : 5;
    switch (e.key) {
      case "ArrowRight": case "ArrowUp": tt.step((b) => b + small); break;
      case "ArrowLeft": case "ArrowDown": tt.step((b) => b - small); break;
      case "Home": tt.step(() => 0); break;
      case "End": tt.step((_, d) => d - 1); break;
      case "Enter": case " ":
        if (e.repeat) break;
        if (!cue) tt.start({ pointer: null, x: 0, y: 0, fine: false });
        void tt.release();
        break;
      case "p": case "P": if (!e.repeat) tt.park(); break;
      case "Escape": if (!cue) return; e.stopPropagation(); tt.cancel(); break;
      default: return;
    }
    e.preventDefault();
  };
  const lever = () => {
    if (tt.start({ pointer: null, x: 0, y: 0, fine: false })) void tt.release();
  };
  const slipStatus = playing ? "On air" : interactive && tt.parked && !interacting ? "Parked" : "Standby";
  const stylus = stylusAt(armDeg);

  return (
    <div ref={root} className={`record-console${className ? ` ${className}` : ""}`} data-spinning={spinning ? "true" : "false"}
      data-cue={interactive ? "true" : "false"} data-lifted={cue ? "true" : "false"} data-drag={cue?.pointer != null ? "true" : "false"}
      data-exchanging={exchange ? "true" : undefined} data-eased={eased ? "true" : undefined}
      aria-hidden={interactive ? undefined : true}>
      <div className="record-deck">
        {/* What lies under the record, pictured with its steps: a step then repaints a copy of it, not the
            deck's and platter's gradients and shadows. */}
        {eased ? <canvas className="record-under" aria-hidden="true" /> : null}
        <div className="record-platter" style={at(CENTRE.x, CENTRE.y)}>
          <div className="record-hand" style={{ transform: `rotate(${hand.angle}deg)` }}>
            <Record artwork={artwork} className="record-disc" rotor={rotor} />
          </div>
          {exchange && coast ? (
            <Record artwork={exchange.cover} className="record-disc record-outgoing"
              style={{ "--lift-from": `${coast.from}deg`, "--lift-to": `${coast.to}deg` } as CSSProperties} />
          ) : null}
          <div className="record-grip" role="slider" aria-label="Turn record by hand, visual only" tabIndex={interactive ? 0 : -1}
            aria-valuemin={0} aria-valuemax={360} aria-valuenow={Math.round(((hand.angle % 360) + 360) % 360)} {...hand.bind} />
        </div>
        {/* Laid on the deck, off the platter's translation: its pixels are copied one to one. */}
        {eased ? <canvas className="record-steps" aria-hidden="true" /> : null}
        <svg ref={svg} className="record-hardware" viewBox="0 0 368 250" aria-hidden={interactive ? undefined : true}>
          <circle cx={PIVOT.x} cy={PIVOT.y} r="20" className="arm-base" />
          <circle cx={PIVOT.x} cy={PIVOT.y} r="11" className="arm-base-top" />
          <rect x="330" y="110" width="12" height="86" rx="6" className="pitch-rail" />
          <rect x="328" y={150 - (progress - 0.5) * 20} width="16" height="9" rx="2" className="pitch-knob" />
          {light ? (
            <g className="stylus-light">
              <path d={`M ${PIVOT.x} ${PIVOT.y} L ${stylus.x - 14} ${stylus.y + 4} L ${stylus.x + 14} ${stylus.y - 4} Z`} className="light-cone" />
              <circle cx={CENTRE.x} cy={CENTRE.y} r={grooveRadius(progress)} className="light-ring" />
              {Array.from({ length: 11 }, (_, i) => {
                const r = grooveRadius(i / 10);
                return <line key={i} x1={CENTRE.x + r} y1={CENTRE.y - 3} x2={CENTRE.x + r} y2={CENTRE.y + 3} className="light-tick" />;
              })}
            </g>
          ) : null}
          {showMemory ? (
            <g className="memory-ring" data-locked={cue?.locked ? "true" : undefined}>
              <circle cx={CENTRE.x} cy={CENTRE.y} r={grooveRadius(heldProgress)} fill="none" stroke={MINT}
                strokeWidth={cue?.locked ? 3.2 : 1.6} strokeDasharray={cue?.locked ? undefined : "4 4"} />
              <circle cx={CENTRE.x + grooveRadius(heldProgress)} cy={CENTRE.y} r="3" fill={MINT} />
            </g>
          ) : null}
          {cue?.target != null && duration > 0 ? (
            <circle className="cue-ring" cx={CENTRE.x} cy={CENTRE.y} r={grooveRadius(cue.target / duration)} fill="none" stroke={AMBER} strokeWidth="2" />
          ) : null}
          <g ref={arm} className="tonearm" style={{ transform: `rotate(${armDeg}deg)`, transformOrigin: `${PIVOT.x}px ${PIVOT.y}px` }}
            role={interactive ? "slider" : undefined} tabIndex={interactive ? 0 : undefined} aria-label="Tonearm"
            aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}
            aria-valuetext={interacting ? hint : `${percent}%`} aria-description={ARM_DESCRIPTION}
            aria-disabled={!tt.playable || undefined}
            onPointerDown={armDown} onPointerMove={(e) => tt.move(e.clientX, e.clientY, scale())}
            onPointerUp={(e) => { if (cue?.pointer === e.pointerId) void tt.release(); }}
            onPointerCancel={() => tt.cancel()} onKeyDown={armKey}
            onBlur={() => { if (cue && cue.pointer === null && !cue.releasing) tt.cancel(); }}>
            <line x1={PIVOT.x} y1={PIVOT.y} x2={PIVOT.x - STYLUS.x + 4} y2={PIVOT.y + STYLUS.y - 22} className="arm-tube" />
            <line x1={PIVOT.x} y1={PIVOT.y} x2={PIVOT.x + 2} y2={PIVOT.y - 30} className="arm-tail" />
            <rect x={PIVOT.x - 6} y={PIVOT.y - 44} width="14" height="16" rx="3" className="arm-weight" />
            {/* Remounted at each needle drop so that its landing plays again. */}
            <g key={tt.drops} className="arm-stylus" data-drop={tt.drops > 0 ? "true" : undefined}>
              <rect x={PIVOT.x - STYLUS.x - 6} y={PIVOT.y + STYLUS.y - 24} width="13" height="26" rx="2.5" className="arm-head"
                transform={`rotate(-44 ${PIVOT.x - STYLUS.x} ${PIVOT.y + STYLUS.y})`} />
            </g>
            {/* A wide invisible stroke so the arm is easy to take hold of. */}
            <line x1={PIVOT.x} y1={PIVOT.y} x2={PIVOT.x - STYLUS.x} y2={PIVOT.y + STYLUS.y} className="arm-hit" />
          </g>
        </svg>
        {interactive ? (
          <div className="record-keys">
            <button type="button" className="stylus-light-key" aria-label="Raise stylus light and illuminate current groove"
              aria-pressed={light} onClick={() => setLight(!light)}>✦</button>
            <button type="button" className="record-lever" aria-label={tt.state.playing ? "Lift needle and pause" : "Lower needle and play"}
              disabled={!tt.playable || interacting} onClick={lever}>{tt.state.playing ? "Lift" : "Lower"}</button>
          </div>
        ) : null}
      </div>
      <div className="record-slip">
        <span className="slip-status">{slipStatus}</span>
        <strong className="slip-title">{title || "No track"}</strong>
        <span className="slip-artist">{artist}</span>
        {/* Held: the time changing each second lays out and repaints only the hint. */}
        <HeldBox>{(ref) => <span ref={ref} className="slip-hint">{interactive ? hint : "33 ⅓ \u00a0 / \u00a0 LP"}</span>}</HeldBox>
      </div>
    </div>
  );
}

/** The jacket chooser's view: interactive only while the shown track is the playing one. */
export function TurntableView({ track, playing, interactive, className }: JacketProps) {
  return <Turntable title={track.title} artist={track.artist} artwork={track.artwork} playing={playing} interactive={interactive} className={className} />;
}

export default TurntableView;
