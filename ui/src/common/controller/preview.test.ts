import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createNoticeBus } from "./notices";
import { ACTIONS_KEY, ACTIONS_KEY_V1, CONTROLLER_KEY, createPreviewStore, syntheticFrame, type PreviewStorage } from "./preview";
import type { ControllerAction, Notice } from "./types";

function memoryStorage(initial: Record<string, string> = {}): PreviewStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    read: (key) => data.get(key) ?? null,
    write: (key, text) => (data.set(key, text), true),
  };
}

function setup(initial: Record<string, string> = {}) {
  const storage = memoryStorage(initial);
  const notices: Notice[] = [];
  const bus = createNoticeBus();
  bus.onNotice((n) => notices.push(n));
  const store = createPreviewStore({ storage, notices: bus });
  const run = (action: ControllerAction) => store.dispatch(action);
  return { store, storage, notices, run, volume: () => store.snapshot().volume };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => {
  vi.useRealTimers();
});

const settings = {
  presets: [5, 15, 35, 90],
  hotkeys: ["ctrl+1", "ctrl+2", "ctrl+3", "ctrl+4"],
  cycleLevels: [10, 20, 30, 40],
  cycleHotkey: "ctrl+c",
  cycleMode: "separate",
};

describe("stored settings", () => {
  test.each([
    ["valid", JSON.stringify(settings), [5, 15, 35, 90]],
    ["two equal hotkeys", JSON.stringify({ ...settings, hotkeys: ["ctrl+1", " CTRL+1", "x", "y"] }), [10, 25, 50, 100]],
    ["not JSON", "{", [10, 25, 50, 100]],
  ])("%s controller settings", (_name, text, presets) => {
    expect(setup({ [CONTROLLER_KEY]: text }).store.snapshot().presets).toEqual(presets);
  });

  test("older actions are read when the current key is absent, merged over the defaults", () => {
    const { store } = setup({ [ACTIONS_KEY_V1]: JSON.stringify({ step: 9, bindings: { mute: "ctrl+m" } }) });
    expect(store.snapshot().extras).toMatchObject({ step: 9, duckPercent: 10, bindings: { mute: "ctrl+m", fade: "" } });
  });

  test("stored actions that clash with a hotkey are ignored", () => {
    const { store } = setup({ [ACTIONS_KEY]: JSON.stringify({ bindings: { mute: "ctrl+alt+1" } }) });
    expect(store.snapshot().extras!.bindings.mute).toBe("");
  });

  test("settings patches are checked and stored", async () => {
    const s = setup();
    await expect(s.run({ type: "settings", patch: { presets: [1, 2, 3] } })).rejects.toThrow("Use four volume levels from 0 to 100");
    await expect(s.run({ type: "settings", patch: { cycleHotkey: "CTRL+ALT+1" } })).rejects.toThrow(
      "That shortcut is already assigned, or a setting is invalid.",
    );
    await s.run({ type: "extras", settings: { ...s.store.snapshot().extras, bindings: { ...s.store.snapshot().extras!.bindings, mute: " Ctrl+M " } } });
    expect(JSON.parse(s.storage.data.get(ACTIONS_KEY)!).bindings.mute).toBe("ctrl+m");
    await expect(s.run({ type: "settings", patch: { hotkeys: ["ctrl+m", "a", "b", "c"] } })).rejects.toThrow(
      "That shortcut is already assigned to a listening action.",
    );
    await s.run({ type: "settings", patch: { presets: [1, 2, 3, 4], hotkeys: [" A ", "b", "c", "d"] } });
    expect(JSON.parse(s.storage.data.get(CONTROLLER_KEY)!)).toMatchObject({ presets: [1, 2, 3, 4], hotkeys: ["a", "b", "c", "d"] });
    // a failed action is published as an error notice
    expect(s.notices.find((n) => n.kind === "error")).toMatchObject({ title: "Action could not complete" });
  });

  test("extra parameters keep the bindings", async () => {
    const s = setup();
    await s.run({ type: "extraParameters", patch: { step: 7, bindings: { mute: "x" } } });
    expect(s.store.snapshot().extras).toMatchObject({ step: 7, bindings: { mute: "" } });
    await expect(s.run({ type: "extraParameters", patch: { step: 26 } })).rejects.toThrow(
      "That shortcut is already assigned, or an action setting is invalid.",
    );
  });
});

