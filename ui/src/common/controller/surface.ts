// What the page address says about this window, and the "surface_window" wrapper.
import { getBridge, type Bridge } from "../../shell/bridge";
import { choices, refresh as refreshChoices } from "../../shell/choices";

export type Target = "main" | "mini" | "tray";

function params(search: string): URLSearchParams {
  return new URLSearchParams(search);
}

export function currentSearch(): string {
  return typeof location !== "undefined" ? location.search : "";
}

export function pageTarget(search = currentSearch()): Target {
  const surface = params(search).get("surface");
  return surface === "mini" || surface === "tray" ? surface : "main";
}

/** The mini player's generation, sent unchanged with its requests. */
export function miniGeneration(search = currentSearch()): string | null {
  const p = params(search);
  if (p.get("surface") !== "mini") return null;
  const generation = p.get("miniGeneration");
  return generation !== null && /^[1-9]\d{0,19}$/.test(generation) ? generation : null;
}

export function surfaceWindow<T = unknown>(
  args: Record<string, unknown>,
  bridge: Bridge = getBridge(),
  search = currentSearch(),
): Promise<T> {
  const generation = miniGeneration(search);
  return bridge.invoke<T>("surface_window", generation ? { ...args, miniGeneration: generation } : { ...args });
}

/** The feature choice "mini", read afresh (another window may have changed it). */
export function miniFeatureOn(): boolean {
  refreshChoices();
  return choices().mini;
}

export interface OpenSurfaceOptions {
  bridge?: Bridge;
  miniEnabled?: () => boolean;
  open?: (url: string, name: string) => unknown;
}

export async function openSurface(name: string, options: OpenSurfaceOptions = {}): Promise<void> {
  const bridge = options.bridge ?? getBridge();
  const miniEnabled = options.miniEnabled ?? miniFeatureOn;
  if (name === "mini" && !miniEnabled()) {
    throw new Error("Mini player is off. Enable it in Settings to open it.");
  }
  if (bridge.isShell()) {
    try {
      await bridge.invoke("surface_window", { action: name });
    } catch (error) {
      throw new Error(typeof error === "string" ? error : error instanceof Error ? error.message : "Could not open the window.");
    }
    return;
  }
  const open = options.open ?? ((url: string, target: string) => window.open(url, target));
  const opened = open(`/?surface=${encodeURIComponent(name)}`, `spotify-${name}-preview`);
  if (!opened) throw new Error("Preview window blocked. Allow pop-ups for this preview.");
}
