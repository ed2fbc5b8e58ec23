// Test aids for the Listening and Hotkeys pages: a store the test drives,
// a mounted root, and the ways a user moves a range or presses keys.
import { act } from "react";
import { defaultState } from "../../common/controller/live";
import type { ControllerAction, ControllerState, ControllerStore } from "../../common/controller/types";
import { setInputValue } from "../../common/testing/events";

export interface FakeStore extends ControllerStore {
  dispatched: ControllerAction[];
  set(patch: Partial<ControllerState>): void;
  /** Answers each dispatch; may change the state or throw. */
  answer: (action: ControllerAction, store: FakeStore) => void | Promise<void>;
}

export const READY: Partial<ControllerState> = {
  connection: "ready", available: true, error: "", volume: 40, _sessionId: "s1",
  presets: [10, 20, 30, 40], hotkeys: ["ctrl+1", "", "ctrl+3", "ctrl+4"], cycleLevels: [5, 15, 45, 90],
  cycleHotkey: "ctrl+alt+c", hotkeyStatus: { capturingIndex: -1, message: "", errors: [] },
};

export function fakeStore(mode: ControllerStore["mode"], initial: Partial<ControllerState> = {}): FakeStore {
  let state: ControllerState = { ...defaultState(), ...initial };
  const listeners = new Set<() => void>();
  const store: FakeStore = {
    mode,
    dispatched: [],
    answer: () => undefined,
    snapshot: () => state,
    subscribe: (l) => {
      listeners.add(l);
      return () => void listeners.delete(l);
    },
    initialize: async () => undefined,
    frame: () => ({ source: "spotify", timestamp: 0, bands: [], waveform: [] }),
    async dispatch(action) {
      store.dispatched.push(action);
      await store.answer(action, store);
    },
    set(patch) {
      state = { ...state, ...patch };
      for (const l of [...listeners]) l();
    },
  };
  return store;
}

export { mount, type Mounted } from "../../common/testing/root";

export const settle = () => act(async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
});

export function byLabel<T extends HTMLElement = HTMLElement>(label: string, root: ParentNode = document): T {
  const el = root.querySelector<T>(`[aria-label="${label}"]`)
    ?? [...root.querySelectorAll<HTMLLabelElement>("label")].find((l) => l.textContent === label)?.control as T | undefined;
  if (!el) throw new Error(`nothing labelled ${label}`);
  return el;
}

export function button(text: string, root: ParentNode = document): HTMLButtonElement {
  const found = [...root.querySelectorAll("button")].find((b) => b.getAttribute("aria-label") === text || b.textContent?.trim() === text);
  if (!found) throw new Error(`no button ${text}`);
  return found;
}

export function click(el: HTMLElement): void {
  act(() => el.click());
}

/** Moves a range as a user would: press, change, and (unless held) release. */
export function moveRange(input: HTMLInputElement, value: number, how: "pointer" | "key" | "hold" = "pointer"): void {
  act(() => {
    if (how === "pointer" || how === "hold") input.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true, button: 0 }));
    else input.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, key: "ArrowRight" }));
    setInputValue(input, value);
  });
  if (how === "pointer") act(() => void input.dispatchEvent(new MouseEvent("pointerup", { bubbles: true })));
  if (how === "key") act(() => void input.dispatchEvent(new KeyboardEvent("keyup", { bubbles: true, key: "ArrowRight" })));
}

export function press(init: KeyboardEventInit, target: EventTarget = document.body): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  act(() => void target.dispatchEvent(event));
  return event;
}
