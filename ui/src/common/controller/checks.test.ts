import { describe, expect, test } from "vitest";
import { cssUrl, cutText, defaultExtras, readSnapshot, safeArtwork, validControllerSettings, validExtras, validNotice } from "./checks";

describe("texts", () => {
  test.each([
    ["abc", 5, "abc"],
    ["abcdef", 3, "abc"],
    ["ab😀", 3, "ab"],
    ["ab😀", 4, "ab😀"],
  ])("cutText(%j, %d)", (text, max, out) => {
    expect(cutText(text, max)).toBe(out);
  });

  test("notice limits count UTF-16 units", () => {
    const ok = { id: "", key: "k", title: "t", detail: "d".repeat(240), category: "system", kind: "error" };
    expect(validNotice(ok)).toBe(true);
    expect(validNotice({ ...ok, detail: "d".repeat(241) })).toBe(false);
    expect(validNotice({ ...ok, title: "" })).toBe(false);
    expect(validNotice({ ...ok, kind: "warning" })).toBe(false);
  });
});

describe("artwork", () => {
  test.each([
    ["data:image/png;base64,AAAA", true],
    ["data:image/svg+xml;charset=utf-8,%3Csvg%3E", true],
    ["/artwork/tides.svg", true],
    ["//evil.example/x.png", false],
    ["https://evil.example/x.png", false],
    ["javascript:alert(1)", false],
    ["data:text/html,<script>", false],
    ["/a\\b", false],
    ["/a\nb", false],
  ])("%s accepted: %s", (address, ok) => {
    expect(safeArtwork(address)).toBe(ok ? address : "");
  });

  test("style values are escaped", () => {
    expect(cssUrl('/a").b{')).toBe('url("/a\\22 ).b{")');
    expect(cssUrl("https://x/y")).toBe("none");
  });
});

describe("settings checks", () => {
  const settings = { presets: [1, 2, 3, 4], hotkeys: ["a", "b", "", ""], cycleLevels: [1, 2, 3, 4], cycleHotkey: "c", cycleMode: "separate" };
  test.each([
    ["valid", settings, true],
    ["blank hotkeys may repeat", { ...settings, hotkeys: ["", "", "", ""] }, true],
    ["hotkey equals cycle key", { ...settings, cycleHotkey: " A " }, false],
    ["level 101", { ...settings, presets: [1, 2, 3, 101] }, false],
    ["fraction", { ...settings, cycleLevels: [1, 2, 3, 4.5] }, false],
    ["mode", { ...settings, cycleMode: "other" }, false],
    ["81 characters", { ...settings, cycleHotkey: "x".repeat(81) }, false],
  ])("controller settings: %s", (_name, value, ok) => {
    expect(validControllerSettings(value)).toBe(ok);
  });

  test("extras: nine bindings, ranges and clashes", () => {
    const extras = defaultExtras();
    expect(validExtras(extras, ["a"])).toBe(true);
    expect(validExtras({ ...extras, step: 0 }, [])).toBe(false);
    expect(validExtras({ ...extras, bindings: { ...extras.bindings, extra: "" } }, [])).toBe(false);
    expect(validExtras({ ...extras, bindings: { ...extras.bindings, mute: "A" } }, ["a"])).toBe(false);
    const withProto = JSON.parse('{"__proto__": {"x": 1}}');
    expect(validExtras({ ...extras, bindings: { ...extras.bindings, ...withProto } }, [])).toBe(false);
  });
});

describe("snapshot reading", () => {
  const base = { presets: [1, 2, 3, 4], cycleLevels: [1, 2, 3, 4], hotkeys: ["", "", "", ""] };
  test.each([
    ["not an object", null],
    ["three presets", { ...base, presets: [1, 2, 3] }],
    ["hotkeys missing", { presets: base.presets, cycleLevels: base.cycleLevels }],
  ])("%s is an invalid backend state", (_name, data) => {
    expect(() => readSnapshot(data)).toThrow("Invalid backend state");
  });

  test("own __proto__ members never reach the state", () => {
    const state = readSnapshot(JSON.parse('{"presets":[1,2,3,4],"cycleLevels":[1,2,3,4],"hotkeys":["","","",""],"__proto__":{"polluted":true}}'));
    expect(Object.prototype.hasOwnProperty.call(state, "__proto__")).toBe(false);
    expect((state as Record<string, unknown>).polluted).toBeUndefined();
  });

  test.each([
    [9, 9],
    [-1, -1],
    [1.5, -1],
    ["2", -1],
    [-4, -1],
  ])("capturing index %s reads as %s", (index, expected) => {
    const state = readSnapshot({ ...base, hotkeyStatus: { capturingIndex: index } });
    expect(state.hotkeyStatus?.capturingIndex).toBe(expected);
  });
});

describe("nested records", () => {
  test("prototype keys are stripped at every depth and extras are brought to shape", () => {
    const data = JSON.parse(
      '{"presets":[1,2,3,4],"cycleLevels":[1,2,3,4],"hotkeys":["","","",""],' +
        '"capture":{"devices":[{"__proto__":{"x":1},"name":"A"}]},' +
        '"extras":{"step":99,"duckSeconds":"3","bindings":{"mute":"m","__proto__":{"y":1}}}}',
    );
    const state = readSnapshot(data);
    const device = (state.capture as { devices: object[] }).devices[0];
    expect(Object.keys(device)).toEqual(["name"]);
    expect(Object.assign({}, device)).not.toHaveProperty("x");
    expect(state.extras).toMatchObject({ step: 25, duckSeconds: 15, bindings: { mute: "m", fade: "" } });
    expect(Object.keys(state.extras!.bindings)).not.toContain("__proto__");
  });
});
