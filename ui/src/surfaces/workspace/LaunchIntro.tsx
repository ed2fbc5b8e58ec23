// The launch intro card: asked of the shell once per page load, played over
// the workspace, and replayable from Settings.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import type { Bridge } from "../../shell/bridge";
import { motionAllowed, onReducedMotionChange, prefersReducedMotion } from "../../common/motion/allowed";
import { currentExperience, introColours, shufflePick, type IntroStyle } from "../../common/storage/experience";
import { holdInert } from "./inert";
import { EXPRESSIONS } from "../../pages/workspace/expressions";
import "./intro.css";

export type IntroState = "waiting" | "play" | "expand" | "done";
export type IntroScene = Exclude<IntroStyle, "shuffle">;

export const INTRO_TITLE = "Plinkard for Spotify";
export const LAST_SCENE_KEY = "last-intro-scene";
export const PLAY_MS = 6390;
export const LAUNCH_SPEED = 2.4;
export const EXPAND_MS = 610;
export const WAIT_MS = 7000;

let asked: Promise<boolean> | null = null;

/** The shell's answer to "launch_card", asked once per page load; preview answers `animate`. */
export function askLaunchCard(bridge: Bridge, live: boolean, animate: boolean): Promise<boolean> {
  asked ??= live
    ? bridge.invoke("launch_card", { animate }).then((v) => v === true, () => false)
    : Promise.resolve(animate);
  return asked;
}

/** Tests only: a fresh page load. */
export function resetLaunchCard(): void {
  asked = null;
}

function lastScene(): IntroScene | null {
  try {
    const v = window.localStorage.getItem(LAST_SCENE_KEY);
    return v === "mibbin" || v === "orbit" || v === "dj" ? v : null;
  } catch {
    return null;
  }
}

function chooseScene(): IntroScene {
  const scene = shufflePick(currentExperience().motion.introStyle ?? "shuffle", lastScene());
  try {
    window.localStorage.setItem(LAST_SCENE_KEY, scene);
  } catch {
    // the next launch may repeat the scene
  }
  return scene;
}

export interface LaunchIntroProps {
  bridge: Bridge;
  live: boolean;
  /** The application root, inert while the intro is not done. */
  app: () => HTMLElement | null;
}

