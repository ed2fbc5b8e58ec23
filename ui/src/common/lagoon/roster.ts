// The lagoon's fish school as the user keeps it: at most ten fish of three
// kinds, stored as JSON and announced to every lagoon on the page.
import { parseStored, storageLayer, tryRead } from "../storage/layer";

export type FishKind = "copper" | "swallow" | "veil";
export interface KindInfo {
  name: string;
  picture: string;
  /** Of the smaller canvas side. */
  radius: number;
  turn: number;
  tail: number;
  tempo: number;
  lift: number;
}

export const KINDS: Readonly<Record<FishKind, KindInfo>> = Object.freeze({
  copper: { name: "Copperband", picture: "/fish.png", radius: 0.145, turn: 4.8, tail: 4, tempo: 0.046, lift: 0.052 },
  swallow: { name: "Swallow dart", picture: "/swallow.png", radius: 0.105, turn: 7, tail: 8, tempo: 0.075, lift: 0.034 },
  veil: { name: "Sunset veil", picture: "/veil.png", radius: 0.125, turn: 3, tail: 3, tempo: 0.035, lift: 0.092 },
});

export interface RosterRow { id: string; kind: FishKind }

export const ROSTER_KEY = "plink.lagoon.v1";
export const AQUARIUM_EVENT = "plink-aquarium";
export const ROSTER_LIMIT = 10;
export const DEFAULT_ROSTER: readonly RosterRow[] = Object.freeze([
  { id: "sun", kind: "copper" }, { id: "dusk", kind: "veil" }, { id: "leap", kind: "swallow" },
  { id: "moon", kind: "copper" }, { id: "ray", kind: "swallow" },
] as RosterRow[]);

const ID = /^[a-z0-9-]{1,48}$/;

/** A roster is valid whole or not at all: at most ten rows of unique ids and known kinds. */
export function validRoster(value: unknown): value is RosterRow[] {
  if (!Array.isArray(value) || value.length > ROSTER_LIMIT) return false;
  const seen = new Set<string>();
  for (const row of value) {
    if (row === null || typeof row !== "object" || Array.isArray(row)) return false;
    const { id, kind } = row as Record<string, unknown>;
    if (typeof id !== "string" || !ID.test(id) || seen.has(id)) return false;
    if (typeof kind !== "string" || !Object.hasOwn(KINDS, kind)) return false;
    seen.add(id);
  }
  return true;
}

const copy = (rows: readonly RosterRow[]) => rows.map(({ id, kind }) => ({ id, kind }));

/** The stored roster, or the default school when it is missing or fails any rule. */
export function readRoster(): RosterRow[] {
  const text = tryRead(ROSTER_KEY);
  const value = typeof text === "string" ? parseStored(text) : undefined;
  return copy(validRoster(value) ? value : DEFAULT_ROSTER);
}

export interface AquariumDetail { rows: RosterRow[]; identify: string | null }

/** Announces a roster to every lagoon (and stores it when asked): true when it was stored durably. */
export function saveRoster(rows: readonly RosterRow[], identify: string | null = null, store = true): boolean {
  if (!validRoster(rows)) return false;
  const durable = store ? storageLayer().write(ROSTER_KEY, JSON.stringify(copy(rows))) : false;
  window.dispatchEvent(new CustomEvent<AquariumDetail>(AQUARIUM_EVENT, { detail: { rows: copy(rows), identify } }));
  return durable;
}

/** Whether the roster key's latest value lives only in this window's memory. */
export const rosterHeld = (): boolean => {
  try {
    return storageLayer().held(ROSTER_KEY);
  } catch {
    return false;
  }
};
