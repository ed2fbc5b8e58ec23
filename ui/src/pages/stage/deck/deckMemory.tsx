// What the disc and profile decks remember: four cue points per track and the
// 8 × 6 pixel signature, each in its own storage key, plus the pieces that
// draw them (the cue marks, the signature stamp) and the band reaction that
// lights the signature's inks.
import { useEffect, useState, useSyncExternalStore } from "react";
import { controller } from "../../../common/controller";
import type { ControllerStore } from "../../../common/controller/types";
import { betweenMeterFrames } from "../../../common/meters/between";
import { useMotionAllowed } from "../../../common/motion";
import { onStorageKey, parseStored, storageLayer, toJson, type StorageLayer } from "../../../common/storage";
import { useFinish } from "../../../common/theme";
import type { ThemeId } from "../../../common/theme/themes";
import "./deckMemory.css";

export const CUE_KEY = "qrv2.deck-cues.v1";
export const SIGNATURE_KEY = "qrv2.pixel-signature.v1";
export const CUE_TRACKS = 60;
export const CUE_SLOTS = 4;
export const COLUMNS = 8;
export const ROWS = 6;
export const CELLS = COLUMNS * ROWS;

export type CueSlots = readonly (number | null)[];
/** 0 empty, 1 bass, 2 mid, 3 treble. */
export type Ink = 0 | 1 | 2 | 3;
export const INK_NAMES = ["empty", "bass", "mid", "treble"] as const;

export const EMPTY_CUES: CueSlots = Object.freeze([null, null, null, null]);

// prettier-ignore
export const DEFAULT_HEART: readonly Ink[] = Object.freeze([
  0, 1, 1, 0, 0, 3, 3, 0,
  1, 2, 2, 1, 3, 3, 2, 3,
  1, 2, 2, 2, 2, 2, 3, 3,
  0, 1, 2, 2, 2, 3, 3, 0,
  0, 0, 1, 2, 3, 3, 0, 0,
  0, 0, 0, 1, 3, 0, 0, 0,
] as Ink[]);

const isSlot = (v: unknown): v is number | null => v === null || (typeof v === "number" && Number.isFinite(v) && v >= 0);
const isSlots = (v: unknown): v is CueSlots => Array.isArray(v) && v.length === CUE_SLOTS && v.every(isSlot);
const isTrackKey = (k: unknown): k is string => typeof k === "string" && k.startsWith("[");
const allEmpty = (slots: CueSlots) => slots.every((s) => s === null);

/**
 * The cue entries of a stored text, oldest first. The text comes from other
 * windows and older builds: only own keys are read into a Map (never onto an
 * object), and an entry of any other form is dropped on its own.
 */
export function readCues(text: string | null | undefined): Map<string, CueSlots> {
  const out = new Map<string, CueSlots>();
  if (typeof text !== "string") return out;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return out;
  }
  if (value === null || typeof value !== "object" || Array.isArray(value)) return out;
  for (const key of Object.keys(value)) {
    const slots: unknown = (value as Record<string, unknown>)[key];
    if (isTrackKey(key) && isSlots(slots) && !allEmpty(slots)) out.set(key, Object.freeze([...slots]));
  }
  while (out.size > CUE_TRACKS) out.delete(out.keys().next().value!);
  return out;
}

export function readSignature(text: string | null | undefined): readonly Ink[] {
  const value = typeof text === "string" ? parseStored(text) : undefined;
  const ok = Array.isArray(value) && value.length === CELLS && value.every((v) => Number.isInteger(v) && v >= 0 && v <= 3);
  return ok ? Object.freeze([...(value as Ink[])]) : DEFAULT_HEART;
}

function readText(layer: StorageLayer, key: string): string | null {
  try {
    return layer.read(key);
  } catch {
    return null;
  }
}

