import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { OWN_BACKGROUND_ATTRIBUTE, keepOwnBackground } from "./ownBackground";
import { stubDisplay } from "./testing";

describe("keepOwnBackground", () => {
  let host: HTMLElement;
  let sheet: HTMLStyleElement;
  let size: { w: number; h: number };
  let resize: () => void;
  let loads: { url: string; resolve: (img: CanvasImageSource) => void }[];
  const load = (url: string) => new Promise<CanvasImageSource>((resolve) => loads.push({ url, resolve }));
  const bitmap = (picture: CanvasImageSource, w: number, h: number, ratio: number) => `png:${(picture as unknown as { n: number }).n}:${w}x${h}@${ratio}`;
  const picture = (n: number) => ({ n }) as unknown as CanvasImageSource;
  const settle = async () => { await Promise.resolve(); await Promise.resolve(); };
  const shown = () => host.hasAttribute(OWN_BACKGROUND_ATTRIBUTE) ? host.style.getPropertyValue("background") : null;

  beforeEach(() => {
    vi.useFakeTimers();
    loads = [];
    size = { w: 1081.5, h: 745 };
    sheet = document.createElement("style");
    sheet.textContent = ".room { background-image: linear-gradient(red, blue); }";
    document.head.append(sheet);
    host = document.createElement("div");
    host.className = "room";
    host.getBoundingClientRect = () => ({ width: size.w, height: size.h }) as DOMRect;
    document.body.append(host);
    resize = stubDisplay();
  });
  afterEach(() => {
    host.remove();
    sheet.remove();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("shows the style sheet's background pictured over the border box once drawn, and gives it back when stopped", async () => {
    const stop = keepOwnBackground(host, { load, bitmap });
    expect(loads).toHaveLength(1);
    expect(decodeURIComponent(loads[0].url)).toContain("linear-gradient(red, blue)");
    expect(shown()).toBeNull();
    loads[0].resolve(picture(1));
    await settle();
    const css = shown()!;
    expect(css).toContain("png:1:1081.5x745@2");
    expect(css).toMatch(/1081\.5px 745px/);
    expect(css).toContain("no-repeat");
    stop();
    expect(shown()).toBeNull();
    expect(host.style.getPropertyValue("background")).toBe("");
  });

  it("shows the CSS background at a new size until it has held, dropping a picture made for the old size", async () => {
    const stop = keepOwnBackground(host, { load, bitmap, settleMs: 100 });
    size = { w: 900, h: 745 };
    resize();
    loads[0].resolve(picture(1));
    await settle();
    expect(shown()).toBeNull();
    // A second new size before the first has held starts the wait again.
    for (const w of [950, 1000]) {
      vi.advanceTimersByTime(99);
      size = { w, h: 745 };
      resize();
    }
    vi.advanceTimersByTime(99);
    expect(loads.length).toBe(1);
    vi.advanceTimersByTime(1);
    expect(loads.length).toBe(2);
    // Read with the picture off: the style sheet's own background, not the picture.
    expect(decodeURIComponent(loads[1].url)).not.toContain("png:");
    loads[1].resolve(picture(2));
    await settle();
    expect(shown()).toContain("png:2:1000x745@2");
    resize(); // the same size: kept
    expect(shown()).toContain("png:2:1000x745@2");
    stop();
  });
});
