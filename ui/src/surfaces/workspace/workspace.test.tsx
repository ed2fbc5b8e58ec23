// The workspace live in the shell, over a scripted bridge.
import { act } from "react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { ScriptedBridge } from "../../shell/scripted";
import { flush, mountWorkspace } from "./testing";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
let bridge: ScriptedBridge;

const sent = (command: string) => bridge.calls.filter((c) => c.command === command).map((c) => c.args);
const heading = () => document.querySelector("h1")?.textContent;

async function mount() {
  ({ bridge, root, host } = await mountWorkspace());
}

beforeEach(() => {
  vi.useFakeTimers();
  window.history.replaceState(null, "", "/");
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
  localStorage.clear();
  vi.useRealTimers();
});

describe("workspace in the shell", () => {
  test("starts on Hotkeys and runs the main-window conversation", async () => {
    await mount();
    expect(heading()).toBe("Hotkeys");
    expect(bridge.listenerCount("main-open")).toBe(1);
    expect(bridge.listenerCount("main-checkpoint")).toBe(1);
    expect(bridge.listenerCount("main-visibility")).toBe(1);
    expect(sent("main_ready")).toEqual([{}]);
    expect(sent("mini_policy")).toEqual([{ enabled: true, pinned: true }]);
    expect(sent("launch_card")).toEqual([{ animate: true }]);
    expect(sent("notification_preferences")).toHaveLength(1);
    expect(sent("surface_window")).toEqual([{ action: "status" }]);
    expect(document.querySelector("[aria-label='Close window']")).not.toBeNull();
  });

  test("an open request for settings navigates there and is confirmed", async () => {
    await mount();
    act(() => bridge.emit("main-open", { id: 2, destination: "settings", workspace: null }));
    await flush();
    expect(heading()).toBe("Settings");
    expect(new URLSearchParams(window.location.search).get("workspace")).toBe("settings");
    expect(sent("main_opened")).toEqual([{ id: 2 }]);
  });

  test("a restore with a saved workspace puts the page and its scroll back", async () => {
    await mount();
    act(() => bridge.emit("main-open", { id: 4, destination: "restore", workspace: { page: "volume", scrollTop: 50 } }));
    await flush();
    expect(heading()).toBe("Listening");
    const region = document.querySelector<HTMLElement>(".workspace-region")!;
    expect(region.scrollTop).toBe(50);
    expect(document.activeElement).toBe(region);
    expect(sent("main_opened")).toEqual([{ id: 4 }]);
  });

  test("the player destination opens the full-screen player; a later home request leaves it for the home page", async () => {
    await mount();
    act(() => bridge.emit("main-open", { id: 2, destination: "player", workspace: null }));
    await flush();
    expect(document.querySelector("[data-fullscreen-player]")).not.toBeNull();
    expect(document.querySelector("[aria-label='Close window']")).toBeNull();
    // The player asks for full screen once its cover has been drawn.
    await act(async () => void await vi.advanceTimersByTimeAsync(300));
    await flush();
    expect(sent("player_fullscreen")).toEqual([{ enabled: true }]);
    // Once open, the player covers the workspace, which is then not painted.
    await act(async () => void await vi.advanceTimersByTimeAsync(1500));
    await flush();
    expect(document.querySelector(".app")?.getAttribute("data-covered")).toBe("true");
    act(() => bridge.emit("main-open", { id: 3, destination: "mini-home", workspace: null }));
    await flush();
    expect(document.querySelector("[data-fullscreen-player]")).toBeNull();
    expect(document.querySelector(".app")?.hasAttribute("data-covered")).toBe(false);
    expect(sent("player_fullscreen")).toEqual([{ enabled: true }, { enabled: false }]);
    expect(heading()).toBe("Now playing");
    expect(sent("main_opened")).toEqual([{ id: 2 }, { id: 3 }]);
  });

  test("an open request to quit asks for confirmation", async () => {
    await mount();
    act(() => bridge.emit("main-open", { id: 3, destination: "quit", workspace: null }));
    await flush();
    expect(document.querySelector("[role='dialog']")?.textContent).toContain("Are you sure?");
  });

  test("a checkpoint saves the settled page; a key press withdraws it once; a held button answers null", async () => {
    // A profile past the tutorial offer: the welcome card holds checkpoints while it is up.
    localStorage.setItem("qrv2.tutorial.v1", JSON.stringify({ status: "skipped" }));
    await mount();
    act(() => bridge.emit("main-checkpoint", { id: 5, cancelOnly: false }));
    await flush();
    expect(sent("main_checkpoint")).toEqual([{ id: 5, workspace: { page: "hotkeys", scrollTop: 0 } }]);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" })));
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "b" })));
    await flush();
    expect(sent("main_checkpoint").slice(1)).toEqual([{ id: 5, workspace: null }]);

    act(() => void window.dispatchEvent(Object.assign(new Event("pointerdown"), { pointerId: 7 })));
    act(() => bridge.emit("main-checkpoint", { id: 6, cancelOnly: false }));
    await flush();
    expect(sent("main_checkpoint").slice(2)).toEqual([{ id: 6, workspace: null }]);
  });

  test("the window tools call the built-in window commands", async () => {
    await mount();
    bridge.handle("plugin:window|minimize", () => { throw "Minimize refused"; });
    act(() => document.querySelector<HTMLButtonElement>("[aria-label='Minimize window']")!.click());
    await flush();
    expect(sent("plugin:window|minimize")).toEqual([{ label: "main" }]);
    expect(document.querySelector(".notice-line")?.textContent).toBe("Minimize refused");
  });
});
