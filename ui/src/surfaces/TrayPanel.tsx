// The tray window's surface ("Quick Controls"): the playing track, transport,
// the Spotify volume with its presets, cycle and mute, and the window actions.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { ChevronRight, Pause, Play, Repeat2, Settings2, SkipBack, SkipForward, Volume2, VolumeX, X } from "lucide-react";
import { controller, VolumeSlider } from "../common/controller";
import type { ControllerStore } from "../common/controller/types";
import { useArtworkPalette, useSurface, useTrack, type SurfaceDeps } from "../common/media";
import { useTheme } from "../common/theme";
import { subscribe as subscribeChoices, choices as currentChoices, useChoices } from "../shell/choices";
import { focusNeighbour, nextCycleLevel, statusLine, trayEnabled, wrapFocus } from "./tray/controls";
import { MibbinImage } from "../common/mascot/MibbinImage";
import { useTrayMotion } from "./tray/motion";
import "./TrayPanel.css";

const EMPTY_ARTWORK = "/artwork/empty.svg";

export interface TrayPanelProps {
  store?: ControllerStore;
  deps?: Partial<SurfaceDeps>;
  /** Opens a browser window in a preview (window.open by default). */
  open?: (url: string, name: string) => unknown;
  reload?: () => void;
}

function Artwork({ source }: { source: string }) {
  // The artwork falls back to the empty picture once; if even that fails, a plain tile.
  const [failed, setFailed] = useState<{ source: string; empty: boolean } | null>(null);
  const mine = failed?.source === source ? failed : null;
  if (mine?.empty) return <span className="tray-artwork" role="img" aria-label="Album artwork" />;
  const shown = mine || source === EMPTY_ARTWORK ? EMPTY_ARTWORK : source;
  return (
    <img
      className="tray-artwork"
      src={shown}
      alt="Album artwork"
      draggable={false}
      onError={() => setFailed({ source, empty: shown === EMPTY_ARTWORK })}
    />
  );
}

