// The user's local pictures of the profile and the xp desktop, kept in the
// shared picture store as WebP data URLs and announced to every view of the
// window with a DOM event carrying all slots of their group.
import { profileImages } from "./profileStore";

export type PictureSlot = "avatar" | "wallpaper" | "desktop";

export const SLOT_SIDE: Readonly<Record<PictureSlot, number>> = Object.freeze({ avatar: 384, wallpaper: 1600, desktop: 1600 });
export const THUMBNAIL_SIDE = 160;
export const MAX_PICTURE_TEXT = 4_000_000;
export const PICTURE_TEXT = {
  tooLarge: "Choose a smaller picture.",
  saveFailed: "Could not save the picture.",
  unavailable: "Local pictures unavailable.",
  notPicture: "Choose a JPEG or PNG picture.",
} as const;

const GROUPS = { profile: ["avatar", "wallpaper"], desktop: ["desktop"] } as const satisfies Record<string, readonly PictureSlot[]>;
const groupOf = (slot: PictureSlot) => (slot === "desktop" ? "desktop" : "profile");
export const PICTURE_EVENT = { profile: "plink-profile-image", desktop: "plink-desktop-image" } as const;

export type Pictures = Partial<Record<PictureSlot, string>>;

export interface PictureCodec {
  /** The picture's size, or null when it cannot be decoded. */
  size(source: Blob | string): Promise<{ width: number; height: number } | null>;
  /** Draws the picture scaled to fit a side and encodes it. */
  encode(file: Blob, side: number, quality: number): Promise<string>;
}

export const browserCodec: PictureCodec = {
  async size(source) {
    try {
      if (typeof source === "string") {
        const img = new Image();
        img.src = source;
        await img.decode();
        return { width: img.naturalWidth, height: img.naturalHeight };
      }
      const bitmap = await createImageBitmap(source);
      const size = { width: bitmap.width, height: bitmap.height };
      bitmap.close();
      return size;
    } catch {
      return null;
    }
  },
  async encode(file, side, quality) {
    const bitmap = await createImageBitmap(file);
    try {
      const scale = Math.min(1, side / Math.max(bitmap.width, bitmap.height));
      const canvas = document.createElement("canvas");
      canvas.width = Math.max(1, Math.round(bitmap.width * scale));
      canvas.height = Math.max(1, Math.round(bitmap.height * scale));
      const ctx = canvas.getContext("2d");
      if (!ctx) throw new Error("no context");
      ctx.imageSmoothingQuality = "high";
      ctx.drawImage(bitmap, 0, 0, canvas.width, canvas.height);
      return canvas.toDataURL("image/webp", quality);
    } finally {
      bitmap.close();
    }
  },
};

const RASTER_PICTURE = /^data:image\/(?:webp|png|jpeg);base64,[A-Za-z0-9+/]+={0,2}$/;

/**
 * Whether a stored picture may reach an <img> or a url(): a base64 raster
 * data address under the size limit, nothing that could carry markup or
 * break out of a style value.
 */
export const isDataPicture = (v: unknown): v is string =>
  typeof v === "string" && v.length < MAX_PICTURE_TEXT && RASTER_PICTURE.test(v);

/** The stored pictures of a group; one larger than its slot allows is ignored. */
export async function loadPictures(group: keyof typeof GROUPS, codec: PictureCodec = browserCodec,
  images = profileImages): Promise<Pictures> {
  const slots = GROUPS[group];
  const found = await images(slots);
  const out: Pictures = {};
  for (const slot of slots) {
    const v = found.get(slot);
    if (!isDataPicture(v)) continue;
    const size = await codec.size(v);
    if (size && Math.max(size.width, size.height) <= SLOT_SIDE[slot]) out[slot] = v;
  }
  return out;
}

export type PictureResult = { ok: true; pictures: Pictures } | { ok: false; error: string };

/**
 * Replaces (or with null removes) the picture of a slot and announces the
 * group's pictures. Answers the failure text when it cannot.
 */
export async function replacePicture(slot: PictureSlot, file: Blob | null, codec: PictureCodec = browserCodec,
  images = profileImages): Promise<PictureResult> {
  let value: string | null = null;
  if (file) {
    if (file.type !== "image/jpeg" && file.type !== "image/png") return { ok: false, error: PICTURE_TEXT.notPicture };
    try {
      value = await codec.encode(file, SLOT_SIDE[slot], 0.84);
    } catch {
      return { ok: false, error: PICTURE_TEXT.saveFailed };
    }
    if (value.length >= MAX_PICTURE_TEXT) return { ok: false, error: PICTURE_TEXT.tooLarge };
    if (!isDataPicture(value)) return { ok: false, error: PICTURE_TEXT.saveFailed };
  }
  const group = groupOf(slot);
  let found: Map<string, unknown>;
  try {
    found = await images(GROUPS[group], { key: slot, value });
  } catch {
    return { ok: false, error: PICTURE_TEXT.saveFailed };
  }
  const pictures: Pictures = {};
  for (const s of GROUPS[group]) {
    const v = s === slot ? value : found.get(s);
    if (isDataPicture(v)) pictures[s] = v;
  }
  if (typeof window !== "undefined") window.dispatchEvent(new CustomEvent(PICTURE_EVENT[group], { detail: pictures }));
  return { ok: true, pictures };
}
