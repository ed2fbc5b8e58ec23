// The myspace profile's stored records: the profile page, the music card, the
// paper style and the sections. A record that fails its check is ignored
// whole and the defaults stand.
import { useRef } from "react";
import { localArea, parseStored, storageLayer, type StorageLayer } from "../storage/layer";
import { inRange, isBool, isPlainObject } from "../storage/checks";
import { isSongRecord, type SongRecord } from "../media/song";
import { storedState, toJson, useStoredValue, type Check, type StoredState } from "../storage/validated";

export const PROFILE_KEY = "qrv2.profile.v2";
export const MUSIC_CARD_KEY = "qrv2.music-card.v1";
export const PAPER_KEY = "qrv2.profile-paper.v1";
export const SECTIONS_KEY = "qrv2.profile.sections.v1";

export const PALETTES = ["Bubblegum", "Seaside", "Grape", "Fern"] as const;
export const SIZES = ["Fill", "Fit", "Tile", "Tiny tile"] as const;
/** The background size of each SIZES entry. */
export const SIZE_CSS = ["cover", "contain", "260px", "92px"] as const;
export const ANCHORS = ["center", "top", "bottom", "left", "right"] as const;
export const PINS = ["♥", "✿", "★", "♪"] as const;
export const MOODS = ["on repeat", "dreamy", "dancing", "nostalgic", "unplugged"] as const;
export const PAPERS = ["Love letters", "Checkers", "After midnight"] as const;
export const ARRANGEMENTS = ["Classic", "Wide column", "Fan letter"] as const;
export const QUESTIONS = ["First record", "My walk-on song", "Best show", "Dream duet"] as const;

export const SECTION_IDS = ["me", "stickers", "bulletin", "survey", "music", "meter", "mix"] as const;
export type SectionId = (typeof SECTION_IDS)[number];
export const SECTION_TITLES: Readonly<Record<SectionId, string>> = Object.freeze({
  me: "About me", stickers: "Sticker book", bulletin: "Bulletin & favorite", survey: "Music survey",
  music: "Now playing", meter: "Visualizer", mix: "My mixtape",
});
/** Sections that never leave their column. */
export const FIXED_SECTIONS: readonly SectionId[] = ["me", "music", "meter"];

export const LIMITS = {
  heading: 40, notes: 160, favorite: 160, name: 28, bio: 88, answer: 110, song: 110, title: 44, songs: 8, key: 5000,
} as const;

export type Pins = [number, number, number, number];

export interface ProfilePage {
  heading: string;
  notes: string;
  palette: number;
  size: number;
  anchor: number;
  pins: Pins;
  favorite: string;
  showPins: boolean;
  record?: SongRecord;
}

export interface MusicCard {
  name: string;
  bio: string;
  mood: number;
}

export interface PaperStyle {
  paper: number;
  pin: number;
  flip: boolean;
}

export interface Sections {
  profile: SectionId[];
  playlist: SectionId[];
  arrangement: number;
  answers: [string, string, string, string];
  tape: string[];
  recordings?: string[];
  title: string;
  showTape: boolean;
}

export const DEFAULT_PINS: Readonly<Pins> = Object.freeze([0, 1, 2, 3]) as Readonly<Pins>;

export const defaultProfile = (): ProfilePage => ({
  heading: "my music club", notes: "", palette: 0, size: 0, anchor: 0, pins: [0, 1, 2, 3], favorite: "", showPins: true,
});
export const defaultMusicCard = (): MusicCard => ({ name: "Mixtape Club", bio: "Headphones on. Leave a song after the beep!", mood: 0 });
export const defaultPaper = (): PaperStyle => ({ paper: 0, pin: 0, flip: false });
export const defaultColumns = (): Pick<Sections, "profile" | "playlist"> => ({
  profile: ["me", "stickers", "bulletin", "survey"], playlist: ["music", "meter", "mix"],
});
export const defaultSections = (): Sections => ({
  ...defaultColumns(), arrangement: 0, answers: ["", "", "", ""], tape: [], title: "Songs for the ride home", showTape: true,
});

export const DEFAULT_PROFILE: Readonly<ProfilePage> = Object.freeze(defaultProfile());
export const DEFAULT_MUSIC_CARD: Readonly<MusicCard> = Object.freeze(defaultMusicCard());

/** Text of at most `max` UTF-16 code units. */
const text = (v: unknown, max: number): v is string => typeof v === "string" && v.length <= max;
const index = (v: unknown, count: number): v is number => Number.isInteger(v) && inRange(v, 0, count - 1);
const only = (v: Record<string, unknown>, members: readonly string[]) => Object.keys(v).every((k) => members.includes(k));
const texts = (v: unknown, max: number, count?: number): v is string[] =>
  Array.isArray(v) && (count === undefined || v.length === count) && v.every((t) => text(t, max));

const PROFILE_MEMBERS = ["heading", "notes", "palette", "size", "anchor", "pins", "favorite", "showPins", "record"];

