import { beforeEach, describe, expect, it } from "vitest";
import { act } from "react";
import { freshStorage, otherWindowWrites, refuseWrites, renderHook } from "../storage/testing";
import { ACTIVE_PRESET_KEY, ACTIVE_SESSION_MESSAGE, activePresetStore, useActivePreset, type Preset } from "./index";

const look = (name: string, glow = 0.2): Preset => ({ name, style: "orbit", color: "#334455", intensity: 1, smoothing: 0.3, glow });

describe("active look", () => {
  beforeEach(() => freshStorage());

  it("starts as a copy of the first built-in, and ignores a stored record that fails its check", () => {
    expect(activePresetStore().value().name).toBe("Neon current");
    localStorage.setItem(ACTIVE_PRESET_KEY, JSON.stringify({ ...look("Bad"), glow: 3 }));
    expect(activePresetStore().value().name).toBe("Neon current");
  });

  it("follows another window's change of the key", () => {
    const store = activePresetStore();
    const { result, unmount } = renderHook(() => useActivePreset(store));
    act(() => otherWindowWrites(ACTIVE_PRESET_KEY, JSON.stringify(look("Theirs"))));
    expect(result.current[0].name).toBe("Theirs");
    unmount();
  });

  it("keeps a look the device refused for this window, says so, and stores it once storage works", () => {
    const store = activePresetStore();
    const restore = refuseWrites();
    try {
      expect(store.set(look("Mine", 0.7))).toBe(false);
      expect(store.message()).toBe(ACTIVE_SESSION_MESSAGE);
      expect(store.flush()).toBe(false);
    } finally {
      restore();
    }
    expect(store.value().glow).toBe(0.7);
    expect(store.flush()).toBe(true);
    expect(JSON.parse(localStorage.getItem(ACTIVE_PRESET_KEY)!).name).toBe("Mine");
    expect(store.message()).toBe("");
  });
});
