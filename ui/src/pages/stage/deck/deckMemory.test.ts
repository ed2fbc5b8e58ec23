import { createElement } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { ControllerStore } from "../../../common/controller/types";
import { freshStorage, otherWindowWrites, refuseWrites } from "../../../common/storage/testing";
import { mount } from "../../../common/testing/root";
import {
  CUE_KEY, DEFAULT_HEART, EMPTY_CUES, SIGNATURE_KEY, bandLevels, createCueStore, createSignatureStore, lineCells, readCues, readSignature,
  useBandReaction,
} from "./deckMemory";
import { meterLooked } from "../../../common/meters/between";

const track = (n: number) => JSON.stringify([n, `Song ${n}`, "Band", "Disc", 200]);

beforeEach(() => freshStorage());
afterEach(() => freshStorage());

describe("cue store", () => {
  test("reads only track keys with four null-or-seconds slots, and never onto an object's prototype", () => {
    const text = `{
      "__proto__": [1, null, null, null],
      "constructor": [2, null, null, null],
      "toString": [3, null, null, null],
      ${JSON.stringify(track(1))}: [10, null, 30.5, null],
      ${JSON.stringify(track(2))}: [-1, null, null, null],
      ${JSON.stringify(track(3))}: [1, 2, 3],
      ${JSON.stringify(track(4))}: [null, null, null, null],
      ${JSON.stringify(track(5))}: ["1", null, null, null],
      ${JSON.stringify(track(6))}: [1e999, null, null, null],
      ${JSON.stringify(track(7))}: [null, 0, null, null]
    }`;
    const cues = readCues(text);
    expect([...cues.keys()]).toEqual([track(1), track(7)]);
    expect(cues.get(track(1))).toEqual([10, null, 30.5, null]);
    expect(({} as Record<string, unknown>).length).toBeUndefined();

    localStorage.setItem(CUE_KEY, text);
    const store = createCueStore();
    // A plain object would answer these from Object.prototype.
    for (const key of ["__proto__", "constructor", "toString", "hasOwnProperty"]) expect(store.cues(key)).toBe(EMPTY_CUES);
    expect(store.cues(track(1))).toEqual([10, null, 30.5, null]);
  });

  test.each([["not json"], ["[1,2]"], ["null"], ["7"], [""]])("%j reads as no cues", (text) => {
    expect(readCues(text).size).toBe(0);
  });

  test("keeps the 60 newest tracks: setting a slot makes a track newest, a 61st pushes the oldest out", () => {
    const store = createCueStore();
    for (let n = 1; n <= 60; n += 1) store.set(track(n), 0, n);
    store.set(track(1), 1, 5); // track 1 is now the newest
    store.set(track(61), 3, 61);
    const keys = [...store.entries().keys()];
    expect(keys).toHaveLength(60);
    expect(keys).not.toContain(track(2));
    expect(keys.slice(-2)).toEqual([track(1), track(61)]);
    expect([...readCues(localStorage.getItem(CUE_KEY)).keys()]).toEqual(keys);
  });

  test("a stored text of more than 60 tracks keeps its last 60", () => {
    const text = JSON.stringify(Object.fromEntries(Array.from({ length: 64 }, (_, i) => [track(i), [i, null, null, null]])));
    const keys = [...readCues(text).keys()];
    expect(keys).toHaveLength(60);
    expect(keys[0]).toBe(track(4));
  });

  test("clearing the last slot forgets the track; bad slots, seconds and keys change nothing", () => {
    const store = createCueStore();
    store.set(track(1), 2, 42);
    for (const [key, slot, seconds] of [[track(1), 4, 1], [track(1), 1.5, 1], [track(1), 0, -3], [track(1), 0, Number.NaN], ["__proto__", 0, 1]] as const) {
      store.set(key, slot, seconds);
    }
    expect(store.cues(track(1))).toEqual([null, null, 42, null]);
    expect(store.entries().size).toBe(1);
    store.set(track(1), 2, null);
    expect(store.entries().size).toBe(0);
    expect(localStorage.getItem(CUE_KEY)).toBe("{}");
  });

  test("a refused write keeps the cue for the session and says so; another window's write is read", () => {
    const store = createCueStore();
    let heard = 0;
    const stop = store.subscribe(() => (heard += 1));
    const restore = refuseWrites();
    expect(store.set(track(1), 0, 12)).toBe(false);
    restore();
    expect(store.cues(track(1))).toEqual([12, null, null, null]);
    expect(heard).toBe(1);
    expect(store.set(track(1), 1, 20)).toBe(true);
    otherWindowWrites(CUE_KEY, JSON.stringify({ [track(9)]: [1, 2, 3, 4] }));
    expect(store.cues(track(9))).toEqual([1, 2, 3, 4]);
    expect(store.cues(track(1))).toBe(EMPTY_CUES);
    stop();
  });
});

