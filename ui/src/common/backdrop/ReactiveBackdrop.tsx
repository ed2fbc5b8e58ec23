// "Player lighting": three soft lights behind a player that swell with the
// low, middle and high bands and cycle their colours on beats, or a compact
// water-ripple visualizer. Home, full-screen and mini players each mount one.
import { useEffect, useMemo, useRef, type CSSProperties } from "react";
import { controller } from "../controller";
import { useControllerValue } from "../controller/hooks";
import type { ControllerStore } from "../controller/types";
import { useArtworkPalette } from "../media";
import { animationGate, useMotionAllowed } from "../motion";
import type { Preset } from "../presets";
import { useWindowHidden } from "../render";
import { playerLightingOf, useExperience } from "../storage";
import { accentColours, themeStore, useFinish, useTheme } from "../theme";
import { Visualizer } from "../visualizer";
import {
  LightEngine, backdropActive, backdropColours, backdropStyle, lightingFor, lightsAtRest, waterLook, type Atmosphere,
  type BackdropSurface,
} from "./lighting";
import "./backdrop.css";

/** The current theme's accent colour as "#rrggbb". */
export function useThemeAccent(): string {
  const theme = useTheme();
  const finish = useFinish(theme);
  return accentColours(theme, finish, themeStore().artworkPalette()).accent;
}

/** How often the lights are shown between beats. */
export const SHOW_MS = 100;

export interface ReactiveBackdropProps {
  surface: BackdropSurface;
  /** "#rrggbb": the player's accent (default: the theme's). */
  accent?: string;
  /** A visualizer look for the water style (else the built-in water look). */
  room?: Preset;
  suspended?: boolean;
  /** The mini player's own switch. */
  enabled?: boolean;
  atmosphere?: Atmosphere;
  store?: ControllerStore;
}

export function ReactiveBackdrop({ surface, accent: given, room, suspended = false, enabled = false, atmosphere = "inherit",
  store = controller }: ReactiveBackdropProps) {
  const themeAccent = useThemeAccent();
  const accent = given && /^#[0-9a-f]{6}$/i.test(given) ? given : themeAccent;
  const [settings] = useExperience();
  const lighting = lightingFor(surface, playerLightingOf(settings));
  const artwork = useArtworkPalette(useControllerValue(store, (s) => s.artwork));
  const motion = useMotionAllowed();
  const hidden = useWindowHidden();
  const style = backdropStyle(lighting, atmosphere);
  const active = backdropActive(surface, lighting, atmosphere, enabled);
  const palette = useMemo(() => backdropColours(lighting, accent, artwork), [lighting, accent, artwork]);
  const ref = useRef<HTMLDivElement>(null);
  const live = useRef({ lighting, palette, store, style });
  live.current = { lighting, palette, store, style };
  const running = active && motion && !suspended && !hidden;

  useEffect(() => {
    const el = ref.current;
    if (!el || !running) return;
    const engine = new LightEngine();
    const paint = () => {
      const { levels, phase, colours, reaction } = engine.state;
      el.style.setProperty("--light-low", levels[0].toFixed(3));
      el.style.setProperty("--light-mid", levels[1].toFixed(3));
      el.style.setProperty("--light-high", levels[2].toFixed(3));
      el.style.setProperty("--light-beat", (reaction?.pulse ?? 0).toFixed(3));
      el.style.setProperty("--light-phase", `${phase.toFixed(2)}deg`);
      colours.forEach((c, i) => el.style.setProperty(`--lighting-${"abc"[i]}`, c));
      el.dataset.energy = ((levels[0] + levels[1] + levels[2]) / 3).toFixed(3);
      el.dataset.beats = String(reaction?.count ?? 0);
      el.dataset.palette = colours.join(",");
    };
    const start = () => {
      engine.reset();
      el.dataset.reactive = "true";
      el.dataset.energy = "0.000";
      let last: number | null = null;
      let shownAt = Number.NEGATIVE_INFINITY;
      let beats = 0;
      let colours: string | undefined;
      let timer: ReturnType<typeof setTimeout> | null = null;
      // The steps run on a timer and ask for no animation frames: only a written change makes the page render.
      const step = () => {
        timer = null;
        const now = performance.now();
        const { lighting: l, palette: p, store: s, style: st } = live.current;
        const every = st === "water" ? 16 : 50;
        const dt = last === null ? every : now - last;
        last = now;
        const frame = s.frame(now);
        engine.step(frame.bands, frame.timestamp, now, dt, l, st === "water", p);
        const beat = (engine.state.reaction?.count ?? 0) !== beats;
        // The soft lights are shown a few times a second, and at once on a beat: each showing repaints the whole
        // scene behind the player, and between two of them the eye cannot tell the steps apart.
        if (beat || now - shownAt >= SHOW_MS) {
          shownAt = now;
          beats = engine.state.reaction?.count ?? 0;
          paint();
        }
        const shown = engine.state.colours.join(",");
        const fading = shown !== colours;
        colours = shown;
        // The music paused, the lights down and their colours settled: they go out, and nothing runs until the
        // store changes.
        if (s.snapshot().playing || fading || !lightsAtRest(engine.state)) timer = setTimeout(step, every);
        else {
          engine.reset();
          paint();
        }
      };
      const wake = () => { if (timer === null) timer = setTimeout(step, 0); };
      wake();
      const stopStore = live.current.store.subscribe(wake);
      return () => {
        if (timer !== null) clearTimeout(timer);
        timer = null;
        stopStore();
        el.dataset.reactive = "false";
      };
    };
    return animationGate(start);
  }, [running]);

  if (!active) return null;
  const water = style === "water";
  const css = {
    "--lighting-strength": String(lighting.strength),
    "--lighting-a": palette[0], "--lighting-b": palette[1], "--lighting-c": palette[2],
    "--light-low": "0", "--light-mid": "0", "--light-high": "0", "--light-beat": "0", "--light-phase": "0deg",
  } as CSSProperties;
  return (
    <div ref={ref} className={`reactive-backdrop lighting-${style}`} data-surface={surface} data-reactive="false" data-energy="0.000"
      data-beats="0" data-palette={palette.join(",")} aria-hidden="true" style={css}>
      <span className="backdrop-light light-a" />
      <span className="backdrop-light light-b" />
      <span className="backdrop-light light-c" />
      {water ? (
        <div className="backdrop-water">
          <Visualizer preset={waterLook(lighting, accent, artwork, room)} store={store} compact={surface === "mini"}
            paused={!motion} suspended={suspended || hidden} />
        </div>
      ) : null}
    </div>
  );
}
