// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { holdBox } from "./heldBox";

// jsdom lays nothing out: a box is given the computed sizes it would have, free and held.
interface Box {
  display?: string;
  position?: string;
  boxSizing?: string;
  width: number;
  height: number;
  /** Its width once held with no width of its own: the same where the container gives it, 0 where its content does. */
  heldWidth?: number;
  padding?: number;
  border?: number;
}

function laidOut(element: HTMLElement, box: () => Box) {
  const real = window.getComputedStyle;
  vi.spyOn(window, "getComputedStyle").mockImplementation((target, pseudo) => {
    if (target !== element) return real(target, pseudo);
    const b = box();
    const held = element.style.getPropertyValue("contain") !== "";
    const edge = (n = 0) => `${n}px`;
    return {
      display: b.display ?? "flex", position: b.position ?? "static", boxSizing: b.boxSizing ?? "content-box",
      width: `${held ? (b.heldWidth ?? b.width) : b.width}px`, height: `${b.height}px`,
      paddingLeft: edge(b.padding), paddingRight: edge(b.padding), paddingTop: edge(b.padding), paddingBottom: edge(b.padding),
      borderLeftWidth: edge(b.border), borderRightWidth: edge(b.border), borderTopWidth: edge(b.border), borderBottomWidth: edge(b.border),
    } as CSSStyleDeclaration;
  });
}

const held = (element: HTMLElement) => [element.style.getPropertyValue("contain"), element.style.getPropertyValue("contain-intrinsic-size")];

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe("holdBox", () => {
  it.each<[string, Box, string[]]>([
    ["a row its container sizes is held at its height", { width: 453, height: 24 }, ["size layout", "0px 24px"]],
    ["a border box is held at its content height", { boxSizing: "border-box", width: 300, height: 30, padding: 4, border: 1 }, ["size layout", "0px 20px"]],
    ["a box as wide as its content is left free", { width: 180, height: 24, heldWidth: 0 }, ["", ""]],
    ["a box that is not shown is left free", { display: "none", width: Number.NaN, height: Number.NaN }, ["", ""]],
    ["an inline box is left free", { display: "inline", width: 40, height: 16 }, ["", ""]],
    ["an absolutely placed box is left free", { position: "absolute", width: 200, height: 20 }, ["", ""]],
  ])("%s", (_name, box, expected) => {
    const element = document.createElement("div");
    laidOut(element, () => box);
    const release = holdBox(element);
    expect(held(element)).toEqual(expected);
    release();
    expect(held(element)).toEqual(["", ""]);
  });

  it("measures again when the box or a child changes size, and stops on release", () => {
    let resized: () => void = () => undefined;
    const observed: Element[] = [];
    const disconnect = vi.fn();
    vi.stubGlobal("ResizeObserver", class {
      constructor(callback: () => void) { resized = callback; }
      observe(target: Element) { observed.push(target); }
      disconnect = disconnect;
    });
    const element = document.createElement("div");
    const time = element.appendChild(document.createElement("span"));
    const slider = element.appendChild(document.createElement("input"));
    let box: Box = { width: 453, height: 24 };
    laidOut(element, () => box);
    const release = holdBox(element);
    expect(observed).toEqual([element, time, slider]);

    // A wrapped row (a narrower window, a longer time) is taller.
    box = { width: 200, height: 48 };
    resized();
    expect(held(element)).toEqual(["size layout", "0px 48px"]);
    // Squeezed until its width follows its content, it is let go.
    box = { width: 120, height: 48, heldWidth: 0 };
    resized();
    expect(held(element)).toEqual(["", ""]);

    release();
    expect(disconnect).toHaveBeenCalled();
  });
});