describe("signature store", () => {
  const blank = Array(48).fill(0);
  test.each([
    ["missing", null],
    ["not json", "{"],
    ["too short", JSON.stringify(blank.slice(1))],
    ["an ink of 4", JSON.stringify([4, ...blank.slice(1)])],
    ["a fraction", JSON.stringify([1.5, ...blank.slice(1)])],
    ["a text", JSON.stringify(["1", ...blank.slice(1)])],
    ["an object", JSON.stringify({ 0: 1, length: 48 })],
  ])("%s reads as the heart", (_, text) => {
    expect(readSignature(text)).toBe(DEFAULT_HEART);
  });

  test("the heart's rows; a saved pattern survives a reload; a refused write is session only", () => {
    expect(DEFAULT_HEART.slice(8, 16)).toEqual([1, 2, 2, 1, 3, 3, 2, 3]);
    expect(DEFAULT_HEART.slice(40)).toEqual([0, 0, 0, 1, 3, 0, 0, 0]);
    const pattern = blank.map((_, i) => (i % 4) as 0 | 1 | 2 | 3);
    expect(createSignatureStore().set(pattern)).toBe(true);
    expect(createSignatureStore().cells()).toEqual(pattern);
    expect(JSON.parse(localStorage.getItem(SIGNATURE_KEY)!)).toEqual(pattern);
    const restore = refuseWrites();
    const store = createSignatureStore();
    expect(store.set(blank as never)).toBe(false);
    restore();
    expect(store.cells()).toEqual(blank);
  });
});

describe("line painter and band reaction", () => {
  test.each([
    ["a diagonal from row 1 column 1 to row 4 column 4", { row: 0, col: 0 }, { row: 3, col: 3 }, 4],
    ["one cell", { row: 2, col: 5 }, { row: 2, col: 5 }, 1],
    ["a shallow slope across the grid", { row: 0, col: 0 }, { row: 2, col: 7 }, 8],
    ["backwards up a column", { row: 5, col: 1 }, { row: 0, col: 1 }, 6],
  ])("%s", (_, from, to, count) => {
    const cells = lineCells(from, to);
    expect(cells).toHaveLength(count);
    expect(cells[0]).toEqual(from);
    expect(cells[cells.length - 1]).toEqual(to);
    // Every step moves to a touching cell: the line has no gaps.
    cells.slice(1).forEach((c, i) => {
      expect(Math.max(Math.abs(c.row - cells[i].row), Math.abs(c.col - cells[i].col))).toBe(1);
    });
  });

  test("each third's level is min(1, √(mean) × 2.5); no bands rest at 0", () => {
    const levels = bandLevels([0.04, 0.04, 0.01, 0.01, 0.5, 0.9]);
    expect(levels[0]).toBeCloseTo(0.5);
    expect(levels[1]).toBeCloseTo(0.25);
    expect(levels[2]).toBe(1);
    expect(bandLevels([])).toEqual([0, 0, 0]);
    expect(bandLevels([Number.NaN, -1, 0.04])).toEqual([0, 0, 0.5]);
  });
});

describe("band reaction", () => {
  afterEach(() => vi.useRealTimers());

  test("rests once the music is paused and silent, and wakes when the store changes", () => {
    vi.useFakeTimers();
    let playing = true;
    let bands = [0.5, 0.5, 0.5];
    const listeners = new Set<() => void>();
    const store = {
      snapshot: () => ({ playing }),
      frame: () => ({ bands, waveform: [], timestamp: 0, source: "spotify" }),
      subscribe: (fn: () => void) => { listeners.add(fn); return () => void listeners.delete(fn); },
    } as unknown as ControllerStore;
    const el = document.createElement("span");
    const Probe = () => { useBandReaction(el, true, "myspace", store); return null; };
    const mounted = mount(createElement(Probe));
    vi.advanceTimersByTime(240);
    expect(Number(el.style.getPropertyValue("--patch-1"))).toBeGreaterThan(0);

    playing = false;
    bands = [0, 0, 0];
    listeners.forEach((fn) => fn());
    vi.advanceTimersByTime(240);
    expect(el.style.getPropertyValue("--patch-1")).toBe("0.000");
    expect(vi.getTimerCount()).toBe(0);

    playing = true;
    bands = [0.5, 0.5, 0.5];
    listeners.forEach((fn) => fn());
    vi.advanceTimersByTime(240);
    expect(Number(el.style.getPropertyValue("--patch-1"))).toBeGreaterThan(0);
    mounted.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  test("while a meter runs, the inks light only in a display frame the meter paints nothing in", () => {
    vi.useFakeTimers();
    const store = {
      snapshot: () => ({ playing: true }),
      frame: () => ({ bands: [0.5, 0.5, 0.5], waveform: [], timestamp: 0, source: "spotify" }),
      subscribe: () => () => undefined,
    } as unknown as ControllerStore;
    const el = document.createElement("span");
    const Probe = () => { useBandReaction(el, true, "myspace", store); return null; };
    const mounted = mount(createElement(Probe));
    vi.advanceTimersByTime(119);
    meterLooked(true);
    vi.advanceTimersByTime(1);
    meterLooked(true);
    expect(el.style.getPropertyValue("--patch-1")).toBe("0.000");
    meterLooked(false);
    expect(Number(el.style.getPropertyValue("--patch-1"))).toBeGreaterThan(0);
    mounted.unmount();
  });
});
