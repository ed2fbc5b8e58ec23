import { describe, expect, test } from "vitest";
import { chordFromKey, type KeyLike } from "./chord";

const key = (k: string, code: string, mods: Partial<KeyLike> = {}): KeyLike =>
  ({ key: k, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods });

describe("chords from key presses", () => {
  test.each<[string, KeyLike, string | null]>([
    ["Ctrl+Shift alone", key("Shift", "ShiftLeft", { ctrlKey: true, shiftKey: true }), null],
    ["Ctrl alone", key("Control", "ControlLeft", { ctrlKey: true }), null],
    ["Shift+A", key("A", "KeyA", { shiftKey: true }), null],
    ["a plain letter", key("a", "KeyA"), null],
    ["Ctrl+Escape", key("Escape", "Escape", { ctrlKey: true }), null],
    ["Ctrl+F12", key("F12", "F12", { ctrlKey: true }), "ctrl+f12"],
    ["Win+Space", key(" ", "Space", { metaKey: true }), "windows+space"],
    ["modifiers in their order", key("!", "Digit1", { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), "ctrl+alt+shift+windows+1"],
    // Alt changes the character on some layouts; the physical key decides.
    ["Ctrl+Alt+Q typed as @", key("@", "KeyQ", { ctrlKey: true, altKey: true }), "ctrl+alt+q"],
    ["Alt+ArrowUp", key("ArrowUp", "ArrowUp", { altKey: true }), "alt+arrowup"],
    ["Ctrl+Tab is not a chord key", key("Tab", "Tab", { ctrlKey: true }), null],
    ["a key without a code", key("K", "", { ctrlKey: true }), "ctrl+k"],
  ])("%s", (_name, press, chord) => {
    expect(chordFromKey(press)).toBe(chord);
  });
});
