// The mascot picture: the replacement the user chose, kept in IndexedDB and
// shared between windows, with the header checks and the square resize.
import { MASCOT_PICTURE } from "../media/pictures";
import { PicturesBusy, profileImages, type PictureChange } from "../media/profileStore";

export { PROFILE_DB, PROFILE_STORE, PicturesBusy, profileImages, type PictureChange } from "../media/profileStore";

export const DEFAULT_PICTURE: string = MASCOT_PICTURE;
export const MIBBIN_KEY = "mibbin";
export const MIBBIN_CHANNEL = "plinkard-mibbin-picture";

export const MAX_FILE_BYTES = 8 * 1024 * 1024;
export const MAX_SIDE = 8192;
export const MAX_PIXELS = 16_000_000;
export const PICTURE_SIDE = 256;
export const MAX_DATA_URL = 400_000;
const DATA_PREFIX = "data:image/png;base64,";

export const TEXT = {
  invalid: "Invalid picture.",
  limits: "Choose a PNG or JPEG up to 8 MiB and 16 megapixels, with no side over 8192 px.",
  undecodable: "This picture could not be decoded.",
  tooLarge: "This picture is too large.",
  noContext: "Cannot resize this picture.",
  notPrepared: "Could not prepare the picture. Try a different image.",
  unreadable: "Cannot read the saved picture. Showing Mibbin.",
  unavailable: "Local pictures are unavailable. Showing Mibbin.",
  busy: "Local pictures are busy. Close other controller windows and retry.",
} as const;

export interface PictureSize { type: "png" | "jpeg"; width: number; height: number }

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const u16 = (b: Uint8Array, at: number) => (b[at] << 8) | b[at + 1];
const u32 = (b: Uint8Array, at: number) => ((b[at] << 24) >>> 0) + (b[at + 1] << 16) + (b[at + 2] << 8) + b[at + 3];

/** Width and height from a PNG's IHDR chunk, or null. */
export function pngSize(b: Uint8Array): PictureSize | null {
  if (b.length < 24 || PNG_SIGNATURE.some((v, i) => b[i] !== v)) return null;
  if (u32(b, 8) !== 13 || String.fromCharCode(b[12], b[13], b[14], b[15]) !== "IHDR") return null;
  return { type: "png", width: u32(b, 16), height: u32(b, 20) };
}

/** Width and height from the first baseline or progressive frame header, or null. */
export function jpegSize(b: Uint8Array): PictureSize | null {
  if (b.length < 4 || b[0] !== 0xff || b[1] !== 0xd8) return null;
  let at = 2;
  while (at + 1 < b.length) {
    if (b[at] !== 0xff) return null;
    const marker = b[at + 1];
    if (marker === 0xff) { at += 1; continue; } // fill byte
    if (marker === 0xd9 || marker === 0xda) return null; // end of image, start of scan
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) { at += 2; continue; }
    if (at + 3 >= b.length) return null;
    const length = u16(b, at + 2);
    if (length < 2 || at + 2 + length > b.length) return null;
    if (marker === 0xc0 || marker === 0xc2) {
      if (length < 7) return null;
      return { type: "jpeg", height: u16(b, at + 5), width: u16(b, at + 7) };
    }
    at += 2 + length;
  }
  return null;
}

export function withinLimits(width: number, height: number): boolean {
  return Number.isInteger(width) && Number.isInteger(height) && width >= 1 && height >= 1
    && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;
}

function base64Head(text: string, bytes: number): Uint8Array | null {
  try {
    const chars = Math.ceil(bytes / 3) * 4;
    const raw = atob(text.slice(0, chars));
    return Uint8Array.from(raw, (c) => c.charCodeAt(0));
  } catch {
    return null;
  }
}

/** A replacement picture: a PNG data URL of a square image of 1 to 256 px a side. */
export function validPictureUrl(value: unknown): value is string {
  if (typeof value !== "string" || value.length > MAX_DATA_URL || !value.startsWith(DATA_PREFIX)) return false;
  const body = value.slice(DATA_PREFIX.length);
  if (body.length === 0 || body.length % 4 !== 0 || !/^[A-Za-z0-9+/]*={0,2}$/.test(body)) return false;
  const head = base64Head(body, 24);
  const size = head && pngSize(head);
  return !!size && size.width === size.height && size.width >= 1 && size.width <= PICTURE_SIDE;
}

export interface Decoded { width: number; height: number; close?(): void }

export interface ResizeCanvas {
  width: number;
  height: number;
  getContext(kind: "2d"): CanvasRenderingContext2D | null;
  toDataURL(type: string): string;
}

export interface PictureTools {
  decode(file: Blob): Promise<Decoded>;
  canvas(): ResizeCanvas;
}

const browserTools: PictureTools = {
  decode: (file) => createImageBitmap(file),
  canvas: () => document.createElement("canvas"),
};

export type PreparedPicture = { ok: true; source: string } | { ok: false; error: string };

/** The file check shared by the profile pictures: a PNG or JPEG within the size limits, or null. */
export async function pictureFileSize(file: Blob): Promise<PictureSize | null> {
  if (file.size < 1 || file.size > MAX_FILE_BYTES) return null;
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    return null;
  }
  const header = pngSize(bytes) ?? jpegSize(bytes);
  return header && withinLimits(header.width, header.height) ? header : null;
}