describe("volume actions", () => {
  test("volume, presets and cycling", async () => {
    const s = setup();
    await s.run({ type: "volume", value: 33.6 });
    expect(s.volume()).toBe(34);
    expect(s.notices.at(-1)).toMatchObject({ key: "volume", title: "Spotify volume", detail: "34%" });
    await s.run({ type: "volume", value: 150, notify: false });
    expect(s.volume()).toBe(100);
    expect(s.notices).toHaveLength(1);
    await expect(s.run({ type: "volume", value: NaN })).rejects.toThrow("Invalid volume");
    await expect(s.run({ type: "preset", index: 4 })).rejects.toThrow("Invalid preset");
    await s.run({ type: "preset", index: 1 });
    expect(s.volume()).toBe(25);
    await s.run({ type: "cycle" });
    await s.run({ type: "cycle" });
    expect(s.store.snapshot()).toMatchObject({ cycleIndex: 1, volume: 25 });
    expect(s.notices.at(-1)).toMatchObject({ title: "Volume cycle", detail: "Spotify volume · 25%", category: "volume" });
  });

  test("mute remembers the volume and restores it", async () => {
    const s = setup();
    await s.run({ type: "volume", value: 0 });
    await s.run({ type: "action", action: "mute" });
    expect(s.volume()).toBe(50);
    expect(s.notices.at(-1)!.title).toBe("Volume restored");
    await s.run({ type: "volume", value: 70 });
    await s.run({ type: "action", action: "mute" });
    expect(s.volume()).toBe(0);
    expect(s.notices.at(-1)!.title).toBe("Spotify muted");
    await s.run({ type: "action", action: "mute" });
    expect(s.volume()).toBe(70);
  });

  test("duck lowers, a second duck keeps the first restore and restarts the end", async () => {
    const s = setup();
    await s.run({ type: "volume", value: 80 });
    await s.run({ type: "action", action: "duck" });
    expect(s.store.snapshot()).toMatchObject({ volume: 10, duckRemaining: 15 });
    expect(s.notices.at(-1)).toMatchObject({ key: "duck", title: "Temporary duck started", detail: "Up to 10% for 15s" });
    vi.advanceTimersByTime(10_000);
    expect(s.store.snapshot().duckRemaining).toBe(5);
    await s.run({ type: "action", action: "duck" });
    vi.advanceTimersByTime(10_000);
    expect(s.volume()).toBe(10);
    vi.advanceTimersByTime(5_000);
    expect(s.store.snapshot()).toMatchObject({ volume: 80, duckRemaining: 0 });
    expect(s.notices.at(-1)).toMatchObject({ title: "Temporary duck finished", detail: "Restored Spotify volume · 80%" });
  });

  test("fade moves linearly and a volume change cancels it", async () => {
    const s = setup();
    await s.run({ type: "extraParameters", patch: { fadePercent: 0, fadeSeconds: 10 } });
    await s.run({ type: "volume", value: 100 });
    await s.run({ type: "action", action: "fade" });
    expect(s.notices.at(-1)).toMatchObject({ key: "fade", detail: "To 0% over 10s" });
    vi.advanceTimersByTime(2500);
    expect(s.store.snapshot()).toMatchObject({ volume: 75, fadeRemaining: 8 });
    vi.advanceTimersByTime(7500);
    expect(s.store.snapshot()).toMatchObject({ volume: 0, fadeRemaining: 0 });
    expect(s.notices.at(-1)).toMatchObject({ title: "Gradual fade complete", detail: "Spotify volume · 0%" });

    await s.run({ type: "volume", value: 100 });
    await s.run({ type: "action", action: "fade" });
    vi.advanceTimersByTime(1000);
    await s.run({ type: "preset", index: 3 });
    vi.advanceTimersByTime(5000);
    expect(s.store.snapshot()).toMatchObject({ volume: 100, fadeRemaining: 0 });
  });

  test("cycleBack, step, ab and cycleReset", async () => {
    const s = setup();
    await s.run({ type: "action", action: "cycleBack" });
    expect(s.store.snapshot()).toMatchObject({ cycleIndex: 3, volume: 100 });
    await s.run({ type: "action", action: "stepUp" });
    expect(s.volume()).toBe(100);
    await s.run({ type: "action", action: "stepDown" });
    expect(s.volume()).toBe(95);
    await s.run({ type: "action", action: "ab" });
    expect(s.volume()).toBe(25);
    await s.run({ type: "action", action: "ab" });
    expect(s.volume()).toBe(50);
    await s.run({ type: "action", action: "cycleReset" });
    expect(s.store.snapshot().cycleIndex).toBe(-1);
    expect(s.notices.at(-1)).toMatchObject({ key: "cycleReset", detail: "Next cycle press starts at step 1", category: "actions" });
  });

  test("hotkeys: a listening binding wins over a preset, the cycle key cycles", async () => {
    const s = setup();
    await s.run({ type: "hotkey", chord: "ctrl+alt+2" });
    expect(s.volume()).toBe(25);
    await s.run({ type: "hotkey", chord: " CTRL+ALT+C " });
    expect(s.store.snapshot()).toMatchObject({ cycleIndex: 0, volume: 10 });
    await s.run({ type: "extras", settings: { ...s.store.snapshot().extras, bindings: { ...s.store.snapshot().extras!.bindings, mute: "ctrl+m" } } });
    await s.run({ type: "hotkey", chord: "ctrl+m" });
    expect(s.volume()).toBe(0);
    await s.run({ type: "settings", patch: { cycleMode: "replacePreset4" } });
    await s.run({ type: "hotkey", chord: "ctrl+alt+4" });
    expect(s.store.snapshot()).toMatchObject({ cycleIndex: 1, volume: 25 });
  });
});