/** A cached value in one key, reloaded on other windows' changes while someone listens. */
function keptValue<T>(key: string, parse: (text: string | null) => T, layer: StorageLayer) {
  let value = parse(readText(layer, key));
  const listeners = new Set<() => void>();
  let stopWatching: (() => void) | null = null;
  const notify = () => { for (const l of [...listeners]) l(); };
  return {
    value: () => value,
    /** Keeps the value and writes it; false when storage refused and it lives only in this window. */
    save(next: T, text: string): boolean {
      value = next;
      const ok = layer.write(key, text);
      notify();
      return ok;
    },
    subscribe(listener: () => void) {
      listeners.add(listener);
      stopWatching ??= onStorageKey((k) => k === null || k === key, () => {
        if (layer.held(key)) return;
        value = parse(readText(layer, key));
        notify();
      });
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && stopWatching) {
          stopWatching();
          stopWatching = null;
        }
      };
    },
  };
}

export interface CueStore {
  cues(track: string): CueSlots;
  /** Sets one slot (null clears it); false when the write fell back to memory. */
  set(track: string, slot: number, seconds: number | null): boolean;
  entries(): ReadonlyMap<string, CueSlots>;
  subscribe(listener: () => void): () => void;
}

export function createCueStore(layer: StorageLayer = storageLayer()): CueStore {
  const kept = keptValue(CUE_KEY, readCues, layer);
  return {
    cues: (track) => kept.value().get(track) ?? EMPTY_CUES,
    entries: () => kept.value(),
    subscribe: kept.subscribe,
    set(track, slot, seconds) {
      if (!isTrackKey(track) || !Number.isInteger(slot) || slot < 0 || slot >= CUE_SLOTS || !isSlot(seconds)) return true;
      const next = new Map(kept.value());
      const slots = [...(next.get(track) ?? EMPTY_CUES)];
      slots[slot] = seconds;
      // Setting a slot makes the track the newest; an emptied track is forgotten.
      next.delete(track);
      if (!allEmpty(slots)) next.set(track, Object.freeze(slots));
      while (next.size > CUE_TRACKS) next.delete(next.keys().next().value!);
      return kept.save(next, toJson(Object.fromEntries(next)) ?? "{}");
    },
  };
}

export interface SignatureStore {
  cells(): readonly Ink[];
  /** False when the write fell back to memory. */
  set(cells: readonly Ink[]): boolean;
  subscribe(listener: () => void): () => void;
}

export function createSignatureStore(layer: StorageLayer = storageLayer()): SignatureStore {
  const kept = keptValue(SIGNATURE_KEY, readSignature, layer);
  return {
    cells: kept.value,
    subscribe: kept.subscribe,
    set(cells) {
      const next = readSignature(toJson(cells));
      return kept.save(next, JSON.stringify(next));
    },
  };
}

let cueSingleton: CueStore | null = null;
let signatureSingleton: SignatureStore | null = null;

/** The page's cue store, read on first use. */
export const cueStore = (): CueStore => (cueSingleton ??= createCueStore());
/** The page's signature store, read on first use. */
export const signatureStore = (): SignatureStore => (signatureSingleton ??= createSignatureStore());

/** Forgets the cached stores (tests). */
export function resetDeckMemory(): void {
  cueSingleton = null;
  signatureSingleton = null;
}

export function useCues(track: string): CueSlots {
  const store = cueStore();
  return useSyncExternalStore(store.subscribe, () => store.cues(track), () => store.cues(track));
}

export function useSignature(): readonly Ink[] {
  const store = signatureStore();
  return useSyncExternalStore(store.subscribe, store.cells, store.cells);
}

/** The cells of the straight line from one cell to another (rounded interpolation). */
export function lineCells(from: { row: number; col: number }, to: { row: number; col: number }): { row: number; col: number }[] {
  const dx = to.col - from.col;
  const dy = to.row - from.row;
  const steps = Math.max(1, Math.abs(dx), Math.abs(dy));
  const out: { row: number; col: number }[] = [];
  for (let i = 0; i <= steps; i += 1) {
    const cell = { row: Math.round(from.row + (dy * i) / steps), col: Math.round(from.col + (dx * i) / steps) };
    const last = out[out.length - 1];
    if (!last || last.row !== cell.row || last.col !== cell.col) out.push(cell);
  }
  return out;
}

