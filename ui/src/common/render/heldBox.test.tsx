// @vitest-environment jsdom
import { act, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { HeldBox, holdBox, useHeldBox } from "./heldBox";

// jsdom lays nothing out: a box is given the computed sizes it would have, free and held.
interface Box {
  display?: string;
  position?: string;
  boxSizing?: string;
  width: number;
  height: number;
  /** Its width once held at its height alone: the same where the container gives it, 0 where its content does. */
  heldWidth?: number;
  /** Its widths at min-content and max-content (its width by default): they differ where its content can wrap. */
  min?: number;
  max?: number;
  padding?: number;
  border?: number;
  /** Layout rounds a held size down to 1/64 px, with the padding as it lays it out (also rounded). */
  rounds?: boolean;
}

const unit = (n: number) => Math.floor(n * 64) / 64;

function laidOut(element: HTMLElement, box: () => Box) {
  const real = window.getComputedStyle;
  vi.spyOn(window, "getComputedStyle").mockImplementation((target, pseudo) => {
    if (target !== element) return real(target, pseudo);
    const b = box();
    const edges = 2 * ((b.padding ?? 0) + (b.border ?? 0));
    const border = b.boxSizing === "border-box";
    const laid = (content: number) => (b.rounds ? unit(content) + 2 * unit(b.padding ?? 0) + 2 * (b.border ?? 0) : content + edges);
    const [iw, ih] = element.style.getPropertyValue("contain-intrinsic-size").split(" ").map((v) => Number.parseFloat(v));
    const held = element.style.getPropertyValue("contain") !== "";
    const asked = element.style.getPropertyValue("width");
    let width = b.width;
    let height = b.height;
    if (asked === "min-content") width = b.min ?? b.width;
    else if (asked === "max-content") width = b.max ?? b.width;
    else if (held) {
      width = iw > 0 ? (border ? laid(iw) : iw) : (b.heldWidth ?? b.width);
      height = border ? laid(ih) : ih;
    }
    const edge = (n = 0) => `${n}px`;
    return {
      display: b.display ?? "flex", position: b.position ?? "static", boxSizing: b.boxSizing ?? "content-box",
      width: `${width}px`, height: `${height}px`,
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
    ["a box as wide as a content that cannot wrap is held at both", { width: 110, height: 18, heldWidth: 0 }, ["size layout", "110px 18px"]],
    ["a box as wide as a content that can wrap is left free", { width: 180, height: 24, heldWidth: 0, min: 60, max: 180 }, ["", ""]],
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

  it("mends a held size that layout rounds a unit off, so the box keeps its size to the unit", () => {
    // 132.375 px wide with 11.2 px of padding a side: laid out, the padding is 11.1875 and the content 110.
    const box: Box = { boxSizing: "border-box", width: 132.375, height: 30.78125, padding: 11.2, heldWidth: 0, rounds: true };
    const element = document.createElement("output");
    laidOut(element, () => box);
    holdBox(element);
    const style = getComputedStyle(element);
    expect([style.width, style.height]).toEqual(["132.375px", "30.78125px"]);
    expect(element.style.getPropertyValue("contain")).toBe("size layout");
  });

  it("measures again when the box or a child changes size, and stops on release", () => {
    let resized: () => void = () => undefined;
    const observed: Element[] = [];
    const disconnect = vi.fn();
    vi.stubGlobal("ResizeObserver", class {
      constructor(callback: () => void) { resized = callback; }
      observe(target: Element) { observed.push(target); }
      unobserve() {}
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
    // Squeezed until its width follows a content that can wrap, it is let go.
    box = { width: 120, height: 48, heldWidth: 0, min: 80, max: 300 };
    resized();
    expect(held(element)).toEqual(["", ""]);

    release();
    expect(disconnect).toHaveBeenCalled();
  });

  it("measures again when a changed text lays out to another extent, not when it keeps its extent", async () => {
    // The text's extent as laid out: the same for a time with other digits, wider for a longer text.
    let extent = { width: 100, height: 18 };
    Object.defineProperty(Range.prototype, "getBoundingClientRect", { configurable: true, value: () => ({ ...extent }) as DOMRect });
    onTestFinished(() => void delete (Range.prototype as { getBoundingClientRect?: unknown }).getBoundingClientRect);
    const element = document.createElement("output");
    element.textContent = "1:23 / 3:45";
    let box: Box = { width: 100, height: 18, heldWidth: 0 };
    laidOut(element, () => box);
    holdBox(element);
    expect(held(element)).toEqual(["size layout", "100px 18px"]);
    const settled = async (text: string) => {
      element.firstChild!.textContent = text;
      await Promise.resolve();
    };

    box = { width: 140, height: 18, heldWidth: 0 };
    await settled("1:24 / 3:45");
    expect(held(element)).toEqual(["size layout", "100px 18px"]);
    extent = { width: 140, height: 18 };
    await settled("Seeking 1:24…");
    expect(held(element)).toEqual(["size layout", "140px 18px"]);
  });
});

describe("held boxes in a component", () => {
  it("lay out as soon as their component has changed them, before the changes after them", async () => {
    // A box laid out while the next one has changed too would make WebKit lay out the whole page.
    const seen: string[] = [];
    function Readouts({ n }: { n: number }) {
      const row = useRef<HTMLDivElement>(null);
      useHeldBox(row);
      return (
        <>
          <HeldBox>{(ref) => <output ref={ref} className="a">{`a${n}`}</output>}</HeldBox>
          <div ref={row} className="b">{`b${n}`}</div>
        </>
      );
    }
    function Page() {
      const [n, setN] = useState(0);
      return <><Readouts n={n} /><span className="c">{`c${n}`}</span><button type="button" onClick={() => setN(n + 1)} /></>;
    }
    const host = document.createElement("div");
    document.body.append(host);
    const texts = () => ["a", "b", "c"].map((k) => host.querySelector(`.${k}`)!.textContent).join(" ");
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      if (this.matches(".a, .b")) seen.push(`${this.className}: ${texts()}`);
      return new DOMRect();
    });
    laidOut(document.createElement("div"), () => ({ width: 0, height: 0 }));
    const root = createRoot(host);
    await act(async () => root.render(<Page />));
    for (const el of host.querySelectorAll<HTMLElement>(".a, .b")) el.style.setProperty("contain", "size layout");
    seen.length = 0;
    await act(async () => host.querySelector("button")!.click());
    expect(seen).toEqual(["a: a1 b0 c0", "b: a1 b1 c0"]);
    await act(async () => root.unmount());
    host.remove();
  });
});
