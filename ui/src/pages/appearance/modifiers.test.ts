// Readers and writers of the stores the Modifiers section edits.
import { beforeEach, describe, expect, test, vi } from "vitest";
import { freshStorage, refuseWrites } from "../../common/storage/testing";
import {
  DAYLIGHT_EVENT, LIGHT_KEY, LIGHT_NOT_SAVED, LIGHT_REFUSED, NIGHT_KEY, readInkEffects, readLight, readRetroMeter, saveLight,
} from "./modifiers";

beforeEach(() => {
  freshStorage();
  vi.restoreAllMocks();
});

const put = (entries: Record<string, string>) => {
  for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
};

describe("retro meter choice", () => {
  test.each<[Record<string, string>, number]>([
    [{}, 0],
    [{ "qrv2.deck.shared.retro": "1" }, 1],
    [{ "qrv2.deck.shared.retro": "-1" }, -1],
    [{ "qrv2.deck.shared.retro": "2" }, 0],
    [{ "qrv2.deck.shared.retro": "01", "qrv2.deck.home.retro": "1" }, 1],
    [{ "qrv2.deck.shared.retro": "7", "qrv2.deck.player.retro": "1" }, 1],
    [{ "qrv2.deck.home.retro": "x", "qrv2.deck.player.retro": "9" }, 0],
  ])("%j reads %i", (entries, want) => {
    put(entries);
    expect(readRetroMeter()).toBe(want);
  });
});

describe("anime album motion", () => {
  test.each<[Record<string, string>, number]>([
    [{}, 1],
    [{ "qrv2.ink.effects": "3" }, 3],
    [{ "qrv2.ink.effects": "0" }, 0],
    [{ "qrv2.ink.effects": "4", "qrv2.ink.calm": "0" }, 2],
    [{ "qrv2.ink.calm": "0" }, 2],
    [{ "qrv2.ink.calm": "1" }, 1],
  ])("%j reads %i", (entries, want) => {
    put(entries);
    expect(readInkEffects()).toBe(want);
  });
});

describe("lagoon light", () => {
  test.each<[Record<string, string>, number]>([
    [{}, 0],
    [{ [NIGHT_KEY]: "1" }, 1],
    [{ [LIGHT_KEY]: "0.25", [NIGHT_KEY]: "1" }, 0.25],
    [{ [LIGHT_KEY]: "1.5", [NIGHT_KEY]: "1" }, 1],
    [{ [LIGHT_KEY]: "\"day\"" }, 0],
  ])("%j reads %d", (entries, want) => {
    put(entries);
    expect(readLight()).toBe(want);
  });

  test("saving writes both keys and tells this window; out of range is refused silently", () => {
    const heard: unknown[] = [];
    window.addEventListener(DAYLIGHT_EVENT, (e) => heard.push((e as CustomEvent).detail));
    expect(saveLight(0.5)).toBe("");
    expect(localStorage.getItem(NIGHT_KEY)).toBe("0");
    expect(saveLight(0.51)).toBe("");
    expect(localStorage.getItem(NIGHT_KEY)).toBe("1");
    expect(saveLight(1.2)).toBe(LIGHT_REFUSED);
    expect(saveLight(Number.NaN)).toBe(LIGHT_REFUSED);
    expect(heard).toEqual([0.5, 0.51]);
    refuseWrites();
    expect(saveLight(1)).toBe(LIGHT_NOT_SAVED);
    expect(readLight()).toBe(1);
  });
});
