import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeCanvas } from "./testing";
import { planetPicture, STILL_PLANET_ATTRIBUTE, stillPlanet } from "./stillPlanet";

const part = (css: string) => {
  const el = document.createElement("div");
  el.style.cssText = css;
  return el;
};

describe("still planet", () => {
  afterEach(() => {
    document.body.replaceChildren();
    document.documentElement.removeAttribute("data-sky");
  });

  it("keeps the parts at the planet's fraction of a pixel inside a picture that starts on a whole pixel", () => {
    const svg = planetPicture([part("left:4px;top:5px;width:10px;height:10px;border-radius:50%").style], 48.25, 47.5, 120, 120);
    expect(svg).toContain("left:48.25px;top:47.5px");
    expect(svg).toContain("border-radius:50%");
    expect(svg).toContain('width="120" height="120"');
  });

  it("shows the picture once drawn, placed on whole pixels, and leaves the live parts while the planet is not shown", async () => {
    installFakeCanvas();
    const planet = document.createElement("div");
    const canvas = document.createElement("canvas");
    const world = part("left:10px;top:10px;width:80px;height:80px");
    planet.append(world, canvas);
    document.body.append(planet);
    vi.spyOn(planet, "clientWidth", "get").mockReturnValue(100);
    vi.spyOn(planet, "getBoundingClientRect").mockReturnValue(new DOMRect(200.4, 30.75, 100, 100));
    const drawn: string[] = [];
    const load = vi.fn(async (url: string) => { drawn.push(decodeURIComponent(url)); return document.createElement("canvas"); });
    const stop = stillPlanet(planet, canvas, [world], load);
    await vi.waitFor(() => expect(planet.hasAttribute(STILL_PLANET_ATTRIBUTE)).toBe(true));
    // 200.4 starts the picture at 200 - 61 (the margin): the canvas sits 61.4 px left of the planet's corner.
    expect(parseFloat(canvas.style.left)).toBeCloseTo(-61.4, 6);
    expect(parseFloat(canvas.style.top)).toBeCloseTo(-61.75, 6);
    expect([canvas.width, canvas.height]).toEqual([223, 223]);
    expect(drawn[0]).toMatch(/left:61\.4\d*px;top:61\.75px/);
    // The same sky again draws nothing new; a sky without the planet shows the live parts.
    document.documentElement.setAttribute("data-sky", "orbit");
    await Promise.resolve();
    expect(load).toHaveBeenCalledTimes(1);
    planet.style.display = "none";
    document.documentElement.setAttribute("data-sky", "eclipse");
    await vi.waitFor(() => expect(planet.hasAttribute(STILL_PLANET_ATTRIBUTE)).toBe(false));
    stop();
  });
});
