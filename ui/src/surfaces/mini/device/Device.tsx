// The mini player's themed devices: a small device per skin around the cover,
// the track text, the transport keys, the volume and a tiny signal display.
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { amber, read as readLight, subscribe as onLight } from "../../../common/lagoon/daylight";
import { estuary } from "../../../common/lagoon/estuaryDisplay";
import type { ControllerState, ControllerStore } from "../../../common/controller/types";
import { usePlace } from "../../../common/media/place";
import { useMusicCard, useProfilePage } from "../../../common/profile/records";
import { useFinish, useTheme } from "../../../common/theme";
import { formatTime, PlaybackTimeline, seekable, useSeek } from "../../../common/timeline";
import { DRIFT, IMPACT, useEffects } from "../../../pages/stage/anime/inkMode";
import { useGardenMode } from "../../../pages/stage/xp/SignalWindow";
import { GARDEN_MODES, type GardenMode } from "../../../pages/stage/xp/waveGarden";
import { Artwork } from "../parts";
import { armDegrees, PocketCat, SeekDisc } from "./controls";
import { SignalDisplay } from "./SignalDisplay";
import "./device.css";

export const DEVICES = ["ascii", "cyberpunk", "anime", "xp", "myspace", "aero", "orbital", "tape", "stack", "risograph"] as const;
export type DeviceId = (typeof DEVICES)[number];

export interface DeviceProps {
  device: DeviceId;
  track: { title: string; artist: string; artwork: string };
  state: ControllerState;
  store: ControllerStore;
  /** The skin's instrument index. */
  variant: number;
  /** The mini player is hidden: the device is inert and stops drawing. */
  hidden: boolean;
  keys: ReactNode;
  motion: boolean;
  /** The mini visualizer is on. */
  showSignal: boolean;
  /** A studio visualizer that takes the signal display's place. */
  studio?: ReactNode;
  volume: ReactNode;
}

export const BAND_TEXTS = { off: "Mini visualizer is off", studio: "Available with the Crosscurrent visualizer" } as const;

/** The cyberpunk rack's read-out. */
export function rackText(showSignal: boolean, studio: boolean, band: number): string {
  if (studio) return "STUDIO";
  if (!showSignal) return "FIELD / OFF";
  return `FIELD / ${String(band).padStart(2, "0")}`;
}

const cut = (s: string, max: number) => [...s].slice(0, max).join("");

function Info({ track }: { track: DeviceProps["track"] }) {
  return (
    <div className="p-info">
      <strong className="p-title">{track.title || "No track"}</strong>
      <span className="p-artist">{track.artist || "Spotify"}</span>
    </div>
  );
}

function Lake({ children, hidden }: { children: ReactNode; hidden: boolean }) {
  const [light, setLight] = useState(readLight);
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const stop = new AbortController();
    onLight(setLight, stop.signal);
    return () => stop.abort();
  }, []);
  const night = light;
  useEffect(() => {
    const ctx = canvas.current?.getContext("2d");
    if (!ctx || hidden) return;
    ctx.clearRect(0, 0, 440, 228);
    estuary(ctx as unknown as Parameters<typeof estuary>[0], 220, 176, 2, night, 0);
  }, [night, hidden]);
  const style = { "--sunset": String(Math.sin(Math.PI * night)), "--night": String(night), "--amber": String(amber(light)) } as CSSProperties;
  return (
    <div className="p-lake" style={style}>
      <span className="p-tide" aria-hidden="true" />
      <span className="p-tide" aria-hidden="true" />
      <canvas ref={canvas} className="p-estuary" width={440} height={228} aria-hidden="true" />
      {children}
    </div>
  );
}

