import { afterEach, describe, expect, test, vi } from "vitest";
import { DEFAULT_CHOICES, OPTIONAL_THEMES } from "../../../shell/choices";
import { cardBlocked, escapeOwnedElsewhere, findTarget, outlineBox, placeCard, sequenceFor, stepText } from "./steps";

const all = { ...DEFAULT_CHOICES, mini: true, playerStudio: true, environments: true, disabledThemes: [] };

describe("the sequence and its texts", () => {
  test.each([
    ["everything on", {}, ["theme", "playback", "mini", "hotkeys", "appearance", "studio", "fullscreen", "performance"]],
    ["mini player off", { mini: false }, ["theme", "playback", "hotkeys", "appearance", "studio", "fullscreen", "performance"]],
    ["Player Studio off", { playerStudio: false }, ["theme", "playback", "mini", "hotkeys", "appearance", "fullscreen", "performance"]],
    ["only Default left", { disabledThemes: [...OPTIONAL_THEMES] }, ["playback", "mini", "hotkeys", "appearance", "studio", "fullscreen", "performance"]],
    ["one theme besides Default", { disabledThemes: OPTIONAL_THEMES.slice(1) }, ["theme", "playback", "mini", "hotkeys", "appearance", "studio", "fullscreen", "performance"]],
  ])("%s", (_name, over, expected) => {
    expect(sequenceFor({ ...all, ...over })).toEqual(expected);
  });

  test("variant texts follow the environments capability and the theme step", () => {
    const full = sequenceFor(all);
    expect(stepText("fullscreen", full, { environments: true })).toContain("choose a listening environment");
    expect(stepText("fullscreen", full, { environments: false }))
      .toBe("Open Fullscreen player to listen using the current layout. Press Escape to return here.");
    expect(stepText("appearance", full, all)).toContain("under Modifiers");
    expect(stepText("appearance", full.filter((s) => s !== "theme"), all))
      .toBe("Use the sections in Appearance to adjust colors and details.");
  });
});

describe("placement", () => {
  const view = { width: 1440, height: 940 };
  const card = { width: 320, height: 200 };
  const overlaps = (c: { left: number; top: number }, t: { left: number; top: number; width: number; height: number }) =>
    c.left < t.left + t.width && c.left + card.width > t.left && c.top < t.top + t.height && c.top + card.height > t.top;

  test("beside a target in the middle, never over it, and clamped into the window", () => {
    const target = { left: 600, top: 400, width: 100, height: 40 };
    const at = placeCard(card, target, view, null);
    expect(overlaps(at, target)).toBe(false);
    const edge = placeCard(card, { left: 1400, top: 900, width: 30, height: 30 }, view, null);
    expect(edge.left).toBeLessThanOrEqual(view.width - 12 - card.width);
    expect(edge.top).toBeLessThanOrEqual(view.height - 12 - card.height);
    expect(edge.left).toBeGreaterThanOrEqual(12);
  });

  test("a target hugging the left edge gets the card on its right", () => {
    const target = { left: 10, top: 300, width: 200, height: 40 };
    expect(placeCard(card, target, view, null)).toEqual({ left: 228, top: 220 });
  });

  test("the focused control outside the card is never covered when a free place exists", () => {
    const target = { left: 600, top: 400, width: 100, height: 40 };
    const first = placeCard(card, target, view, null);
    const focused = { left: first.left, top: first.top, width: 20, height: 20 };
    const second = placeCard(card, target, view, focused);
    expect(overlaps(second, focused)).toBe(false);
    expect(overlaps(second, target)).toBe(false);
  });

  test("boxes to keep clear are not covered while a free place exists", () => {
    const brand = { left: 12, top: 12, width: 200, height: 40 };
    const title = { left: 240, top: 20, width: 600, height: 60 };
    expect(overlaps(placeCard(card, brand, view, null), title)).toBe(true);
    const at = placeCard(card, brand, view, null, [title]);
    expect(overlaps(at, title)).toBe(false);
    expect(overlaps(at, brand)).toBe(false);
  });

  test("without a target the card sits in the top-right corner, or the clearest corner when it would cover", () => {
    expect(placeCard(card, null, view, null)).toEqual({ left: 1108, top: 12 });
    const save = { left: 1300, top: 40, width: 110, height: 36 };
    const openPlayer = { left: 1250, top: 860, width: 150, height: 30 };
    const brand = { left: 12, top: 12, width: 200, height: 40 };
    expect(placeCard(card, null, view, null, [save, openPlayer, brand])).toEqual({ left: 12, top: 728 });
    // The top and the bottom left taken: the bottom-right corner.
    const big = { left: 0, top: 0, width: 1440, height: 300 };
    expect(placeCard(card, null, view, null, [big, { left: 0, top: 700, width: 600, height: 240 }])).toEqual({ left: 1108, top: 728 });
  });

  test("the outline is clipped to its region and dropped when 2 px or less remain", () => {
    const region = { left: 0, top: 100, width: 500, height: 500 };
    expect(outlineBox({ left: 450, top: 80, width: 100, height: 40 }, region)).toEqual({ left: 450, top: 100, width: 50, height: 20 });
    expect(outlineBox({ left: 498, top: 200, width: 100, height: 40 }, region)).toBeNull();
    expect(outlineBox({ left: 10, top: 598, width: 100, height: 40 }, region)).toBeNull();
  });
});

