import { afterEach, describe, expect, it, vi } from "vitest";
import { CompactMeter, meterLabel } from "./meter";
import { mount } from "../testing/root";

describe("meter component", () => {
  afterEach(() => { document.body.innerHTML = ""; vi.restoreAllMocks(); });

  it.each([
    ["modern", 1, "Frequency skyline audio visualizer"],
    ["xp", 4, "Music desktop audio visualizer"],
    ["retro", 1, "Hi-fi stack audio visualizer"],
  ] as const)("%s meter %d is labelled %s", (skin, variant, label) => {
    expect(meterLabel(skin, variant)).toBe(label);
  });

  it("adds the play description and help when interactive", () => {
    expect(meterLabel("orbital", 0, { description: "drag to fling stars", help: "Delete to reset the galaxy." }))
      .toBe("Starfield audio visualizer, drag to fling stars. Delete to reset the galaxy.");
  });

  it("mounts an image canvas with the meter frame mark", () => {
    const { host, unmount } = mount(<CompactMeter skin="y2k" variant={2} />);
    const canvas = host.querySelector("canvas")!;
    expect(canvas.getAttribute("role")).toBe("img");
    expect(canvas.getAttribute("aria-label")).toBe("Chromatic sweep audio visualizer");
    expect(canvas.hasAttribute("data-meter-frame")).toBe(true);
    unmount();
  });
});
