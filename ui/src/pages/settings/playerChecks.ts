// The player self-checks of Diagnostics: layout storage, mounting the built-in
// layouts, and drawing every visualizer style. One run at a time; each step
// reports a line, a failing check adds "Failed — " and its error.
import { CLASSIC_LAYOUTS, effectivePreset, exportLayouts, importLayouts, isLibrary, normalise, type Layout } from "../../common/layouts";
import { BUILT_IN_PRESETS, STYLES, exportPresets, importPresets, styleName, type Preset } from "../../common/presets";
import { parseStored, storageLayer, type StorageLayer } from "../../common/storage/layer";

export const KEEP_CONNECTED = "Keep the live controller connected and visible.";
export const CHECK_PREFIX = "qrv2.check.";

export interface CheckEnv {
  /** Live, connection "ready" and the document visible. */
  ready(): boolean;
  aborted(): boolean;
  layer?: StorageLayer;
  uuid?: () => string;
  /** Mounts a built-in layout for `ms`; answers an error text or "". */
  mountLayout(layout: Layout, ms: number): Promise<string>;
  /** Mounts a look on a renderer for `ms`; answers an error text (naming it `name`) or "". */
  drawStyle(preset: Preset, renderer: "canvas" | "gpu", ms: number, name: string): Promise<string>;
  /** Draws a look on the GPU at a frame cap for `ms`: the draw times and the canvas size, or an error text. */
  pace(preset: Preset, cap: number, ms: number): Promise<{ times: number[]; width: number; height: number } | string>;
  /** Loses and restores the GPU context of an isolated visualizer; answers an error text or "". */
  recover(preset: Preset): Promise<string>;
}

/** "30 cap, 29.8 draws/s, p95 36.0 ms, 480 x 270": the rate and the 95th percentile gap of the draws. */
export function pacingLine(cap: number, times: readonly number[], width: number, height: number): string {
  const span = times.length > 1 ? (times[times.length - 1] - times[0]) / 1000 : 0;
  const rate = span > 0 ? (times.length - 1) / span : 0;
  const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
  const p95 = gaps.length ? gaps[Math.min(gaps.length - 1, Math.ceil(gaps.length * 0.95) - 1)] : 0;
  return `${cap} cap, ${rate.toFixed(1)} draws/s, p95 ${p95.toFixed(1)} ms, ${width} x ${height}`;
}

export type Line = { text: string; failed: boolean };

class Stop extends Error {}

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/** Every built-in classic layout carrying `look`, in its stored form. */
const boundTo = (look: Preset) =>
  CLASSIC_LAYOUTS.map((layout) => ({ layout, bound: normalise({ ...layout, design: { ...layout.design, visualizerPreset: look } }) }));

/** The parts of a drawn look that a layout must not lose. */
const drawn = (p: Preset) => ({ style: p.style, color: p.color, intensity: p.intensity, glow: p.glow });

/**
 * Step 1: every built-in look survives its exchange, and every built-in
 * classic layout bound to it survives storage, export and import; a room (a
 * built-in that carries its own look) stays a room drawing that look.
 */
export function layoutStorage(layer: StorageLayer, key: string): { failures: string[]; line: string } {
  const failures: string[] = [];
  const looks = BUILT_IN_PRESETS;
  let pairs = 0;
  try {
    for (const look of looks) {
      const back = importPresets(exportPresets([look]), []);
      // A built-in name comes back renamed beside the built-ins: the look is the last entry.
      const got = back.ok ? back.value.at(-1) : undefined;
      if (!got || got.style !== look.style || got.glow !== look.glow) failures.push(`Look import ${look.name}`);

      const pairsOfLook = boundTo(look);
      const list = pairsOfLook.map((p) => p.bound);
      try {
        layer.write(key, JSON.stringify(list));
        const text = layer.read(key);
        const stored = text === null ? null : parseStored(text);
        if (!isLibrary(stored) || !same(stored, list)) failures.push("Layout storage");
      } catch {
        failures.push("Layout storage");
      }
      const exported = exportLayouts(list);
      const imported = exported.ok ? importLayouts(exported.value, []) : null;
      if (!imported?.ok) {
        failures.push("Layout storage");
        continue;
      }
      const first = exportLayouts([list[0]]);
      const again = first.ok ? importLayouts(first.value, imported.value.library) : null;
      if (!again?.ok || again.value.added.length !== 1 || again.value.added[0].name === list[0].name) failures.push("Name collision");
      // A different look stands as the studio's, so the layout's own must win.
      const other = looks.find((p) => p.name !== look.name) ?? look;
      for (const [i, { layout, bound }] of pairsOfLook.entries()) {
        const pair = `${layout.name} / ${look.name}`;
        // Built-in names come back renamed ("Gallery (1)"); everything else must be as it was.
        const back = imported.value.library[i];
        if (!back || !same({ ...back, name: bound.name }, bound)) {
          failures.push(`Round trip ${pair}`);
          continue;
        }
        if (!layout.design.visualizerPreset) continue;
        pairs += 1;
        const restored = { ...back, name: bound.name };
        if (restored.design.room !== layout.design.room || !same(drawn(effectivePreset(restored, look)), drawn(look))) {
          failures.push(`Room mismatch ${pair}`);
        }
        if (layout.design.room) {
          const explicit = { ...restored, design: { ...restored.design, glowOverride: true as const } };
          if (effectivePreset(explicit, other).glow !== look.glow) failures.push("Explicit glow");
        }
      }
    }
  } finally {
    try {
      layer.write(key, null);
    } catch {
      // the key is a scratch one; a refusal leaves nothing of value behind
    }
  }
  const trips = CLASSIC_LAYOUTS.length * looks.length;
  // The texts without a pair name would repeat once per look: each is said once.
  return { failures: [...new Set(failures)], line: `${pairs} room and look pairs, ${trips} layout round trips` };
}