describe("finding the target", () => {
  afterEach(() => {
    document.body.innerHTML = "";
    vi.restoreAllMocks();
  });
  // jsdom has no layout: every element gets a box unless marked data-nobox.
  const boxes = () => vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    const size = this.hasAttribute("data-nobox") ? 0 : 30;
    return { left: 0, top: 0, width: size, height: size, right: size, bottom: size, x: 0, y: 0, toJSON: () => ({}) } as DOMRect;
  });
  const frame = (page: string, sidebar = true) => `
    <div class="app">
      ${sidebar ? `<aside class="sidebar"><div class="brand">P</div><nav><button aria-label="Now playing"></button>
        <button aria-label="Appearance"></button><button aria-label="Settings"></button><button aria-label="Fullscreen player"></button></nav></aside>` : ""}
      <div class="workspace"><main class="workspace-region">${page}</main></div>
    </div>`;

  test("the theme step takes the checked theme, else Next theme, and skips hidden candidates", () => {
    boxes();
    document.body.innerHTML = frame(`
      <div role="radiogroup" aria-label="Controller theme"><button role="radio" aria-checked="false">A</button>
        <button role="radio" aria-checked="true" id="checked">B</button></div>
      <button aria-label="Next theme" id="next"></button>`);
    expect(findTarget("theme", "appearance")).toMatchObject({ element: document.getElementById("checked"), action: "Theme picker", navigate: null });
    document.getElementById("checked")!.setAttribute("data-nobox", "");
    expect(findTarget("theme", "appearance").element).toBe(document.getElementById("next"));
    document.querySelector("[role=radiogroup]")!.setAttribute("aria-hidden", "true");
    document.getElementById("checked")!.removeAttribute("data-nobox");
    expect(findTarget("theme", "appearance").element).toBe(document.getElementById("next"));
  });

  test("appearance prefers Modifiers; a disabled target gives no action", () => {
    boxes();
    document.body.innerHTML = frame(`<div aria-label="Appearance sections"><button>Themes</button><button>Palette</button>
      <button id="mod">Modifiers</button></div>`);
    expect(findTarget("appearance", "appearance").element).toBe(document.getElementById("mod"));
    document.getElementById("mod")!.remove();
    expect(findTarget("appearance", "appearance").element?.textContent).toBe("Palette");
    document.querySelector<HTMLButtonElement>("[aria-label='Appearance sections'] button:nth-child(2)")!.disabled = true;
    expect(findTarget("appearance", "appearance").action).toBeNull();
  });

  test("another page's step offers its sidebar entry and navigates there", () => {
    boxes();
    document.body.innerHTML = frame("");
    const found = findTarget("theme", "hotkeys");
    expect(found).toMatchObject({ action: "Open Appearance", navigate: "appearance" });
    expect(found.element?.getAttribute("aria-label")).toBe("Appearance");
    expect(findTarget("fullscreen", "hotkeys")).toMatchObject({ action: "Fullscreen button", navigate: null });
    expect(findTarget("welcome", "hotkeys").element).toBe(document.querySelector(".brand"));
  });

  test("with the sidebar hidden on home, the Show navigation button stands in", () => {
    boxes();
    document.body.innerHTML = frame(`<section class="home-page"><button id="show"><span>Show navigation</span></button></section>`, false);
    expect(findTarget("playback", "home")).toMatchObject({ element: document.getElementById("show"), action: "Show navigation button" });
  });

  test("performance falls back to the Diagnostics section button", () => {
    boxes();
    document.body.innerHTML = frame(`<nav><button class="settings-rail-button" id="diag"><span>Diagnostics</span></button></nav>
      <select aria-label="Settings section"></select>`);
    expect(findTarget("performance", "settings")).toMatchObject({ element: document.getElementById("diag"), action: "Performance options" });
  });

  test("performance finds the profile select by its label element, as the Settings page draws it", () => {
    boxes();
    document.body.innerHTML = frame(`<nav><button class="settings-rail-button"><span>Diagnostics</span></button></nav>
      <div class="settings-row"><label for="p">Performance profile</label><select id="p"></select></div>`);
    expect(findTarget("performance", "settings").element).toBe(document.getElementById("p"));
  });
});

describe("what blocks the card and who owns Escape", () => {
  afterEach(() => void (document.body.innerHTML = ""));

  test.each([
    ["nothing", "", false],
    ["an inert application", `<div class="app" inert></div>`, true],
    ["the launch intro", `<div class="launch-intro"></div>`, true],
    ["a listening hotkey field", `<div data-hotkey-listening="true"></div>`, true],
    ["an open dialog", `<dialog open></dialog>`, true],
    ["a closed dialog", `<dialog></dialog>`, false],
    ["an alert dialog", `<div role="alertdialog"></div>`, true],
  ])("%s", (_name, html, blocked) => {
    document.body.innerHTML = html;
    expect(cardBlocked(document, null)).toBe(blocked);
  });

  test("typing and sliders keep Escape; the card and plain buttons do not", () => {
    document.body.innerHTML = `<input type="search" id="search"><div role="slider" tabindex="0" id="slider"></div>
      <button id="plain"></button><section id="card"><button id="inside"></button></section>`;
    const el = (id: string) => document.getElementById(id);
    expect(escapeOwnedElsewhere(el("search"), el("card"))).toBe(true);
    expect(escapeOwnedElsewhere(el("slider"), el("card"))).toBe(true);
    expect(escapeOwnedElsewhere(el("plain"), el("card"))).toBe(false);
    expect(escapeOwnedElsewhere(el("inside"), el("card"))).toBe(false);
  });
});
