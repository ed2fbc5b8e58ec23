import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { renderHook } from "../storage/testing";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import { createTrackedWork, type TrackedWork } from "../controller/work";
import { defaultState } from "../controller/live";
import {
  DRAFT_UNAVAILABLE, WINDOW_STATUS_UNAVAILABLE, checkpointWatcher, displayTrack, miniDraftSender, statusSync,
  surfaceDeps, surfaceToggle, useSurface, type StatusCallbacks, type SurfaceDeps,
} from "./surface";

let bridge: ScriptedBridge;
let work: TrackedWork;
let unsaved = false;
let deps: SurfaceDeps;

const flush = async () => { for (let i = 0; i < 10; i += 1) await Promise.resolve(); };

beforeEach(() => {
  vi.useFakeTimers();
  bridge = scriptedBridge("mini");
  work = createTrackedWork();
  unsaved = false;
  deps = surfaceDeps({
    bridge, work, anyUnsaved: () => unsaved,
    surfaceWindow: (args) => bridge.invoke("surface_window", args),
  });
});
afterEach(() => vi.useRealTimers());

const windowCalls = () => bridge.calls.filter((c) => c.command === "surface_window").map((c) => c.args);

describe("pin and shade toggles", () => {
  it("runs one change at a time as tracked work, then ignores the shell's restores", async () => {
    let release!: () => void;
    bridge.handle("surface_window", () => new Promise<void>((r) => { release = r; }));
    const applied: boolean[] = [];
    const pin = surfaceToggle("pin", (v) => applied.push(v), deps);
    pin.restore(false);
    const first = pin.change(true);
    expect(pin.change(false)).toBe(first);
    expect(work.busy()).toBe(true);
    await flush();
    release();
    await first;
    expect(work.busy()).toBe(false);
    expect(windowCalls()).toEqual([{ action: "pin", enabled: true }]);
    pin.restore(false);
    expect(applied).toEqual([false, true]);
  });

  it("a failed change applies nothing and leaves restores working", async () => {
    bridge.handle("surface_window", () => { throw "Mini player pin unavailable"; });
    const applied: boolean[] = [];
    const shade = surfaceToggle("shade", (v) => applied.push(v), deps);
    await expect(shade.change(true)).rejects.toBe("Mini player pin unavailable");
    shade.restore(true);
    expect(applied).toEqual([true]);
  });
});

describe("mini draft sender", () => {
  it("chains the sends, logs a failure and carries on", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    let n = 0;
    bridge.handle("surface_window", () => { n += 1; if (n === 1) throw "nope"; });
    const send = miniDraftSender(deps);
    void send(true);
    const last = send(false);
    expect(work.busy()).toBe(true);
    await last;
    expect(windowCalls()).toEqual([{ action: "mini-draft", enabled: true }, { action: "mini-draft", enabled: false }]);
    expect(error).toHaveBeenCalledWith(DRAFT_UNAVAILABLE);
    expect(work.busy()).toBe(false);
    error.mockRestore();
  });
});

describe("checkpoint watcher", () => {
  const hidden = { native: true, visible: false, pinning: false, shading: false, unsaved: false };

  it.each([
    ["123", true],
    ["0", false],
    ["01", false],
    ["1".repeat(20), true],
    ["1".repeat(21), false],
    [42, false],
  ])("ticket %s answered: %s", async (ticket, answered) => {
    bridge.handle("surface_window", () => null);
    const stop = checkpointWatcher(hidden, deps);
    await flush();
    bridge.emit("mini-checkpoint", ticket);
    await flush();
    expect(windowCalls()).toEqual(answered ? [{ action: "mini-saved", ticket }] : []);
    stop();
  });

  it("does not listen while shown, busy or unsaved, and ignores tickets while work runs", async () => {
    bridge.handle("surface_window", () => null);
    for (const c of [{ visible: true }, { visible: null }, { pinning: true }, { unsaved: true }, { native: false }]) {
      const stop = checkpointWatcher({ ...hidden, ...c }, deps);
      await flush();
      expect(bridge.listenerCount("mini-checkpoint")).toBe(0);
      stop();
    }
    const stop = checkpointWatcher(hidden, deps);
    await flush();
    const end = work.begin();
    bridge.emit("mini-checkpoint", "7");
    end();
    unsaved = true;
    bridge.emit("mini-checkpoint", "8");
    await flush();
    expect(windowCalls()).toEqual([]);
    stop();
    expect(bridge.listenerCount("mini-checkpoint")).toBe(0);
  });

  it("releases a subscription that completes after it was stopped", async () => {
    const stop = checkpointWatcher(hidden, deps);
    stop();
    await flush();
    expect(bridge.listenerCount("mini-checkpoint")).toBe(0);
  });
});

