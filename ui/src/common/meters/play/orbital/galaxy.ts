// The orbital sky the user composes: planets and stars, moons, rings and
// links, with the stored map that keeps a composition between sessions.
import { parseStored, storageLayer, tryRead } from "../../../storage/layer";

export const SKY_KEY = "qrv2.sky.map.v1";
export const DUST_KEY = "qrv2.sky.dust";
export const MAX_OBJECTS = 18;
export const MAX_PLANETS = 6;
export const NEW_PLANET = 0.056;
export const TILT_LIMIT = 0.76;
export const PITCH_LIMIT = 1.45;

export const SKY_TEXTS = Object.freeze({
  onObject: "Place stars on open sky",
  full: "Sky full · remove an object",
  object: "Choose an object",
  star: "Choose a star",
  planets: "Six planets · remove one first",
  planet: "Choose a planet",
  original: "The original three stay in orbit",
  saved: "Sky saved",
  notSaved: "Could not save sky",
});

export interface Body {
  x: number; y: number; r: number; linked: boolean; vx: number; vy: number;
  moon: boolean; ring: boolean; yaw: number; pitch: number;
}

const ORIGINAL = [0.219, 0.099, 0.046];
const body = (x: number, y: number, r: number, extra: Partial<Body> = {}): Body =>
  ({ x, y, r, linked: false, vx: 0, vy: 0, moon: false, ring: false, yaw: 0, pitch: 0, ...extra });

export function initialSky(): { objects: Body[]; tilt: number } {
  return {
    tilt: -0.32,
    objects: [
      body(0.69, 0.46, 0.219, { ring: true, yaw: 0, pitch: 0.21 }),
      body(0.22, 0.62, 0.099, { yaw: 1.9, pitch: 0.21 }),
      body(0.46, 0.22, 0.046, { yaw: -1, pitch: 0.21 }),
      body(0.08, 0.42, 0, { linked: true }), body(0.19, 0.21, 0, { linked: true }), body(0.31, 0.3, 0, { linked: true }),
      body(0.37, 0.62, 0), body(0.476, 0.72, 0), body(0.54, 0.52, 0),
    ],
  };
}

export interface StoredBody { x: number; y: number; r: number; linked: boolean; moon: boolean; ring: boolean; yaw: number; pitch: number }
export interface SkyMap { objects: StoredBody[]; tilt: number }

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const unit = (v: unknown) => finite(v) && v >= 0 && v <= 1;

/** A stored map is used whole or not at all. */
export function validMap(value: unknown): value is SkyMap {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const { objects, tilt } = value as Record<string, unknown>;
  if (!finite(tilt) || Math.abs(tilt) > TILT_LIMIT) return false;
  if (!Array.isArray(objects) || objects.length < 3 || objects.length > MAX_OBJECTS) return false;
  let planets = 0;
  for (let i = 0; i < objects.length; i += 1) {
    const o = objects[i] as Record<string, unknown> | null;
    if (o === null || typeof o !== "object" || Array.isArray(o)) return false;
    if (!unit(o.x) || !unit(o.y)) return false;
    if (typeof o.moon !== "boolean" || typeof o.ring !== "boolean" || typeof o.linked !== "boolean") return false;
    if (i < 3 ? o.r !== ORIGINAL[i] : o.r !== 0 && o.r !== NEW_PLANET) return false;
    if (o.r === 0) {
      if (o.moon || o.ring) return false;
    } else {
      planets += 1;
      if (o.linked || !finite(o.yaw) || !finite(o.pitch) || Math.abs(o.pitch) > PITCH_LIMIT) return false;
    }
  }
  return planets <= MAX_PLANETS;
}

export function toMap(objects: readonly Body[], tilt: number): SkyMap {
  return {
    tilt,
    objects: objects.map(({ x, y, r, linked, moon, ring, yaw, pitch }) => ({ x, y, r, linked, moon, ring, yaw, pitch })),
  };
}

/** The stored sky, or the initial one when none is stored or the stored one fails its check. */
export function readSky(): { objects: Body[]; tilt: number; stored: boolean } {
  const text = tryRead(SKY_KEY);
  const value = typeof text === "string" ? parseStored(text) : undefined;
  if (!validMap(value)) return { ...initialSky(), stored: false };
  return { tilt: value.tilt, objects: value.objects.map((o) => body(o.x, o.y, o.r, o)), stored: true };
}

export const saveSky = (objects: readonly Body[], tilt: number): boolean =>
  storageLayer().write(SKY_KEY, JSON.stringify(toMap(objects, tilt)));
export const forgetSky = (): boolean => storageLayer().write(SKY_KEY, null);
export const readDust = (): boolean => tryRead(DUST_KEY) !== "false";

export const isPlanet = (b: Body) => b.r > 0;

/** The description of a composition. */
export function describeSky(objects: readonly Body[]): string {
  const planets = objects.filter(isPlanet).length;
  return `${planets} planets · ${objects.length - planets} stars`;
}

/** The most open place of a 13 × 7 grid, away from objects (and the rings around planets). */
export function openPlace(objects: readonly Body[]): { x: number; y: number } {
  let best = { x: 0.5, y: 0.5 };
  let bestD = -1;
  for (let i = 0; i < 13; i += 1) {
    for (let j = 0; j < 7; j += 1) {
      const x = 0.08 + (0.84 * i) / 12;
      const y = 0.28 + (0.4 * j) / 6;
      let d = Infinity;
      for (const o of objects) d = Math.min(d, Math.hypot(x - o.x, y - o.y) - (o.r > 0 ? o.r * (o.ring ? 2.2 : 1.2) : 0));
      if (d > bestD) { bestD = d; best = { x, y }; }
    }
  }
  return best;
}
