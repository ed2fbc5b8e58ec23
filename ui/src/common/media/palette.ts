// A three-colour palette from the album artwork.
import { useEffect, useState } from "react";
import { safeArtwork } from "../controller/checks";
import { fromHsv, rgbToHsv } from "./colour";

export const DEFAULT_PALETTE: readonly string[] = Object.freeze(["#c7c7c7", "#aaaaaa", "#dedede"]);

interface Bucket { count: number; weight: number; r: number; g: number; b: number }

/** Three colours from RGBA pixel data (normally 32 x 32 pixels). */
export function palette(pixels: ArrayLike<number>): string[] {
  const buckets = new Map<string, Bucket>();
  for (let i = 0; i + 3 < pixels.length; i += 4) {
    const r = pixels[i], g = pixels[i + 1], b = pixels[i + 2], a = pixels[i + 3];
    if (!(a >= 128) || !Number.isFinite(r) || !Number.isFinite(g) || !Number.isFinite(b)) continue;
    const { h, s, v } = rgbToHsv(r, g, b);
    if (v < 3) continue;
    const neutral = Math.max(r, g, b) - Math.min(r, g, b) < 5 || s < 12;
    const key = neutral ? "n" : `${Math.floor(h / 20)}:${Math.floor(s / 35)}`;
    const weight = neutral ? 0.12 : (0.25 + s / 100) * (0.12 + 0.88 * Math.sqrt(v / 100));
    const bucket = buckets.get(key) ?? { count: 0, weight: 0, r: 0, g: 0, b: 0 };
    bucket.count += 1;
    bucket.weight += weight;
    bucket.r += r * weight;
    bucket.g += g * weight;
    bucket.b += b * weight;
    buckets.set(key, bucket);
  }
  const ranked = [...buckets.values()]
    .filter((k) => k.weight > 0)
    .map((k) => ({
      hsv: rgbToHsv(k.r / k.weight, k.g / k.weight, k.b / k.weight),
      score: k.count ** 0.55 * (k.weight / k.count),
    }))
    .sort((x, y) => y.score - x.score);
  const picked: { h: number; s: number; v: number }[] = [];
  for (const { hsv } of ranked) {
    if (picked.length === 3) break;
    const close = picked.some((p) => {
      const d = Math.abs(p.h - hsv.h) % 360;
      return Math.min(d, 360 - d) <= 26 && Math.abs(p.s - hsv.s) <= 35;
    });
    if (!close) picked.push(hsv);
  }
  if (picked.length === 0) return [...DEFAULT_PALETTE];
  return [0, 1, 2].map((n) => {
    const base = picked[n] ?? { ...picked[0], s: picked[0].s * (n === 1 ? 0.68 : 0.42) };
    const s = base.s < 12 ? 0 : Math.min(72, Math.max(22, base.s));
    const v = Math.min(96, Math.max(78, base.v) + (n === 2 ? 6 : 0));
    return fromHsv({ h: base.h, s, v });
  });
}

// The palette of the remembered address: in flight or done.
let remembered: { address: string; job: Promise<string[]> } | null = null;

export interface PictureLoader {
  /** Draws the picture onto a 32 x 32 canvas and returns its pixels, or null without a 2D context. */
  (address: string): Promise<ArrayLike<number> | null>;
}

const browserLoader: PictureLoader = (address) => new Promise((resolve, reject) => {
  const image = new Image();
  image.crossOrigin = "anonymous";
  image.decoding = "async";
  image.onload = async () => {
    try {
      await image.decode?.().catch(() => undefined);
      const canvas = document.createElement("canvas");
      canvas.width = 32;
      canvas.height = 32;
      const context = canvas.getContext("2d", { willReadFrequently: true });
      if (!context) return resolve(null);
      context.drawImage(image, 0, 0, 32, 32);
      resolve(context.getImageData(0, 0, 32, 32).data);
    } catch (error) {
      reject(error);
    }
  };
  image.onerror = () => reject(new Error("Artwork could not be loaded"));
  image.src = address;
});

/** One extraction per address; a new address replaces the remembered one, a failed one is forgotten. */
export function artworkPalette(address: string, load: PictureLoader = browserLoader): Promise<string[]> {
  if (remembered && remembered.address === address) return remembered.job;
  const job = load(address).then(
    (pixels) => (pixels ? palette(pixels) : [...DEFAULT_PALETTE]),
    (error) => {
      if (remembered?.job === job) remembered = null;
      throw error;
    },
  );
  remembered = { address, job };
  return job;
}

/** The palette of an artwork address: the default until it is known or when it fails. */
export function useArtworkPalette(address: string | null | undefined, load?: PictureLoader): readonly string[] {
  const safe = safeArtwork(address);
  const [result, setResult] = useState<{ address: string; colours: readonly string[] } | null>(null);
  useEffect(() => {
    if (!safe) return;
    let live = true;
    artworkPalette(safe, load).then(
      (colours) => { if (live) setResult({ address: safe, colours }); },
      () => { if (live) setResult({ address: safe, colours: DEFAULT_PALETTE }); },
    );
    return () => { live = false; };
  }, [safe, load]);
  return result && result.address === safe ? result.colours : DEFAULT_PALETTE;
}

export function forgetPalettesForTests(): void {
  remembered = null;
}
