// The built-in layouts: every room as a layout, then the classic compositions
// and the preset rooms, in their display order.
import { BUILT_IN_PRESETS, type Preset } from "../presets";
import {
  DEFAULT_DESIGN, normaliseLayout, rect, sameName, type Design, type Grid, type Layout, type Positions, type Rect,
} from "./record";
import { ROOMS, roomById, type Room } from "./rooms";

const classic = (name: string, layout: Grid, textScale: number, artworkScale: number,
  shown: Partial<Pick<Layout, "showArtwork" | "showAlbum" | "showControls" | "showVisualizer">>,
  visualizerColor: Layout["visualizerColor"], design: Partial<Design> = {}): Layout => normaliseLayout({
  name, layout, textScale, artworkScale,
  showArtwork: true, showAlbum: true, showControls: true, showVisualizer: true, ...shown,
  visualizerColor, design: { ...DEFAULT_DESIGN, ...design },
});

const presetNamed = (name: string): Preset => BUILT_IN_PRESETS.find((p) => p.name === name) ?? BUILT_IN_PRESETS[0];

const pulsePositions = (visualizer?: Rect): Positions => ({
  wide: { artwork: rect(5, 5, 10, 10), visualizer: visualizer ?? rect(12, 2, 76, 70), type: rect(10, 74, 80, 11), playback: rect(20, 88, 60, 8) },
  portrait: { artwork: rect(5, 5, 10, 10), visualizer: visualizer ?? rect(4, 2, 92, 70), type: rect(5, 74, 90, 13), playback: rect(5, 90, 90, 9) },
});

const pulseRoom = (name: string, preset: Preset, extra: Partial<Design> = {}, visualizer?: Rect): Layout =>
  classic(name, "minimal", 0.8, 1, { showArtwork: false, showAlbum: false }, "preset", {
    room: true, background: "artwork", backgroundOpacity: 0.3, shade: 0.7, padding: 3, alignment: "center",
    showStatus: false, visualizerOpacity: 1, visualizerPreset: preset, layoutMode: "free",
    positions: pulsePositions(visualizer), ...extra,
  });

const WIDE_VISUAL = rect(4, 3, 92, 68);

export const CLASSIC_LAYOUTS: readonly Layout[] = [
  classic("Gallery", "gallery", 1, 1, {}, "theme"),
  classic("Record sleeve", "sleeve", 0.9, 1, {}, "theme"),
  classic("Horizon", "horizon", 1.1, 0.85, {}, "theme"),
  classic("Spotlight", "spotlight", 1.2, 0.8, { showArtwork: false, showAlbum: false }, "theme"),
  classic("Editorial", "editorial", 1, 1, {}, "theme", { font: "serif", background: "wash" }),
  classic("Cinema", "cinema", 1, 0.85, {}, "theme",
    { background: "artwork", backgroundOpacity: 0.38, backgroundBlur: 80, shade: 0.7, padding: 9, showClock: true }),
  classic("Broadcast", "broadcast", 0.9, 0.85, {}, "preset", { font: "mono", padding: 6, showClock: true }),
  classic("Quiet", "minimal", 1.1, 1, { showVisualizer: false }, "theme", { alignment: "center", padding: 9 }),
  pulseRoom("Pulse room", BUILT_IN_PRESETS[1]),
  pulseRoom("Color room", presetNamed("Album glow")),
  pulseRoom("Orbit room", presetNamed("Orbit spectrum")),
  pulseRoom("Silk room", presetNamed("Silk ribbons")),
  pulseRoom("Prism room", presetNamed("Prism frame")),
  pulseRoom("Stereo room", presetNamed("Stereo bloom")),
  pulseRoom("Tide room", presetNamed("Particle tide"), {}, WIDE_VISUAL),
  pulseRoom("Iris room", presetNamed("Iris drift"), {}, WIDE_VISUAL),
  pulseRoom("Radio room", presetNamed("Mibbin radio"), {}, WIDE_VISUAL),
  pulseRoom("Observatory", presetNamed("Signal observatory"), {}, WIDE_VISUAL),
  pulseRoom("Listening post", presetNamed("Listening post"), { font: "mono" }, WIDE_VISUAL),
  pulseRoom("Tape room", presetNamed("Tape lab"), { font: "mono" }, WIDE_VISUAL),
  pulseRoom("Afterdeck", presetNamed("Afterdeck"), { font: "mono" }, WIDE_VISUAL),
  classic("Water room", "gallery", 0.9, 0.8, { showVisualizer: false }, "preset", {
    atmosphere: "water", background: "artwork", backgroundOpacity: 0.18, shade: 0.75, showStatus: false,
    visualizerOpacity: 0.8, visualizerPreset: BUILT_IN_PRESETS.find((p) => p.style === "water") ?? null, layoutMode: "free",
    positions: {
      wide: { artwork: rect(8, 12, 32, 58), visualizer: rect(43, 3, 54, 68), type: rect(46, 72, 45, 13), playback: rect(8, 90, 84, 8) },
      portrait: { artwork: rect(12, 8, 76, 36), visualizer: rect(4, 44, 92, 23), type: rect(8, 70, 84, 16), playback: rect(8, 90, 84, 8) },
    },
  }),
];

export const GALLERY = CLASSIC_LAYOUTS[0];

/** A room as a layout, with the requested instrument clamped to the room's list. */
export function roomLayout(room: Room, instrument = 0): Layout {
  const has = (part: string) => room.parts.some((p) => p.id === part);
  const count = room.instruments?.length ?? 0;
  return normaliseLayout({
    ...GALLERY,
    name: room.name,
    showArtwork: has("artwork"),
    showVisualizer: has("visualizer"),
    design: { ...DEFAULT_DESIGN, showStatus: false, showVolume: true, background: "wash", padding: 6 },
    arrangement: {
      id: room.id,
      ...(count > 0 ? { instrument: Math.min(count - 1, Math.max(0, Math.trunc(instrument) || 0)) } : {}),
      layers: {},
    },
  });
}

export const ROOM_LAYOUTS: readonly Layout[] = ROOMS.map((room) => roomLayout(room));

export const BUILT_IN_LAYOUTS: readonly Layout[] = [...ROOM_LAYOUTS, ...CLASSIC_LAYOUTS];

export const builtInLayout = (name: string): Layout | null => BUILT_IN_LAYOUTS.find((l) => sameName(l.name, name)) ?? null;
export const isBuiltInName = (name: string): boolean => builtInLayout(name) !== null;
export const isBuiltInRoom = (name: string): boolean => builtInLayout(name)?.design.room === true;

/** The room a built-in room layout stands for (by its name). */
export function builtInRoomOf(name: string): Room | null {
  const found = builtInLayout(name);
  const id = found?.arrangement?.id;
  return id ? roomById(id) : null;
}
