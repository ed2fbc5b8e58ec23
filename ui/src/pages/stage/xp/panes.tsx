// What each desktop window holds.
import { Activity, BookOpen, Disc3, Fan, Image, ListMusic, Paintbrush, Timer, Waves, type LucideIcon } from "lucide-react";
import { useState, type RefObject } from "react";
import type { ControllerStore } from "../../../common/controller/types";
import { EMPTY_ARTWORK } from "../../../common/media/pictures";
import { lazyView } from "../../../shell/lazyView";
import { SignalWindow } from "./SignalWindow";
import { beatLight, bpm, tap, type Taps } from "./tempo";
import type { Wallpaper } from "./wallpaper";
import type { Song } from "./windows";
import type { WindowId } from "./xpPaper";

export const PANE_ICONS: Readonly<Record<WindowId, LucideIcon>> = Object.freeze({
  album: Disc3, scope: Waves, pulse: Activity, session: ListMusic, tap: Timer,
  wall: Image, paint: Paintbrush, game: Fan, memo: BookOpen,
});

export const EMPTY_LOG = "Played songs appear here until you leave the desktop.";

export interface ToyProps { store: ControllerStore; wallpaper: Wallpaper }

const WallpaperTool = lazyView<ToyProps>(() => import("./xpToys").then((m) => m.Wallpaper));
const IconPaintTool = lazyView<ToyProps>(() => import("./xpToys").then((m) => m.IconPaint));
const PinwheelTool = lazyView<ToyProps>(() => import("./xpToys").then((m) => m.Pinwheel));
const SongbookTool = lazyView<ToyProps>(() => import("./xpToys").then((m) => m.Songbook));

interface Props {
  id: WindowId;
  track: { title: string; artist: string; album: string; artwork: string };
  log: readonly Song[];
  clearLog(): void;
  open(id: WindowId): void;
  store: ControllerStore;
  /** The pane is hidden behind others or being resized: its canvas rests. */
  covered: boolean;
  suspended: boolean;
  desk: RefObject<HTMLElement | null>;
  wallpaper: Wallpaper;
}

export function PaneBody(props: Props) {
  const { id, track, store, wallpaper } = props;
  switch (id) {
    case "album": return <AlbumPane track={track} />;
    case "scope": case "pulse":
      return <SignalWindow tool={id === "scope" ? "garden" : "pulse"} store={store} covered={props.covered}
        suspended={props.suspended} desk={props.desk} />;
    case "session": return <SessionPane log={props.log} clear={props.clearLog} open={props.open} />;
    case "tap": return <TapTempo />;
    case "wall": return <WallpaperTool store={store} wallpaper={wallpaper} />;
    case "paint": return <IconPaintTool store={store} wallpaper={wallpaper} />;
    case "game": return <PinwheelTool store={store} wallpaper={wallpaper} />;
    case "memo": return <SongbookTool store={store} wallpaper={wallpaper} />;
  }
}

export function Cover({ src, className }: { src: string; className?: string }) {
  const [failed, setFailed] = useState<string | null>(null);
  const shown = !src || failed === src ? EMPTY_ARTWORK : src;
  return <img className={className} src={shown} alt="" draggable={false}
    onError={() => { if (shown !== EMPTY_ARTWORK) setFailed(src); }} />;
}

function AlbumPane({ track }: { track: Props["track"] }) {
  return (
    <div className="xp-album">
      <Cover src={track.artwork} className="xp-album-art" />
      <div className="xp-album-text">
        <strong>{track.title}</strong>
        <span>{track.artist}</span>
        {track.album && <span className="xp-album-name">{track.album}</span>}
      </div>
    </div>
  );
}

function SessionPane({ log, clear, open }: { log: readonly Song[]; clear(): void; open(id: WindowId): void }) {
  return (
    <div className="xp-session">
      <section aria-labelledby="xp-tools-head">
        <h3 id="xp-tools-head">Tools </h3>
        <div className="xp-row">
          <button type="button" onClick={() => open("tap")}>Tap Tempo</button>
          <button type="button" onClick={() => open("memo")}>Songbook</button>
        </div>
      </section>
      <section aria-labelledby="xp-log-head">
        <div className="xp-row xp-row-split">
          <h3 id="xp-log-head">Played on this desktop </h3>
          <button type="button" onClick={clear} disabled={log.length === 0}>Clear</button>
        </div>
        {log.length === 0
          ? <p className="xp-hint">{EMPTY_LOG}</p>
          : (
            <ol className="xp-log">
              {log.map((s) => <li key={`${s.title}\u0000${s.artist}`}><strong>{s.title}</strong> <span>{s.artist}</span></li>)}
            </ol>
          )}
      </section>
    </div>
  );
}

/** The tempo pad: taps to the beat, the tempo, four beat lights and a reset. */
export function TapTempo({ interactive = true }: { interactive?: boolean }) {
  const [taps, setTaps] = useState<Taps>([]);
  const tempo = bpm(taps);
  const lit = beatLight(taps);
  const face = (
    <>
      <span className="xp-bpm">{tempo ?? "—"}</span><span className="xp-bpm-unit">BPM</span>
      <span className="xp-beats" aria-hidden="true">
        {[0, 1, 2, 3].map((k) => <i key={k} data-lit={k === lit ? "" : undefined} />)}
      </span>
    </>
  );
  return (
    <div className="xp-tap">
      {interactive
        ? <button type="button" className="xp-pad" aria-label="Tap to the beat"
          onPointerDown={(e) => { if (e.button === 0) { e.preventDefault(); setTaps((t) => tap(t, performance.now())); } }}
          onKeyDown={(e) => {
            if ((e.key === " " || e.key === "Enter") && !e.repeat) { e.preventDefault(); setTaps((t) => tap(t, performance.now())); }
          }}>{face}</button>
        : <div className="xp-pad" role="img" aria-label="Tap to the beat">{face}</div>}
      {interactive && <button type="button" disabled={taps.length === 0} onClick={() => setTaps([])}>Reset</button>}
      <p className="xp-sr" aria-live="polite">{tempo ? `${tempo} BPM` : ""}</p>
    </div>
  );
}
