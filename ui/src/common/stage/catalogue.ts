// The scene catalogue: one record per themed scene, the part boxes of each in
// both orientations, and the lookups every host and editor uses. Pure data.
import { METER_NAMES } from "../meters/choice";
import type { ThemeId } from "../theme/themes";

/** A box in percent of the scene. */
export interface Box { x: number; y: number; width: number; height: number }
export type Orientation = "wide" | "portrait";

export interface ScenePart {
  id: string;
  label: string;
  wide: Box;
  portrait: Box;
  /** Minimum width and height in percent. */
  min: { width: number; height: number };
  /** Never moved, resized or reordered (the environment). */
  fixed: boolean;
}

export interface SceneRecord {
  id: string;
  skin: ThemeId;
  name: string;
  description: string;
  accent: string;
  /** The instruments the scene's stage may show; an index into this list is the scene's instrument choice. */
  instruments?: readonly string[];
  parts: readonly ScenePart[];
}

/** The parts a stage module draws; the host draws artwork, type, playback and visualizer. */
export const STAGE_PARTS = ["environment", "instrument", "detail"] as const;
export type StagePartId = (typeof STAGE_PARTS)[number];
export const isStagePart = (id: string): id is StagePartId => (STAGE_PARTS as readonly string[]).includes(id);

const FULL: Box = Object.freeze({ x: 0, y: 0, width: 100, height: 100 });
const DEFAULT_MIN = Object.freeze({ width: 8, height: 5 });

type Quad = [number, number, number, number];
const box = ([x, y, width, height]: Quad): Box => Object.freeze({ x, y, width, height });

const environment = (label: string): ScenePart =>
  Object.freeze({ id: "environment", label, wide: FULL, portrait: FULL, min: DEFAULT_MIN, fixed: true });
const part = (id: string, label: string, wide: Quad, portrait: Quad, min?: [number, number]): ScenePart => Object.freeze({
  id, label, wide: box(wide), portrait: box(portrait),
  min: min ? Object.freeze({ width: min[0], height: min[1] }) : DEFAULT_MIN, fixed: false,
});

const scene = (id: string, skin: ThemeId, name: string, accent: string, instruments: readonly string[] | null,
  description: string, parts: ScenePart[]): SceneRecord => Object.freeze({
  id, skin, name, description, accent, ...(instruments ? { instruments: Object.freeze([...instruments]) } : {}), parts: Object.freeze(parts),
});

