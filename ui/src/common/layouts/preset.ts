// Which visualizer look a layout draws: its own, or the studio's active one,
// with built-in layouts following the studio except where they were changed.
import type { Preset } from "../presets";
import { builtInLayout } from "./builtins";
import type { Layout } from "./record";

const same = (a: unknown, b: unknown) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

export function effectivePreset(layout: Layout, active: Preset): Preset {
  const stored = layout.design.visualizerPreset;
  if (!stored) return active;
  if (layout.design.visualizerSnapshot) return stored;
  const own = builtInLayout(layout.name)?.design.visualizerPreset;
  if (!own || own.name !== stored.name || own.style !== stored.style) return stored;

  const result: Preset = {
    ...own,
    name: own.name,
    style: own.style,
    tuning: active.tuning ? { ...active.tuning } : undefined,
    colorFlow: active.colorFlow ? { ...active.colorFlow, ...(active.colorFlow.colors ? { colors: [...active.colorFlow.colors] } : {}) } : undefined,
    scene: active.scene ? { ...active.scene } : own.scene,
    water: active.water ? { ...active.water } : own.water,
    halo: active.halo ? { ...active.halo } : own.halo ? { ...own.halo, rim: "palette" } : undefined,
  };
  // What the stored layout changed from the built-in wins.
  if (!same(stored.glow, own.glow) || layout.design.glowOverride) result.glow = stored.glow;
  if (!same(stored.color, own.color)) result.color = stored.color;
  for (const key of ["scene", "water", "halo", "colorFlow", "tuning"] as const) {
    if (!same(stored[key], own[key])) (result as unknown as Record<string, unknown>)[key] = stored[key];
  }
  for (const key of Object.keys(result) as (keyof Preset)[]) if (result[key] === undefined) delete result[key];
  return result;
}
