import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  BASE_LAYER, HOLE_LAYER, StepPictures, glareLayer, paintedBox, pixelBox, recordRules, translation, turnedConic, underPicture, type StepSource,
} from "./recordSteps";
import { SPIN_STEPS } from "./spin";

describe("record step pictures: geometry", () => {
  it.each([
    ["a fractional box takes every pixel it touches", { left: 348.46, top: 443.63, width: 240.52, height: 240.52 }, 1,
      { left: 348, top: 443, width: 241, height: 242 }],
    ["whole pixels stay as they are", { left: 10, top: 20, width: 30, height: 40 }, 1, { left: 10, top: 20, width: 30, height: 40 }],
    ["at twice the density, half pixels are whole", { left: 10.5, top: 0.25, width: 5, height: 5 }, 2,
      { left: 10.5, top: 0, width: 5, height: 5.5 }],
  ])("%s", (_, box, ratio, want) => {
    const got = pixelBox(box, ratio);
    for (const k of ["left", "top", "width", "height"] as const) expect(got[k]).toBeCloseTo(want[k], 9);
  });

  it.each([
    ["-50% -50%", { x: -64, y: -32 }],
    ["none", { x: 0, y: 0 }],
    ["12.5px", { x: 12.5, y: 0 }],
    ["10px 25%", { x: 10, y: 16 }],
    ["1px 2px 3px", null],
    ["calc(10px + 5%)", null],
  ])("translate %s of a 128 × 64 box", (value, want) => {
    expect(translation(value, 128, 64)).toEqual(want);
  });
});

describe("record step pictures: the turning glare", () => {
  it.each([
    ["conic-gradient(from 30deg, transparent 0deg, rgba(255, 255, 255, 0.1) 14%)", 7.5,
      "conic-gradient(from 37.5deg , transparent 0deg, rgba(255, 255, 255, 0.1) 14%)"],
    ["conic-gradient(red, blue)", 90, "conic-gradient(from 90deg, red, blue)"],
    ["conic-gradient(at 40% 60%, red, blue)", 15, "conic-gradient(from 15deg at 40% 60%, red, blue)"],
    ["repeating-conic-gradient(from -10deg, red 0 5%, blue 5% 10%)", 10, "repeating-conic-gradient(from 0deg , red 0 5%, blue 5% 10%)"],
    // Anything it cannot turn by its start stays with the live record.
    ["conic-gradient(red, blue), linear-gradient(red, blue)", 15, null],
    ["radial-gradient(red, blue)", 15, null],
    ["conic-gradient(red, blue", 15, null],
  ])("%s by %s°", (image, angle, want) => {
    expect(turnedConic(image, angle)).toBe(want);
  });
});

describe("record step pictures: style rules", () => {
  let style: HTMLStyleElement;
  beforeEach(() => {
    style = document.createElement("style");
    style.textContent = ".record-vinyl { color: red; } .record-slip { color: blue; }"
      + " @media (prefers-reduced-motion: no-preference) { .record-rotor { color: green; } } .record-label::after { content: \"\"; }";
    document.head.append(style);
  });
  afterEach(() => style.remove());

  it("takes the plain rules that draw the record, not the console's other parts or its media rules", () => {
    const css = recordRules([style.sheet!]);
    expect(css).toContain(".record-vinyl");
    expect(css).toContain(".record-label::after");
    expect(css).not.toContain("record-slip");
    expect(css).not.toContain("green");
  });
});

interface Call { op: string; args: unknown[] }

/**
 * A 2D context that records what is drawn, and a loader that answers each SVG with its decoded text. With
 * `readBack`, the n-th bitmap read back is clear but for its pixel (n, 0): each glare differs from the last there.
 */
function recording(readBack = false) {
  const calls = new Map<HTMLCanvasElement, Call[]>();
  let reads = 0;
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    const list = calls.get(this) ?? [];
    calls.set(this, list);
    const log = (op: string) => (...args: unknown[]) => { list.push({ op, args }); };
    const getImageData = (_x: number, _y: number, w: number, h: number) => {
      const data = new Uint8ClampedArray(w * h * 4);
      data[(reads++ % w) * 4 + 3] = 255;
      return { data };
    };
    return {
      drawImage: log("drawImage"), save: log("save"), restore: log("restore"), scale: log("scale"), translate: log("translate"),
      rotate: log("rotate"), beginPath: log("beginPath"), ellipse: log("ellipse"), clip: log("clip"), clearRect: log("clearRect"),
      ...(readBack ? { getImageData } : {}),
    } as unknown as CanvasRenderingContext2D;
  } as never);
  const load = vi.fn(async (url: string) => ({ svg: decodeURIComponent(url.slice(url.indexOf(",") + 1)) }) as unknown as CanvasImageSource);
  return { calls, load };
}

