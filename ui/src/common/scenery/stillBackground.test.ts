import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { backgroundPicture, STILL_ATTRIBUTE, stillBackground, type Layers, type Overlay } from "./stillBackground";
import { stubDisplay } from "./testing";

describe("backgroundPicture", () => {
  it.each<[string, Layers, number, number]>([
    ["a plain colour", { "background-image": "none", "background-color": "rgb(1, 2, 3)" }, 100, 50],
    ["no layers at all", {}, 100, 50],
    ["an outside picture", { "background-image": 'linear-gradient(red, blue), url("wall.png")' }, 100, 50],
    ["an image set", { "background-image": 'image-set("a.png" 1x)' }, 100, 50],
    ["an empty box", { "background-image": "linear-gradient(red, blue)" }, 0, 50],
  ])("pictures nothing for %s", (_name, layers, w, h) => {
    expect(backgroundPicture(layers, w, h)).toBeNull();
  });

  it("boxes the layers exactly as computed, in well-formed markup", () => {
    const layers: Layers = {
      "background-image": 'radial-gradient(circle at 82% 12%, rgba(255, 255, 255, 0.95) 0px, transparent 24%), linear-gradient(rgb(92, 200, 255), rgb(188, 239, 255))',
      "background-size": "12px 12px, auto",
      "background-position": "0px 0px, 0% 0%",
      "background-color": "rgb(18, 15, 21)",
      // Quotes and markup characters must not end the attribute or the element.
      "background-blend-mode": '"normal" <b>&',
    };
    const svg = backgroundPicture(layers, 640, 360)!;
    const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
    expect(doc.getElementsByTagName("parsererror")).toHaveLength(0);
    const root = doc.documentElement;
    expect([root.getAttribute("width"), root.getAttribute("height")]).toEqual(["640", "360"]);
    const box = doc.getElementsByTagNameNS("http://www.w3.org/1999/xhtml", "div")[0];
    const style = box.getAttribute("style")!;
    expect(style).toContain("width:640px;height:360px");
    for (const [p, v] of Object.entries(layers)) expect(style).toContain(`${p}:${v}`);
  });

  it("lays overlays over the box where they sit, with their inlined pictures only", () => {
    const art = "data:image/png;base64,AAAA";
    const overlay: Overlay = {
      pseudo: "::before", left: -80, top: -80, width: 1600, height: 1100,
      layers: { "background-image": `url("${art}")`, "background-size": "cover", opacity: "0.18" },
    };
    // A plain colour under a picture layer is worth picturing.
    const svg = backgroundPicture({ "background-image": "none", "background-color": "rgb(1, 2, 3)" }, 1440, 940, [overlay])!;
    const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
    expect(doc.getElementsByTagName("parsererror")).toHaveLength(0);
    const [box, over] = [...doc.getElementsByTagNameNS("http://www.w3.org/1999/xhtml", "div")];
    expect(box.getAttribute("style")).toContain("background-color:rgb(1, 2, 3)");
    expect(over.parentNode).toBe(box);
    expect(over.getAttribute("style")).toContain("position:absolute;left:-80px;top:-80px;width:1600px;height:1100px");
    expect(over.getAttribute("style")).toContain("opacity:0.18");
    expect(over.getAttribute("style")).toContain(`background-image:url("${art}")`);
    expect(backgroundPicture({ "background-image": "none" }, 1440, 940, [
      { ...overlay, layers: { "background-image": 'url("https://example.com/art.png")' } },
    ])).toBeNull();
  });
});

