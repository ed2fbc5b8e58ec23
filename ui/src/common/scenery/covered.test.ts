import { afterEach, describe, expect, it, vi } from "vitest";
import { COVERED_ATTRIBUTE, coveredParts, holdCovered } from "./covered";
import type { Box } from "./wallHoles";

const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });

describe("coveredParts", () => {
  const cover = box(100, 100, 300, 200);
  it.each<[string, Box, number, boolean]>([
    ["a part well inside", box(150, 120, 170, 140), 10, true],
    ["a part inside whose ink would spill past the edge", box(100, 120, 120, 140), 10, false],
    ["a part crossing the edge", box(290, 120, 310, 140), 0, false],
    ["a part outside", box(0, 0, 20, 20), 0, false],
  ])("%s", (_name, part, reach, hidden) => {
    expect(coveredParts([part], [cover], reach)).toEqual([hidden]);
  });

  it("needs one cover to hold the whole part: two that meet do not", () => {
    expect(coveredParts([box(190, 120, 210, 140)], [box(100, 100, 200, 200), box(200, 100, 300, 200)], 0)).toEqual([false]);
  });
});

describe("holdCovered", () => {
  afterEach(() => {
    document.body.replaceChildren();
    vi.restoreAllMocks();
  });
  const frame = () => new Promise((r) => requestAnimationFrame(() => r(undefined)));
  const placed = (parent: HTMLElement, b: Box, background = "") => {
    const el = document.createElement("div");
    el.style.backgroundColor = background;
    vi.spyOn(el, "getBoundingClientRect").mockReturnValue({ ...b, x: b.left, y: b.top, width: b.right - b.left,
      height: b.bottom - b.top } as DOMRect);
    parent.append(el);
    return el;
  };

  it("hides only the parts under an opaque cover, and shows them all again once stopped", async () => {
    const page = document.createElement("section");
    document.body.append(page);
    const host = document.createElement("div");
    page.append(host);
    const under = placed(host, box(120, 120, 140, 140));
    const underGlass = placed(host, box(420, 120, 440, 140));
    const open = placed(host, box(0, 0, 20, 20));
    const covers = [placed(page, box(100, 100, 300, 200), "rgb(255, 246, 251)"), placed(page, box(400, 100, 600, 200), "rgba(0, 0, 0, 0.5)")];
    const stop = holdCovered(host, () => covers, 4);
    await frame();
    expect([under, underGlass, open].map((p) => p.hasAttribute(COVERED_ATTRIBUTE))).toEqual([true, false, false]);
    stop();
    expect(under.hasAttribute(COVERED_ATTRIBUTE)).toBe(false);
  });
});
