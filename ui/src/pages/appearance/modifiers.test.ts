// Readers and writers of the stores the Modifiers section edits.
import { beforeEach, describe, expect, test, vi } from "vitest";
import { freshStorage } from "../../common/storage/testing";
import { readMeter } from "../../common/meters/choice";
import { readInkEffects } from "./modifiers";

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
    expect(readMeter("retro")).toBe(want);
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
