// The desktop's wallpaper layer: nothing for the meadow (the room's own hills
// show), the rolling green picture, the tiled icon, or the local picture.
import { useEffect, useRef } from "react";
import { cssUrl } from "../../../common/controller/checks";
import { PALETTE, PICTURE_MODES, type WallpaperRecord } from "./wallpaper";

export const ROLLING_GREEN = "/rolling-green.svg";

/** The icon as a tiny canvas, one canvas pixel per cell. */
export function paintTile(canvas: HTMLCanvasElement, tile: string): void {
  const side = Math.sqrt(tile.length);
  canvas.width = side;
  canvas.height = side;
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  for (let k = 0; k < tile.length; k += 1) {
    ctx.fillStyle = PALETTE[Number(tile[k])] ?? PALETTE[0];
    ctx.fillRect(k % side, Math.floor(k / side), 1, 1);
  }
}

function Stamp({ tile }: { tile: string }) {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = host.current;
    if (!el) return;
    const canvas = document.createElement("canvas");
    paintTile(canvas, tile);
    let url = "";
    try { url = canvas.toDataURL(); } catch { url = ""; }
    el.style.backgroundImage = url ? `url("${url}")` : "";
  }, [tile]);
  return <div ref={host} className="xp-wall xp-wall-stamp" data-cells={Math.sqrt(tile.length)} />;
}

/** The picture reduced to at most 240 px on its longer side; the style keeps it pixelated. */
function LowRes({ picture }: { picture: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const el = canvas.current;
    if (!el) return;
    let alive = true;
    const img = new Image();
    img.onload = () => {
      if (!alive) return;
      const scale = Math.min(1, 240 / Math.max(img.naturalWidth, img.naturalHeight, 1));
      el.width = Math.max(1, Math.round(img.naturalWidth * scale));
      el.height = Math.max(1, Math.round(img.naturalHeight * scale));
      el.getContext("2d")?.drawImage(img, 0, 0, el.width, el.height);
    };
    img.src = picture;
    return () => { alive = false; };
  }, [picture]);
  return <canvas ref={canvas} className="xp-wall xp-wall-pixel" aria-hidden="true" />;
}

export function WallpaperView({ record, picture }: { record: WallpaperRecord; picture: string | null }) {
  if (record.mode === "vale") return <img className="xp-wall xp-wall-vale" src={ROLLING_GREEN} alt="" aria-hidden="true" />;
  if (record.mode === "stamp") return <Stamp tile={record.tile} />;
  if (record.mode === "pixel" && picture) return <LowRes picture={picture} />;
  if (PICTURE_MODES.includes(record.mode) && picture) {
    return <div className={`xp-wall xp-wall-${record.mode}`} aria-hidden="true" style={{ backgroundImage: cssUrl(picture) }} />;
  }
  return null;
}
