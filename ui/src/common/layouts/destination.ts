// Which layout the full-screen player shows, which rooms may be shown, and
// the groups of the environment and layout pickers.
import { isPlainObject } from "../storage/checks";
import { isThemeId, themeInfo, THEME_IDS, type ThemeId } from "../theme/themes";
import { STYLE_INFO } from "../presets";
import { builtInLayout, CLASSIC_LAYOUTS, GALLERY, ROOM_LAYOUTS, roomLayout } from "./builtins";
import { CLASSIC_ARRANGEMENT, layoutRoom, sameName, type Layout } from "./record";
import { ROOMS, roomById, themeRoomId, type Room } from "./rooms";

export const DESTINATION_KEY = "qrv2.player.destination.v1";

export type Destination =
  | { kind: "follow" }
  | { kind: "draft" }
  | { kind: "saved"; name: string }
  | { kind: "room"; id: string; instrument?: number };

export const FOLLOW: Destination = { kind: "follow" };

export function isDestination(v: unknown): v is Destination {
  if (!isPlainObject(v)) return false;
  const keys = Object.keys(v);
  switch (v.kind) {
    case "follow":
    case "draft":
      return keys.length === 1;
    case "saved":
      return keys.length === 2 && typeof v.name === "string" && v.name.length <= 48 && v.name.trim() !== "";
    case "room":
      return keys.every((k) => k === "kind" || k === "id" || k === "instrument")
        && typeof v.id === "string" && v.id.length >= 1 && v.id.length <= 32
        && (v.instrument === undefined || (Number.isInteger(v.instrument) && (v.instrument as number) >= 0 && (v.instrument as number) <= 15));
    default:
      return false;
  }
}

export const UNAVAILABLE_FOLLOWING = "That layout is unavailable. Following your theme.";
export const UNAVAILABLE_CLASSIC = "That layout needs fullscreen environments. Using a classic layout.";

/** The theme ids whose rooms may be shown: every enabled theme, when environments are on. */
export function enabledEnvironments(choices: { environments: boolean; disabledThemes: readonly string[] }): ThemeId[] {
  if (!choices.environments) return [];
  return THEME_IDS.filter((id) => !choices.disabledThemes.includes(id));
}

export function layoutAvailable(layout: Layout, enabled: readonly string[]): boolean {
  const id = layout.arrangement?.id;
  if (!id || id === CLASSIC_ARRANGEMENT) return true;
  const room = roomById(id);
  return room !== null && enabled.includes(room.skin);
}

/** Why a layout cannot be shown: the capability, or the theme it needs; empty when it can. */
export function unavailableReason(layout: Layout, environments: boolean, enabled: readonly string[]): string {
  if (layoutAvailable(layout, enabled)) return "";
  if (!environments) return "Fullscreen environments";
  const room = layoutRoom(layout);
  return room && isThemeId(room.skin) ? themeInfo(room.skin).name : "this theme";
}

export interface ResolveInput {
  destination: Destination;
  draft: Layout;
  library: readonly Layout[];
  enabled: readonly string[];
  theme: ThemeId;
  /** The current theme's meter index. */
  meter: number;
  /** The Visualizer Studio preview, shown in place of the draft. */
  preview?: Layout | null;
}

export interface Resolved { layout: Layout; unavailable: boolean }

/** The current theme's room, or Default's when that theme is off; Gallery without environments. */
export function fallbackLayout(enabled: readonly string[], theme: ThemeId, meter: number): Layout {
  if (enabled.length === 0) return GALLERY;
  const skin = enabled.includes(theme) ? theme : "modern";
  const room = roomById(themeRoomId(skin, skin === theme ? meter : 0)) ?? roomById("modern");
  return room ? roomLayout(room, Math.max(0, meter)) : GALLERY;
}

export function resolveDestination({ destination, draft, library, enabled, theme, meter, preview }: ResolveInput): Resolved {
  const fallback = () => fallbackLayout(enabled, theme, meter);
  let found: Layout | null = null;
  switch (destination.kind) {
    case "follow":
      return { layout: fallback(), unavailable: false };
    case "room": {
      const room = roomById(destination.id);
      found = room ? roomLayout(room, destination.instrument ?? 0) : null;
      break;
    }
    case "draft":
      found = preview ?? draft;
      break;
    case "saved":
      found = library.find((l) => sameName(l.name, destination.name)) ?? builtInLayout(destination.name);
      break;
  }
  if (!found || !layoutAvailable(found, enabled)) return { layout: fallback(), unavailable: true };
  return { layout: found, unavailable: false };
}

/** A temporary instrument choice: applied only inside its own room and list. */
export function withInstrument(layout: Layout, room: string | null, instrument: number | null): Layout {
  const r = layoutRoom(layout);
  if (!r || instrument === null || r.id !== room || !Number.isInteger(instrument)
    || instrument < 0 || instrument >= (r.instruments?.length ?? 0)) return layout;
  return { ...layout, arrangement: { ...layout.arrangement!, instrument } };
}

