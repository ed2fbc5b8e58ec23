// The theme's small decoration between the page list and the sidebar's
// bottom block. Each drawing is 200 × 120; its pieces start their animation
// 0.71 s apart so they never move in step. The ASCII theme's cat can be petted.
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { betweenMeterFramesHost } from "../../common/meters/between";
import { DECOR_FPS, stepAnimations, stepPulses, type Pulse } from "../../common/motion/stepped";
import { useTheme, type ThemeId } from "../../common/theme";
import { EditionArt } from "../../common/art";
import { TraceGroup } from "../../pages/stage/deck/TraceMemory";

export const CAT_FACES = ["( ^ ω ^ )", "( > ᴗ < )", "( ♥ . ♥ )"] as const;
export const CAT_CLEAR_MS = 1350;
const GLYPHS = ["*", "+", ".", ":"];

/** How far each piece of a drawing runs ahead of the one before it. */
const LAG_MS = 710;
const lag = (i: number) => ({ "--i": i, animationDelay: `${((-LAG_MS / 1000) * i).toFixed(2)}s` }) as CSSProperties;
const range = (n: number) => Array.from({ length: n }, (_, i) => i);

function PetCat() {
  const [pets, setPets] = useState(0);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const pet = () => {
    setPets((n) => n + 1);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setPets(0), CAT_CLEAR_MS);
  };
  return (
    <div className="strip-ascii">
      <div className="strip-art" aria-hidden="true"><EditionArt skin="ascii" /></div>
      <button type="button" className="strip-cat" aria-label="Pet the sidebar cat" onClick={pet}>
        <span className="strip-cat-face" key={pets} data-petted={pets > 0 ? "" : undefined}>
          {pets > 0 ? CAT_FACES[(pets - 1) % CAT_FACES.length] : "( ˘ ω ˘ )"}
        </span>
      </button>
      <div className="strip-glyphs" aria-hidden="true">
        {range(12).map((i) => <span key={i} style={lag(i)}>{GLYPHS[i % 4]}</span>)}
      </div>
    </div>
  );
}

function drawing(theme: ThemeId): ReactNode {
  switch (theme) {
    case "y2k":
    case "orbital":
      return [-34, -7, 20].map((tilt, i) => (
        <g key={i} transform={`rotate(${tilt} 100 60)`}>
          <ellipse cx="100" cy="60" rx="47" ry="12.5" className="strip-line" />
          <circle r="3" className="strip-dot strip-orbit" style={{ ...lag(i), offsetPath: "path('M53 60 a47 12.5 0 1 0 94 0 a47 12.5 0 1 0 -94 0')" } as CSSProperties} />
        </g>
      ));
    case "cyberpunk":
      return <>
        <TraceGroup x={7} y={35} className="strip-line strip-trace"
          fallback={<path className="strip-line strip-trace" d="M0 60 H40 L50 30 L62 92 L74 44 L84 70 H120 L130 52 L140 66 H200" />} />
        {range(6).map((i) => <rect key={i} className="strip-dot strip-blink" x={12 + i * 34} y="104" width="14" height="3" style={lag(i)} />)}
      </>;
    case "anime":
      return <>
        {range(8).map((i) => <line key={`l${i}`} className="strip-line strip-speed" x1={-20 + i * 6} y1={10 + i * 13} x2={220} y2={10 + i * 13} style={lag(i)} />)}
        {range(10).map((i) => <circle key={`c${i}`} className="strip-dot strip-twinkle" cx={14 + i * 19} cy={20 + ((i * 37) % 80)} r="2.2" style={lag(i)} />)}
      </>;
    case "aero":
      return range(9).map((i) => <circle key={i} className="strip-bubble" cx={18 + i * 20} cy="118" r={3 + (i % 3) * 2} style={lag(i)} />);
    case "myspace":
      return range(12).map((i) => (
        <text key={i} className="strip-glyph strip-bob" x={8 + i * 16} y={60 + Math.sin(i / 1.9) * 26} style={lag(i)}>{i % 2 ? "★" : "♥"}</text>
      ));
    case "retro":
      return range(22).map((i) => <rect key={i} className="strip-key" x={4 + i * 8.8} y="44" width="7" height="32" rx="1.5" style={lag(i)} />);
    case "risograph":
      return <g className="strip-record">
        <circle cx="100" cy="60" r="50" className="strip-vinyl" />
        {[42, 34, 26].map((r) => <circle key={r} cx="100" cy="60" r={r} className="strip-line" />)}
        <circle cx="100" cy="60" r="14" className="strip-dot" />
      </g>;
    case "xp":
      return <>
        <line x1="10" y1="100" x2="190" y2="100" className="strip-line" />
        <line x1="10" y1="100" x2="190" y2="100" className="strip-dash" />
      </>;
    default:
      return range(10).map((i) => (
        <path key={i} className="strip-line strip-wave" style={lag(i)}
          d={`M0 ${24 + i * 8} C50 ${12 + i * 8} 70 ${36 + i * 8} 100 ${24 + i * 8} S150 ${12 + i * 8} 200 ${24 + i * 8}`} />
      ));
  }
}

/**
 * Steps a second of the strips that only pulse (3.2 s fades of thin lines and glyphs): fewer than the moving ones
 * need, and each step repaints the sidebar under the strip.
 */
export const PULSE_STRIP_FPS = 8;
const PULSE_ONLY: ReadonlySet<ThemeId> = new Set<ThemeId>(["modern", "cyberpunk", "myspace", "retro"]);
/** The pulse of those strips' pieces; the default theme's thin lines pulse dimmer. */
export const STRIP_PULSE: Pulse = { low: 0.35, high: 1, period: 3200 };
export const STRIP_PULSE_DIM: Pulse = { low: 0.28, high: 0.8, period: 3200 };

export function SidebarStrip({ paused }: { paused: boolean }) {
  const theme = useTheme();
  const root = useRef<HTMLDivElement>(null);
  const pulsed = PULSE_ONLY.has(theme);
  useEffect(() => {
    const el = root.current;
    if (!el || paused) return undefined;
    return pulsed ? stepPulses(el, theme === "modern" ? STRIP_PULSE_DIM : STRIP_PULSE, LAG_MS, PULSE_STRIP_FPS)
      : stepAnimations(el, DECOR_FPS, betweenMeterFramesHost);
  }, [paused, theme, pulsed]);
  return (
    <div ref={root} className="sidebar-strip" data-strip={theme} data-paused={paused ? "true" : undefined}
      data-pulsed={pulsed ? "" : undefined}>
      {theme === "ascii" ? <PetCat /> : (
        <>
          {(theme === "aero" || theme === "xp") && <div className="strip-art" aria-hidden="true"><EditionArt skin={theme} /></div>}
          <svg viewBox="0 0 200 120" aria-hidden="true" focusable="false">{drawing(theme)}</svg>
        </>
      )}
    </div>
  );
}
