import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { act } from "react";
import { freshStorage, refuseWrites, renderHook } from "../../common/storage/testing";
import { INVALID_MESSAGE, SESSION_ONLY_MESSAGE } from "../../common/storage/validated";
import { MINI_KEY, MINI_KEY_V1, defaultMiniPrefs, useMiniPrefs, type MiniPrefs } from "./prefs";
import { BUILT_IN_PRESETS } from "../../common/presets";

const record = (extra: Partial<MiniPrefs> = {}): MiniPrefs => ({ visualizer: false, pinned: false, preset: BUILT_IN_PRESETS[3], ...extra });
const bunny = { ...BUILT_IN_PRESETS[22], name: "Bunny radio", halo: { center: "bunny" as const } };

beforeEach(freshStorage);
afterEach(freshStorage);

describe("reading the mini preferences", () => {
  test.each([
    ["nothing stored gives the defaults", {}, defaultMiniPrefs()],
    ["a valid v2 record wins over v1", { [MINI_KEY]: record({ deck: false }), [MINI_KEY_V1]: record({ pinned: true }) }, record({ deck: false })],
    ["an invalid v2 record falls back to v1", { [MINI_KEY]: { ...record(), meter: 3 }, [MINI_KEY_V1]: record({ meter: -1 }) }, record({ meter: -1 })],
    ["a v2 record with an invalid look is refused whole", { [MINI_KEY]: record({ preset: { ...BUILT_IN_PRESETS[0], intensity: 2 } }) }, defaultMiniPrefs()],
    ["a v1 look gets its legacy name", { [MINI_KEY_V1]: record({ preset: bunny }) },
      record({ preset: { ...bunny, name: "Mibbin radio", halo: { center: "artwork" } } })],
    ["v2 text that is not JSON falls back to the defaults", { [MINI_KEY]: "{" }, defaultMiniPrefs()],
  ])("%s", (_name, stored, expected) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, typeof value === "string" ? value : JSON.stringify(value));
    const { result, unmount } = renderHook(() => useMiniPrefs());
    expect(result.current[0]).toEqual(expected);
    expect(result.current[2]).toBe("");
    unmount();
  });

  test("the default look is the first built-in at the efficient quality", () => {
    expect(defaultMiniPrefs().preset).toMatchObject({ name: "Neon current", style: "neon", quality: "efficient" });
  });
});

describe("writing the mini preferences", () => {
  test("writes only v2; v1 is never touched", () => {
    localStorage.setItem(MINI_KEY_V1, JSON.stringify(record()));
    const { result, unmount } = renderHook(() => useMiniPrefs());
    act(() => result.current[1](record({ visualizer: true })));
    expect(JSON.parse(localStorage.getItem(MINI_KEY)!)).toEqual(record({ visualizer: true }));
    expect(JSON.parse(localStorage.getItem(MINI_KEY_V1)!)).toEqual(record());
    unmount();
  });

  test("an invalid record is refused; storage that refuses keeps the value for the session", () => {
    const { result, unmount } = renderHook(() => useMiniPrefs());
    act(() => result.current[1]({ ...record(), pinned: "yes" } as unknown as MiniPrefs));
    expect(result.current[2]).toBe(INVALID_MESSAGE);
    expect(result.current[0]).toEqual(defaultMiniPrefs());
    const restore = refuseWrites();
    act(() => result.current[1](record()));
    restore();
    expect(result.current[0]).toEqual(record());
    expect(result.current[2]).toBe(SESSION_ONLY_MESSAGE);
    unmount();
  });
});