export async function runPlayerChecks(env: CheckEnv, say: (line: Line) => void): Promise<void> {
  let failed = 0;
  const guard = () => {
    if (env.aborted()) throw new Stop("Stopped by the user");
    if (!env.ready()) throw new Stop(KEEP_CONNECTED);
  };
  const fail = (text: string) => {
    failed += 1;
    say({ text: `Failed — ${text}`, failed: true });
  };
  try {
    guard();
    const key = `${CHECK_PREFIX}${(env.uuid ?? (() => crypto.randomUUID()))()}`;
    const storage = layoutStorage(env.layer ?? storageLayer(), key);
    storage.failures.forEach(fail);
    if (storage.failures.length === 0) say({ text: storage.line, failed: false });

    let mounted = 0;
    for (const layout of CLASSIC_LAYOUTS) {
      guard();
      const error = await env.mountLayout(layout, 160);
      if (error) fail(error);
      else mounted += 1;
    }
    if (mounted === CLASSIC_LAYOUTS.length) say({ text: `${mounted} player layouts mounted`, failed: false });

    // Every style on both renderers; the GPU pass also draws every built-in look.
    const styleProbes = STYLES.map((style) => ({
      look: BUILT_IN_PRESETS.find((p) => p.style === style) ?? { ...BUILT_IN_PRESETS[0], style },
      name: styleName(style),
    }));
    const lookProbes = BUILT_IN_PRESETS.map((look) => ({ look, name: look.name }));
    const draw = async (probes: readonly { look: Preset; name: string }[], renderer: "canvas" | "gpu") => {
      let drawn = 0;
      for (const { look, name } of probes) {
        guard();
        const error = await env.drawStyle(look, renderer, 145, name);
        if (error) fail(error);
        else drawn += 1;
      }
      return drawn === probes.length;
    };
    if (await draw(styleProbes, "canvas")) say({ text: `canvas draws verified for ${STYLES.length} styles`, failed: false });
    const gpuStyles = await draw(styleProbes, "gpu");
    const gpuLooks = await draw(lookProbes, "gpu");
    if (gpuStyles && gpuLooks) {
      say({ text: `gpu draws verified for ${STYLES.length} styles and ${BUILT_IN_PRESETS.length} looks`, failed: false });
    }
    const water = BUILT_IN_PRESETS.find((p) => p.style === "water");
    if (water) {
      for (const cap of [24, 30, 60]) {
        guard();
        const paced = await env.pace(water, cap, 3200);
        if (typeof paced === "string") fail(paced);
        else say({ text: pacingLine(cap, paced.times, paced.width, paced.height), failed: false });
      }
    }
    for (const style of ["neon", "water"] as const) {
      guard();
      const look = BUILT_IN_PRESETS.find((p) => p.style === style);
      if (!look) continue;
      const error = await env.recover(look);
      if (error) fail(error);
      else say({ text: `${style} restored WebGL and resumed on Canvas after sustained loss`, failed: false });
    }
    say({ text: failed > 0 ? `${failed} failed checks` : "Checks complete", failed: failed > 0 });
  } catch (e) {
    say({ text: `Stopped — ${e instanceof Error ? e.message : String(e)}`, failed: true });
  }
}