export function TrayPanel({ store = controller, deps, open, reload = () => window.location.reload() }: TrayPanelProps) {
  const { state, track } = useTrack(store);
  const live = store.mode === "live";
  const surface = useSurface(undefined, undefined, { store, deps, label: "tray", open });
  const { active, error, send, windowAction } = surface;
  const { choices } = useChoices();
  const skin = useTheme();
  const colours = useArtworkPalette(track.artwork);
  const panel = useRef<HTMLElement>(null);
  const miniLink = useRef<HTMLButtonElement>(null);
  const errorLine = useRef<HTMLParagraphElement>(null);

  useEffect(() => { void store.initialize(); }, [store]);
  useTrayMotion(active);

  // The mini link leaves when the choice goes off: hand its focus on first.
  useEffect(() => subscribeChoices(() => {
    const link = miniLink.current;
    if (currentChoices().mini || !link || !panel.current || link.ownerDocument.activeElement !== link) return;
    focusNeighbour(panel.current, link)?.focus({ preventScroll: true });
  }), []);

  useEffect(() => {
    if (error) errorLine.current?.scrollIntoView?.({ block: "nearest" });
  }, [error]);

  // On the document, so Escape works before anything has focus.
  useEffect(() => {
    if (!active) return;
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.defaultPrevented) return;
      if (event.key === "Escape") {
        event.preventDefault();
        void windowAction("dismiss");
      } else if (event.key === "Tab" && panel.current && wrapFocus(panel.current, event.shiftKey)) {
        event.preventDefault();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [active, windowAction]);

  if (!active) {
    if (live) return null;
    return (
      <main className="tray-closed">
        <p>Quick controls closed</p>
        <button type="button" onClick={reload}>Open again</button>
      </main>
    );
  }

  const enabled = trayEnabled(state, store.mode);
  const next = nextCycleLevel(state);
  const muted = state.volume === 0;
  const style = (skin === "modern" ? { "--compact-accent": colours[0] } : {}) as CSSProperties;

  return (
    <section
      ref={panel}
      className="tray-panel"
      aria-label="Quick Controls"
      data-skin-surface=""
      data-skin-panel=""
      data-playing={state.playing ? "true" : "false"}
      style={style}
    >
      <header className="tray-header">
        <MibbinImage className="tray-mibbin" />
        <div className="tray-brand">
          <strong>Plinkard</strong>
          <small data-muted="">{statusLine(state, store.mode)}</small>
        </div>
        <button type="button" className="tray-close" aria-label="Close quick controls" title="Close quick controls"
          onClick={() => void windowAction("dismiss")}>
          <X size={16} aria-hidden="true" />
        </button>
      </header>

      <div className="tray-track">
        <div className="tray-art-wrap">
          <Artwork source={track.artwork || EMPTY_ARTWORK} />
        </div>
        <div className="tray-copy">
          <strong className="tray-title" title={track.title}>{track.title}</strong>
          <span className="tray-artist" data-muted="">{track.artist}</span>
        </div>
      </div>

      <div className="tray-transport" role="group" aria-label="Playback">
        <button type="button" data-skin-key="" aria-label="Previous track" title="Previous track"
          disabled={!enabled.previous} onClick={() => void send({ type: "previous" })}>
          <SkipBack size={20} aria-hidden="true" />
        </button>
        <button type="button" className="tray-play" data-skin-key="" data-play-key=""
          aria-label={state.playing ? "Pause playback" : "Play playback"}
          title={state.playing ? "Pause playback" : "Play playback"}
          disabled={!enabled.playPause} onClick={() => void send({ type: "playPause" })}>
          {state.playing ? <Pause size={22} aria-hidden="true" /> : <Play size={22} aria-hidden="true" />}
        </button>
        <button type="button" data-skin-key="" aria-label="Next track" title="Next track"
          disabled={!enabled.next} onClick={() => void send({ type: "next" })}>
          <SkipForward size={20} aria-hidden="true" />
        </button>
      </div>

      <div className="tray-volume">
        <Volume2 size={15} aria-hidden="true" />
        <VolumeSlider store={store} className="volume-slider tray-slider"
          label={live ? "Tray Spotify volume" : "Tray demo volume"} />
      </div>

      <div className="tray-presets" role="group" aria-label="Volume presets">
        {state.presets.slice(0, 4).map((level, index) => (
          <button key={index} type="button" data-skin-key="" disabled={!enabled.volumeKeys}
            data-current={state.volume === level ? "true" : undefined}
            onClick={() => void send({ type: "preset", index })}>
            <span data-muted="">{`Preset ${index + 1}`}</span>
            <strong>{`${level}%`}</strong>
          </button>
        ))}
      </div>

      <div className="tray-keys">
        <button type="button" className="tray-cycle" disabled={!enabled.volumeKeys} onClick={() => void send({ type: "cycle" })}>
          <Repeat2 size={16} aria-hidden="true" />
          <span className="tray-key-text">
            <span>Cycle volume</span>
            {next === null ? null : <small data-muted="">{`Next: ${next}%`}</small>}
          </span>
        </button>
        <button type="button" className="tray-mute" disabled={!enabled.volumeKeys}
          onClick={() => void send({ type: "action", action: "mute" })}>
          {muted ? <Volume2 size={16} aria-hidden="true" /> : <VolumeX size={16} aria-hidden="true" />}
          <span className="tray-key-text"><span>{muted ? "Restore audio" : "Mute Spotify"}</span></span>
        </button>
      </div>

      {choices.mini ? (
        <button ref={miniLink} type="button" className="tray-mini" onClick={() => void windowAction("mini")}>
          <span className="tray-key-text">
            <span>Open mini player</span>
            <small data-muted="">A small window for the music.</small>
          </span>
          <ChevronRight size={16} aria-hidden="true" />
        </button>
      ) : null}

      {error ? <p ref={errorLine} className="tray-error" role="alert">{error}</p> : null}

      <footer className="tray-footer">
        <button type="button" onClick={() => void windowAction("open")}>Open app</button>
        <button type="button" className="tray-settings" aria-label="Open controller settings" title="Open controller settings"
          onClick={() => void windowAction("settings")}>
          <Settings2 size={16} aria-hidden="true" />
        </button>
        <button type="button" className="tray-quit" onClick={() => void windowAction("quit")}>Quit</button>
      </footer>
    </section>
  );
}