export function LaunchIntro({ bridge, live, app }: LaunchIntroProps) {
  const [state, setState] = useState<IntroState>("waiting");
  const [scene, setScene] = useState<IntroScene>("mibbin");
  const [replay, setReplay] = useState(false);
  const clipped = useRef(false);
  const revealed = useRef(false);
  const returnFocus = useRef<Element | null>(null);
  const stateRef = useRef(state);
  stateRef.current = state;

  const reveal = (skip: boolean) => {
    if (clipped.current && !revealed.current) {
      revealed.current = true;
      bridge.invoke("launch_reveal", { skip }).catch(() => undefined);
    }
    setState(skip ? "done" : "expand");
  };

  // The answer of the shell decides whether the card plays.
  useEffect(() => {
    let gone = false;
    const animate = motionAllowed() && currentExperience().motion.intro !== false;
    const wait = setTimeout(() => {
      if (!gone && stateRef.current === "waiting") setState("done");
    }, WAIT_MS);
    void askLaunchCard(bridge, live, animate).then((play) => {
      if (gone || stateRef.current !== "waiting") return;
      clipped.current = live && play;
      if (!play) setState("done");
      else if (!motionAllowed()) reveal(true);
      else {
        setScene(chooseScene());
        setState("play");
      }
    });
    return () => {
      gone = true;
      clearTimeout(wait);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The root stays inert until the intro is done.
  useEffect(() => {
    if (state === "done") return undefined;
    return holdInert(app());
  }, [state === "done"]); // eslint-disable-line react-hooks/exhaustive-deps

  // Playing: the card's time, then the opening.
  useEffect(() => {
    if (state === "play") {
      const t = setTimeout(() => reveal(false), replay ? PLAY_MS : PLAY_MS / LAUNCH_SPEED);
      return () => clearTimeout(t);
    }
    if (state === "expand") {
      const t = setTimeout(() => setState("done"), EXPAND_MS);
      return () => clearTimeout(t);
    }
    if (state === "done" && returnFocus.current) {
      const el = returnFocus.current as HTMLElement;
      returnFocus.current = null;
      const doc = document;
      if (!doc.activeElement || doc.activeElement === doc.body) {
        if (el.isConnected && !(el as HTMLButtonElement).disabled) el.focus?.();
        else if (el.isConnected) doc.getElementById("intro-replay-state")?.focus();
      }
    }
    return undefined;
  }, [state]); // eslint-disable-line react-hooks/exhaustive-deps

  // Skipping: keys, a quit request, reduced motion.
  useEffect(() => {
    if (state !== "play") return undefined;
    if (prefersReducedMotion()) {
      reveal(true);
      return undefined;
    }
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" && e.key !== "Enter" && e.key !== " ") return;
      e.preventDefault();
      e.stopImmediatePropagation();
      reveal(true);
    };
    const skip = () => reveal(true);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("request-quit", skip);
    const stopReduced = onReducedMotionChange(() => {
      if (prefersReducedMotion()) reveal(true);
    });
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("request-quit", skip);
      stopReduced();
    };
  }, [state]); // eslint-disable-line react-hooks/exhaustive-deps

  // Replay from Settings.
  useEffect(() => {
    const onReplay = () => {
      if (!motionAllowed() || stateRef.current !== "done") return;
      returnFocus.current = document.activeElement;
      setScene(chooseScene());
      setReplay(true);
      setState("play");
    };
    window.addEventListener("preview-intro", onReplay);
    return () => window.removeEventListener("preview-intro", onReplay);
  }, []);

  if (state === "done" || state === "waiting") return null;
  return <IntroCard scene={scene} state={state} speed={replay ? 1 : LAUNCH_SPEED} clipped={clipped.current}
    onSkip={() => { if (stateRef.current === "play") reveal(true); }} />;
}

function IntroCard({ scene, state, speed, clipped, onSkip }: { scene: IntroScene; state: IntroState; speed: number;
  clipped: boolean; onSkip: () => void }) {
  const motion = currentExperience().motion;
  const colours = introColours(motion);
  const palette = motion.introPalette ?? "rose";
  const style = {
    "--intro-speed": speed,
    "--intro-a": colours[0], "--intro-b": colours[1], "--intro-c": colours[2], "--intro-d": colours[3],
  } as CSSProperties;
  const index = (i: number) => ({ "--i": i } as CSSProperties);
  return (
    <div className={`launch-intro intro-scene-${scene} intro-${state}${clipped ? " intro-clipped" : ""}`}
      data-palette={palette} style={style} onClick={onSkip}>
      <div className="intro-stage" role="status" aria-label={INTRO_TITLE}>
        <div className="intro-rays" aria-hidden="true">
          {Array.from({ length: 48 }, (_, i) => <span key={i} style={{ ...index(i), transform: `rotate(${i * 7.5}deg)` }} />)}
        </div>
        <div className="intro-stars" aria-hidden="true">
          {Array.from({ length: 38 }, (_, i) => (
            <span key={i} style={{ ...index(i), "--star-delay": `${2730 + ((193 * i) % 1800)}ms`,
              left: `${(i * 37) % 100}%`, top: `${(i * 53) % 100}%` } as CSSProperties} />
          ))}
        </div>
        {scene === "mibbin" && (
          <div className="intro-mibbin" aria-hidden="true">
            {Array.from({ length: 7 }, (_, s) => (
              <div className="intro-stream" key={s} style={index(s)}>
                {Array.from({ length: 18 }, (_, f) => <span key={f}>{EXPRESSIONS[(s * 18 + f) % EXPRESSIONS.length]}</span>)}
              </div>
            ))}
            <div className="intro-orbit">
              {Array.from({ length: 12 }, (_, f) => (
                <span key={f} style={{ transform: `rotate(${f * 30}deg) translateX(168px) rotate(${-f * 30}deg)` }}>
                  {EXPRESSIONS[f % EXPRESSIONS.length]}
                </span>
              ))}
            </div>
            {[0, 1, 2].map((i) => <span key={i} className="intro-echo" style={index(i)} />)}
            <span className="intro-mascot">ฅ(ᵔ꒳ᵔ)ฅ</span>
          </div>
        )}
        {scene === "orbit" && (
          <div className="intro-orbit-sky" aria-hidden="true">
            <span className="intro-orbit-ring" />
            <span className="intro-orbit-ring" />
            <span className="intro-flight"><span className="intro-mascot intro-flying">ᕕ( ᐛ )ᕗ</span></span>
          </div>
        )}
        {scene === "dj" && (
          <div className="intro-dj" aria-hidden="true">
            <pre className="intro-dj-figure">
              <span className="intro-dj-head">{"  ♪ (⌐■_■) ♪"}</span>{"\n"}
              <span className="intro-dj-deck">{" ┌─┴─────┴─┐\n │ ◉  ══  ◉ │\n └─────────┘"}</span>
            </pre>
            <div className="intro-notes">
              {["♪", "♫", "♪", "♬"].map((n, i) => <span key={i} style={index(i)}>{n}</span>)}
            </div>
            <div className="intro-speakers">
              {Array.from({ length: 35 }, (_, i) => <span key={i} style={index(i)} />)}
            </div>
          </div>
        )}
        <p className="intro-title" aria-hidden="true">
          {[...INTRO_TITLE].map((letter, i) => (
            <span key={i} style={{ "--letter-delay": `${3730 + 56 * i}ms` } as CSSProperties}>{letter === " " ? "\u00a0" : letter}</span>
          ))}
        </p>
        <div className="intro-meter" aria-hidden="true">
          {Array.from({ length: 29 }, (_, i) => <span key={i} style={{ "--i": i, "--bar-delay": `${4190 + 33 * i}ms` } as CSSProperties} />)}
        </div>
      </div>
    </div>
  );
}
