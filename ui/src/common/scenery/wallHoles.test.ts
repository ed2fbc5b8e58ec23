import { afterEach, describe, expect, it, vi } from "vitest";
import { coverWall, holdWallHoles, opening, shownBox, wallClip, type Box } from "./wallHoles";

describe("opening", () => {
  it.each<[string, Box, number, Box | null]>([
    ["a box on whole pixels", { left: 10, top: 20, right: 110, bottom: 220 }, 1, { left: 10, top: 20, right: 110, bottom: 220 }],
    ["a box between pixels, shrunk inward", { left: 10.4, top: 20.5, right: 110.6, bottom: 220.2 }, 1,
      { left: 11, top: 21, right: 110, bottom: 220 }],
    ["device pixels of a 1.5 ratio", { left: 10.4, top: 20, right: 110.6, bottom: 220 }, 1.5,
      { left: 32 / 3, top: 20, right: 110, bottom: 220 }],
    ["a box turned inside out (its corners meet)", { left: 0, top: 18, right: 100, bottom: 18 }, 1, null],
    ["a box narrower than a pixel", { left: 10.2, top: 0, right: 10.8, bottom: 100 }, 1, null],
  ])("%s", (_name, box, ratio, hole) => {
    expect(opening(box, ratio)).toEqual(hole);
  });
});

describe("wallClip", () => {
  it("leaves a wall without openings unclipped", () => {
    expect(wallClip([])).toBe("none");
  });

  it("cuts every hole out of the whole wall along the axes only", () => {
    const clip = wallClip([{ left: 10, top: 38, right: 110, bottom: 202 }, { left: 300.5, top: 5, right: 400, bottom: 9 }]);
    expect(clip.startsWith("polygon(evenodd, 0 0, 100% 0, 100% 100%, 0 100%, 0 0, ")).toBe(true);
    const points = clip.slice("polygon(evenodd, ".length, -1).split(", ").map((p) => p.split(" "));
    expect(points).toContainEqual(["300.5px", "9px"]);
    // Each step changes one coordinate: the engine can clip with boxes, and no edge runs across the wall.
    const edges = points.map((p, i) => [p, points[(i + 1) % points.length]]);
    for (const [a, b] of edges) expect(a[0] === b[0] || a[1] === b[1]).toBe(true);
  });
});

describe("holdWallHoles", () => {
  const stops: (() => void)[] = [];
  afterEach(() => {
    for (const stop of stops.splice(0)) stop();
    document.body.replaceChildren();
    vi.restoreAllMocks();
  });

  const frame = () => new Promise((r) => requestAnimationFrame(() => r(undefined)));
  const boxed = (box: Partial<DOMRect>, radius = "0px", parent: HTMLElement = document.body) => {
    const el = document.createElement("div");
    for (const corner of ["TopLeft", "TopRight", "BottomLeft", "BottomRight"] as const) el.style[`border${corner}Radius`] = radius;
    vi.spyOn(el, "getBoundingClientRect").mockReturnValue({ left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0, ...box } as DOMRect);
    parent.append(el);
    return el;
  };

  it("shows of a room only what its scroller and its rounded corners leave", () => {
    const scroller = boxed({ left: 50, top: 40, right: 850, bottom: 640, width: 800, height: 600 });
    scroller.style.overflowY = "auto";
    // A 1 px border and a 15 px scroll bar.
    Object.defineProperties(scroller, { clientLeft: { value: 1 }, clientTop: { value: 1 }, clientWidth: { value: 783 },
      clientHeight: { value: 598 } });
    const plain = boxed({ left: 0, top: 0, right: 900, bottom: 900, width: 900, height: 900 }, "0px", scroller);
    const room = boxed({ left: 100, top: 500, right: 900, bottom: 1400, width: 800, height: 900 }, "6px", plain);
    expect(shownBox(room)).toEqual({ left: 100, top: 506, right: 834, bottom: 639 });
  });

  it("opens the wall where a room covers it and closes it at once when the room goes", async () => {
    const wall = boxed({ left: 0, top: 0, right: 800, bottom: 600, width: 800, height: 600 });
    const room = boxed({ left: 100, top: 100, right: 500, bottom: 400, width: 400, height: 300 }, "18px");
    stops.push(holdWallHoles(wall));
    const withdraw = coverWall(room);
    await frame();
    expect(wall.style.clipPath).toBe(wallClip([{ left: 100, top: 118, right: 500, bottom: 382 }]));
    expect(shownBox(room)).toEqual({ left: 100, top: 118, right: 500, bottom: 382 });
    withdraw();
    expect(wall.style.clipPath).toBe("");
  });

  it("keeps the wall whole under a room that is not laid out or is fading in", async () => {
    const wall = boxed({ right: 800, bottom: 600, width: 800, height: 600 });
    const hidden = boxed({});
    const fading = boxed({ left: 100, top: 100, right: 500, bottom: 400, width: 400, height: 300 });
    let finish = () => undefined as void;
    const animation = {
      playState: "running", effect: { target: fading.parentElement, pseudoElement: null },
      finished: new Promise<void>((r) => { finish = r; }),
    };
    (document as unknown as { getAnimations: () => unknown[] }).getAnimations = () => [animation];
    stops.push(coverWall(hidden), coverWall(fading), holdWallHoles(wall));
    await frame();
    expect(wall.style.clipPath).toBe("");
    animation.playState = "finished";
    finish();
    await frame();
    expect(wall.style.clipPath).toBe(wallClip([{ left: 100, top: 100, right: 500, bottom: 400 }]));
    delete (document as unknown as { getAnimations?: unknown }).getAnimations;
  });
});
