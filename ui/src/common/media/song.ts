// The song record of the profile and favourite-song features.
import { cutText } from "../controller/checks";
import { isPlainObject } from "../storage/layer";

export const SAMPLE_ARTWORKS = ["/artwork/tides.svg", "/artwork/solstice.svg", "/artwork/prism.svg"] as const;
export const MAX_SONG_TEXT = 240;
export const MAX_THUMBNAIL = 60000;
export const MAX_DECODABLE = 11200000;
export const MAX_DURATION_SECONDS = 864000;
export const CHOOSE_SONG = "Choose a song first.";
export const SIMPLER_PICTURE = "Choose a simpler picture.";

export interface SongRecord {
  title: string;
  artist: string;
  album: string;
  id?: string;
  durationSeconds?: number;
  artwork: string;
  key: string;
}

export interface SongSource {
  title?: unknown;
  artist?: unknown;
  album?: unknown;
  id?: unknown;
  durationSeconds?: unknown;
  artwork?: unknown;
  /** False when there is no track to take. */
  available?: boolean;
}

/** NFC, trimmed, cut to 240 characters (never inside a surrogate pair). */
export function normaliseSongText(value: unknown): string {
  if (typeof value !== "string") return "";
  return cutText(value.normalize("NFC").trim(), MAX_SONG_TEXT);
}

const validDuration = (v: unknown): v is number =>
  typeof v === "number" && Number.isFinite(v) && v > 0 && v <= MAX_DURATION_SECONDS;

const WEBP = /^data:image\/webp;base64,[A-Za-z0-9+/]+={0,2}$/;
const DECODABLE = /^data:image\/(?:jpeg|png);base64,[A-Za-z0-9+/]+={0,2}$/;

const keptArtwork = (v: unknown): v is string =>
  typeof v === "string" && ((SAMPLE_ARTWORKS as readonly string[]).includes(v) || (v.length <= MAX_THUMBNAIL && WEBP.test(v)));

export function songKey(record: Pick<SongRecord, "title" | "artist" | "album" | "id" | "durationSeconds">): string {
  const id = normaliseSongText(record.id);
  if (id) return `id:${id}`;
  const ms = validDuration(record.durationSeconds) ? Math.round(record.durationSeconds * 1000) : 0;
  return JSON.stringify([normaliseSongText(record.title), normaliseSongText(record.artist),
    normaliseSongText(record.album), ms]);
}

/** Turns a picture into the thumbnail form: a small WebP data address. */
export type Thumbnailer = (picture: Blob) => Promise<string>;

export const browserThumbnail: Thumbnailer = async (picture) => {
  const bitmap = await createImageBitmap(picture);
  const size = 96;
  const canvas = document.createElement("canvas");
  canvas.width = size;
  canvas.height = size;
  const context = canvas.getContext("2d");
  if (!context) throw new Error(SIMPLER_PICTURE);
  const side = Math.min(bitmap.width, bitmap.height);
  context.drawImage(bitmap, (bitmap.width - side) / 2, (bitmap.height - side) / 2, side, side, 0, 0, size, size);
  bitmap.close?.();
  return canvas.toDataURL("image/webp", 0.82);
};

/** The profile thumbnail of a picture; fails when it cannot be kept small. */
export async function thumbnail(file: Blob, make: Thumbnailer = browserThumbnail): Promise<string> {
  const address = await make(file);
  if (address.length > MAX_THUMBNAIL || !WEBP.test(address)) throw new Error(SIMPLER_PICTURE);
  return address;
}

function dataToBlob(address: string): Blob {
  const comma = address.indexOf(",");
  const type = address.slice(5, address.indexOf(";"));
  const bytes = atob(address.slice(comma + 1));
  const out = new Uint8Array(bytes.length);
  for (let i = 0; i < bytes.length; i += 1) out[i] = bytes.charCodeAt(i);
  return new Blob([out], { type });
}

export async function makeSongRecord(track: SongSource | null | undefined,
  make: Thumbnailer = browserThumbnail): Promise<SongRecord> {
  const title = normaliseSongText(track?.title);
  if (!track || track.available === false || !title) throw new Error(CHOOSE_SONG);
  const record: SongRecord = {
    title,
    artist: normaliseSongText(track.artist),
    album: normaliseSongText(track.album),
    artwork: "",
    key: "",
  };
  const id = normaliseSongText(track.id);
  if (id) record.id = id;
  if (validDuration(track.durationSeconds)) record.durationSeconds = track.durationSeconds;
  const art = track.artwork;
  if (keptArtwork(art)) record.artwork = art;
  else if (typeof art === "string" && art.length < MAX_DECODABLE && DECODABLE.test(art)) {
    try {
      record.artwork = await thumbnail(dataToBlob(art), make);
    } catch {
      record.artwork = "";
    }
  }
  record.key = songKey(record);
  return record;
}

const MEMBERS = new Set(["title", "artist", "album", "id", "durationSeconds", "artwork", "key"]);

export function isSongRecord(value: unknown): value is SongRecord {
  if (!isPlainObject(value) || Object.keys(value).some((k) => !MEMBERS.has(k))) return false;
  const { title, artist, album, id, durationSeconds, artwork, key } = value;
  const normal = (v: unknown) => typeof v === "string" && normaliseSongText(v) === v;
  if (!normal(title) || title === "" || !normal(artist) || !normal(album)) return false;
  if (id !== undefined && (!normal(id) || id === "")) return false;
  if (durationSeconds !== undefined && !validDuration(durationSeconds)) return false;
  if (artwork !== "" && !keptArtwork(artwork)) return false;
  return typeof key === "string"
    && key === songKey({ title: title as string, artist: artist as string, album: album as string,
      id: id as string | undefined, durationSeconds: durationSeconds as number | undefined });
}
