import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createPreviewStore } from "../controller/preview";
import { THEME_IDS } from "../theme";
import { Cosmos as CosmosView, parallax } from "./Cosmos";
import { EditionArt, editionKind } from "./edition";
import { installFakeCanvas } from "./testing";
import { mountTestRoot } from "../testing/root";

afterEach(() => {
  document.documentElement.removeAttribute("data-sky");
  vi.restoreAllMocks();
});
const view = mountTestRoot();

// Lazy drawings arrive after their chunk loads, which takes a while on a busy machine.
const settle = (count = 1) => act(async () => {
  for (let k = 0; k < 1500 && view.host.querySelectorAll(".edition-art").length < count; k += 1) await new Promise((r) => setTimeout(r, 10));
});

describe("edition art", () => {
  it.each(THEME_IDS.map((t) => [t]))("%s shows its drawing", async (theme) => {
    view.render(<EditionArt skin={theme} />);
    await settle();
    const art = view.host.querySelector(".edition-art")!;
    const kind = editionKind(theme);
    if (kind === "brand") {
      expect(art.tagName).toBe("IMG");
      expect(art.classList.contains("edition-modern")).toBe(true);
      expect(art.getAttribute("src")).toBe("/brand/mibbin.png");
    } else {
      expect(art.getAttribute("viewBox")).toBe("0 0 480 200");
      expect(art.getAttribute("preserveAspectRatio")).toBe("xMidYMid slice");
      expect(art.getAttribute("aria-hidden")).toBe("true");
      expect(art.classList.contains(`edition-${kind}`)).toBe(true);
    }
  });

  it("the ascii card carries the choir's meters and the heart the beat pulses", async () => {
    view.render(<EditionArt skin="ascii" />);
    await settle();
    expect(view.host.querySelectorAll(".edition-meter")).toHaveLength(42);
    expect(view.host.querySelectorAll(".edition-heart")).toHaveLength(1);
  });

  it("two drawings on one page keep their gradients apart", async () => {
    view.render(<><EditionArt skin="xp" /><EditionArt skin="xp" /></>);
    await settle(2);
    expect(view.host.querySelectorAll(".edition-art")).toHaveLength(2);
    const ids = [...view.host.querySelectorAll("[id]")].map((e) => e.id);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe("cosmos", () => {
  it("repaints every mounted sky when the finish changes the document's sky", async () => {
    installFakeCanvas();
    view.render(<div><div className="a"><CosmosView compact /></div><div className="b"><CosmosView /></div></div>);
    const canvases = [...view.host.querySelectorAll<HTMLCanvasElement>("canvas.cosmos-plate")];
    expect(canvases.map((c) => [c.width, c.height])).toEqual([[960, 480], [1920, 960]]);
    await vi.waitFor(() => expect(canvases.map((c) => c.dataset.sky)).toEqual(["orbit", "orbit"]), { timeout: 10000 });
    document.documentElement.setAttribute("data-sky", "polar");
    await vi.waitFor(() => expect(canvases.map((c) => c.dataset.sky)).toEqual(["polar", "polar"]), { timeout: 10000 });
    // The wall has the dust and pinpoints; the print does not.
    expect(view.host.querySelector(".a .cosmos-print .cosmos-dust")).toBeNull();
    expect(view.host.querySelector(".b .cosmos-wall .cosmos-dust")).not.toBeNull();
    expect(view.host.querySelectorAll(".b .cosmos-meteor")).toHaveLength(5);
  });

  it("marks its parent paused while the page or the window is hidden, or the music does not play", async () => {
    installFakeCanvas();
    let state: DocumentVisibilityState = "visible";
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => state);
    const store = createPreviewStore({ now: () => 0 });
    view.render(<div className="p"><CosmosView compact store={store} /></div>);
    const parent = view.host.querySelector(".p")!;
    const paused = () => parent.hasAttribute("data-paused");
    expect(paused()).toBe(false);
    const cases: [string, () => void, () => void][] = [
      ["document hidden", () => { state = "hidden"; document.dispatchEvent(new Event("visibilitychange")); },
        () => { state = "visible"; document.dispatchEvent(new Event("visibilitychange")); }],
      ["window hidden", () => document.documentElement.setAttribute("data-window-hidden", ""),
        () => document.documentElement.removeAttribute("data-window-hidden")],
      ["playback paused", () => void store.dispatch({ type: "playPause" }), () => void store.dispatch({ type: "playPause" })],
    ];
    for (const [name, on, off] of cases) {
      await act(async () => on());
      expect(paused(), name).toBe(true);
      await act(async () => off());
      expect(paused(), `after ${name}`).toBe(false);
    }
    store.dispose();
  });

  it("parallax spans ±16 px across and ±12 px down the window", () => {
    expect(parallax(0, 0, 1000, 500)).toEqual({ x: -16, y: -12 });
    expect(parallax(500, 250, 1000, 500)).toEqual({ x: 0, y: 0 });
    expect(parallax(1000, 500, 1000, 500)).toEqual({ x: 16, y: 12 });
  });
});
