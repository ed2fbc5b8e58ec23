// A classic scene: the layout's parts on its grid (flow) or at their
// rectangles (free), re-laid out when the scene turns portrait or wide.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { controller } from "../../common/controller";
import { cssUrl } from "../../common/controller/checks";
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import { useTrackTransition } from "../../common/motion";
import { stepAnimations } from "../../common/motion/stepped";
import { drawsArtwork, type Preset } from "../../common/presets";
import { fontFamily, useFontLibrary, type Layout, type Rect, type ScenePart } from "../../common/layouts";
import { useSceneOrientation as useOrientation } from "../../common/stage";
import { gridStyle, gridTemplate } from "./grid";
import { useWindowHidden } from "../../common/render";
import { Visualizer } from "../../common/visualizer";
import { ReactiveBackdrop } from "../../common/backdrop";
import { ThemeFlow } from "../../common/fluid/ThemeFlow";
import { Artwork } from "./parts";
import { LayoutPlayback } from "./LayoutPlayback";
import { useVisualizerLook } from "./visualizerLook";

export interface ShownTrack { title: string; artist: string; album: string; artwork: string; unavailable: boolean }

function useClock(on: boolean): string {
  const read = () => new Date().toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
  const [time, setTime] = useState(read);
  useEffect(() => {
    if (!on) return;
    setTime(read());
    const id = setInterval(() => setTime(read()), 10_000);
    return () => clearInterval(id);
  }, [on]);
  return time;
}

export interface SceneProps {
  layout: Layout;
  track: ShownTrack;
  state: ControllerState;
  preset: Preset;
  store?: ControllerStore;
  /** Controls hidden and faded out: the transport is unmounted. */
  transport: boolean;
  suspended?: boolean;
}

const place = (rect: Rect): CSSProperties => ({
  position: "absolute", left: `${rect.x}%`, top: `${rect.y}%`, width: `${rect.width}%`, height: `${rect.height}%`,
});

/** The status dot bops while the music plays, stepped as the other decorations: each step is a repaint of its own,
 * and at the display's rate the dot alone cost a tenth of a core. */
function StatusDot() {
  const dot = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    const el = dot.current;
    return el ? stepAnimations(el) : undefined;
  }, []);
  return <span ref={dot} className="scene-dot" aria-hidden="true" />;
}

