import { beforeEach, describe, expect, test } from "vitest";
import { freshStorage, refuseWrites } from "../../common/storage/testing";
import { METER_SAVED_HERE, readMeter, storeMeter } from "../../common/meters/choice";
import type { ThemeId } from "../../common/theme/themes";

beforeEach(freshStorage);

describe("meter choice per skin", () => {
  test.each<[string, ThemeId, Record<string, string>, number]>([
    ["the default skin defaults to no meter", "modern", {}, -1],
    ["other skins default to their first meter", "aero", {}, 0],
    ["a stored index is used", "aero", { "qrv2.deck.shared.aero": "2" }, 2],
    ["retro 2 reads as 0", "retro", { "qrv2.deck.shared.retro": "2" }, 0],
    ["a one-meter skin reads 1 as 0", "xp", { "qrv2.deck.shared.xp": "1" }, 0],
    ["a leading zero is ignored and the older keys are tried", "aero",
      { "qrv2.deck.shared.aero": "01", "qrv2.deck.home.aero": "1" }, 1],
    ["an index past the meters falls through to the next key", "ascii",
      { "qrv2.deck.shared.ascii": "7", "qrv2.deck.player.ascii": "-1" }, -1],
  ])("%s", (_name, skin, stored, expected) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    expect(readMeter(skin)).toBe(expected);
  });

  test("only a valid choice is stored; a refused write stays for this window", () => {
    expect(storeMeter("xp", 1)).toBeNull();
    expect(localStorage.getItem("qrv2.deck.shared.xp")).toBeNull();
    expect(storeMeter("y2k", 2)).toBe("");
    expect(localStorage.getItem("qrv2.deck.shared.y2k")).toBe("2");
    const restore = refuseWrites();
    expect(storeMeter("y2k", 1)).toBe(METER_SAVED_HERE);
    restore();
    expect(readMeter("y2k")).toBe(1);
  });
});
