// One 640 x 640 drawing of each artwork, shared by every fluid surface and
// dropped when its last user lets go; a failed load is remembered.
export const ART_SIDE = 640;

interface Entry { users: number; ready: Promise<HTMLCanvasElement | null>; failed: boolean }
const cache = new Map<string, Entry>();

function load(url: string, entry: Entry): Promise<HTMLCanvasElement | null> {
  return new Promise((resolve) => {
    const img = new Image();
    img.crossOrigin = "anonymous";
    img.onload = () => {
      const c = document.createElement("canvas");
      c.width = ART_SIDE;
      c.height = ART_SIDE;
      const g = c.getContext("2d");
      if (!g) { entry.failed = true; resolve(null); return; }
      g.drawImage(img, 0, 0, ART_SIDE, ART_SIDE);
      resolve(c);
    };
    img.onerror = () => { entry.failed = true; resolve(null); };
    img.src = url;
  });
}

/** Takes a share of the artwork's drawing; `release` gives it back. */
export function takeArtwork(url: string): { ready: Promise<HTMLCanvasElement | null>; release(): void } {
  let entry = cache.get(url);
  if (!entry) {
    entry = { users: 0, ready: Promise.resolve(null), failed: false };
    entry.ready = load(url, entry);
    cache.set(url, entry);
  }
  entry.users += 1;
  const held = entry;
  let released = false;
  return {
    ready: held.ready,
    release() {
      if (released) return;
      released = true;
      held.users -= 1;
      if (held.users <= 0 && cache.get(url) === held) cache.delete(url);
    },
  };
}

export const artworkUsers = (url: string): number => cache.get(url)?.users ?? 0;
