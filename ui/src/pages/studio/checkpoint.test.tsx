// The memory saver and the studio, in the live workspace over a scripted
// bridge: an unsaved edit survives a checkpoint and the window's rebuild, and
// an open draft keeps the window from being retired.
import { act } from "react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { setInputValue } from "../../common/testing/events";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const snapshot = {
  _sessionId: "s1", _revision: 1, available: true, volume: 40, connection: "ready", error: "",
  presets: [10, 20, 30, 40], cycleLevels: [10, 25, 50, 75], hotkeys: ["a", "b", "c", "d"], cycleIndex: -1,
  playing: false, track: 0, artwork: "",
};

let root: Root | null = null;
let host: HTMLElement;
let bridge: ScriptedBridge;

const flush = () => act(async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
});
const advance = (ms: number) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });
const sent = (command: string) => bridge.calls.filter((c) => c.command === command).map((c) => c.args);
const button = (text: string) => [...document.querySelectorAll<HTMLButtonElement>("button")]
  .find((b) => b.textContent?.trim() === text || b.getAttribute("aria-label") === text)!;
const click = (el: HTMLElement) => act(() => el.click());
/** Opens a page from the sidebar; pages other than home arrive in their own chunk. */
const realTimeout = globalThis.setTimeout;
async function go(page: string, ready: string) {
  click(button(page));
  for (let i = 0; i < 200 && !document.querySelector(ready); i++) {
    await act(async () => { await new Promise((resolve) => realTimeout(resolve, 10)); });
  }
  await flush();
}
const slider = (label: string) => [...document.querySelectorAll<HTMLInputElement>("input[type=range]")]
  .find((el) => el.labels?.[0]?.textContent === label)!;
function setValue(el: HTMLInputElement, value: string) {
  act(() => setInputValue(el, value));
}

/** A fresh window page: new modules, the same local storage. */
async function mount(ready: unknown = null) {
  vi.resetModules();
  bridge = scriptedBridge("main");
  bridge.handle("controller_request", () => snapshot);
  bridge.handle("launch_card", () => false);
  bridge.handle("launch_reveal", () => null);
  bridge.handle("main_ready", () => ready);
  bridge.handle("main_opened", () => null);
  bridge.handle("main_checkpoint", () => null);
  bridge.handle("surface_window", () => ({ visible: true, shaded: false }));
  bridge.handle("mini_policy", (a) => ({ enabled: a.enabled, revision: 3 }));
  bridge.handle("notification_preferences", () => null);
  bridge.handle("player_fullscreen", () => null);
  (await import("../../shell/bridge")).setBridge(bridge);
  (await import("../../shell/choices")).startChoices();
  const { Workspace } = await import("../../surfaces/Workspace");
  const { createRoot } = await import("react-dom/client");
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  act(() => root!.render(<Workspace />));
  await flush();
  await advance(150);
}

/** The tutorial's welcome holds every checkpoint while it is offered; this user has seen it. */
async function skipWelcome() {
  const skip = [...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === "Skip");
  if (skip) click(skip);
  await flush();
}

function unmount() {
  if (!root) return;
  act(() => root!.unmount());
  host.remove();
  root = null;
}

async function checkpoint(id: number) {
  await skipWelcome();
  (document.activeElement as HTMLElement | null)?.blur?.();
  act(() => bridge.emit("main-checkpoint", { id, cancelOnly: false }));
  await flush();
  return sent("main_checkpoint").at(-1);
}

beforeEach(() => {
  vi.useFakeTimers();
  window.history.replaceState(null, "", "/");
  localStorage.clear();
});
afterEach(() => {
  unmount();
  localStorage.clear();
  vi.useRealTimers();
});

describe("the studio and the memory saver", () => {
  test("an unsaved edit is written before the checkpoint and is back after the rebuild", async () => {
    await mount();
    await go("Visualizer Studio", ".studio");
    click(button("Shape"));
    setValue(slider("Glow"), "0.6");
    await go("Now playing", ".workspace[data-page=home]");
    expect(await checkpoint(5)).toEqual({ id: 5, workspace: { page: "home", scrollTop: 0 } });
    expect(JSON.parse(localStorage.getItem("qrv2.studio.active.v1")!).glow).toBe(0.6);

    // The memory saver destroys the window; the next open rebuilds it on the saved workspace.
    unmount();
    await mount({ id: 7, destination: "restore", workspace: { page: "home", scrollTop: 0 } });
    expect(sent("main_opened")).toEqual([{ id: 7 }]);
    expect(document.querySelector(".workspace")?.getAttribute("data-page")).toBe("home");
    await go("Visualizer Studio", ".studio");
    click(button("Shape"));
    expect(slider("Glow").value).toBe("0.6");
  }, 30_000);

  test.each([
    ["a name of the user's own", () => {
      const field = document.querySelector<HTMLInputElement>("input[aria-label='Preset name']")!;
      setValue(field, "Half-typed");
    }],
    ["a frozen preview", () => click(button("Freeze preview"))],
  ])("%s keeps the window from being retired", async (_, open) => {
    await mount();
    await go("Visualizer Studio", ".studio");
    open();
    await go("Now playing", ".workspace[data-page=home]");
    expect(await checkpoint(5)).toEqual({ id: 5, workspace: null });
  }, 30_000);
});
