import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { shadowReach, STILL_BOXES_ATTRIBUTE, stillBoxes } from "./stillBoxes";

describe("shadowReach", () => {
  it.each<[string, string, number]>([
    ["no shadow", "none", 0],
    ["inset shadows only", "rgb(255, 255, 255) 0px 1px 0px 0px inset, rgba(0, 0, 0, 0.2) 0px -3px 6px 0px inset", 0],
    ["the farthest outer shadow", "rgba(255, 255, 255, 0.6) 0px 0px 0px 2px inset, rgba(0, 0, 0, 0.35) 0px 16px 32px 0px", 48],
    ["a spread ring and a cast shadow up and left", "rgb(238, 243, 248) 0px 0px 0px 2.832px, rgba(0, 0, 0, 0.25) -7px 3px 4.5px 1px", 12.5],
  ])("%s", (_name, shadow, reach) => {
    expect(shadowReach(shadow)).toBeCloseTo(reach, 6);
  });
});

describe("stillBoxes", () => {
  let host: HTMLElement;
  let part: HTMLElement;
  let canvas: HTMLCanvasElement;
  let rects: Map<Element, DOMRect>;
  let loads: { url: string; resolve: (img: CanvasImageSource) => void }[];
  let drawn: unknown[][];
  const load = (url: string) => new Promise<CanvasImageSource>((resolve) => loads.push({ url, resolve }));
  const picture = { picture: 1 } as unknown as CanvasImageSource;
  const settle = async () => { await Promise.resolve(); await Promise.resolve(); };
  const shown = () => [host, part].map((el) => el.hasAttribute(STILL_BOXES_ATTRIBUTE));
  const box = (el: HTMLElement, x: number, y: number, w: number, h: number) => {
    rects.set(el, new DOMRect(x, y, w, h));
    Object.defineProperty(el, "offsetWidth", { configurable: true, value: Math.round(w) });
    Object.defineProperty(el, "offsetHeight", { configurable: true, value: Math.round(h) });
  };

  beforeEach(() => {
    vi.useFakeTimers();
    loads = [];
    drawn = [];
    rects = new Map();
    host = document.createElement("div");
    host.style.background = "linear-gradient(red, blue)";
    host.style.boxShadow = "rgba(0, 0, 0, 0.35) 0px 4px 6px 0px";
    part = document.createElement("div");
    part.style.background = "conic-gradient(red, blue)";
    canvas = document.createElement("canvas");
    host.append(canvas, part);
    document.body.append(host);
    box(host, 100.25, 50.5, 200, 300);
    box(part, 112.5, 62.75, 176, 176);
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      return rects.get(this) ?? new DOMRect();
    });
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
      { drawImage: (...args: unknown[]) => drawn.push(args) } as unknown as CanvasRenderingContext2D);
    vi.stubGlobal("devicePixelRatio", 2);
  });
  afterEach(() => {
    host.remove();
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("pictures the host and its boxes on whole pixels, each at its own fraction, once the picture is drawn", async () => {
    const still = stillBoxes(host, canvas, [part], { load });
    still.refresh();
    still.refresh();
    expect(loads).toHaveLength(1);
    expect(shown()).toEqual([false, false]);
    const svg = decodeURIComponent(loads[0].url);
    // The shadow reaches 10 px past the host: the picture starts 11 px out, on the pixel below the host's corner.
    expect(svg).toContain('width="223" height="323"');
    expect(svg).toContain("left:11.25px;top:11.5px;width:200px;height:300px");
    expect(svg).toContain("left:23.5px;top:23.75px;width:176px;height:176px");
    expect(svg.indexOf("linear-gradient(red, blue)")).toBeLessThan(svg.indexOf("conic-gradient(red, blue)"));
    loads[0].resolve(picture);
    await settle();
    expect(shown()).toEqual([true, true]);
    expect([canvas.style.left, canvas.style.top, canvas.style.width, canvas.style.height]).toEqual(["-11.25px", "-11.5px", "223px", "323px"]);
    expect([canvas.width, canvas.height]).toEqual([446, 646]);
    expect(drawn).toEqual([[picture, 0, 0, 446, 646]]);
    // The same boxes again keep the picture.
    still.refresh();
    expect(loads).toHaveLength(1);
    expect(shown()).toEqual([true, true]);
    still.dispose();
    expect(shown()).toEqual([false, false]);
  });

  it("pictures a host that clips its overflow square, as its clip rounds the picture, and its boxes as they are", () => {
    for (const el of [host, part]) el.style.borderTopLeftRadius = "12px";
    // A border is pictured with its box: the engine paints a rounded background differently under one.
    Object.assign(part.style, { borderTopWidth: "1px", borderTopStyle: "solid", borderTopColor: "red" });
    const picturedRadii = () => {
      const svg = decodeURIComponent(loads[loads.length - 1].url);
      return [...svg.matchAll(/<div style="([^"]*)"/g)].map((m) => /border-top-left-radius:12px/.test(m[1]));
    };
    const still = stillBoxes(host, canvas, [part], { load });
    still.refresh();
    expect(picturedRadii()).toEqual([true, true]);
    expect(decodeURIComponent(loads[0].url)).toContain("border-top-width:1px;border-top-style:solid;border-top-color:rgb(255, 0, 0)");
    host.style.overflowX = "hidden";
    still.refresh();
    expect(picturedRadii()).toEqual([false, true]);
    still.dispose();
  });

  it("paints live while held and pictures again once released", async () => {
    const still = stillBoxes(host, canvas, [part], { load });
    still.refresh();
    loads[0].resolve(picture);
    await settle();
    still.hold(true);
    expect(shown()).toEqual([false, false]);
    still.refresh();
    expect(loads).toHaveLength(1);
    still.hold(false);
    expect(loads).toHaveLength(2);
    loads[1].resolve(picture);
    await settle();
    expect(shown()).toEqual([true, true]);
    still.dispose();
  });

  it("leaves a turned or scaled host live and looks again once it may have settled", async () => {
    box(host, 90, 40, 230, 320);
    Object.defineProperty(host, "offsetWidth", { configurable: true, value: 200 });
    const still = stillBoxes(host, canvas, [part], { load });
    still.refresh();
    expect(loads).toHaveLength(0);
    box(host, 100.25, 50.5, 200, 300);
    vi.advanceTimersByTime(1000);
    expect(loads).toHaveLength(1);
    // A picture that a newer look replaced is dropped.
    host.style.background = "linear-gradient(green, blue)";
    still.refresh();
    loads[0].resolve(picture);
    await settle();
    expect(shown()).toEqual([false, false]);
    still.dispose();
    loads[1].resolve(picture);
    await settle();
    expect(shown()).toEqual([false, false]);
  });
});
