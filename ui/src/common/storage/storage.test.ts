import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act } from "react";
import { memoryBackedLayer, parseStored, setStorageLayer, storageLayer } from "./layer";
import {
  DOCUMENT_CHANGED, DOCUMENT_NOT_CONFIRMED, DOCUMENT_NOT_PRESERVED, INVALID_MESSAGE, SESSION_ONLY_MESSAGE,
  guardedWrite, readValidated, storedState, useStoredState,
} from "./validated";
import { freshStorage, otherWindowWrites, refuseWrites, renderHook } from "./testing";

const isCount = (v: unknown): v is { n: number } =>
  typeof v === "object" && v !== null && typeof (v as { n?: unknown }).n === "number";

beforeEach(() => {
  freshStorage();
});

describe("memory-backed layer", () => {
  it("holds a refused write in memory, reads it first, and drops it once stored", () => {
    const layer = memoryBackedLayer();
    const restore = refuseWrites();
    expect(layer.write("qrv2.a", "one")).toBe(false);
    expect(layer.held("qrv2.a")).toBe(true);
    expect(layer.read("qrv2.a")).toBe("one");
    restore();
    expect(layer.write("qrv2.a", "two")).toBe(true);
    expect(layer.held("qrv2.a")).toBe(false);
    expect(localStorage.getItem("qrv2.a")).toBe("two");
  });

  it.each([
    [1280 * 1024, true],
    [1280 * 1024 + 1, false],
  ])("keeps a refused %i-character value in memory: %s", (length, kept) => {
    const layer = memoryBackedLayer();
    const restore = refuseWrites();
    layer.write("qrv2.big", "x".repeat(length));
    restore();
    expect(layer.held("qrv2.big")).toBe(kept);
  });
});

describe("parseStored", () => {
  it.each([
    ['{"a":1}', { a: 1 }],
    ["not json", undefined],
    ['{"__proto__":{"polluted":true}}', undefined],
    ['{"a":[{"constructor":1}]}', undefined],
  ])("%s", (text, expected) => {
    expect(parseStored(text)).toEqual(expected);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe("readValidated", () => {
  it.each([
    ["absent", null, { n: 0 }],
    ["valid", '{"n":4}', { n: 4 }],
    ["failing the check", '{"n":"4"}', { n: 0 }],
    ["not JSON", "{n:", { n: 0 }],
  ])("%s", (_name, text, expected) => {
    if (text !== null) localStorage.setItem("qrv2.k.v1", text);
    expect(readValidated("qrv2.k.v1", { n: 0 }, isCount)).toEqual(expected);
  });

  it("gives the default when reading throws", () => {
    const broken = { read: () => { throw new Error("denied"); }, held: () => false, write: () => false, anyUnsaved: () => false };
    expect(readValidated("qrv2.k.v1", { n: 9 }, isCount, broken)).toEqual({ n: 9 });
  });
});

describe("storage-backed state", () => {
  it("refuses an invalid value and keeps the old one", () => {
    const state = storedState("qrv2.k.v1", { n: 1 }, isCount);
    state.set({ n: "no" });
    expect(state.value()).toEqual({ n: 1 });
    expect(state.message()).toBe(INVALID_MESSAGE);
    expect(localStorage.getItem("qrv2.k.v1")).toBeNull();
  });

  it("keeps an unconfirmed write for the session, says so, and clears the message once stored", () => {
    const state = storedState("qrv2.k.v1", { n: 1 }, isCount);
    const restore = refuseWrites();
    state.set({ n: 2 });
    expect(state.value()).toEqual({ n: 2 });
    expect(state.message()).toBe(SESSION_ONLY_MESSAGE);
    // A second state on the same key (another component) sees the held value and the message.
    const other = storedState("qrv2.k.v1", { n: 1 }, isCount);
    expect(other.value()).toEqual({ n: 2 });
    expect(other.message()).toBe(SESSION_ONLY_MESSAGE);
    restore();
    state.set({ n: 3 });
    expect(state.message()).toBe("");
    expect(localStorage.getItem("qrv2.k.v1")).toBe('{"n":3}');
  });

  it("hook follows another window's change but not while its own value is held in memory", () => {
    const view = renderHook(() => useStoredState("qrv2.k.v1", { n: 1 }, isCount));
    act(() => otherWindowWrites("qrv2.k.v1", '{"n":5}'));
    expect(view.result.current[0]).toEqual({ n: 5 });
    act(() => otherWindowWrites("qrv2.k.v1", '{"n":"bad"}'));
    expect(view.result.current[0]).toEqual({ n: 1 });

    const restore = refuseWrites();
    act(() => view.result.current[1]({ n: 7 }));
    restore();
    act(() => otherWindowWrites("qrv2.k.v1", '{"n":8}'));
    expect(view.result.current[0]).toEqual({ n: 7 });
    expect(view.result.current[2]).toBe(SESSION_ONLY_MESSAGE);
    view.unmount();
  });
});

describe("guarded document write", () => {
  const key = "qrv2.doc.v1";

  it("succeeds without writing when the key already holds the new text", () => {
    localStorage.setItem(key, "new");
    const restore = refuseWrites();
    expect(guardedWrite(storageLayer(), key, "old", "new", true)).toBe("");
    restore();
  });

  it("fails when the key changed since it was read, leaving key and recovery untouched", () => {
    localStorage.setItem(key, "theirs");
    localStorage.setItem(`${key}.recovery`, "kept");
    expect(guardedWrite(storageLayer(), key, "mine", "next", true)).toBe(DOCUMENT_CHANGED);
    expect(localStorage.getItem(key)).toBe("theirs");
    expect(localStorage.getItem(`${key}.recovery`)).toBe("kept");
  });

  it("writes a first document when nothing was expected", () => {
    expect(guardedWrite(storageLayer(), key, null, "first", true)).toBe("");
    expect(localStorage.getItem(key)).toBe("first");
    expect(localStorage.getItem(`${key}.recovery`)).toBeNull();
  });

  it("keeps a recovery copy, and a second damaged document under its own key", () => {
    localStorage.setItem(key, "damaged-1");
    expect(guardedWrite(storageLayer(), key, "damaged-1", "good-1", true)).toBe("");
    expect(localStorage.getItem(`${key}.recovery`)).toBe("damaged-1");
    localStorage.setItem(key, "damaged-2");
    expect(guardedWrite(storageLayer(), key, "damaged-2", "good-2", true)).toBe("");
    expect(localStorage.getItem(`${key}.recovery`)).toBe("damaged-1");
    expect(localStorage.getItem(`${key}.recovery.2`)).toBe("damaged-2");
    expect(localStorage.getItem(key)).toBe("good-2");
  });

  it("fails to preserve when the copy cannot be stored durably, and writes nothing", () => {
    localStorage.setItem(key, "damaged");
    const restore = refuseWrites();
    expect(guardedWrite(storageLayer(), key, "damaged", "good", true)).toBe(DOCUMENT_NOT_PRESERVED);
    restore();
    expect(localStorage.getItem(key)).toBe("damaged");
    expect(storageLayer().held(`${key}.recovery`)).toBe(false);
  });

  it("reports an unconfirmed write", () => {
    localStorage.setItem(key, "old");
    const layer = { read: (k: string) => localStorage.getItem(k), held: () => false, write: () => false, anyUnsaved: () => false };
    expect(guardedWrite(layer, key, "old", "new", false)).toBe(DOCUMENT_NOT_CONFIRMED);
  });
});

afterEach(() => setStorageLayer(null));
