// The track beside the previews: live media with its fallbacks, or the demo track.
import { describe, expect, test } from "vitest";
import type { ControllerState } from "../../common/controller";
import { shownTrack } from "./track";

const state = (extra: Partial<ControllerState>): ControllerState => ({
  volume: 40, available: true, error: "", presets: [], hotkeys: [], cycleLevels: [], cycleHotkey: "",
  cycleMode: "separate", cycleIndex: -1, playing: false, track: 0, ...extra,
});
const media = (m: Record<string, unknown>) => ({ media: m as unknown as ControllerState["media"] });

describe("shown track", () => {
  test.each<[string, Partial<ControllerState>, Partial<ReturnType<typeof shownTrack>>]>([
    ["no media", {}, { title: "Waiting for Spotify", artist: "Open Spotify and start playback", artwork: "/artwork/empty.svg", unavailable: true }],
    ["media without texts", media({ mediaAvailable: true, title: "", artist: "" }), { title: "Untitled track", artist: "Artist unavailable", unavailable: false }],
    ["a playing song", { ...media({ mediaAvailable: true, title: "Song", artist: "Band", album: "LP" }), artwork: "/artwork/prism.svg" },
      { title: "Song", artist: "Band", album: "LP", artwork: "/artwork/prism.svg" }],
    ["artwork from elsewhere is dropped", { ...media({ mediaAvailable: true, title: "Song" }), artwork: "https://example.com/a.png" },
      { artwork: "/artwork/empty.svg" }],
  ])("live: %s", (_name, extra, want) => {
    expect(shownTrack(state(extra), "live")).toMatchObject(want);
  });

  test("preview shows the demo track of the store's index, wrapping", () => {
    expect(shownTrack(state({ track: 4 }), "simulation").title).toBe("Solstice Engine");
    expect(shownTrack(state({ track: -1 }), "simulation").title).toBe("Prism Garden");
  });
});