export const SCENES: readonly SceneRecord[] = Object.freeze([
  scene("modern", "modern", "Listening print", "#d2c4a8", null,
    "A deep sleeve shadow, an open title and a wide strip of sound.", [
      environment("Album light"),
      part("artwork", "Artwork", [6, 13, 43, 74], [10, 9, 80, 43], [15, 12]),
      part("type", "Typography", [54, 23, 40, 28], [9, 55, 82, 16]),
      part("visualizer", "Visualizer", [54, 53, 39, 13], [9, 72, 82, 8]),
      part("playback", "Playback", [54, 70, 39, 15], [8, 83, 84, 11], [22, 8]),
    ]),
  scene("aero", "aero", "Glass lagoon", "#8be6ff", METER_NAMES.aero,
    "A school of fish under a changing sky, with the sleeve caught in a bead of water.", [
      environment("Living aquarium"),
      part("detail", "Dew and leaves", [0, 57, 38, 43], [0, 56, 63, 44], [18, 17]),
      part("artwork", "Sleeve bubble", [5, 55, 22, 38], [6, 54, 37, 27], [10, 12]),
      part("type", "Track and artist", [29, 61, 43, 19], [46, 56, 50, 23], [18, 10]),
      part("playback", "Glass controls", [29, 82, 65, 13], [6, 83, 88, 13], [30, 10]),
    ]),
  scene("orbital", "orbital", "Night observatory", "#ffdfaa", METER_NAMES.orbital,
    "Trace constellations over the luminous edge of a distant planet.", [
      environment("Sky and atmosphere"),
      part("instrument", "Planet system", [30, 9, 69, 74], [1, 10, 98, 54], [45, 36]),
      part("artwork", "Viewfinder", [7, 19, 21, 36], [6, 61, 28, 18], [10, 11]),
      part("type", "Track and artist", [6, 58, 37, 21], [38, 61, 57, 18], [18, 10]),
      part("playback", "Playback", [6, 82, 59, 13], [6, 83, 88, 13], [30, 10]),
    ]),
  scene("ascii", "ascii", "Midnight theatre", "#ffb4d8", METER_NAMES.ascii,
    "A cast of characters plays beneath a terminal sky. Change the set independently of the music.", [
      environment("Terminal sky"),
      part("instrument", "Performers", [14, 14, 72, 50], [9, 13, 82, 44], [32, 23]),
      part("detail", "Scenery and cast", [2, 14, 96, 60], [2, 13, 96, 54], [58, 36]),
      part("artwork", "Sleeve", [4, 78, 11, 18], [6, 70, 19, 12], [8, 9]),
      part("type", "Track and artist", [17, 78, 33, 18], [28, 70, 65, 12], [17, 10]),
      part("playback", "Playback", [51, 79, 45, 16], [6, 84, 88, 12], [30, 10]),
    ]),
  scene("cyberpunk", "cyberpunk", "Relay overlook", "#ff876b", ["Crosscurrent", "Skyline", "Telegraph"],
    "Patch the field, follow a tower through the city or send a measured moment from Telegraph back to the lens.", [
      environment("Elevated railway"),
      part("instrument", "Signal station", [4, 11, 92, 62], [4, 9, 92, 56], [54, 36]),
      part("artwork", "Cover plate", [5, 76, 11, 18], [5, 67, 19, 12], [9, 8]),
      part("type", "Track and artist", [17, 76, 34, 18], [27, 67, 68, 12], [18, 10]),
      part("playback", "Playback", [53, 77, 43, 17], [5, 82, 90, 13], [32, 10]),
    ]),
  scene("anime", "anime", "Crosswind screening", "#85ddff", null,
    "A wide album print in motion. Steer the camera, hold a close-up or study the five impact poses.", [
      environment("Ink and paper"),
      part("instrument", "Crosswind camera", [0, 9, 100, 64], [0, 10, 100, 51], [47, 36]),
      part("type", "Film credits", [5, 76, 45, 19], [6, 64, 88, 15], [21, 9]),
      part("playback", "Playback", [53, 78, 42, 16], [6, 81, 88, 14], [32, 10]),
    ]),
  scene("retro", "retro", "Tape monitor", "#ffb359", null,
    "Wind either hub by hand, set three tape marks and watch the two illuminated needles.", [
      environment("Recorder housing"),
      part("instrument", "Cassette and counter", [5, 14, 53, 74], [5, 10, 90, 49], [39, 37]),
      part("detail", "Level meters", [61, 15, 34, 30], [5, 62, 42, 17], [23, 13]),
      part("type", "Track label", [61, 48, 34, 21], [50, 62, 45, 17], [18, 10]),
      part("playback", "Transport", [61, 72, 34, 17], [5, 82, 90, 13], [32, 11]),
    ]),
  scene("stack", "retro", "Hi-fi listening room", "#91ffdc", null,
    "A matched pair of three-way speakers, a spectrum analyzer and a rotary amplifier.", [
      environment("Acoustic wall and floor"),
      part("instrument", "Receiver and speakers", [6, 26, 88, 52], [4, 28, 92, 50], [64, 45]),
      part("type", "Track and artist", [20, 8, 60, 16], [9, 9, 82, 16], [27, 10]),
      part("playback", "Transport", [22, 81, 56, 14], [6, 82, 88, 13], [32, 10]),
    ]),
  scene("y2k", "y2k", "Optical orbit", "#8ce9ff", METER_NAMES.y2k,
    "Turn the disc to cue, tap the hub to play and switch the optical display between Ice and Amber.", [
      environment("Resin and chrome"),
      part("instrument", "Disc and pickup", [49, 11, 47, 80], [7, 9, 86, 48], [30, 36]),
      part("type", "Track and artist", [7, 17, 39, 22], [5, 61, 40, 17], [17, 10]),
      part("detail", "Remote display", [6, 43, 40, 25], [47, 61, 48, 17], [20, 12]),
      part("playback", "Transport", [7, 72, 38, 16], [5, 81, 90, 14], [32, 10]),
    ]),
  scene("risograph", "risograph", "Walnut turntable", "#d47239", METER_NAMES.risograph,
    "A sunlit record table. Turn the sleeve, lift the arm or drop the needle on a new groove.", [
      environment("Walnut and window light"),
      part("detail", "Reversible sleeve", [5, 11, 31, 56], [5, 61, 32, 19], [15, 13]),
      part("instrument", "Turntable and amplifier", [40, 12, 56, 65], [4, 10, 92, 48], [39, 34]),
      part("type", "Sleeve notes", [5, 70, 31, 21], [40, 61, 55, 19], [18, 10]),
      part("playback", "Transport", [40, 80, 56, 14], [5, 82, 90, 13], [32, 10]),
    ]),
  scene("myspace", "myspace", "Mixtape wall", "#ff8ccc", METER_NAMES.myspace,
    "Your profile and sticker book beside a taped sleeve, a handwritten track card and a music meter.", [
      environment("Profile wallpaper"),
      part("artwork", "Taped sleeve", [34, 14, 34, 56], [51, 13, 44, 26], [13, 14]),
      part("detail", "Profile and stickers", [5, 14, 27, 74], [4, 12, 42, 42], [22, 30]),
      part("type", "Track card", [69, 15, 27, 26], [50, 40, 46, 14], [18, 11]),
      part("instrument", "Music meter", [69, 45, 27, 24], [5, 58, 90, 19], [18, 12]),
      part("playback", "Player strip", [35, 75, 61, 16], [5, 80, 90, 15], [30, 10]),
    ]),
  scene("xp", "xp", "Hillside radio", "#b6e6ff", ["Wave Garden", "Pulse Lab"],
    "A glowing music window and an open jewel case above rolling green hills. Tap along to measure the tempo.", [
      environment("Desktop landscape"),
      part("instrument", "Signal window", [35, 13, 60, 56], [5, 12, 90, 43], [36, 31]),
      part("artwork", "Jewel case", [5, 18, 29, 46], [6, 58, 28, 19], [12, 13]),
      part("type", "Track details", [5, 71, 33, 21], [37, 58, 58, 19], [17, 11]),
      part("detail", "Tap Tempo", [40, 73, 16, 19], [5, 81, 29, 14], [15, 12]),
      part("playback", "Media controls", [58, 73, 37, 19], [37, 81, 58, 14], [30, 10]),
    ]),
]);