export function isProfilePage(v: unknown): v is ProfilePage {
  if (!isPlainObject(v) || !only(v, PROFILE_MEMBERS)) return false;
  const pins = v.pins;
  return text(v.heading, LIMITS.heading) && text(v.notes, LIMITS.notes) && index(v.palette, PALETTES.length)
    && index(v.size, SIZES.length) && index(v.anchor, ANCHORS.length) && Array.isArray(pins) && pins.length === 4
    && pins.every((p) => index(p, PINS.length)) && text(v.favorite, LIMITS.favorite) && isBool(v.showPins)
    && (v.record === undefined || isSongRecord(v.record));
}

export function isMusicCard(v: unknown): v is MusicCard {
  return isPlainObject(v) && only(v, ["name", "bio", "mood"]) && text(v.name, LIMITS.name) && text(v.bio, LIMITS.bio)
    && index(v.mood, MOODS.length);
}

export function isPaperStyle(v: unknown): v is PaperStyle {
  return isPlainObject(v) && only(v, ["paper", "pin", "flip"]) && index(v.paper, PAPERS.length) && index(v.pin, PINS.length)
    && isBool(v.flip);
}

const isSection = (v: unknown): v is SectionId => typeof v === "string" && (SECTION_IDS as readonly string[]).includes(v);

/** Both columns together hold every section once; me stays in the profile column, music and meter in the playlist. */
export function validColumns(profile: unknown, playlist: unknown): boolean {
  if (!Array.isArray(profile) || !Array.isArray(playlist)) return false;
  const all = [...profile, ...playlist];
  if (all.length !== SECTION_IDS.length || !all.every(isSection) || new Set(all).size !== all.length) return false;
  return profile.includes("me") && playlist.includes("music") && playlist.includes("meter");
}

/** A song's track key (a JSON array text), or "" for a song kept before keys were. */
const isRecording = (v: string) => v === "" || (v.startsWith("[") && Array.isArray(parseStored(v)));

const SECTIONS_MEMBERS = ["profile", "playlist", "arrangement", "answers", "tape", "recordings", "title", "showTape"];

export function isSections(v: unknown): v is Sections {
  if (!isPlainObject(v) || !only(v, SECTIONS_MEMBERS)) return false;
  if (!validColumns(v.profile, v.playlist) || !index(v.arrangement, ARRANGEMENTS.length)) return false;
  if (!texts(v.answers, LIMITS.answer, 4) || !texts(v.tape, LIMITS.song) || v.tape.length > LIMITS.songs) return false;
  if (v.recordings !== undefined && !(texts(v.recordings, LIMITS.key, v.tape.length) && v.recordings.every(isRecording))) return false;
  return text(v.title, LIMITS.title) && isBool(v.showTape);
}

/**
 * A stored record whose writes may be held in memory when local storage
 * refuses them. While held, the fields changed since the last durable write
 * are remembered and laid over what local storage holds now (when that is
 * valid), so a retry keeps another window's changes to the other fields.
 */
export function profileStore<T extends object>(key: string, fallback: () => T, check: Check<T>,
  layer: StorageLayer = storageLayer(), area: () => Storage | null = localArea): StoredState<T> {
  const inner = storedState(key, fallback, check, layer);
  const pending = new Set<string>();
  return {
    ...inner,
    set(next) {
      if (!check(next)) {
        inner.set(next);
        return;
      }
      const before = inner.value() as Record<string, unknown>;
      const after = next as Record<string, unknown>;
      for (const k of new Set([...Object.keys(before), ...Object.keys(after)])) {
        if (toJson(before[k]) !== toJson(after[k])) pending.add(k);
      }
      let merged: T = next;
      const durable = layer.held(key) ? durableValue(key, check, area) : undefined;
      if (durable) {
        const out: Record<string, unknown> = { ...(durable as Record<string, unknown>) };
        for (const k of pending) {
          if (after[k] === undefined) delete out[k];
          else out[k] = after[k];
        }
        if (check(out)) merged = out;
      }
      inner.set(merged);
      if (!layer.held(key)) pending.clear();
    },
  };
}

function durableValue<T>(key: string, check: Check<T>, area: () => Storage | null): T | undefined {
  try {
    const text = area()?.getItem(key);
    if (typeof text !== "string") return undefined;
    const value = parseStored(text);
    return check(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

/** [value, set, message] of a profile record; follows other windows' changes of the key. */
export function useProfileStore<T extends object>(key: string, fallback: () => T, check: Check<T>): [T, (value: T) => void, string] {
  const holder = useRef<StoredState<T> | null>(null);
  if (!holder.current) holder.current = profileStore(key, fallback, check);
  return useStoredValue(holder.current, key);
}

export const useProfilePage = () => useProfileStore(PROFILE_KEY, defaultProfile, isProfilePage);
export const useMusicCard = () => useProfileStore(MUSIC_CARD_KEY, defaultMusicCard, isMusicCard);
export const usePaperStyle = () => useProfileStore(PAPER_KEY, defaultPaper, isPaperStyle);
export const useSections = () => useProfileStore(SECTIONS_KEY, defaultSections, isSections);
