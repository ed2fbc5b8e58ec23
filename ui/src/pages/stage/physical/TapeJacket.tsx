// The retro skin's jacket: a cassette whose two reels follow the position,
// with its label and a read-out beside it. Inside the cassette deck it also
// takes the deck's tint, wind and swap.
import { useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { safeArtwork } from "../../../common/controller/checks";
import { HeldBox, useLaidOutAlone } from "../../../common/render";
import { StillBoxes } from "../../../common/scenery";
import type { JacketProps } from "../registry";
import { reelRadius } from "./tapeWind";
import { useTapeRoom } from "./tapeRoom";
import "./tape.css";

export interface TapeJacketProps {
  id: string;
  title: string;
  artist: string;
  album: string;
  artwork: string;
  playing: boolean;
  /** Position over duration, 0..1; null without a duration. */
  progress: number | null;
  className?: string;
}

const IVORY = "#f3ead7";

/** The cassette shell: the tint over ivory at the top, the tint to a third, then the dark base. */
export function shellGradient(tint: string | null): string {
  const t = tint ?? "var(--rf-signature, #d8643a)";
  return `linear-gradient(180deg, color-mix(in srgb, ${t} 28%, ${IVORY}) 0 25%, ${t} 25% 33.4%, #263847 33.4% 100%)`;
}

/** Title size in container-width percent: long titles print smaller. */
export function titleSize(title: string): number {
  const n = [...title].length;
  return n <= 15 ? 6.1 : n <= 30 ? 5.1 : 3.9;
}

const fractionOf = (v: number | null | undefined): number | null =>
  typeof v === "number" && Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : null;

/** Sets each hub's spin rate so that the emptier reel turns faster; 1 while previewing or stopped. */
function useHubRates(window: React.RefObject<SVGSVGElement | null>, running: boolean, previewing: boolean, position: number) {
  const left = Math.round(reelRadius(1 - position) * 4) / 4;
  const right = Math.round(reelRadius(position) * 4) / 4;
  useLayoutEffect(() => {
    const svg = window.current;
    if (!svg) return;
    for (const [side, radius] of [["left", left], ["right", right]] as const) {
      const spinner = svg.querySelector<SVGGElement>(`[data-hub='${side}'] .rf-spin`);
      if (!spinner) continue;
      const rate = running && !previewing ? 30 / radius : 1;
      // Read by a host that turns the hubs itself (the cassette deck).
      spinner.setAttribute("data-rate", String(Math.round(rate * 1000) / 1000));
      const animations = typeof spinner.getAnimations === "function" ? spinner.getAnimations() : [];
      if (animations.length) for (const a of animations) a.playbackRate = rate;
      else spinner.style.setProperty("--rf-rate", String(rate));
    }
  }, [window, running, previewing, left, right]);
}

function Reel({ side, x, radius }: { side: "left" | "right"; x: number; radius: number }) {
  const fill = side === "left" ? "(1 - var(--rf-position))" : "var(--rf-position)";
  return (
    <g className="rf-reel" data-reel={side}>
      <circle className="rf-tape" cx={x} cy="58" r={radius} style={{ r: `calc(sqrt(361 + 1664 * ${fill}) * 1px)` } as CSSProperties} />
      <g data-hub={side} className="rf-hub" style={{ transformOrigin: `${x}px 58px` }}>
        <g className="rf-spin" style={{ transformOrigin: `${x}px 58px` }}>
          <circle cx={x} cy="58" r="14" className="rf-hub-ring" />
          {[0, 60, 120, 180, 240, 300].map((a) => (
            <rect key={a} x={x - 2} y="44" width="4" height="7" rx="1" className="rf-tooth" transform={`rotate(${a} ${x} 58)`} />
          ))}
          <circle cx={x} cy="58" r="5" className="rf-hub-core" />
        </g>
      </g>
    </g>
  );
}

function TapeWindow({ position, running, previewing }: { position: number; running: boolean; previewing: boolean }) {
  const ref = useRef<SVGSVGElement>(null);
  useHubRates(ref, running, previewing, position);
  // The reels growing as the tape moves lay out only the picture.
  useLaidOutAlone(ref);
  const leftR = reelRadius(1 - position);
  const rightR = reelRadius(position);
  return (
    <svg ref={ref} className="rf-window" viewBox="0 0 260 116" aria-hidden="true" style={{ "--rf-position": position } as CSSProperties}>
      <rect x="1" y="1" width="258" height="114" rx="14" className="rf-glass" />
      {/* Tape path over the guides and past the head. */}
      <path className="rf-path" d={`M ${60 - leftR * 0.2} ${58 + leftR * 0.98} L 34 104 L 226 104 L ${200 + rightR * 0.2} ${58 + rightR * 0.98}`} />
      <Reel side="left" x={60} radius={leftR} />
      <Reel side="right" x={200} radius={rightR} />
      <circle cx="34" cy="104" r="5" className="rf-guide" />
      <circle cx="226" cy="104" r="5" className="rf-guide" />
      <rect x="116" y="100" width="28" height="12" rx="2" className="rf-head" />
    </svg>
  );
}

export function TapeJacket({ id, title, artist, album, artwork, playing, progress, className }: TapeJacketProps) {
  const room = useTapeRoom();
  const [broken, setBroken] = useState("");
  if (id !== "retro") return null;
  const out = room.outgoing;
  const shown = out ?? { tint: room.tint, title, artist, album, artwork, position: null };
  const position = fractionOf(out ? out.position : room.pack ?? room.preview ?? progress);
  const previewing = room.preview !== null && !out && room.pack === null;
  const running = playing && !out;
  const picture = safeArtwork(shown.artwork);
  const heading = shown.title || "Waiting for Spotify";
  const percent = position === null ? "—" : `${Math.round(position * 100)}%`;
  return (
    <div className={`rf-jacket${className ? ` ${className}` : ""}`} data-running={running ? "true" : "false"}
      data-swapping={out || room.swapping ? "true" : undefined} style={{ "--rf-shell": shellGradient(shown.tint) } as CSSProperties}>
      {/* The shell and its shadows, pictured once under the reels (again for a new tint); live while it flips. */}
      <StillBoxes key={shown.tint ?? ""} parts=".rf-cassette" hold={!!(out || room.swapping)} />
      <div className="rf-cassette" aria-hidden="true">
        <div className="rf-label">
          {picture && broken !== picture ? <img className="rf-label-art" src={picture} alt="" draggable={false} onError={() => setBroken(picture)} /> : null}
          <div className="rf-label-print">
            <strong>{shown.title || "Waiting for Spotify"}</strong>
            <span>{shown.artist || "Spotify"}</span>
            <small>{shown.album || "Type I"}</small>
          </div>
        </div>
        <TapeWindow position={position ?? 0} running={running} previewing={previewing} />
        <div className="rf-base"><i /><i /><i /><i /></div>
      </div>
      <div className="rf-readout">
        <div className="rf-status"><span>{running ? "PLAY" : "STOP"}</span><span>STEREO</span></div>
        <p className="rf-title" style={{ fontSize: `${titleSize(heading)}cqw` }}>{heading}</p>
        <p className="rf-artist">{shown.artist || "Spotify"}</p>
        <p className="rf-album">{shown.album || "Type I"}</p>
        {/* Held: the dial and the position moving lay out and repaint only themselves. */}
        <HeldBox>{(ref) => (
          <div ref={ref} className="rf-dial" aria-hidden="true">
            <div className="rf-dial-scale">{[0, 25, 50, 75, 100].map((m) => <span key={m} style={{ left: `${m}%` }}>{m}</span>)}</div>
            <div className="rf-dial-track"><div className="rf-dial-fill" style={{ width: `${(position ?? 0) * 100}%` }} /></div>
          </div>
        )}</HeldBox>
        <HeldBox>{(ref) => <p ref={ref} className="rf-position">POSITION {percent}</p>}</HeldBox>
      </div>
    </div>
  );
}

/** The jacket chooser's view: the cassette of the shown track. */
export function TapeJacketView({ skin, track, playing, progress, className }: JacketProps) {
  return <TapeJacket id={skin} title={track.title} artist={track.artist} album={track.album} artwork={track.artwork}
    playing={playing} progress={progress} className={className} />;
}

export default TapeJacketView;
