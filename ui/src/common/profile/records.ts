// The myspace profile's stored records: the profile page and the music card.
// A record that fails its check is ignored whole and the defaults stand.
import { useStoredState } from "../storage/validated";
import { inRange, isBool, isPlainObject } from "../storage/checks";

export const PROFILE_KEY = "qrv2.profile.v2";
export const MUSIC_CARD_KEY = "qrv2.music-card.v1";

export const PALETTES = ["Bubblegum", "Seaside", "Grape", "Fern"] as const;
export const SIZES = ["Fill", "Fit", "Tile", "Tiny tile"] as const;
export const ANCHORS = ["center", "top", "bottom", "left", "right"] as const;
export const PINS = ["♥", "✿", "★", "♪"] as const;
export const MOODS = ["on repeat", "dreamy", "dancing", "nostalgic", "unplugged"] as const;

export interface ProfilePage {
  heading: string;
  notes: string;
  palette: number;
  size: number;
  anchor: number;
  pins: [number, number, number, number];
  favorite: string;
  showPins: boolean;
  record?: Record<string, unknown>;
}

export interface MusicCard {
  name: string;
  bio: string;
  mood: number;
}

export const DEFAULT_PROFILE: Readonly<ProfilePage> = Object.freeze({
  heading: "my music club", notes: "", palette: 0, size: 0, anchor: 0, pins: [0, 1, 2, 3] as [number, number, number, number],
  favorite: "", showPins: true,
});

export const DEFAULT_MUSIC_CARD: Readonly<MusicCard> = Object.freeze({
  name: "Mixtape Club", bio: "Headphones on. Leave a song after the beep!", mood: 0,
});

/** Text of at most `max` UTF-16 code units. */
const text = (v: unknown, max: number): v is string => typeof v === "string" && v.length <= max;
const index = (v: unknown, count: number): v is number => Number.isInteger(v) && inRange(v, 0, count - 1);

export function isProfilePage(v: unknown): v is ProfilePage {
  if (!isPlainObject(v)) return false;
  const pins = v.pins;
  return text(v.heading, 40) && text(v.notes, 160) && index(v.palette, PALETTES.length) && index(v.size, SIZES.length) &&
    index(v.anchor, ANCHORS.length) && Array.isArray(pins) && pins.length === 4 && pins.every((p) => index(p, PINS.length)) &&
    text(v.favorite, 160) && isBool(v.showPins) && (v.record === undefined || isPlainObject(v.record));
}

export function isMusicCard(v: unknown): v is MusicCard {
  return isPlainObject(v) && text(v.name, 28) && text(v.bio, 88) && index(v.mood, MOODS.length);
}

export function useProfilePage() {
  return useStoredState<ProfilePage>(PROFILE_KEY, () => ({ ...DEFAULT_PROFILE, pins: [0, 1, 2, 3] }), isProfilePage);
}

export function useMusicCard() {
  return useStoredState<MusicCard>(MUSIC_CARD_KEY, () => ({ ...DEFAULT_MUSIC_CARD }), isMusicCard);
}