export default function Device(props: DeviceProps) {
  const { device, track, state, store, variant, hidden, keys, motion, showSignal, studio, volume } = props;
  const skin = useTheme();
  const finish = useFinish(skin);
  const lively = motion && finish.fx !== false;
  const playing = state.playing === true;
  const live = playing && motion && !hidden;
  const [band, setBand] = useState(5);
  const [effects] = useEffects(false);
  const edit = (effects & DRIFT) !== 0;
  const impact = (effects & IMPACT) !== 0;
  const [gardenMode, setGardenMode] = useGardenMode();
  const [held, setHeld] = useState(false);
  const [bearing, setBearing] = useState(0);
  const [place] = usePlace();
  const [profile] = useProfilePage();
  const [card] = useMusicCard();
  const seek = useSeek(state, store);

  const media = state.media;
  const duration = typeof media?.durationSeconds === "number" && media.durationSeconds > 0 ? media.durationSeconds : 0;
  const sameTrack = !media?.title || media.title === track.title;
  const identity = `${media?.title ?? ""}\u0000${media?.artist ?? ""}\u0000${seekable(state)}`;

  const signal = studio ? studio : showSignal ? (
    <SignalDisplay device={device} store={store} variant={variant} playing={playing} lively={lively} hidden={hidden}
      held={held} band={band} edit={edit} impact={impact} gardenMode={gardenMode} onBearing={setBearing} />
  ) : null;
  const slot = <div className="p-signal" data-muted={showSignal || studio ? undefined : ""}>{signal}</div>;
  const cover = <Artwork src={track.artwork} className="p-cover" />;
  const info = <Info track={track} />;
  const timeline = <div className="p-timeline"><PlaybackTimeline compact store={store} /></div>;

  let body: ReactNode;
  switch (device) {
    case "ascii":
      body = (
        <>
          <div className="p-terminal">
            <PocketCat playing={playing} place={place} />
            {slot}
            <div className="p-prompt"><span aria-hidden="true">&gt;</span>{cover}{info}</div>
            {timeline}
          </div>
          <div className="p-line">{keys}{volume}</div>
        </>
      );
      break;
    case "cyberpunk": {
      const bandOff = !showSignal || !!studio;
      body = (
        <>
          <div className="p-bore">
            {slot}
            <label className="p-band">
              <span className="p-band-name">Isolate frequency band</span>
              <input type="range" min={1} max={36} step={1} value={band} disabled={bandOff}
                aria-label="Isolate frequency band" aria-description={studio ? BAND_TEXTS.studio : !showSignal ? BAND_TEXTS.off : undefined}
                onChange={(e) => setBand(Math.min(36, Math.max(1, Math.round(Number(e.currentTarget.value)) || 5)))} />
            </label>
          </div>
          <div className="p-rack"><span className="p-readout">{rackText(showSignal, !!studio, band)}</span>{cover}{info}</div>
          <div className="p-bus">{timeline}{keys}{volume}</div>
        </>
      );
      break;
    }
    case "anime":
      body = (
        <>
          <div className="p-film" data-edit={edit ? "" : undefined} data-impact={impact ? "" : undefined}
            style={{ "--bearing": `${edit ? bearing : 0}%` } as CSSProperties}>
            <Artwork src={track.artwork} className="p-cover p-light" />
            <Artwork src={track.artwork} className="p-cover p-exposure" />
            {slot}
            {info}
          </div>
          <div className="p-cut">{keys}{timeline}{volume}</div>
        </>
      );
      break;
    case "xp":
      body = (
        <>
          <div className="p-window">
            <div className="p-status"><span>♫ Wave Garden</span><span>{playing ? "Playing" : "Paused"}</span></div>
            <div className="p-garden">
              {slot}
              {studio ? null : (
                <div className="p-garden-tools">
                  <button type="button" className="p-garden-mode" aria-label={`Wave Garden mode: ${GARDEN_MODES[gardenMode]}`}
                    onClick={() => { setHeld(false); setGardenMode(((gardenMode + 1) % GARDEN_MODES.length) as GardenMode); }}>
                    {GARDEN_MODES[gardenMode]}
                  </button>
                  <button type="button" aria-pressed={held} onClick={() => setHeld((h) => !h)}>{held ? "Resume" : "Hold"}</button>
                </div>
              )}
              {cover}
            </div>
            {info}
            {timeline}
          </div>
          <div className="p-dock">{keys}{volume}</div>
        </>
      );
      break;
    case "myspace":
      body = (
        <>
          <div className="p-blog" data-palette={profile.palette}>
            <div className="p-card">
              <strong>{"♥ " + cut(profile.heading || "my music club", 40)}</strong>
              <span>{cut(card.name || "Mixtape Club", 28)}</span>
            </div>
            <div className="p-post">{cover}{info}{slot}</div>
            {timeline}
          </div>
          <div className="p-footer">{keys}{volume}</div>
        </>
      );
      break;
    case "aero":
      body = (
        <>
          <Lake hidden={hidden}>
            <div className="p-pearl">{cover}</div>
            {slot}
            {info}
            {keys}
          </Lake>
          <div className="p-stream">{timeline}{volume}</div>
        </>
      );
      break;
    case "orbital":
      body = (
        <>
          <div className="p-orrery">{slot}{cover}</div>
          <div className="p-satellite">{info}{keys}</div>
          <div className="p-rail">{timeline}{volume}</div>
        </>
      );
      break;
    case "tape":
      body = (
        <>
          <div className="p-hatch">
            <div className="p-label">{cover}{info}<span className="p-side" aria-hidden="true">A</span></div>
            <div className="p-spools"><span className="p-spool" aria-hidden="true" />{slot}<span className="p-spool" aria-hidden="true" /></div>
            <div className="p-print"><span>STEREO</span><span>TYPE I</span><span>{formatTime(duration)}</span></div>
          </div>
          {keys}
          <div className="p-guide">{timeline}{volume}</div>
        </>
      );
      break;
    case "stack":
      body = (
        <>
          <div className="p-hifi">
            <span className="p-speaker" aria-hidden="true" />
            <div className="p-amp">
              <div className="p-tuner">{cover}{info}</div>
              <div className="p-bank">{slot}</div>
              <div className="p-controls">{keys}{volume}</div>
            </div>
            <span className="p-speaker" aria-hidden="true" />
          </div>
          {timeline}
        </>
      );
      break;
    case "risograph":
      body = (
        <>
          <div className="p-plinth">
            <SeekDisc artwork={track.artwork} duration={duration} usable={seekable(state) && sameTrack} identity={identity} seek={seek} />
            <span className="p-tonearm" aria-hidden="true"
              style={{ "--arm": `${armDegrees(seek.position, duration)}deg` } as CSSProperties} />
          </div>
          <div className="p-preamp">{info}{slot}{keys}</div>
          <div className="p-brass">{timeline}{volume}</div>
          {seek.error ? <p className="p-alert" role="alert">{seek.error}</p> : null}
        </>
      );
      break;
  }

  return (
    <div className="p-device" role="group" data-device={device} data-live={live ? "true" : "false"} inert={hidden}
      aria-label={`${track.title || "No track"} · ${track.artist || "Spotify"}`}>
      {body}
    </div>
  );
}