export function ClassicScene({ layout, track, state, preset, store = controller, transport, suspended = false }: SceneProps) {
  const ref = useRef<HTMLDivElement>(null);
  const orientation = useOrientation(ref);
  const d = layout.design;
  const live = store.mode === "live";
  const shown = useTrackTransition(track);
  const drawn = shown.track;
  const clock = useClock(d.showClock);
  const fonts = useFontLibrary();
  const ownFont = d.fontId && fonts.fonts.some((f) => f.id === d.fontId) ? `"${fontFamily(d.fontId)}", ` : "";
  // A look that draws the artwork pulses inside the cover when there is one,
  // else the visualizer part carries the artwork at its centre.
  const layers = layout.arrangement?.layers ?? {};
  const shownLayer = (part: ScenePart) => layers[part]?.hidden !== true;
  const halo = layout.showVisualizer && shownLayer("visualizer") && drawsArtwork(preset);
  const artwork = layout.showArtwork && shownLayer("artwork");
  const pulse = halo && artwork;
  const visualizer = layout.showVisualizer && shownLayer("visualizer") && !pulse;
  const playback = (layout.showControls || d.showProgress || d.showVolume) && shownLayer("playback");
  const copy = shownLayer("type");
  const order = layout.arrangement?.order ?? [];
  const free = d.layoutMode === "free";
  const look = useVisualizerLook(preset, layout.visualizerColor === "theme", ref);
  const hidden = useWindowHidden();
  const grid = gridStyle(gridTemplate({ layout: layout.layout, artwork, visualizer, portrait: orientation === "portrait", playback }));
  const at = (part: ScenePart, area: string): CSSProperties => (free
    ? { ...place(d.positions[orientation][part]), ...(order.includes(part) ? { zIndex: order.indexOf(part) + 1 } : {}) }
    : { gridArea: area });
  const captureOn = typeof state.capture === "object" && state.capture !== null && (state.capture as { active?: unknown }).active === true;

  const style = {
    "--text-scale": layout.textScale,
    "--art-scale": layout.artworkScale,
    "--scene-padding": `${d.padding}%`,
    "--scene-art-radius": `${d.artworkRadius}px`,
    "--scene-shadow": d.artworkShadow,
    "--scene-background-opacity": d.backgroundOpacity,
    "--scene-blur": `${d.backgroundBlur}px`,
    "--scene-shade": d.shade,
    "--scene-artwork": cssUrl(drawn.artwork) || "none",
    "--scene-accent": layout.visualizerColor === "theme" ? "var(--accent, #b7bcff)" : preset.color,
    "--track-half": `${shown.duration / 2}ms`,
    ...(ownFont ? { "--scene-font": `${ownFont}var(--sk-display, inherit)` } : {}),
    ...(free ? {} : grid),
  } as CSSProperties;

  const classes = ["player-scene", `scene-${layout.layout}`, `scene-font-${d.font}`, `scene-align-${d.alignment}`,
    `scene-background-${d.background}`, free ? "scene-free" : "", d.room && !artwork && layout.showVisualizer ? "scene-room" : ""]
    .filter(Boolean).join(" ");

  return (
    <div ref={ref} className={classes} style={style} data-orientation={orientation} data-track-phase={shown.phase}
      data-playing={state.playing ? "true" : "false"}
      data-track-style={shown.style}>
      <div className="scene-backdrop" aria-hidden="true" />
      <ThemeFlow surface="player" suspended={suspended || hidden} />
      <ReactiveBackdrop surface="fullscreen" store={store} atmosphere={d.atmosphere} suspended={suspended || hidden} />
      {artwork ? (
        <div className="scene-art" data-player-region="artwork" style={at("artwork", "art")}>
          {pulse ? (
            <div className="scene-pulse"><Visualizer preset={look} store={store} suspended={suspended || hidden} /></div>
          ) : <Artwork src={drawn.artwork} className="scene-cover" alt="Album artwork" />}
        </div>
      ) : null}
      {copy ? <div className="scene-copy" data-player-region="credits" style={at("type", "copy")}>
        {d.showStatus ? (
          <p className="scene-kicker">
            <StatusDot />
            <span>{live ? "SPOTIFY" : "PREVIEW"}</span>
            <span>{state.playing ? "Now playing" : "Paused"}</span>
          </p>
        ) : null}
        <h2 className="scene-title">{drawn.title}</h2>
        <p className="scene-artist">{drawn.artist}</p>
        {layout.showAlbum && drawn.album ? <p className="scene-album">{drawn.album}</p> : null}
        {d.showClock ? <p className="scene-clock">{clock}</p> : null}
      </div> : null}
      {visualizer ? (
        <div className="scene-visual" data-player-region="visualizer" style={{ ...at("visualizer", "visual"), opacity: d.visualizerOpacity }}>
          {layout.layout === "broadcast" ? (
            <p className="scene-signal">
              <span>FREQUENCY</span>
              <span>{live ? (captureOn ? "SIGNAL ACTIVE" : "NO SIGNAL") : "SIMULATED INPUT"}</span>
            </p>
          ) : null}
          <div className="scene-visualizer"><Visualizer preset={look} store={store} suspended={suspended || hidden} /></div>
        </div>
      ) : null}
      {playback ? (
        <div className="scene-playback" data-player-region="playback" style={at("playback", "playback")}>
          {transport ? (
            <LayoutPlayback layout={layout} state={state} store={store} />
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
