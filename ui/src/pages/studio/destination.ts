// Where the studio's look can be taken: the layouts that have a visualizer,
// and the layout composed from one of them with the draft look in it.
import {
  BUILT_IN_LAYOUTS, CLASSIC_ARRANGEMENT, NAME_MAX, arrangementParts, builtInLayout, layoutAvailable, sameName,
  type Layout,
} from "../../common/layouts";
import type { Preset } from "../../common/presets";
import { cut } from "./operations";

export const FULL_VISUALIZER = "Pulse room";
export const OWN_INSTRUMENT = "This environment uses its own instrument.";

export function hasVisualizer(layout: Layout): boolean {
  const id = layout.arrangement?.id;
  if (!id || id === CLASSIC_ARRANGEMENT) return true;
  return arrangementParts(id)?.includes("visualizer") ?? false;
}

export interface DestinationOption { value: string; label: string; disabled?: boolean; layout: Layout }
export interface DestinationGroup { label: string | null; options: DestinationOption[] }

/** The destination select's groups: the full visualizer, the current layout, saved and universal layouts. */
export function destinationGroups(current: Layout, library: readonly Layout[], enabled: readonly string[]): DestinationGroup[] {
  const pulse = builtInLayout(FULL_VISUALIZER);
  const head: DestinationOption[] = pulse ? [{ value: "full", label: "Full visualizer", layout: pulse }] : [];
  if (layoutAvailable(current, enabled)) {
    head.push(hasVisualizer(current)
      ? { value: "current", label: `Copy current layout · ${current.name}`, layout: current }
      : { value: "current", label: `${current.name} · dedicated instrument`, layout: current, disabled: true });
  }
  const usable = (l: Layout) => layoutAvailable(l, enabled) && hasVisualizer(l);
  const saved = library.filter(usable).map((layout, i) => ({ value: `saved:${i}`, label: layout.name, layout }));
  const universal = BUILT_IN_LAYOUTS.filter((l) => usable(l) && !l.design.room)
    .map((layout, i) => ({ value: `built:${i}`, label: layout.name, layout }));
  return [
    { label: null, options: head },
    ...(saved.length ? [{ label: "Copy saved layout", options: saved }] : []),
    ...(universal.length ? [{ label: "Universal layouts", options: universal }] : []),
  ];
}

/** A free layout name: the draft look's name and the layout's, with " 2", " 3", … while it is taken. */
export function composedName(preset: Preset, destination: Layout, taken: readonly string[]): string {
  const joined = `${cut(preset.name.trim(), 27)} · ${destination.name.trim()}`;
  const base = cut(joined, NAME_MAX).trim();
  const isTaken = (name: string) => taken.some((t) => sameName(t, name));
  if (!isTaken(base)) return base;
  for (let n = 2; ; n += 1) {
    const suffix = ` ${n}`;
    const name = `${cut(joined, NAME_MAX - suffix.length).trimEnd()}${suffix}`;
    if (!isTaken(name)) return name;
  }
}

export type Composed = { ok: true; layout: Layout } | { ok: false; error: string };

/** The destination layout carrying a copy of the draft look as its visualizer. */
export function composeLayout(destination: Layout, preset: Preset, library: readonly Layout[]): Composed {
  if (!hasVisualizer(destination)) return { ok: false, error: OWN_INSTRUMENT };
  const taken = [...BUILT_IN_LAYOUTS.map((l) => l.name), destination.name, ...library.map((l) => l.name)];
  const name = composedName(preset, destination, taken);
  const copy = structuredClone(destination);
  const design = { ...copy.design, visualizerPreset: structuredClone(preset), visualizerSnapshot: true as const };
  delete design.glowOverride;
  const layout: Layout = { ...copy, name, showVisualizer: true, visualizerColor: "preset", design };
  if (copy.arrangement) {
    const layers = { ...copy.arrangement.layers };
    if (layers.visualizer) layers.visualizer = { ...layers.visualizer, hidden: false };
    layout.arrangement = { ...copy.arrangement, layers };
  }
  return { ok: true, layout };
}
