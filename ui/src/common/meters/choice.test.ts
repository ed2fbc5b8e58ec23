import { afterEach, describe, expect, it, vi } from "vitest";
import type { StorageLayer } from "../storage/layer";
import type { ThemeId } from "../theme/themes";
import { DECK_CHANGE_EVENT, METER_NAMES, METER_SAVED_HERE, defaultMeter, meterVariant, readMeter, storeMeter, validMeter, watchMeter } from "./choice";

function layer(values: Record<string, string>, durable = true): StorageLayer & { values: Record<string, string> } {
  return {
    values,
    read: (k) => values[k] ?? null,
    held: () => false,
    write(k, t) { if (t === null) delete values[k]; else values[k] = t; return durable; },
  };
}

describe("reading the meter choice", () => {
  it.each<[ThemeId, Record<string, string>, number]>([
    ["modern", {}, -1],
    ["ascii", {}, 0],
    ["ascii", { "qrv2.deck.shared.ascii": "2" }, 2],
    ["ascii", { "qrv2.deck.shared.ascii": "-1" }, -1],
    ["retro", { "qrv2.deck.shared.retro": "2" }, 0],
    ["retro", { "qrv2.deck.shared.retro": "01", "qrv2.deck.home.retro": "1" }, 1],
    ["retro", { "qrv2.deck.shared.retro": "3", "qrv2.deck.player.retro": "1" }, 1],
    ["xp", { "qrv2.deck.shared.xp": "1" }, 0],
    ["orbital", { "qrv2.deck.shared.orbital": "2" }, 0],
    ["orbital", { "qrv2.deck.shared.orbital": "3" }, 0],
    ["modern", { "qrv2.deck.home.modern": "1", "qrv2.deck.player.modern": "2" }, 1],
    ["modern", { "qrv2.deck.shared.modern": " 1", "qrv2.deck.player.modern": "2" }, 2],
    ["aero", { "qrv2.deck.shared.aero": "1.0" }, 0],
    ["aero", { "qrv2.deck.shared.aero": "-2", "qrv2.deck.home.aero": "x" }, 0],
    ["myspace", { "qrv2.deck.shared.myspace": "00", "qrv2.deck.player.myspace": "2" }, 2],
  ])("%s with %j reads %d", (skin, values, want) => {
    expect(readMeter(skin, 5, layer(values))).toBe(want);
  });

  it("keeps the last value when storage cannot be read", () => {
    const broken: StorageLayer = { read: () => { throw new Error("denied"); }, held: () => false, write: () => false };
    expect(readMeter("aero", 2, broken)).toBe(2);
  });

  it("has a default and a valid range for every skin", () => {
    for (const skin of Object.keys(METER_NAMES) as ThemeId[]) {
      expect(validMeter(skin, defaultMeter(skin))).toBe(true);
      expect(validMeter(skin, METER_NAMES[skin].length)).toBe(false);
      expect(meterVariant(skin, METER_NAMES[skin].length)).toBe(0);
      expect(meterVariant(skin, -1)).toBe(0);
    }
  });
});

describe("storing the meter choice", () => {
  afterEach(() => vi.restoreAllMocks());

  it("refuses meter 1 of a one-meter skin", () => {
    const l = layer({});
    expect(storeMeter("xp", 1, l)).toBeNull();
    expect(l.values).toEqual({});
  });

  it("stores under the shared key and announces the change", () => {
    const l = layer({});
    const heard = vi.fn();
    window.addEventListener(DECK_CHANGE_EVENT, heard);
    expect(storeMeter("risograph", 2, l)).toBe("");
    window.removeEventListener(DECK_CHANGE_EVENT, heard);
    expect(l.values).toEqual({ "qrv2.deck.shared.risograph": "2" });
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("says when the choice stays in this window", () => {
    expect(storeMeter("modern", -1, layer({}, false))).toBe(METER_SAVED_HERE);
  });

  it("re-reads on storage events for its keys only, and stops when unsubscribed", () => {
    const heard = vi.fn();
    const stop = watchMeter("retro", heard);
    window.dispatchEvent(new StorageEvent("storage", { key: "qrv2.deck.home.retro" }));
    window.dispatchEvent(new StorageEvent("storage", { key: "qrv2.deck.home.aero" }));
    window.dispatchEvent(new StorageEvent("storage", { key: null }));
    window.dispatchEvent(new Event("focus"));
    expect(heard).toHaveBeenCalledTimes(3);
    stop();
    window.dispatchEvent(new Event(DECK_CHANGE_EVENT));
    expect(heard).toHaveBeenCalledTimes(3);
  });
});
