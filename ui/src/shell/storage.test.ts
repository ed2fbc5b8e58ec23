import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import * as storage from "./storage";

let refuse = false;
beforeEach(() => {
  localStorage.clear();
  storage.resetStorageState();
  refuse = false;
  const real = Storage.prototype.setItem;
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, k: string, v: string) {
    if (refuse) throw new DOMException("full", "QuotaExceededError");
    real.call(this, k, v);
  });
});
afterEach(() => vi.restoreAllMocks());

describe("write with in-memory fallback", () => {
  test("a stored value is read back and nothing is held", () => {
    expect(storage.write("qrv2.a", "one")).toBe(true);
    expect(storage.read("qrv2.a")).toBe("one");
    expect(storage.isHeld("qrv2.a")).toBe(false);
    expect(storage.anyUnsaved()).toBe(false);
  });

  test("a refused write is held, read first, and marked unsaved until a write succeeds", () => {
    storage.write("qrv2.a", "stored");
    refuse = true;
    expect(storage.write("qrv2.a", "session")).toBe(false);
    expect(storage.read("qrv2.a")).toBe("session");
    expect(localStorage.getItem("qrv2.a")).toBe("stored");
    expect(storage.anyUnsaved()).toBe(true);
    refuse = false;
    expect(storage.write("qrv2.a", "later")).toBe(true);
    expect(storage.isHeld("qrv2.a")).toBe(false);
    expect(storage.anyUnsaved()).toBe(false);
  });

  test.each([
    ["at the per-value limit", storage.MAX_HELD_LENGTH, true],
    ["one over the per-value limit", storage.MAX_HELD_LENGTH + 1, false],
  ])("a refused value %s is held: %s", (_name, length, kept) => {
    refuse = true;
    expect(storage.write("qrv2.big", "x".repeat(length))).toBe(false);
    expect(storage.isHeld("qrv2.big")).toBe(kept);
    expect(storage.anyUnsaved()).toBe(true); // unsaved either way
  });

  test("the entry count and the total are bounded, and replacing a value frees its share", () => {
    refuse = true;
    for (let i = 0; i < 128; i++) storage.write(`qrv2.k${i}`, "v");
    storage.write("qrv2.k128", "v");
    expect(storage.isHeld("qrv2.k127")).toBe(true);
    expect(storage.isHeld("qrv2.k128")).toBe(false);

    storage.resetStorageState();
    const chunk = "y".repeat(storage.MAX_HELD_LENGTH);
    for (let i = 0; i < 3; i++) storage.write(`qrv2.t${i}`, chunk); // 3.75 MiB of 4
    storage.write("qrv2.t3", chunk);
    expect(storage.isHeld("qrv2.t3")).toBe(false);
    storage.write("qrv2.t0", "small"); // frees most of t0's share
    storage.write("qrv2.t3", chunk);
    expect(storage.isHeld("qrv2.t3")).toBe(true);
  });

  test("a value that cannot be serialised marks the key unsaved", () => {
    const loop: Record<string, unknown> = {};
    loop.self = loop;
    expect(storage.writeJson("qrv2.loop", loop)).toBe(false);
    expect(storage.anyUnsaved()).toBe(true);
    expect(storage.writeJson("qrv2.ok", { a: 1 })).toBe(true);
    expect(storage.read("qrv2.ok")).toBe('{"a":1}');
  });

  test("a refused removal keeps the key absent for this window", () => {
    storage.write("qrv2.gone", "x");
    vi.spyOn(Storage.prototype, "removeItem").mockImplementation(() => {
      throw new Error("no");
    });
    expect(storage.remove("qrv2.gone")).toBe(false);
    expect(storage.read("qrv2.gone")).toBeNull();
  });
});

test("unsaved listeners hear only the turns between empty and non-empty", () => {
  const turns: boolean[] = [];
  let whileUnsaved = 0;
  storage.onUnsavedChange((any) => turns.push(any));
  storage.onUnsaved(() => whileUnsaved++);
  storage.markUnsaved("a");
  storage.markUnsaved("b");
  storage.markUnsaved("a", false);
  storage.markUnsaved("b", false);
  storage.markUnsaved("b", false);
  expect(turns).toEqual([true, false]);
  expect(whileUnsaved).toBe(3); // a added, b added, a removed while b stays
});
