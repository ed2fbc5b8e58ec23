// Test aids of the settings page: a controller store stand-in and a renderer.
import { act } from "react";
import type { ControllerAction, ControllerState, ControllerStore } from "../../common/controller/types";
import { emptyFrame } from "../../common/controller/types";

export interface FakeStore extends ControllerStore {
  actions: ControllerAction[];
  set(patch: Partial<ControllerState>): void;
  /** The next dispatch fails with this text. */
  failNext(text: string): void;
}

export function fakeStore(initial: Partial<ControllerState> = {}): FakeStore {
  let state = {
    volume: 40, available: true, connection: "ready", error: "", presets: [10, 20, 30, 40], hotkeys: ["", "", "", ""],
    cycleLevels: [10, 25, 50, 75], cycleHotkey: "", cycleMode: "separate", cycleIndex: -1, playing: false, track: 0,
    behavior: { closeToTray: false, startMinimized: false }, ...initial,
  } as ControllerState;
  const listeners = new Set<() => void>();
  const actions: ControllerAction[] = [];
  let failure: string | null = null;
  const set = (patch: Partial<ControllerState>) => {
    state = { ...state, ...patch };
    for (const l of [...listeners]) l();
  };
  return {
    mode: "live",
    actions,
    set,
    failNext: (text) => void (failure = text),
    snapshot: () => state,
    subscribe(l) {
      listeners.add(l);
      return () => void listeners.delete(l);
    },
    initialize: async () => undefined,
    async dispatch(action) {
      actions.push(action);
      await Promise.resolve();
      if (failure !== null) {
        const text = failure;
        failure = null;
        throw text;
      }
      if (action.type === "behavior") set({ behavior: { ...state.behavior, ...action.patch } });
    },
    frame: () => emptyFrame(),
  };
}

export const flush = () => act(async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
});

export { mount } from "../../common/testing/root";

/** The switch (or other control) whose label reads the text. */
export function control<T extends HTMLElement = HTMLInputElement>(host: ParentNode, label: string): T {
  for (const el of host.querySelectorAll<HTMLElement>("input, select, button, a")) {
    const own = el.getAttribute("aria-label");
    const labelText = (el as HTMLInputElement).labels?.[0]?.querySelector(".settings-label")?.textContent
      ?? (el as HTMLInputElement).labels?.[0]?.textContent;
    if (own === label || labelText === label || (!own && !labelText && el.textContent === label)) return el as T;
  }
  throw new Error(`no control "${label}"`);
}

export function click(el: HTMLElement): void {
  act(() => el.click());
}

/** The hint paragraphs of the row holding the control. */
export function hintOf(el: HTMLElement): string {
  return el.closest(".settings-row")?.querySelector(".settings-hint")?.textContent ?? "";
}