export const SCENE_IDS: readonly string[] = Object.freeze(SCENES.map((s) => s.id));

const BY_ID = new Map(SCENES.map((s) => [s.id, s]));

/** The scene with this id, or null (the host then falls back to its plain layout). */
export function sceneById(id: unknown): SceneRecord | null {
  return typeof id === "string" ? BY_ID.get(id) ?? null : null;
}

/** A skin's own scene id: retro with its second instrument ("Hi-fi stack") uses the stack. */
export const sceneIdFor = (skin: ThemeId, index = 0): string => (skin === "retro" && index === 1 ? "stack" : skin);

export const sceneForSkin = (skin: ThemeId, index = 0): SceneRecord | null => sceneById(sceneIdFor(skin, index));

/** Whether an instrument index names one of the scene's instruments. */
export function validInstrument(scene: SceneRecord, index: unknown): index is number {
  return Number.isInteger(index) && (index as number) >= 0 && (index as number) < (scene.instruments?.length ?? 0);
}

export function partOf(scene: SceneRecord, id: string): ScenePart | null {
  return scene.parts.find((p) => p.id === id) ?? null;
}

/** Portrait when the width is below 0.95 of the height. */
export const orientationOf = (width: number, height: number): Orientation => (width < 0.95 * height ? "portrait" : "wide");
