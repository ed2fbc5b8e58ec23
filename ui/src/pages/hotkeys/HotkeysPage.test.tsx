import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createPreviewStore, type PreviewStore } from "../../common/controller/preview";
import type { ControllerState } from "../../common/controller/types";
import { HotkeysPage } from "./HotkeysPage";
import { button, byLabel, click, fakeStore, mount, moveRange, press, READY, settle, type FakeStore, type Mounted } from "./testing";

let mounted: Mounted | null = null;
let preview: PreviewStore | null = null;

const memory = () => {
  const data = new Map<string, string>();
  return { read: (k: string) => data.get(k) ?? null, write: (k: string, t: string) => (data.set(k, t), true) };
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  preview?.dispose();
  preview = null;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

function field(label: string) {
  const record = document.querySelector<HTMLButtonElement>(`[aria-label^="Record ${label}: "]`)!;
  const root = record.closest(".shortcut-field") as HTMLElement;
  return {
    record,
    clear: byLabel<HTMLButtonElement>(`Clear ${label}`),
    cap: () => record.querySelector("kbd")!.textContent,
    status: () => root.querySelector(".shortcut-status")!.textContent,
    listening: () => root.getAttribute("data-hotkey-listening") === "true",
  };
}

const pageStatus = () => document.querySelector(".hotkeys-status")!.textContent;

describe("hotkeys page in a preview", () => {
  const open = () => {
    preview = createPreviewStore({ storage: memory() });
    mounted = mount(<HotkeysPage store={preview} />);
    return preview;
  };

  test("records a chord from the next key press, ignoring lone modifiers and hinting at presses that make none", async () => {
    const store = open();
    const f = field("Preset 2 shortcut");
    click(f.record);
    expect(f.listening()).toBe(true);
    expect(f.cap()).toBe("Press a shortcut…");
    expect(f.status()).toBe("Listening in this window · Esc cancels");

    press({ key: "Control", code: "ControlLeft", ctrlKey: true });
    press({ key: "Shift", code: "ShiftLeft", ctrlKey: true, shiftKey: true });
    expect(f.listening()).toBe(true);
    const plain = press({ key: "A", code: "KeyA", shiftKey: true });
    expect(plain.defaultPrevented).toBe(true);
    expect(f.status()).toBe("Use Ctrl, Alt or Windows with a letter, number, arrow or function key.");

    press({ key: "F12", code: "F12", ctrlKey: true });
    await settle();
    expect(f.listening()).toBe(false);
    expect(f.status()).toBe("Shortcut saved.");
    expect(store.snapshot().hotkeys[1]).toBe("ctrl+f12");
    expect(f.cap()).toBe("ctrl+f12");
  });

  test.each([
    ["Escape", () => press({ key: "Escape", code: "Escape" }), "Cancelled."],
    ["the window losing focus", () => act(() => void window.dispatchEvent(new Event("blur"))), "Capture cancelled when focus left the preview."],
  ])("%s stops listening without a change", (_name, stop, text) => {
    const store = open();
    const f = field("Cycle shortcut");
    click(f.record);
    stop();
    expect(f.listening()).toBe(false);
    expect(f.status()).toBe(text);
    expect(store.snapshot().cycleHotkey).toBe("ctrl+alt+c");
  });

  test("a chord already in use shows the store's refusal; only one field listens at a time", async () => {
    const store = open();
    const first = field("Preset 1 shortcut");
    const second = field("Volume up shortcut");
    click(first.record);
    click(second.record);
    expect(first.listening()).toBe(false);
    expect(document.querySelectorAll("[data-hotkey-listening='true']")).toHaveLength(1);
    press({ key: "2", code: "Digit2", ctrlKey: true, altKey: true });
    await settle();
    expect(second.status()).toBe("That shortcut is already assigned, or an action setting is invalid.");
    expect(store.snapshot().extras?.bindings.stepUp).toBe("");
  });

  test("clearing a shortcut commits an empty chord; the clear button is off for an empty one", async () => {
    const store = open();
    const f = field("Preset 1 shortcut");
    click(f.clear);
    await settle();
    expect(store.snapshot().hotkeys[0]).toBe("");
    expect(f.status()).toBe("Shortcut cleared.");
    expect(f.cap()).toBe("Unassigned");
    expect(f.clear.disabled).toBe(true);
  });

  test("two quick level edits of different presets both survive", async () => {
    const store = open();
    moveRange(byLabel<HTMLInputElement>("Preset 1 level"), 11);
    moveRange(byLabel<HTMLInputElement>("Preset 3 level"), 33);
    await settle();
    expect(store.snapshot().presets).toEqual([11, 25, 33, 100]);
    expect(document.querySelector(".preset-apply")!.textContent).toBe("PRESET 0111%");
  });

  test("the cycle steps follow the cycle index and the next button advances it", async () => {
    const store = open();
    const tags = () => [...document.querySelectorAll(".step-tag")].map((t) => t.textContent);
    expect(tags()).toEqual(["UP NEXT", "STEP 2", "STEP 3", "STEP 4"]);
    click(button("Next: 10%"));
    await settle();
    expect(store.snapshot().volume).toBe(10);
    expect(tags()).toEqual(["CURRENT", "UP NEXT", "STEP 3", "STEP 4"]);
    expect(button("Next: 25%")).toBeTruthy();
  });

  test("replacing preset 4's shortcut routes it to the cycle and hides the cycle's own field", async () => {
    open();
    const route = () => document.querySelector("[aria-label='Cycle route']")!.textContent;
    expect(route()).toBe("ctrl+alt+cCycle 10 → 25 → 50 → 100%→ repeat");
    click(button("Replace preset 4's shortcutTurn the fourth binding into cycle. Preset 4 stays available to click."));
    await settle();
    expect(route()).toContain("ctrl+alt+4Cycle");
    const fourth = document.querySelectorAll(".preset-card")[3];
    expect(fourth.getAttribute("data-rerouted")).toBe("true");
    expect(fourth.textContent).toContain("Shortcut runs cycle. Clicking this preset still applies 100%.");
    expect(document.querySelector("[aria-label^='Record Cycle shortcut']")).toBeNull();
    expect(document.body.textContent).toContain("Your separate cycle shortcut is retained for switching back.");
  });

  test("the shortcut test applies assigned chords outside text fields, and stands aside while a field records", async () => {
    const store = open();
    click(button("Enable shortcut test"));
    const used = press({ key: "2", code: "Digit2", ctrlKey: true, altKey: true });
    await settle();
    expect(used.defaultPrevented).toBe(true);
    expect(store.snapshot().volume).toBe(25);
    expect(pageStatus()).toBe("Tested ctrl+alt+2 → 25%.");

    const range = byLabel<HTMLInputElement>("Preset 1 level");
    const inField = press({ key: "3", code: "Digit3", ctrlKey: true, altKey: true }, range);
    const unassigned = press({ key: "9", code: "Digit9", ctrlKey: true, altKey: true });
    await settle();
    expect([inField.defaultPrevented, unassigned.defaultPrevented]).toEqual([false, false]);
    expect(store.snapshot().volume).toBe(25);

    click(field("Preset 1 shortcut").record);
    press({ key: "Escape", code: "Escape" });
    press({ key: "c", code: "KeyC", ctrlKey: true, altKey: true });
    await settle();
    expect(store.snapshot().cycleIndex).toBe(0);
    click(button("Stop shortcut test"));
    press({ key: "c", code: "KeyC", ctrlKey: true, altKey: true });
    await settle();
    expect(store.snapshot().cycleIndex).toBe(0);
  });
});

describe("hotkeys page in the shell", () => {
  const capturing = (index: number, message = ""): Partial<ControllerState> => ({ hotkeyStatus: { capturingIndex: index, message, errors: [] } });
  let store: FakeStore;
  const open = (state: Partial<ControllerState> = READY) => {
    store = fakeStore("live", state);
    store.answer = (action, s) => {
      if (action.type === "captureStart") s.set(capturing(action.index));
      if (action.type === "captureCancel") s.set(capturing(-1));
    };
    mounted = mount(<HotkeysPage store={store} />);
  };

  test.each([
    ["the window losing focus", () => window.dispatchEvent(new Event("blur"))],
    ["the document becoming hidden", () => {
      vi.spyOn(Document.prototype, "hidden", "get").mockReturnValue(true);
      document.dispatchEvent(new Event("visibilitychange"));
    }],
  ])("recording asks the service to capture the slot; %s cancels it", async (_name, leave) => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    open();
    const f = field("Preset 3 shortcut");
    click(f.record);
    await settle();
    expect(store.dispatched).toEqual([{ type: "captureStart", index: 2 }]);
    expect(f.listening()).toBe(true);
    expect(f.status()).toBe("Global capture active · Esc cancels");
    act(() => void leave());
    await settle();
    expect(store.dispatched.at(-1)).toEqual({ type: "captureCancel" });
    expect(f.listening()).toBe(false);
  });

  test("a capture answered after the window lost focus is cancelled again", async () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(false);
    open();
    const f = field("Volume down shortcut");
    click(f.record);
    await settle();
    expect(store.dispatched).toEqual([{ type: "captureStart", index: 7 }, { type: "captureCancel" }]);
    expect(f.listening()).toBe(false);
  });

  test.each([
    ["the service's message", "Saved ctrl+alt+9.", "Saved ctrl+alt+9."],
    ["a plain finish", "", "Capture finished."],
  ])("recording ends when the capture moves off the slot, showing %s", async (_name, message, shown) => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    open();
    const f = field("Cycle shortcut");
    click(f.record);
    await settle();
    act(() => store.set({ ...capturing(-1, message), cycleHotkey: "ctrl+alt+9" }));
    expect(f.listening()).toBe(false);
    expect(f.status()).toBe(shown);
    expect(f.cap()).toBe("ctrl+alt+9");
  });

  test("pressing record again cancels; leaving the page mid-capture cancels too", async () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    open();
    const f = field("Preset 1 shortcut");
    click(f.record);
    await settle();
    click(f.record);
    await settle();
    expect(store.dispatched.map((a) => a.type)).toEqual(["captureStart", "captureCancel"]);
    click(f.record);
    await settle();
    mounted!.unmount();
    mounted = null;
    expect(store.dispatched.map((a) => a.type)).toEqual(["captureStart", "captureCancel", "captureStart", "captureCancel"]);
  });

  test("disconnected, nothing can be recorded, cleared, edited or applied", () => {
    open({ ...READY, connection: "disconnected", available: false });
    const f = field("Preset 1 shortcut");
    expect([f.record.disabled, f.clear.disabled]).toEqual([true, true]);
    expect(byLabel<HTMLInputElement>("Preset 1 level").disabled).toBe(true);
    expect([...document.querySelectorAll<HTMLButtonElement>(".preset-apply")].every((b) => b.disabled)).toBe(true);
    expect(button("Next: 5%").disabled).toBe(true);
  });

  test("a new session recreates the editors, so a held value never crosses sessions", async () => {
    open();
    store.answer = () => undefined;
    const range = byLabel<HTMLInputElement>("Step 2");
    moveRange(range, 20, "hold");
    act(() => store.set({ _sessionId: "s2" }));
    // The editors of the old session are gone; its held value went with them.
    expect(byLabel<HTMLInputElement>("Step 2").value).toBe("15");
    click(button("Next: 5%"));
    await settle();
    expect(store.dispatched).toEqual([{ type: "cycle" }]);
    expect(pageStatus()).toBe("");
  });
});
