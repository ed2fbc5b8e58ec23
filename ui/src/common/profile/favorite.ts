// The profile's favourite song, saved with compare-and-set: the stored profile
// is read again and must still hold the favourite the view showed when the
// action began, so another window's newer choice is never overwritten.
import { cutText } from "../controller/checks";
import { makeSongRecord, type SongRecord, type SongSource, type Thumbnailer } from "../media/song";
import { parseStored, storageLayer, type StorageLayer } from "../storage/layer";
import { toJson } from "../storage/validated";
import { LIMITS, PROFILE_KEY, defaultProfile, isProfilePage, type ProfilePage } from "./records";

export const PROFILE_CHANGED = "Your profile changed or could not be read. Reopen it and try again.";

/** What the view shows of the favourite: compared before every save. */
export interface ShownFavorite { favorite: string; record?: SongRecord }

export const favoriteText = (record: Pick<SongRecord, "title" | "artist">): string =>
  cutText([record.title, record.artist].filter(Boolean).join(" · "), LIMITS.favorite);

/** The stored profile (defaults when absent or invalid), or null when storage cannot be read. */
function storedProfile(layer: StorageLayer): ProfilePage | null {
  let text: string | null;
  try {
    text = layer.read(PROFILE_KEY);
  } catch {
    return null;
  }
  if (text === null) return defaultProfile();
  const value = parseStored(text);
  return isProfilePage(value) ? value : defaultProfile();
}

const sameFavorite = (a: ShownFavorite, b: ShownFavorite) =>
  a.favorite === b.favorite && toJson(a.record ?? null) === toJson(b.record ?? null);

/**
 * The profile to write for a new favourite (or, with null, none), based on
 * the profile stored now; throws the display text when it must not be written.
 */
export async function favoriteProfile(source: SongSource | null, shown: ShownFavorite, make?: Thumbnailer,
  layer: StorageLayer = storageLayer()): Promise<ProfilePage> {
  const record = source ? await makeSongRecord(source, make) : null;
  const stored = storedProfile(layer);
  if (!stored || !sameFavorite(stored, shown)) throw new Error(PROFILE_CHANGED);
  const next: ProfilePage = { ...stored, favorite: record ? favoriteText(record) : "" };
  if (record) next.record = record;
  else delete next.record;
  return next;
}
