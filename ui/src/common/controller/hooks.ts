import { createContext, useCallback, useContext, useRef, useSyncExternalStore } from "react";
import { outsideMeterFrames } from "../meters/between";
import { onWindowShown, WINDOW_HIDDEN_ATTRIBUTE, windowHidden } from "../render/hidden";
import { callEach } from "./listeners";
import type { ControllerState, ControllerStore } from "./types";

/**
 * One subscription to a store for all of a document's hooks: changes are told
 * while the window is in sight; those made while it is hidden (the position
 * moves on every second while playing) are told once, as soon as it is back,
 * so a hidden page renders nothing and a shown one the newest state. While a
 * theme meter runs they are told in a display frame in which it paints
 * nothing: WebKit repaints one box around all that changed in a frame, and a
 * read-out beside a meter frame repainted everything between the two.
 */
class ShownGate {
  private readonly listeners = new Set<() => void>();
  private held = false;
  private stops: (() => void)[] = [];
  /** Cancels a telling that waits for a frame without a meter frame. */
  private waiting: (() => void) | null = null;

  constructor(
    private readonly store: ControllerStore,
    private readonly doc: Document,
  ) {}

  add(listener: () => void): () => void {
    this.listeners.add(listener);
    if (this.listeners.size === 1) this.start();
    return () => {
      if (!this.listeners.delete(listener) || this.listeners.size > 0) return;
      for (const stop of this.stops.splice(0)) stop();
      this.held = false;
      this.waiting?.();
      this.waiting = null;
    };
  }

  private start(): void {
    const changed = () => {
      if (windowHidden(this.doc)) this.held = true;
      else this.tell();
    };
    const shown = () => {
      if (this.held && !windowHidden(this.doc)) this.tell();
    };
    this.stops.push(this.store.subscribe(changed), onWindowShown(shown, this.doc));
    // The shell's mark may go without the restored event (a page that never saw itself hidden).
    if (typeof MutationObserver !== "undefined") {
      const marks = new MutationObserver(shown);
      marks.observe(this.doc.documentElement, { attributes: true, attributeFilter: [WINDOW_HIDDEN_ATTRIBUTE] });
      this.stops.push(() => marks.disconnect());
    }
  }

  private tell(): void {
    this.held = false;
    if (this.waiting) return;
    this.waiting = outsideMeterFrames(() => {
      this.waiting = null;
      if (windowHidden(this.doc)) this.held = true;
      else callEach(this.listeners);
    });
  }
}

const gates = new WeakMap<Document, WeakMap<ControllerStore, ShownGate>>();

/** Calls `listener` on the store's changes while the window is in sight, and once on coming back when it missed any. */
export function subscribeWhileShown(store: ControllerStore, listener: () => void, doc: Document = document): () => void {
  let ofDoc = gates.get(doc);
  if (!ofDoc) gates.set(doc, (ofDoc = new WeakMap()));
  let gate = ofDoc.get(store);
  if (!gate) ofDoc.set(store, (gate = new ShownGate(store, doc)));
  return gate.add(listener);
}

/**
 * True inside a part that is faded out of sight but kept mounted: its store hooks keep showing the state they
 * last showed and hear no changes, so nothing in it renders or repaints until it is shown again.
 */
export const HeldUpdates = createContext(false);

const ignore = () => () => undefined;

/** Whether two records hold the same values, field by field. */
export function sameFields<T extends object>(a: T, b: T): boolean {
  for (const k in a) if (!(k in b) || !Object.is(a[k], b[k])) return false;
  for (const k in b) if (!(k in a)) return false;
  return true;
}

/**
 * One value drawn from the store's state: the component renders again only when that value changes, not at each
 * state, which comes every second while playing. While `same` (Object.is by default) holds, the value kept from
 * before is answered, so a made record (see sameFields) stays the same object too.
 */
export function useControllerValue<T>(store: ControllerStore, pick: (state: ControllerState) => T,
  same: (a: T, b: T) => boolean = Object.is): T {
  const held = useContext(HeldUpdates);
  const subscribe = useCallback((listener: () => void) => subscribeWhileShown(store, listener), [store]);
  const kept = useRef<{ value: T } | null>(null);
  const read = () => {
    if (held && kept.current) return kept.current.value;
    const next = pick(store.snapshot());
    if (kept.current && same(kept.current.value, next)) return kept.current.value;
    kept.current = { value: next };
    return next;
  };
  return useSyncExternalStore(held ? ignore : subscribe, read, read);
}

const whole = (state: ControllerState) => state;

export function useControllerState(store: ControllerStore): ControllerState {
  return useControllerValue(store, whole);
}
