import { describe, expect, test } from "vitest";
import { createPreviewStore } from "../../common/controller/preview";
import { createTrackedWork } from "../../common/controller/work";
import { createHotkeyEdits, REFUSED, replaced } from "./edits";
import { fakeStore, READY } from "./testing";

const memory = () => {
  const data = new Map<string, string>();
  return { read: (k: string) => data.get(k) ?? null, write: (k: string, t: string) => (data.set(k, t), true) };
};

describe("hotkey edits in order", () => {
  test("two quick edits of different preset levels both survive", async () => {
    const store = createPreviewStore({ storage: memory() });
    const edits = createHotkeyEdits(store, createTrackedWork());
    const rendered = store.snapshot();
    await Promise.all([
      edits.updateHotkeySetting(rendered, (s) => ({ presets: replaced(s.presets, 0, 11) })),
      edits.updateHotkeySetting(rendered, (s) => ({ presets: replaced(s.presets, 2, 33) })),
    ]);
    expect(store.snapshot().presets).toEqual([11, 25, 33, 100]);
    store.dispose();
  });

  test("each edit is built from the snapshot of its turn, and a failure does not hold up the next", async () => {
    const store = fakeStore("live", READY);
    let release!: () => void;
    store.answer = (action, s) => {
      if (action.type !== "settings") return undefined;
      if ("fail" in action.patch) throw new Error("That shortcut is already assigned, or a setting is invalid.");
      if (!release) return new Promise<void>((r) => { release = () => { s.set(action.patch); r(); }; });
      s.set(action.patch);
      return undefined;
    };
    const work = createTrackedWork();
    const edits = createHotkeyEdits(store, work);
    const first = edits.updateHotkeySetting(store.snapshot(), () => ({ cycleHotkey: "ctrl+alt+x" }));
    const failing = edits.updateHotkeySetting(store.snapshot(), () => ({ fail: true }));
    const seen: string[] = [];
    const third = edits.updateHotkeySetting(store.snapshot(), (s) => {
      seen.push(s.cycleHotkey);
      return { cycleMode: "replacePreset4" };
    });
    await Promise.resolve();
    expect(work.busy()).toBe(true);
    expect(store.dispatched).toHaveLength(1);
    release();
    await first;
    await expect(failing).rejects.toThrow("already assigned");
    await third;
    expect(seen).toEqual(["ctrl+alt+x"]);
    expect(store.snapshot().cycleMode).toBe("replacePreset4");
    expect(work.busy()).toBe(false);
  });

  test.each([
    ["the rendered state was not connected", { ...READY, connection: "disconnected" as const }, READY],
    ["the session changed since rendering", READY, { ...READY, _sessionId: "s2" }],
    ["the rendered state has no session", { ...READY, _sessionId: "" }, { ...READY, _sessionId: "" }],
  ])("live, an edit is refused when %s", async (_name, rendered, now) => {
    const store = fakeStore("live", now);
    const edits = createHotkeyEdits(store, createTrackedWork());
    await expect(edits.updateHotkeySetting(rendered, () => ({ cycleHotkey: "" }))).rejects.toThrow(REFUSED);
    expect(store.dispatched).toEqual([]);
  });

  test("a session change while an edit waits its turn refuses it when the turn comes", async () => {
    const store = fakeStore("live", READY);
    let release!: () => void;
    store.answer = () => new Promise<void>((r) => { release = r; });
    const edits = createHotkeyEdits(store, createTrackedWork());
    const first = edits.afterHotkeyEdits(store.snapshot(), () => ({ type: "cycle" }));
    const second = edits.afterHotkeyEdits(store.snapshot(), () => ({ type: "preset", index: 1 }));
    await Promise.resolve();
    store.set({ _sessionId: "s2" });
    release();
    await first;
    await expect(second).rejects.toThrow(REFUSED);
    expect(store.dispatched).toEqual([{ type: "cycle" }]);
  });
});
