// The record room's sleeve shelf: at most 16 stored track records with
// distinct keys, kept in device storage and shared with the other windows.
import { isSongRecord, makeSongRecord, songKey, type SongRecord, type Thumbnailer } from "../../../common/media/song";
import { readValidated, storageLayer, type StorageLayer } from "../../../common/storage";
import type { StageTrack } from "../props";

export const SHELF_KEY = "qrv2.walnut.sleeves";
export const SHELF_SIZE = 16;
export const RECENT_SIZE = 4;

export const SLEEVE_TEXT = {
  filed: "Filed on the shelf",
  removed: "Removed from the shelf",
  full: "Shelf full",
  failed: "Could not file this sleeve",
} as const;

export function isShelf(value: unknown): value is SongRecord[] {
  if (!Array.isArray(value) || value.length > SHELF_SIZE || !value.every(isSongRecord)) return false;
  return new Set(value.map((r) => r.key)).size === value.length;
}

/** A sleeve of the drawer: a shown track (Recent) or a stored record (Shelf). */
export type Sleeve = Omit<SongRecord, "id" | "durationSeconds"> & { id?: string; durationSeconds?: number };

export const sleeveOf = (track: StageTrack): Sleeve => ({ ...track, key: songKey(track) });

/** Adds the shown track to the front of Recent: four distinct tracks, newest first. */
export function withRecent(recent: readonly Sleeve[], track: StageTrack): Sleeve[] {
  if (!track.title) return [...recent];
  const s = sleeveOf(track);
  return [s, ...recent.filter((r) => r.key !== s.key)].slice(0, RECENT_SIZE);
}

export type Intent = "save" | "remove" | "full";

/** What the action button offers for a sleeve on the shown shelf. */
export function intentFor(shelf: readonly SongRecord[], sleeve: Sleeve): Intent {
  if (shelf.some((r) => r.key === sleeve.key)) return "remove";
  return shelf.length >= SHELF_SIZE ? "full" : "save";
}

export interface Filing { shelf: SongRecord[] | null; text: string }

/**
 * Carries out the intent the button showed on the shelf as stored now
 * (another window may have changed it): a save never removes a sleeve that
 * was filed meanwhile, and a remove never files one. `shelf` is null when
 * nothing is to be written.
 */
export async function file(intent: Intent, sleeve: Sleeve, layer: StorageLayer = storageLayer(), make?: Thumbnailer): Promise<Filing> {
  const stored = readValidated<SongRecord[]>(SHELF_KEY, [], isShelf, layer);
  const there = stored.some((r) => r.key === sleeve.key);
  if (intent === "remove") return { shelf: there ? stored.filter((r) => r.key !== sleeve.key) : null, text: SLEEVE_TEXT.removed };
  if (there) return { shelf: null, text: SLEEVE_TEXT.filed };
  if (intent === "full" || stored.length >= SHELF_SIZE) return { shelf: null, text: SLEEVE_TEXT.full };
  const record = await makeSongRecord(sleeve, make);
  // The picture may take a moment: read once more so a sleeve filed meanwhile is kept.
  const now = readValidated<SongRecord[]>(SHELF_KEY, [], isShelf, layer);
  if (now.some((r) => r.key === record.key)) return { shelf: null, text: SLEEVE_TEXT.filed };
  if (now.length >= SHELF_SIZE) return { shelf: null, text: SLEEVE_TEXT.full };
  return { shelf: [record, ...now], text: SLEEVE_TEXT.filed };
}