const source = (over: Partial<StepSource> = {}): StepSource => ({
  markup: "<div class=\"record-hand\"></div>", css: ".record-vinyl{}", ratio: 2,
  holder: { left: 1, top: 1, width: 100, height: 100 }, translate: "-50% -50%",
  centre: { x: 50, y: 50 }, size: { left: 0, top: 0, width: 101, height: 101 },
  glare: "conic-gradient(from 30deg, transparent 0 10%, white 14%, transparent 20%)",
  cover: { image: { naturalWidth: 32, naturalHeight: 16 } as never, label: { left: 30, top: 30, width: 40, height: 40 } },
  ...over,
});

describe("record step pictures: making and showing", () => {
  afterEach(() => vi.restoreAllMocks());

  it("draws each step as the base, the cover turned with it, the hole and the glare moved on by its angle", async () => {
    const { calls, load } = recording();
    const steps = new StepPictures(source(), load, (cb) => cb());
    expect(await steps.make()).toBe(true);
    expect(load).toHaveBeenCalledTimes(2 + SPIN_STEPS);
    for (const k of [0, 1, 47]) {
      const drawn = calls.get(steps.pictures[k]!)!;
      const images = drawn.filter((c) => c.op === "drawImage").map((c) => (c.args[0] as { svg?: string }).svg ?? "cover");
      expect(images).toHaveLength(4);
      expect(images[0]).toContain(BASE_LAYER);
      expect(images[1]).toBe("cover");
      expect(images[2]).toContain(HOLE_LAYER);
      expect(images[3]).toContain(glareLayer(turnedConic(source().glare, (360 * k) / SPIN_STEPS)!));
      expect(drawn.find((c) => c.op === "rotate")!.args[0]).toBeCloseTo((k * 7.5 * Math.PI) / 180);
      // Device pixels: the picture's box at twice the density.
      expect(steps.pictures[k]!.width).toBe(202);
    }
    // The cover fills the label as "cover" does: 40 px high from a 2:1 picture is 80 px wide, centred.
    const cover = calls.get(steps.pictures[0]!)!.filter((c) => c.op === "drawImage")[1];
    expect(cover.args.slice(1)).toEqual([10, 30, 80, 40]);
  });

  it("shows a step round the turn, and nothing before every picture is made", async () => {
    const { calls, load } = recording();
    const steps = new StepPictures(source(), load, (cb) => cb());
    const canvas = document.createElement("canvas");
    expect(steps.show(canvas, 3)).toBe(false);
    await steps.make();
    expect(steps.show(canvas, SPIN_STEPS + 1)).toBe(true);
    expect(calls.get(canvas)!.at(-1)!.args[0]).toBe(steps.pictures[1]);
    expect(steps.show(canvas, -1)).toBe(true);
    expect(calls.get(canvas)!.at(-1)!.args[0]).toBe(steps.pictures[SPIN_STEPS - 1]);
  });

  it("after a step, draws only the box where the next differs: the glare's change and the cover's turn", async () => {
    const { calls, load } = recording(true);
    const steps = new StepPictures(source(), load, (cb) => cb());
    expect(await steps.make()).toBe(true);
    const canvas = document.createElement("canvas");
    steps.show(canvas, 3);
    expect(calls.get(canvas)!.at(-1)!.args).toEqual([steps.pictures[3], 0, 0]);
    // The glare moved at pixels 3 and 4 of the top row; the cover turns inside its label, 30..70 px at twice the
    // density, a pixel to spare.
    steps.show(canvas, 4);
    const area = [3, 0, 138, 141];
    expect(calls.get(canvas)!.slice(-2)).toEqual([
      { op: "clearRect", args: area }, { op: "drawImage", args: [steps.pictures[4], ...area, ...area] }]);
    // Over the end of the turn, the glare's last change and its first (at pixel 0).
    steps.show(canvas, SPIN_STEPS - 2);
    const drawn = calls.get(canvas)!.length;
    steps.show(canvas, SPIN_STEPS);
    expect(calls.get(canvas)!.at(-1)!.args).toEqual([steps.pictures[0], 0, 0, 141, 141, 0, 0, 141, 141]);
    expect(calls.get(canvas)!.length).toBe(drawn + 2);
    // The same step again draws nothing.
    steps.show(canvas, 0);
    expect(calls.get(canvas)!.length).toBe(drawn + 2);
    // Another canvas holds nothing yet: drawn whole.
    const other = document.createElement("canvas");
    steps.show(other, 4);
    expect(calls.get(other)!.at(-1)!.args).toEqual([steps.pictures[4], 0, 0]);
  });

  it("draws every step whole where the engine will not read its pictures back", async () => {
    const { calls, load } = recording();
    const steps = new StepPictures(source(), load, (cb) => cb());
    await steps.make();
    expect(steps.changes).toBeNull();
    const canvas = document.createElement("canvas");
    steps.show(canvas, 1);
    steps.show(canvas, 2);
    expect(calls.get(canvas)!.at(-1)!.args).toEqual([steps.pictures[2], 0, 0]);
  });

  it("pictures what lies under the record once, at the device pixels of its box", async () => {
    const { calls, load } = recording();
    const svg = underPicture(
      { box: { left: 0.8, top: 0.8, width: 421.7, height: 286.5 }, translate: "none",
        paint: { background: "background-color:rgb(122, 74, 44)", edge: "border-top-left-radius:3px;box-shadow:inset 0 0 0 3px red" } },
      { box: { left: 143.08, top: 143.1, width: 256.7, height: 256.7 }, translate: "-50% -50%",
        paint: { background: "background-color:grey", edge: "box-shadow:none" } },
      { left: 0, top: 0, width: 423, height: 288 });
    const steps = new StepPictures(source({ under: { svg, size: { left: 0, top: 0, width: 423, height: 288 } } }), load, (cb) => cb());
    const under = document.createElement("canvas");
    expect(steps.showUnder(under)).toBe(false);
    await steps.make();
    expect(load).toHaveBeenCalledTimes(3 + SPIN_STEPS);
    expect(steps.showUnder(under)).toBe(true);
    expect([under.width, under.height]).toEqual([846, 576]);
    const drawn = calls.get(under)!.find((c) => c.op === "drawImage")!;
    const picture = (drawn.args[0] as { svg: string }).svg;
    // The deck's background square (cut once, by the page's own rounded clip); the platter inside its rounded
    // corners and shadows, clipped by them as on the page, and placed before its translation.
    expect(picture).toMatch(new RegExp("translate:none;background-color:rgb\\(122, 74, 44\\)\"><div style=\"[^\"]*overflow:hidden;"
      + "border-top-left-radius:3px;box-shadow:inset 0 0 0 3px red\"><div style=\"[^\"]*left:143.08px;top:143.1px;[^\"]*"
      + "translate:-50% -50%;background-color:grey;box-shadow:none\"></div></div></div>"));
    expect(drawn.args.slice(1)).toEqual([0, 0, 846, 576]);
  });

  it("takes a box's background, corners and shadows and nothing else", () => {
    const el = document.createElement("div");
    el.style.cssText = "background: linear-gradient(red, blue) #fff; border-top-right-radius: 4px; box-shadow: 0 1px 2px black; color: red; opacity: 0.5";
    document.body.append(el);
    const { background, edge } = paintedBox(getComputedStyle(el));
    el.remove();
    expect(background).toContain("background-image:linear-gradient(red, blue)");
    expect(background).not.toMatch(/radius|shadow/);
    expect(edge).toContain("border-top-right-radius:4px");
    expect(edge).toContain("box-shadow:");
    expect(`${background};${edge}`).not.toMatch(/(^|;)(color|opacity):/);
  });

  it.each([
    ["a glare it cannot turn", source({ glare: "linear-gradient(red, blue)" }), false],
    ["a picture that does not load", source(), true],
  ])("makes nothing with %s", async (_, src, failing) => {
    const { load } = recording();
    if (failing) load.mockRejectedValueOnce(new Error("no"));
    const steps = new StepPictures(src, load, (cb) => cb());
    expect(await steps.make()).toBe(false);
    expect(steps.ready).toBe(false);
  });

  it("stops making pictures once dropped", async () => {
    const { load } = recording();
    let resume: () => void = () => undefined;
    const steps = new StepPictures(source(), load, (cb) => { resume = cb; });
    const made = steps.make();
    await vi.waitFor(() => expect(load).toHaveBeenCalledTimes(3));
    steps.dispose();
    resume();
    expect(await made).toBe(false);
    expect(load).toHaveBeenCalledTimes(3);
    expect(steps.show(document.createElement("canvas"), 0)).toBe(false);
  });
});
