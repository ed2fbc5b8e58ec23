// A picture blurred once into a small image. Scaled up over its box it looks
// like the picture under a CSS blur, without a filter that the page would
// render again on every repaint beneath it (without a GPU that is the whole
// window's cost whenever anything in front of it moves).
import { useEffect, useState } from "react";
import { safeArtwork } from "../controller/checks";

/** Below this radius (CSS px) the filter is cheap enough and a small image too coarse. */
export const SOFTEN_MIN_BLUR = 4;
/** The blur in the small image, in its own pixels: enough that scaling up shows no texels. */
const TEXEL_BLUR = 1.5;
const MAX_SIDE = 256;

/** The side (px) of the square small image for a blur of `blur` CSS px over a box `box` px across. */
export function softSide(blur: number, box: number): number {
  const side = Math.ceil((TEXEL_BLUR * Math.max(1, box)) / Math.max(blur, SOFTEN_MIN_BLUR));
  return Math.min(MAX_SIDE, Math.max(8, side));
}

/**
 * Blurs RGBA pixels (a square of `side`) in place by `sigma` pixels: three box
 * passes each way, which come within a few per cent of a Gaussian; the edges
 * extend outwards.
 */
export function blurPixels(pixels: Uint8ClampedArray, side: number, sigma: number): void {
  if (sigma <= 0 || side <= 1) return;
  // Box widths whose three passes give the Gaussian's variance.
  const ideal = Math.sqrt((12 * sigma * sigma) / 3 + 1);
  const radius = Math.max(0, Math.round((ideal - 1) / 2));
  if (radius === 0) return;
  const line = new Float32Array(side * 4);
  const pass = (stride: number, step: number) => {
    for (let l = 0; l < side; l += 1) {
      const base = l * stride;
      for (let i = 0; i < side; i += 1) for (let c = 0; c < 4; c += 1) line[i * 4 + c] = pixels[base + i * step + c];
      for (let c = 0; c < 4; c += 1) {
        let sum = 0;
        for (let k = -radius; k <= radius; k += 1) sum += line[Math.min(side - 1, Math.max(0, k)) * 4 + c];
        for (let i = 0; i < side; i += 1) {
          pixels[base + i * step + c] = sum / (2 * radius + 1);
          const out = Math.max(0, i - radius);
          const into = Math.min(side - 1, i + radius + 1);
          sum += line[into * 4 + c] - line[out * 4 + c];
        }
      }
    }
  };
  for (let n = 0; n < 3; n += 1) {
    pass(side * 4, 4); // rows
    pass(4, side * 4); // columns
  }
}

export interface SoftenTools {
  /** Draws the picture onto a square canvas of `side` and returns its pixels, or null without a 2D context. */
  draw(address: string, side: number): Promise<{ pixels: Uint8ClampedArray; finish: (pixels: Uint8ClampedArray) => string } | null>;
}

const browserTools: SoftenTools = {
  draw: (address, side) => new Promise((resolve, reject) => {
    const image = new Image();
    // A data address never taints the canvas. Asked for with CORS after the page's styles have loaded it,
    // WebKit hands back an image that draws nothing, and the backdrop would be blank.
    if (!/^data:/i.test(address)) image.crossOrigin = "anonymous";
    image.decoding = "async";
    image.onload = () => {
      try {
        const canvas = document.createElement("canvas");
        canvas.width = side;
        canvas.height = side;
        const context = canvas.getContext("2d", { willReadFrequently: true });
        if (!context) return resolve(null);
        context.imageSmoothingQuality = "high";
        context.drawImage(image, 0, 0, side, side);
        const data = context.getImageData(0, 0, side, side);
        resolve({
          pixels: data.data,
          finish: (pixels) => {
            data.data.set(pixels);
            context.putImageData(data, 0, 0);
            return canvas.toDataURL("image/png");
          },
        });
      } catch (error) {
        reject(error instanceof Error ? error : new Error(String(error)));
      }
    };
    image.onerror = () => reject(new Error("The picture could not be loaded"));
    image.src = address;
  }),
};

// The last softened picture: in flight or done (the backdrop shows one at a time).
let remembered: { key: string; job: Promise<string | null> } | null = null;

/** The softened picture's address (a data URL), or null when it cannot be made here. */
export function softenedPicture(address: string, blur: number, box: number, tools: SoftenTools = browserTools): Promise<string | null> {
  const side = softSide(blur, box);
  const key = `${side}:${blur}:${address}`;
  if (remembered?.key === key) return remembered.job;
  const job = tools.draw(address, side).then((drawn) => {
    if (!drawn) return null;
    blurPixels(drawn.pixels, side, (blur * side) / Math.max(1, box));
    return drawn.finish(drawn.pixels);
  }).catch(() => {
    if (remembered?.key === key) remembered = null;
    return null;
  });
  remembered = { key, job };
  return job;
}

/** The box the picture covers, rounded so that small resizes keep the same image. */
const coverBox = () => Math.round(Math.max(window.innerWidth, window.innerHeight) / 64) * 64 + 160;

/** The softened artwork for a blur of `blur` CSS px over the window, or null until it is made (or when it cannot be). */
export function useSoftenedPicture(address: string | null | undefined, blur: number, tools?: SoftenTools): string | null {
  const safe = safeArtwork(address);
  const [box, setBox] = useState(() => (typeof window === "undefined" ? 0 : coverBox()));
  const [made, setMade] = useState<{ key: string; url: string | null } | null>(null);
  useEffect(() => {
    const resize = () => setBox(coverBox());
    window.addEventListener("resize", resize);
    return () => window.removeEventListener("resize", resize);
  }, []);
  const wanted = safe && blur >= SOFTEN_MIN_BLUR ? `${box}:${blur}:${safe}` : null;
  useEffect(() => {
    if (!wanted || !safe) return;
    let live = true;
    void softenedPicture(safe, blur, box, tools).then((url) => { if (live) setMade({ key: wanted, url }); });
    return () => { live = false; };
  }, [wanted, safe, blur, box, tools]);
  return made && made.key === wanted ? made.url : null;
}
