// Test aids: the live workspace rendered over a scripted bridge that answers
// the main-window conversation.
import { act } from "react";
import type { Root } from "react-dom/client";
import { vi } from "vitest";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export const SNAPSHOT = {
  _sessionId: "s1", _revision: 1, available: true, volume: 40, connection: "ready", error: "",
  presets: [10, 20, 30, 40], cycleLevels: [10, 25, 50, 75], hotkeys: ["a", "b", "c", "d"], cycleIndex: -1,
  playing: false, track: 0, artwork: "",
};

export const flush = () => act(async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
});
export const advance = (ms: number) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });

export interface Mounted { bridge: ScriptedBridge; root: Root; host: HTMLElement; unmount(): void }

/**
 * Fresh modules, a bridge that answers every main-window command, and the
 * workspace rendered (fake timers expected). `controller` answers the
 * controller requests; `pages` are imported first so their chunks are at hand.
 */
export async function mountWorkspace(options: {
  controller?: (args: Record<string, unknown>) => unknown;
  pages?: (() => Promise<unknown>)[];
  /** False when the caller has reset the modules itself (to mock or preload some first). */
  fresh?: boolean;
} = {}): Promise<Mounted> {
  if (options.fresh !== false) vi.resetModules();
  const bridge = scriptedBridge("main");
  bridge.handle("controller_request", options.controller ?? (() => SNAPSHOT));
  for (const c of ["launch_card", "main_ready", "main_opened", "main_checkpoint", "notification_preferences", "player_fullscreen"]) {
    bridge.handle(c, () => (c === "launch_card" ? false : null));
  }
  bridge.handle("surface_window", () => ({ visible: true, shaded: false }));
  bridge.handle("mini_policy", (a) => ({ enabled: a.enabled, revision: 3 }));
  (await import("../../shell/bridge")).setBridge(bridge);
  (await import("../../shell/choices")).startChoices();
  await Promise.all((options.pages ?? []).map((load) => load()));
  const { Workspace } = await import("../Workspace");
  const { createRoot } = await import("react-dom/client");
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(<Workspace />));
  await flush();
  await advance(150);
  return { bridge, root, host, unmount: () => { act(() => root.unmount()); host.remove(); } };
}
