// The theme's small decoration between the page list and the sidebar's
// bottom block. Each drawing is 200 × 120; its pieces start their animation
// 0.71 s apart so they never move in step. The ASCII theme's cat can be petted.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { betweenMeterFramesHost } from "../../common/meters/between";
import { DECOR_FPS, stepAnimations, stepPulses } from "../../common/motion/stepped";
import { useTheme, type ThemeId } from "../../common/theme";
import { EditionArt, range, stillArt } from "../../common/art";
import { TraceGroup } from "../../pages/stage/deck/TraceMemory";
import { stripCanvas } from "./stripCanvas";
import { LAG_MS, PULSE_STRIP_FPS, STRIP_DRAWINGS, STRIP_PULSE } from "./stripDrawings";

export const CAT_FACES = ["( ^ ω ^ )", "( > ᴗ < )", "( ♥ . ♥ )"] as const;
export const CAT_CLEAR_MS = 1350;
const GLYPHS = ["*", "+", ".", ":"];

const lag = (i: number) => ({ "--i": i, animationDelay: `${((-LAG_MS / 1000) * i).toFixed(2)}s` }) as CSSProperties;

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

/** The edition art over a drawn strip, pictured once: each of the strip's steps repaints what lies under it. */
function StripArt({ skin }: { skin: ThemeId }) {
  const box = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => (box.current && canvas.current ? stillArt(box.current, canvas.current) : undefined), [skin]);
  return (
    <div ref={box} className="strip-art" aria-hidden="true">
      <EditionArt skin={skin} />
      <canvas ref={canvas} />
    </div>
  );
}

/** The strips still drawn in SVG. */
function drawing(theme: ThemeId): ReactNode {
  switch (theme) {
    case "cyberpunk":
      return <>
        <TraceGroup x={7} y={35} className="strip-line strip-trace"
          fallback={<path className="strip-line strip-trace" d="M0 60 H40 L50 30 L62 92 L74 44 L84 70 H120 L130 52 L140 66 H200" />} />
        {range(6).map((i) => <rect key={i} className="strip-dot strip-blink" x={12 + i * 34} y="104" width="14" height="3" style={lag(i)} />)}
      </>;
    default:
      return null;
  }
}

const PULSE_ONLY: ReadonlySet<ThemeId> = new Set<ThemeId>(["cyberpunk"]);

export function SidebarStrip({ paused }: { paused: boolean }) {
  const theme = useTheme();
  const root = useRef<HTMLDivElement>(null);
  const svg = useRef<SVGSVGElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const drawn = STRIP_DRAWINGS[theme];
  const pulsed = !drawn && PULSE_ONLY.has(theme);
  useEffect(() => {
    const el = root.current;
    if (!el || paused || drawn) return undefined;
    return pulsed ? stepPulses(el, STRIP_PULSE, LAG_MS, PULSE_STRIP_FPS)
      : stepAnimations(el, DECOR_FPS, betweenMeterFramesHost);
  }, [paused, theme, pulsed, drawn]);
  // Drawn before the page is painted, so a new theme never shows an empty strip.
  useLayoutEffect(() => {
    const [el, box, c] = [root.current, svg.current, canvas.current];
    if (!el || !box || !c || !drawn) return undefined;
    return stripCanvas(el, box, c, drawn, paused, { host: betweenMeterFramesHost });
  }, [paused, drawn]);
  return (
    <div ref={root} className="sidebar-strip" data-strip={theme} data-paused={paused ? "true" : undefined}
      data-pulsed={pulsed ? "" : undefined} data-drawn={drawn ? "" : undefined}>
      {theme === "ascii" ? <PetCat /> : (
        <>
          {(theme === "aero" || theme === "xp") && <StripArt skin={theme} />}
          {/* A drawn strip keeps its SVG empty, for the layout: the canvas takes its box. */}
          <svg ref={svg} viewBox="0 0 200 120" aria-hidden="true" focusable="false">{drawn ? null : drawing(theme)}</svg>
          {drawn && <canvas ref={canvas} className="strip-canvas" aria-hidden="true" />}
        </>
      )}
    </div>
  );
}
