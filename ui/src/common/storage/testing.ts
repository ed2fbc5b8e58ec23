// Test aids shared by the common library's tests: a hook renderer on plain
// react-dom, storage that refuses writes, and storage events from "another window".
import { act, createElement } from "react";
import { vi } from "vitest";
import { resetStorageState } from "../../shell/storage";
import { mount } from "../testing/root";
import { setStorageLayer } from "./layer";

export function renderHook<T>(hook: () => T): { result: { current: T }; unmount(): void; rerender(): void } {
  const result = { current: undefined as unknown as T };
  function Probe() {
    result.current = hook();
    return null;
  }
  const { root, unmount } = mount(createElement(Probe));
  return { result, unmount, rerender: () => act(() => root.render(createElement(Probe))) };
}

/** A fresh window: empty local storage and nothing held in memory. */
export function freshStorage(): void {
  localStorage.clear();
  resetStorageState();
  setStorageLayer(null);
}

/** Makes local storage refuse writes until the returned function is called. */
export function refuseWrites(): () => void {
  const spy = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new DOMException("full", "QuotaExceededError");
  });
  return () => spy.mockRestore();
}

/** Writes a value as another window would, and delivers its storage event here. */
export function otherWindowWrites(key: string | null, value: string | null): void {
  if (key === null) localStorage.clear();
  else if (value === null) localStorage.removeItem(key);
  else localStorage.setItem(key, value);
  window.dispatchEvent(new StorageEvent("storage", { key, newValue: value, storageArea: localStorage }));
}

/** A controllable "(prefers-reduced-motion: reduce)" answer; restore() removes it. */
export function fakeReducedMotion(initial = false): { set(reduced: boolean): void; restore(): void } {
  let matches = initial;
  const listeners = new Set<() => void>();
  const list = {
    get matches() { return matches; },
    media: "(prefers-reduced-motion: reduce)",
    addEventListener: (_: string, l: () => void) => void listeners.add(l),
    removeEventListener: (_: string, l: () => void) => void listeners.delete(l),
  };
  const previous = window.matchMedia;
  window.matchMedia = (() => list) as unknown as typeof window.matchMedia;
  return {
    set(reduced) {
      matches = reduced;
      for (const l of [...listeners]) l();
    },
    restore() { window.matchMedia = previous; },
  };
}

/** Sets document.visibilityState and fires visibilitychange. */
export function setDocumentVisible(visible: boolean): void {
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (visible ? "visible" : "hidden") });
  Object.defineProperty(document, "hidden", { configurable: true, get: () => !visible });
  document.dispatchEvent(new Event("visibilitychange"));
}
