import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeCanvas } from "../../../common/art/testing";
import { mount } from "../../../common/testing/root";
import { CYBER_PLATE, TitleSystems, plateTexts } from "./TitleSystems";

afterEach(() => vi.restoreAllMocks());

const blank = { title: " ", artist: "", album: "", artwork: "" };

describe("title plates", () => {
  it.each<["anime" | "cyberpunk", string]>([["anime", "Waiting for Spotify"], ["cyberpunk", "No track"]])(
    "%s falls back to %s and Spotify", (skin, title) => {
      expect(plateTexts(skin, blank)).toEqual({ title, artist: "Spotify" });
      expect(plateTexts(skin, { title: " Tides ", artist: "Mara" })).toEqual({ title: "Tides", artist: "Mara" });
    });

  it("the cyberpunk plate is a 590 × 400 canvas drawn once with the title and artist; other themes have none", () => {
    const contexts = installFakeCanvas();
    const props = { track: blank, playing: false, progress: null, interactive: false };
    const { host, root, unmount } = mount(<TitleSystems skin="cyberpunk" {...props} />);
    const canvas = host.querySelector("canvas")!;
    expect([canvas.width, canvas.height]).toEqual([CYBER_PLATE.w, CYBER_PLATE.h]);
    const texts = contexts.get(canvas)!.calls.filter((c) => c.startsWith("fillText"));
    expect(texts.map((t) => t.split(",")[0])).toEqual(["fillText(No track", "fillText(Spotify"]);
    act(() => root.render(<TitleSystems skin="cyberpunk" {...props} playing />));
    expect(contexts.get(canvas)!.calls.filter((c) => c.startsWith("fillText"))).toHaveLength(2);
    act(() => root.render(<TitleSystems skin="xp" {...props} />));
    expect(host.innerHTML).toBe("");
    unmount();
  });
});