/** The three band thirds' levels: min(1, √(sum / count) × 2.5) each; 0 for an empty third. */
export function bandLevels(bands: readonly number[]): [number, number, number] {
  const n = bands.length;
  const levels: [number, number, number] = [0, 0, 0];
  if (n === 0) return levels;
  for (let third = 0; third < 3; third += 1) {
    const start = Math.floor((n * third) / 3);
    const end = Math.floor((n * (third + 1)) / 3);
    let sum = 0;
    for (let i = start; i < end; i += 1) sum += Number.isFinite(bands[i]) ? Math.max(0, bands[i]) : 0;
    const count = end - start;
    levels[third] = count > 0 ? Math.min(1, Math.sqrt(sum / count) * 2.5) : 0;
  }
  return levels;
}

const REACTION_MS = 120;

function setPatches(el: HTMLElement, levels: readonly number[]) {
  levels.forEach((v, i) => el.style.setProperty(`--patch-${i + 1}`, v.toFixed(3)));
}

/**
 * Every 120 ms, while the element is on screen and the page visible, puts the
 * live band thirds into --patch-1..3; with motion or effects off they rest at 0.
 * Paused and silent, the patches rest and the timer stops until the store changes.
 */
export function useBandReaction(el: HTMLElement | null, on: boolean, skin: ThemeId, store: ControllerStore = controller): void {
  const motion = useMotionAllowed();
  const fx = useFinish(skin).fx;
  const live = on && motion && fx;
  useEffect(() => {
    if (!el) return;
    setPatches(el, [0, 0, 0]);
    if (!live) return;
    let shown = typeof IntersectionObserver === "undefined";
    const observer = typeof IntersectionObserver === "undefined" ? null
      : new IntersectionObserver((entries) => { shown = entries.some((e) => e.isIntersecting); });
    observer?.observe(el);
    let id: ReturnType<typeof setInterval> | null = null;
    let pending: (() => void) | null = null;
    const light = () => {
      pending = null;
      const levels = bandLevels(store.frame(performance.now()).bands ?? []);
      setPatches(el, levels);
      if (id !== null && !store.snapshot().playing && levels.every((v) => v === 0)) {
        clearInterval(id);
        id = null;
      }
    };
    // In a display frame of its own: with a meter frame or another step in it, WebKit repaints one box around
    // the stamp's many cells and everything else that changed.
    const react = () => {
      if (shown && document.visibilityState !== "hidden") pending ??= betweenMeterFrames(light, true);
    };
    const start = () => { id ??= setInterval(react, REACTION_MS); };
    start();
    const stopStore = store.subscribe(start);
    return () => {
      if (id !== null) clearInterval(id);
      pending?.();
      stopStore();
      observer?.disconnect();
    };
  }, [el, live, store]);
}

/** The cue marks of a track along a rail, at min(100, time / duration × 100) percent. */
export function CueMarks({ cues, duration }: { cues: CueSlots; duration: number }) {
  if (!(duration > 0)) return null;
  return (
    <span className="memory-marks" aria-hidden="true">
      {cues.map((t, i) => (t === null ? null : (
        <span key={i} className="memory-mark" data-slot={i + 1} style={{ left: `${Math.min(100, (t / duration) * 100)}%` }} />
      )))}
    </span>
  );
}

/** The 8 × 6 grid of a pattern, one cell per ink. */
export function SignatureCells({ cells }: { cells: readonly Ink[] }) {
  return <>{cells.map((ink, i) => <span key={i} className="signature-cell" data-ink={INK_NAMES[ink] ?? "empty"} />)}</>;
}

/** The stored signature as a small stamp; nothing while every cell is empty. */
export function SignatureStamp({ reacting, skin = "myspace", store }: { reacting: boolean; skin?: ThemeId; store?: ControllerStore }) {
  const cells = useSignature();
  const [el, setEl] = useState<HTMLSpanElement | null>(null);
  useBandReaction(el, reacting, skin, store);
  if (cells.every((c) => c === 0)) return null;
  return (
    <span ref={setEl} className="profile-stamp" role="img" aria-label="My pixel signature">
      <SignatureCells cells={cells} />
    </span>
  );
}
