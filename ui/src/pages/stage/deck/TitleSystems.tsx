// The title plates of the anime and cyberpunk decks: the anime ink print of
// the cover and the cyberpunk strand field, each still, with the song's title
// and artist.
import { useEffect, useRef } from "react";
import { EMPTY_ARTWORK } from "../../../common/media/pictures";
import { useFinish } from "../../../common/theme";
import { inkColours, placeholderArt, prepareArt, type Art } from "../anime/impact";
import { paintPrint } from "../anime/print";
import { emptySample } from "../signal/model";
import { paintField } from "../signal/strands";
import type { JacketProps } from "../registry";
import "./titles.css";

export const ANIME_PLATE = { w: 960, h: 400 } as const;
export const CYBER_PLATE = { w: 590, h: 400 } as const;
const CYBER_INKS = { accent: "#ff735f", second: "#5fe9ec" } as const;

/** The texts a plate shows, with the fallbacks of each deck. */
export function plateTexts(skin: "anime" | "cyberpunk", track: { title: string; artist: string }) {
  return {
    title: track.title.trim() || (skin === "anime" ? "Waiting for Spotify" : "No track"),
    artist: track.artist.trim() || "Spotify",
  };
}

function credits(ctx: CanvasRenderingContext2D, w: number, h: number, title: string, artist: string, ink: [string, string]) {
  ctx.save();
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = "source-over";
  ctx.textBaseline = "alphabetic";
  ctx.shadowColor = "rgba(0, 0, 0, 0.7)";
  ctx.shadowBlur = 6;
  ctx.fillStyle = ink[0];
  ctx.font = `700 ${Math.round(h * 0.085)}px system-ui, sans-serif`;
  ctx.fillText(title, w * 0.05, h * 0.86, w * 0.9);
  ctx.fillStyle = ink[1];
  ctx.font = `500 ${Math.round(h * 0.05)}px system-ui, sans-serif`;
  ctx.fillText(artist, w * 0.05, h * 0.94, w * 0.9);
  ctx.restore();
}

function AnimePlate({ track }: { track: JacketProps["track"] }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const finish = useFinish("anime");
  const { title, artist } = plateTexts("anime", track);
  const colours = inkColours(finish, []);
  const [a, b] = colours;
  useEffect(() => {
    const el = canvas.current;
    const ctx = el?.getContext("2d");
    if (!el || !ctx) return;
    let alive = true;
    const draw = (art: Art) => {
      if (!alive) return;
      paintPrint(ctx, el.width, el.height, {
        art, colours: [a, b], weight: 0.25, title, depth: true, focus: "right", pan: 0, steer: 0, drift: 0, swayOn: false,
        backdrop: "iris", insert: "iris", transit: 1, drive: 0, build: 0, level: 0, pressure: 0, pose: 0, cut: "rupture", hand: 1, onion: false,
      });
      credits(ctx, el.width, el.height, title, artist, [a, b]);
    };
    const src = track.artwork;
    if (!src || src === EMPTY_ARTWORK) { draw(placeholderArt(title)); return () => { alive = false; }; }
    const img = new Image();
    img.onload = () => draw(prepareArt(img));
    img.onerror = () => draw(placeholderArt(title));
    img.src = src;
    return () => { alive = false; };
  }, [track.artwork, title, artist, a, b]);
  return <canvas ref={canvas} className="title-plate title-plate-anime" width={ANIME_PLATE.w} height={ANIME_PLATE.h} aria-hidden="true" />;
}

function CyberPlate({ track }: { track: JacketProps["track"] }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const { title, artist } = plateTexts("cyberpunk", track);
  useEffect(() => {
    const el = canvas.current;
    const ctx = el?.getContext("2d");
    if (!el || !ctx) return;
    const sample = { ...emptySample(), phase: 0.3, fold: 0.65, twist: 0.72 };
    paintField(ctx, el.width, el.height, {
      sample, view: { tilt: 0.4, yaw: -0.33, lens: 0.72, mesh: false }, focus: -1, held: null, cut: null, relief: false,
      history: [], pinned: -1, plate: null, efficient: false, inks: CYBER_INKS,
    });
    credits(ctx, el.width, el.height, title, artist, [CYBER_INKS.accent, CYBER_INKS.second]);
  }, [title, artist]);
  return <canvas ref={canvas} className="title-plate title-plate-cyber" width={CYBER_PLATE.w} height={CYBER_PLATE.h} aria-hidden="true" />;
}

export function TitleSystems({ skin, track, className }: JacketProps) {
  if (skin !== "anime" && skin !== "cyberpunk") return null;
  return (
    <div className={`title-systems${className ? ` ${className}` : ""}`} data-plate={skin}>
      {skin === "anime" ? <AnimePlate track={track} /> : <CyberPlate track={track} />}
    </div>
  );
}

export default TitleSystems;