/** Checks a chosen file, then crops its centred square to at most 256 px as a PNG. */
export async function preparePicture(file: Blob, tools: PictureTools = browserTools): Promise<PreparedPicture> {
  const fail = (error: string): PreparedPicture => ({ ok: false, error });
  if (!(await pictureFileSize(file))) return fail(TEXT.limits);

  let image: Decoded;
  try {
    image = await tools.decode(file);
  } catch {
    return fail(TEXT.undecodable);
  }
  try {
    if (!withinLimits(image.width, image.height)) return fail(TEXT.tooLarge);
    const side = Math.min(image.width, image.height);
    const out = Math.min(side, PICTURE_SIDE);
    const canvas = tools.canvas();
    canvas.width = out;
    canvas.height = out;
    const context = canvas.getContext("2d");
    if (!context) return fail(TEXT.noContext);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "high";
    context.drawImage(image as CanvasImageSource, (image.width - side) / 2, (image.height - side) / 2, side, side, 0, 0, out, out);
    let source: string;
    try {
      source = canvas.toDataURL("image/png");
    } catch {
      return fail(TEXT.notPrepared);
    }
    return validPictureUrl(source) ? { ok: true, source } : fail(TEXT.notPrepared);
  } finally {
    image.close?.();
  }
}

// ---- The shared picture state ----

export interface PictureState { canRestore: boolean; source?: string; error?: string }

export const INITIAL_PICTURE: PictureState = Object.freeze({ canRestore: false });

interface ChannelLike {
  postMessage(message: unknown): void;
  close(): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

export interface PictureDeps {
  images(keys: readonly string[], change?: PictureChange): Promise<Map<string, unknown>>;
  /** A broadcast channel, or null where there are none. */
  channel(name: string): ChannelLike | null;
  win: Window;
  uuid(): string;
  queue(task: () => void): void;
}

export function browserPictureDeps(): PictureDeps {
  return {
    images: (keys, change) => profileImages(keys, change),
    channel: (name) => (typeof BroadcastChannel === "function" ? new BroadcastChannel(name) : null),
    win: window,
    uuid: () => crypto.randomUUID(),
    queue: (task) => queueMicrotask(task),
  };
}

export interface PictureStore {
  state(): PictureState;
  subscribe(listener: () => void): () => void;
  /** Re-reads the database (another window changed it). */
  read(): Promise<void>;
  /** Stores a replacement, or removes it with null; answers a display text, empty on success. */
  save(source: string | null): Promise<string>;
  /** The image element could not show this replacement. */
  broken(source: string): void;
}

const failureText = (error: unknown) => (error instanceof PicturesBusy ? TEXT.busy : TEXT.unavailable);

export function createPictureStore(deps: PictureDeps = browserPictureDeps()): PictureStore {
  let state: PictureState = INITIAL_PICTURE;
  let sequence = 0;
  const listeners = new Set<() => void>();
  let channel: ChannelLike | null = null;
  let stopListening: (() => void) | null = null;

  const set = (next: PictureState) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };

  async function read() {
    const mine = ++sequence;
    let next: PictureState;
    try {
      const value = (await deps.images([MIBBIN_KEY])).get(MIBBIN_KEY);
      next = value === undefined ? INITIAL_PICTURE
        : validPictureUrl(value) ? { canRestore: true, source: value }
        : { canRestore: true, error: TEXT.unreadable };
    } catch (error) {
      next = { canRestore: false, error: failureText(error) };
    }
    if (mine === sequence && listeners.size > 0) set(next);
  }

  function start() {
    channel = deps.channel(MIBBIN_CHANNEL);
    const onStorage = (e: StorageEvent) => { if (e.key === MIBBIN_CHANNEL) void read(); };
    const onFocus = () => void read();
    if (channel) channel.onmessage = (e) => { if (e.data === "refresh") void read(); };
    else deps.win.addEventListener("focus", onFocus);
    deps.win.addEventListener("storage", onStorage);
    stopListening = () => {
      deps.win.removeEventListener("storage", onStorage);
      deps.win.removeEventListener("focus", onFocus);
      if (channel) {
        channel.onmessage = null;
        channel.close();
      }
      channel = null;
    };
    deps.queue(() => void read());
  }

  function tellOthers() {
    const own = channel ?? deps.channel(MIBBIN_CHANNEL);
    if (own) {
      own.postMessage("refresh");
      if (own !== channel) own.close();
      return;
    }
    try {
      deps.win.localStorage.setItem(MIBBIN_CHANNEL, deps.uuid());
    } catch {
      // the others see it on their next focus
    }
  }

  return {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      if (listeners.size === 1) start();
      return () => {
        if (!listeners.delete(listener) || listeners.size > 0) return;
        stopListening?.();
        stopListening = null;
        sequence += 1; // reads in flight no longer apply
        state = INITIAL_PICTURE;
      };
    },
    read,
    async save(source) {
      if (source !== null && !validPictureUrl(source)) return TEXT.invalid;
      const mine = ++sequence;
      try {
        await deps.images([], { key: MIBBIN_KEY, value: source });
      } catch (error) {
        return failureText(error);
      }
      if (mine === sequence) set(source === null ? INITIAL_PICTURE : { canRestore: true, source });
      tellOthers();
      return "";
    },
    broken(source) {
      if (state.source === source) set({ canRestore: true, error: TEXT.unreadable });
    },
  };
}