describe("stillBackground", () => {
  let host: HTMLElement;
  let canvas: HTMLCanvasElement;
  let size: { w: number; h: number };
  let resize: () => void;
  let loads: { url: string; resolve: (img: CanvasImageSource) => void; reject: (e: Error) => void }[];
  let drawn: unknown[][];
  const load = (url: string) => new Promise<CanvasImageSource>((resolve, reject) => loads.push({ url, resolve, reject }));
  const picture = (n: number) => ({ picture: n }) as unknown as CanvasImageSource;
  const settle = async () => { await Promise.resolve(); await Promise.resolve(); };

  beforeEach(() => {
    vi.useFakeTimers();
    loads = [];
    drawn = [];
    size = { w: 800, h: 600 };
    host = document.createElement("div");
    host.style.backgroundImage = "linear-gradient(red, blue)";
    Object.defineProperty(host, "clientWidth", { configurable: true, get: () => size.w });
    Object.defineProperty(host, "clientHeight", { configurable: true, get: () => size.h });
    canvas = document.createElement("canvas");
    host.append(canvas);
    document.body.append(host);
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(
      { drawImage: (...args: unknown[]) => drawn.push(args) } as unknown as CanvasRenderingContext2D);
    resize = stubDisplay();
  });
  afterEach(() => {
    host.remove();
    document.documentElement.removeAttribute("data-skin");
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("shows the picture only once it is drawn, at the display's ratio", async () => {
    const still = stillBackground(host, canvas, { load });
    still.refresh();
    expect(loads).toHaveLength(1);
    expect(decodeURIComponent(loads[0].url)).toContain("linear-gradient(red, blue)");
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(false);
    loads[0].resolve(picture(1));
    await settle();
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(true);
    expect([canvas.width, canvas.height]).toEqual([1600, 1200]);
    expect(drawn).toEqual([[picture(1), 0, 0, 1600, 1200]]);
    still.dispose();
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(false);
  });

  it("drops a picture that a newer one replaced, or that failed", async () => {
    const still = stillBackground(host, canvas, { load });
    still.refresh();
    host.style.backgroundImage = "linear-gradient(green, blue)";
    still.refresh();
    loads[0].resolve(picture(1));
    await settle();
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(false);
    loads[1].reject(new Error("no"));
    await settle();
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(false);
    expect(drawn).toEqual([]);
    still.dispose();
  });

  it("shows the CSS background at a new size until the size has held", async () => {
    const still = stillBackground(host, canvas, { load, settleMs: 100 });
    still.refresh();
    loads[0].resolve(picture(1));
    await settle();
    resize(); // the same size: nothing to do
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(true);
    size = { w: 900, h: 600 };
    resize();
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(false);
    vi.advanceTimersByTime(60);
    size = { w: 1000, h: 600 };
    resize();
    vi.advanceTimersByTime(60);
    expect(loads).toHaveLength(1);
    vi.advanceTimersByTime(60);
    expect(loads).toHaveLength(2);
    loads[1].resolve(picture(2));
    await settle();
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(true);
    expect(canvas.width).toBe(2000);
    still.dispose();
  });

  it("draws the picture again at a new display scale, watching the new scale after", async () => {
    const queries: { media: string; listeners: Set<() => void> }[] = [];
    vi.stubGlobal("matchMedia", (media: string) => {
      const q = { media, listeners: new Set<() => void>() };
      queries.push(q);
      return {
        media,
        addEventListener: (_: string, f: () => void) => q.listeners.add(f),
        removeEventListener: (_: string, f: () => void) => q.listeners.delete(f),
      };
    });
    const still = stillBackground(host, canvas, { load });
    still.refresh();
    loads[0].resolve(picture(1));
    await settle();
    expect(queries.map((q) => q.media)).toEqual(["(resolution: 2dppx)"]);
    vi.stubGlobal("devicePixelRatio", 1);
    queries[0].listeners.forEach((f) => f());
    expect(queries[0].listeners.size).toBe(0);
    expect(queries[1].media).toBe("(resolution: 1dppx)");
    expect(loads).toHaveLength(2);
    loads[1].resolve(picture(2));
    await settle();
    expect([canvas.width, canvas.height]).toEqual([800, 600]);
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(true);
    still.dispose();
    expect(queries[1].listeners.size).toBe(0);
  });

  it("pictures again when a watched root attribute changes the background, and not after it is disposed", async () => {
    const still = stillBackground(host, canvas, { load, rootAttributes: ["data-skin"] });
    still.refresh();
    loads[0].resolve(picture(1));
    await settle();
    // The same background at the same size keeps its picture.
    document.documentElement.setAttribute("data-skin", "ascii");
    await settle();
    expect(loads).toHaveLength(1);
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(true);
    host.style.backgroundImage = "linear-gradient(green, blue)";
    document.documentElement.setAttribute("data-skin", "aero");
    await settle();
    expect(loads).toHaveLength(2);
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(false);
    still.dispose();
    document.documentElement.setAttribute("data-skin", "y2k");
    loads[1].resolve(picture(2));
    await settle();
    expect(loads).toHaveLength(2);
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(false);
  });

  it("leaves a plain colour to the host and lets the old picture go", async () => {
    const still = stillBackground(host, canvas, { load });
    still.refresh();
    loads[0].resolve(picture(1));
    await settle();
    host.style.backgroundImage = "none";
    host.style.backgroundColor = "rgb(1, 2, 3)";
    still.refresh();
    expect(loads).toHaveLength(1);
    expect(host.hasAttribute(STILL_ATTRIBUTE)).toBe(false);
    expect([canvas.width, canvas.height]).toEqual([0, 0]);
    still.dispose();
  });
});