describe("playback", () => {
  test("plays on the timeline, pauses and stops at the end", async () => {
    const s = setup();
    await s.store.initialize();
    const stop = s.store.subscribe(() => undefined);
    vi.advanceTimersByTime(3000);
    expect(s.store.snapshot().media!.positionSeconds).toBe(3);
    await s.run({ type: "playPause" });
    expect(s.notices.at(-1)).toMatchObject({ title: "Playback paused", detail: "Tides Over Glass", category: "media" });
    vi.advanceTimersByTime(3000);
    expect(s.store.snapshot().media!.positionSeconds).toBe(3);
    await s.run({ type: "seek", seconds: 10_000 });
    expect(s.store.snapshot().media!.positionSeconds).toBe(482);
    await s.run({ type: "seek", seconds: 480 });
    await s.run({ type: "playPause" });
    vi.advanceTimersByTime(5000);
    expect(s.store.snapshot()).toMatchObject({ playing: false, media: { positionSeconds: 482 } });
    await expect(s.run({ type: "seek", seconds: Infinity })).rejects.toThrow("Invalid playback position");
    stop();
  });

  // The page shows whole seconds: two seconds after a resume, a seek or a new
  // track must read two seconds on, wherever the old ticks fell.
  test.each([
    { name: "resume", before: [{ type: "playPause" }], act: { type: "playPause" }, from: 3 },
    { name: "seek", before: [], act: { type: "seek", seconds: 40 }, from: 40 },
    { name: "new track", before: [], act: { type: "next" }, from: 0 },
  ] as { name: string; before: ControllerAction[]; act: ControllerAction; from: number }[])("the position runs on whole seconds from a $name", async ({ before, act, from }) => {
    const s = setup();
    await s.store.initialize();
    const stop = s.store.subscribe(() => undefined);
    vi.advanceTimersByTime(3000);
    for (const action of before) await s.run(action);
    vi.advanceTimersByTime(600);
    await s.run(act);
    vi.advanceTimersByTime(2000);
    expect(s.store.snapshot().media!.positionSeconds).toBe(from + 2);
    vi.advanceTimersByTime(999);
    expect(s.store.snapshot().media!.positionSeconds, "no tick before the next whole second").toBe(from + 2);
    stop();
  });

  test("next wraps to the first track and previous to the third", async () => {
    const s = setup();
    for (let i = 0; i < 3; i++) await s.run({ type: "next" });
    expect(s.store.snapshot()).toMatchObject({ track: 0, artwork: "/artwork/tides.svg" });
    await s.run({ type: "previous" });
    expect(s.store.snapshot()).toMatchObject({ track: 2, artwork: "/artwork/prism.svg", media: { durationSeconds: 471, positionSeconds: 0 } });
    expect(s.notices.at(-1)).toMatchObject({ title: "Track changed", detail: "Prism Garden" });
  });

  test("the synthetic spectrum is bounded and silent while paused", () => {
    const f = syntheticFrame(12.3, 1, true);
    expect(f).toMatchObject({ source: "simulation" });
    expect(f.bands).toHaveLength(64);
    expect(f.waveform).toHaveLength(256);
    expect(f.bands.every((b) => b >= 0 && b <= 1)).toBe(true);
    expect(f.bands.some((b) => b > 0)).toBe(true);
    expect(syntheticFrame(12.3, 1, false).bands.every((b) => b === 0)).toBe(true);
  });
});
