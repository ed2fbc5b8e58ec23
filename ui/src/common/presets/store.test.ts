import { beforeEach, describe, expect, it } from "vitest";
import { act } from "react";
import { freshStorage, otherWindowWrites, refuseWrites, renderHook } from "../storage/testing";
import { DOCUMENT_CHANGED } from "../storage/validated";
import { LIBRARY_SESSION_MESSAGE, STUDIO_KEY, libraryStore, useVisualizerLibrary, type Preset } from "./index";

const look = (name: string): Preset => ({ name, style: "halo", color: "#334455", intensity: 1, smoothing: 0.3, glow: 0.4 });

describe("library store", () => {
  beforeEach(() => freshStorage());

  it("saves, and says so when the save lives only in this window", () => {
    const store = libraryStore();
    expect(store.save([look("Mine")])).toBe("");
    expect(JSON.parse(localStorage.getItem(STUDIO_KEY)!)[0].name).toBe("Mine");
    const restore = refuseWrites();
    try {
      expect(store.save([look("Mine"), look("Second")])).toBe(LIBRARY_SESSION_MESSAGE);
      expect(store.current().presets.map((p) => p.name)).toEqual(["Mine", "Second"]);
    } finally {
      restore();
    }
  });

  it("follows another window, and refuses a save over a change it has not seen", () => {
    const store = libraryStore();
    const { result, unmount } = renderHook(() => useVisualizerLibrary(store));
    expect(result.current[0]).toEqual([]);
    act(() => otherWindowWrites(STUDIO_KEY, JSON.stringify([look("Theirs")])));
    expect(result.current[0].map((p) => p.name)).toEqual(["Theirs"]);
    localStorage.setItem(STUDIO_KEY, JSON.stringify([look("Unseen")]));
    let message = "";
    act(() => { message = result.current[1]([look("Mine")]); });
    expect(message).toBe(DOCUMENT_CHANGED);
    expect(result.current[0].map((p) => p.name)).toEqual(["Unseen"]);
    unmount();
  });
});
