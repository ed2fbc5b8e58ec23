// The Songbook: a private listening diary of at most 24 pages, newest first.
import { isPlainObject, isUnsafeKey } from "../../../common/storage";
import { formatTime } from "../../../common/timeline";

export const SONGBOOK_KEY = "qrv2.songbook.v1";
export const MAX_PAGES = 24;
export const MAX_NAME = 160;
export const MAX_KEY = 5000;
export const MAX_MEMO = 300;

export interface SongPage { name: string; key?: string; memo: string }

export function isSongPage(v: unknown): v is SongPage {
  return isPlainObject(v) && Object.keys(v).every((k) => !isUnsafeKey(k) && ["name", "key", "memo"].includes(k))
    && typeof v.name === "string" && v.name.length > 0 && v.name.length <= MAX_NAME
    && (v.key === undefined || (typeof v.key === "string" && v.key.length <= MAX_KEY))
    && typeof v.memo === "string" && v.memo.length <= MAX_MEMO;
}

export const isSongbook = (v: unknown): v is SongPage[] =>
  Array.isArray(v) && v.length <= MAX_PAGES && v.every(isSongPage);

/** title / artist / album / m:ss, missing parts left out, cut to 160. */
export function pageName(song: { title?: string; artist?: string; album?: string; durationSeconds?: number }): string {
  const parts = [song.title, song.artist, song.album].map((p) => (p ?? "").trim()).filter(Boolean);
  const d = song.durationSeconds;
  if (typeof d === "number" && Number.isFinite(d) && d > 0) parts.push(formatTime(d));
  return parts.join(" / ").slice(0, MAX_NAME);
}

/** The page of the playing song, if the book has it. */
export const findPage = (book: readonly SongPage[], key: string | null, name: string) =>
  book.findIndex((p) => (key && p.key ? p.key === key : p.name === name));

/** Adds the playing song as the newest page; refused when the book is full. */
export function addPage(book: readonly SongPage[], name: string, key: string | null): SongPage[] | null {
  if (!name || book.length >= MAX_PAGES) return null;
  const page: SongPage = { name, memo: "" };
  if (key && key.length <= MAX_KEY) page.key = key;
  return [page, ...book];
}

export const setMemo = (book: readonly SongPage[], at: number, memo: string) =>
  book.map((p, k) => (k === at ? { ...p, memo: memo.slice(0, MAX_MEMO) } : p));

export const removePage = (book: readonly SongPage[], at: number) => book.filter((_, k) => k !== at);
