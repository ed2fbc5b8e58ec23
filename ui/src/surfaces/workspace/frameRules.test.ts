import { describe, expect, test } from "vitest";
import { expressionBag } from "../../pages/workspace/expressions";
import { blendTiming } from "./PlayerBar";
import { search, shortcutFree } from "./quickNav";

const all = { playerStudio: true, visualizerStudio: true };
const ids = (query: string, choices = all) => search(query, choices).map((e) => e.id);

describe("quick navigation matching", () => {
  test.each<[string, string[]]>([
    ["", ["home", "volume", "hotkeys", "studio", "player", "appearance", "settings", "fullscreen"]],
    // Title start beats title contains beats title + detail beats tags.
    ["studio", ["studio", "player"]],
    ["play", ["player", "home", "fullscreen", "settings"]],
    ["full-screen", ["fullscreen", "settings"]],
    ["  FULL_SCREEN  ", ["fullscreen", "settings"]],
    ["volume cycle", ["hotkeys", "volume"]],
    ["presets export", ["studio", "player"]],
    ["nothing like this", []],
  ])("%j finds %j", (query, expected) => {
    expect(ids(query)).toEqual(expected);
  });

  test("pages switched off are left out", () => {
    expect(ids("studio", { playerStudio: false, visualizerStudio: true })).toEqual(["studio"]);
    expect(ids("", { playerStudio: false, visualizerStudio: false })).not.toContain("studio");
  });
});

describe("Ctrl+K", () => {
  const state = { hotkeys: ["", "", "", ""], cycleHotkey: "", cycleMode: "separate" as const, extras: undefined };
  test.each<[string, object, boolean]>([
    ["no binding uses it", {}, true],
    ["a preset is Ctrl + K (spaces and case ignored)", { hotkeys: ["", " Ctrl + k", "", ""] }, false],
    ["a preset is Control+K", { hotkeys: ["control+K", "", "", ""] }, false],
    ["an extra action binding uses it", { extras: { bindings: { mute: "ctrl+k" } } }, false],
    ["the separate cycle key uses it", { cycleHotkey: "Ctrl+K" }, false],
    ["the cycle key replaces preset 4", { cycleHotkey: "Ctrl+K", cycleMode: "replacePreset4" }, true],
    ["Ctrl+Shift+K is another chord", { hotkeys: ["ctrl+shift+k", "", "", ""] }, true],
  ])("%s: free = %s", (_name, patch, free) => {
    expect(shortcutFree({ ...state, ...patch } as Parameters<typeof shortcutFree>[0])).toBe(free);
  });
});

describe("the expression shuffle", () => {
  test("each bag shows every face once and never repeats the face on screen", () => {
    let seed = 7;
    const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
    const bag = expressionBag(5, random);
    let face = 0;
    const seen: number[] = [];
    for (let i = 0; i < 40; i++) {
      const next = bag.next(face);
      expect(next).not.toBe(face);
      seen.push(next);
      face = next;
    }
    for (let b = 0; b < 8; b++) expect([...seen.slice(b * 5, b * 5 + 5)].sort()).toEqual([0, 1, 2, 3, 4]);
  });
});

describe("the player bar blend", () => {
  test.each<[string | undefined, boolean, number, KeyframeAnimationOptions | null]>([
    ["locked", true, 240, null],
    ["blend", false, 240, null],
    ["blend", true, 240, { duration: 320, easing: "ease-in-out" }],
    ["blend", true, 500, { duration: 500, easing: "ease-in-out" }],
  ])("mode %s, motion %s, %i ms", (mode, motion, ms, timing) => {
    expect(blendTiming(mode, motion, ms)).toEqual(timing);
  });
});
