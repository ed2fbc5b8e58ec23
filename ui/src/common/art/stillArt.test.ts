import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeCanvas } from "./testing";
import { standalone, STILL_ART_ATTRIBUTE, stillArt } from "./stillArt";

const SVG = "http://www.w3.org/2000/svg";

function art(): HTMLDivElement {
  const box = document.createElement("div");
  box.innerHTML = `<svg xmlns="${SVG}" class="edition-art" viewBox="0 0 480 200"><defs><linearGradient id="g">`
    + `<stop offset="0" stop-color="var(--lagoon-zenith, #0074d5)"/></linearGradient></defs>`
    + `<path d="M0 0H9" fill="var(--lagoon-ridge, #eeff75)" stroke="#fff"/></svg><canvas></canvas>`;
  document.body.append(box);
  return box;
}

describe("still art", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    document.body.replaceChildren();
  });

  it("writes the page's computed colours for custom properties, in the SVG namespace, sized to its box", () => {
    const box = art();
    const computed = { "stop-color": "rgb(1, 2, 3)", fill: "rgb(4, 5, 6)" } as Record<string, string>;
    vi.spyOn(window, "getComputedStyle").mockImplementation(
      () => ({ getPropertyValue: (p: string) => computed[p] ?? "" }) as CSSStyleDeclaration);
    const markup = standalone(box.querySelector("svg")!, 160, 44);
    expect(markup).toContain(`xmlns="${SVG}"`);
    expect(markup).toContain('stop-color="rgb(1, 2, 3)"');
    expect(markup).toContain('fill="rgb(4, 5, 6)"');
    expect(markup).toContain('stroke="#fff"');
    expect(markup).toMatch(/width="160" height="44"/);
    expect(markup).not.toContain("var(");
    expect(markup).not.toContain("edition-art");
    // The live drawing is left alone.
    expect(box.querySelector("path")!.getAttribute("fill")).toBe("var(--lagoon-ridge, #eeff75)");
  });

  it("shows the picture on whole pixels once its drawing has arrived, and the live drawing while the box is not shown", async () => {
    installFakeCanvas();
    const box = art();
    const canvas = box.querySelector("canvas")!;
    // The drawing's code comes later than its box.
    const svg = box.querySelector("svg")!;
    svg.remove();
    const rect = vi.spyOn(box, "getBoundingClientRect").mockReturnValue(new DOMRect(38.5, 260.25, 160, 44));
    const drawn: string[] = [];
    const load = vi.fn(async (url: string) => { drawn.push(decodeURIComponent(url)); return document.createElement("canvas"); });
    const stop = stillArt(box, canvas, load);
    expect(load).not.toHaveBeenCalled();
    box.prepend(svg);
    await vi.waitFor(() => expect(box.hasAttribute(STILL_ART_ATTRIBUTE)).toBe(true));
    expect([canvas.style.left, canvas.style.top]).toEqual(["-0.5px", "-0.25px"]);
    expect([canvas.width, canvas.height]).toEqual([161, 45]);
    expect(drawn[0]).toContain("left:0.5px;top:0.25px;width:160px;height:44px");
    rect.mockReturnValue(new DOMRect(0, 0, 0, 0));
    stop();
    expect(box.hasAttribute(STILL_ART_ATTRIBUTE)).toBe(false);
    // Started again with no box, nothing is pictured.
    const again = stillArt(box, canvas, load);
    await Promise.resolve();
    expect(box.hasAttribute(STILL_ART_ATTRIBUTE)).toBe(false);
    expect(load).toHaveBeenCalledTimes(1);
    again();
  });
});