function callbacks() {
  const log: string[] = [];
  const cb: StatusCallbacks = {
    restorePin: (p) => log.push(`pin ${p}`),
    restoreShade: (s) => log.push(`shade ${s}`),
    visible: (v) => log.push(`visible ${v}`),
    error: (t) => log.push(`error ${t}`),
    assumeShown: () => log.push("assume shown"),
    shown: () => log.push("shown"),
  };
  return { log, cb };
}

describe("status synchronisation", () => {
  it("a surface-visible false during the request wins over its older answer", async () => {
    let answer!: (v: unknown) => void;
    bridge.handle("surface_window", () => new Promise((r) => { answer = r; }));
    const { log, cb } = callbacks();
    const sync = statusSync("mini", cb, deps);
    await flush();
    bridge.emit("surface-visible", false);
    answer({ visible: true, shaded: false, pinned: true });
    await flush();
    expect(log).toEqual(["visible false", "pin true", "shade false", "error "]);
    sync.dispose();
  });

  it("retries a malformed mini status once after 250 ms, then shows the failure", async () => {
    bridge.handle("surface_window", () => ({ visible: true, shaded: false }));
    const { log, cb } = callbacks();
    const sync = statusSync("mini", cb, deps);
    await flush();
    expect(windowCalls()).toHaveLength(1);
    expect(log).toEqual([]);
    vi.advanceTimersByTime(250);
    await flush();
    expect(windowCalls()).toHaveLength(2);
    expect(log).toEqual([`error ${WINDOW_STATUS_UNAVAILABLE}`, "assume shown"]);
    sync.dispose();
  });

  it("the tray needs no pin, refreshes when shown, and asks again on focus only after a failure", async () => {
    let fail = true;
    bridge.handle("surface_window", () => { if (fail) throw "Unavailable from this window"; return { visible: true, shaded: false }; });
    const { log, cb } = callbacks();
    const sync = statusSync("tray", cb, deps);
    await flush();
    expect(log).toEqual(["error Unavailable from this window", "assume shown"]);
    fail = false;
    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(log.slice(2)).toEqual(["shade false", "visible true", "shown", "error "]);
    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(windowCalls()).toHaveLength(2);
    sync.dispose();
    expect(bridge.listenerCount("surface-visible")).toBe(0);
  });
});

describe("display track", () => {
  it("falls back to the waiting texts live, and shows the sample track in a preview", () => {
    const state = defaultState();
    expect(displayTrack(state, "live")).toEqual({
      title: "Waiting for Spotify", artist: "Open Spotify and play a track", album: "", artwork: "/artwork/empty.svg",
    });
    expect(displayTrack({ ...state, track: 4 }, "simulation").artwork).toBe("/artwork/solstice.svg");
  });
});

describe("useSurface", () => {
  const fakeStore = (mode: "live" | "simulation", dispatch = vi.fn(async () => undefined)) => ({
    mode, dispatch, snapshot: defaultState, subscribe: () => () => undefined,
    initialize: async () => undefined, frame: () => ({ source: "spotify", timestamp: 0, bands: [], waveform: [] }),
  });

  it("in a preview hides on dismiss and opens the workspace pages in the preview window", async () => {
    const open = vi.fn(() => ({}));
    const view = renderHook(() => useSurface(undefined, undefined, { store: fakeStore("simulation"), deps, label: "tray", open }));
    expect(view.result.current.active).toBe(true);
    await act(() => view.result.current.windowAction("settings"));
    await act(() => view.result.current.windowAction("player"));
    expect(open.mock.calls).toEqual([["/?workspace=settings", "quorvane-preview"], ["/?workspace=home", "quorvane-preview"]]);
    await act(() => view.result.current.windowAction("dismiss"));
    expect(view.result.current.visible).toBe(false);
    expect(view.result.current.active).toBe(false);
    expect(windowCalls()).toEqual([]);
    view.unmount();
  });

  it("live, waits for the status, then shades through the shell and shows a failed action's text", async () => {
    vi.useRealTimers();
    bridge.handle("surface_window", (args) => (args.action === "status" ? { visible: true, shaded: false, pinned: false } : null));
    const dispatch = vi.fn(async () => { throw "Plinkard service is unavailable"; });
    const view = renderHook(() => useSurface(undefined, undefined, { store: fakeStore("live", dispatch), deps, label: "mini" }));
    expect(view.result.current.active).toBe(false);
    await act(flush);
    expect(view.result.current).toMatchObject({ active: true, visible: true, shaded: false });
    await act(() => view.result.current.toggleShade());
    expect(view.result.current.shaded).toBe(true);
    expect(windowCalls().at(-1)).toEqual({ action: "shade", enabled: true });
    await act(() => view.result.current.send({ type: "next" }));
    expect(view.result.current.error).toBe("Plinkard service is unavailable");
    view.unmount();
  });
});