// The environment picker.

export interface PickerOption { value: string; label: string; disabled?: boolean }
export interface PickerGroup { label: string; options: PickerOption[] }
export interface EnvironmentPicker { value: string; head: PickerOption[]; groups: PickerGroup[] }

export interface EnvironmentInput {
  destination: Destination;
  unavailable: boolean;
  library: readonly Layout[];
  enabled: readonly string[];
  theme: ThemeId;
  studioPreview: boolean;
  playerStudio: boolean;
}

export const optionValue = (d: Destination): string => {
  switch (d.kind) {
    case "follow": return "follow";
    case "draft": return "draft";
    case "room": return `room:${d.id}`;
    case "saved": return `saved:${d.name}`;
  }
};

export function destinationOf(value: string): Destination | null {
  if (value === "follow") return FOLLOW;
  if (value === "draft") return { kind: "draft" };
  if (value.startsWith("room:")) return { kind: "room", id: value.slice(5) };
  if (value.startsWith("saved:")) return { kind: "saved", name: value.slice(6) };
  return null;
}

export function environmentPicker(input: EnvironmentInput): EnvironmentPicker {
  const { destination, unavailable, library, enabled, theme, studioPreview, playerStudio } = input;
  const environments = enabled.length > 0;
  const head: PickerOption[] = [];
  if (unavailable) {
    head.push({ value: "unavailable", label: environments ? "Unavailable · following theme" : "Unavailable · using classic layout", disabled: true });
  }
  head.push({ value: "follow", label: environments ? `Follow theme · ${themeInfo(theme).name}` : "Default classic layout" });
  head.push({ value: "draft", label: studioPreview ? "Visualizer Studio preview" : playerStudio ? "Player Studio draft" : "Last draft" });
  const groups: PickerGroup[] = [];
  const rooms = ROOMS.filter((r) => enabled.includes(r.skin));
  if (rooms.length > 0) {
    groups.push({
      label: "Listening environments",
      options: rooms.map((r) => ({ value: `room:${r.id}`, label: `${themeInfo(r.skin).name} · ${r.name}` })),
    });
  }
  const saved = library.filter((l) => layoutAvailable(l, enabled));
  if (saved.length > 0) groups.push({ label: "Saved layouts", options: saved.map((l) => ({ value: `saved:${l.name}`, label: l.name })) });
  groups.push({ label: "Classic layouts", options: CLASSIC_LAYOUTS.map((l) => ({ value: `saved:${l.name}`, label: l.name })) });

  let value = unavailable ? "unavailable" : optionValue(destination);
  if (destination.kind === "saved" && !unavailable) {
    // A saved destination naming a built-in room shows as that room.
    const room = builtInLayout(destination.name)?.arrangement?.id;
    const all = [...head, ...groups.flatMap((g) => g.options)];
    const match = room && room !== CLASSIC_ARRANGEMENT ? `room:${room}`
      : all.find((o) => o.value.startsWith("saved:") && sameName(o.value.slice(6), destination.name))?.value;
    value = match ?? value;
  }
  return { value, head, groups };
}

// The layout picker.

export type PickerCategory = "all" | "themes" | "rooms" | "layouts" | "saved";
export interface PickerEntry { layout: Layout; subtitle: string; category: Exclude<PickerCategory, "all">; room: Room | null }

export function subtitleOf(layout: Layout): string {
  const room = layoutRoom(layout);
  if (room) return themeInfo(room.skin).name;
  const preset = layout.design.visualizerPreset;
  if (preset) return STYLE_INFO[preset.style]?.name ?? preset.style;
  return layout.showVisualizer ? "Linked visualizer" : "Quiet listening";
}

export function pickerEntries(library: readonly Layout[], enabled: readonly string[]): PickerEntry[] {
  const entry = (layout: Layout, category: PickerEntry["category"]): PickerEntry =>
    ({ layout, subtitle: subtitleOf(layout), category, room: layoutRoom(layout) });
  return [
    ...ROOM_LAYOUTS.map((l) => entry(l, "themes")),
    ...CLASSIC_LAYOUTS.map((l) => entry(l, l.design.visualizerPreset ? "rooms" : "layouts")),
    ...library.map((l) => entry(l, "saved")),
  ].filter((e) => layoutAvailable(e.layout, enabled));
}

export function filterEntries(entries: readonly PickerEntry[], category: PickerCategory, search: string): PickerEntry[] {
  const query = search.trim().toLowerCase();
  return entries.filter((e) => (category === "all" || e.category === category)
    && `${e.layout.name} ${e.subtitle}`.toLowerCase().includes(query));
}

/** Choosing an entry: a room by id, anything else by name. */
export const entryDestination = (e: PickerEntry): Destination =>
  e.category === "themes" && e.room ? { kind: "room", id: e.room.id } : { kind: "saved", name: e.layout.name };
