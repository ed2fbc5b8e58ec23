import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { luminance } from "../media/colour";
import { freshStorage, otherWindowWrites, refuseWrites } from "../storage/testing";
import { accentColours, contrastColour, normaliseFinish } from "./finish";
import {
  FINISH_SESSION_ONLY, THEME_NOT_ENABLED, THEME_SESSION_ONLY, createThemeStore, type ThemeChoices, type ThemeStore,
} from "./store";
import type { ThemeId } from "./themes";
import { APPEARANCE_KEYS, DEFAULT_APPEARANCE, readAppearance } from "./appearance";

const root = document.documentElement;

function clearRoot() {
  for (const name of [...root.getAttributeNames()]) root.removeAttribute(name);
}

function choices(disabled: ThemeId[] = []) {
  const listeners = new Set<() => void>();
  const off = new Set(disabled);
  const value: ThemeChoices & { set(theme: ThemeId, on: boolean): void } = {
    allows: (t) => !off.has(t),
    subscribe(l) { listeners.add(l); return () => void listeners.delete(l); },
    refresh: vi.fn(),
    set(theme, on) {
      if (on) off.delete(theme); else off.add(theme);
      for (const l of listeners) l();
    },
  };
  return value;
}

let store: ThemeStore | null = null;
let visible = true;
function start(c: ThemeChoices = choices()): ThemeStore {
  store = createThemeStore({ choices: c, visible: () => visible });
  store.start();
  return store;
}

beforeEach(() => {
  freshStorage();
  clearRoot();
  visible = true;
});
afterEach(() => store?.stop());

describe("finish normalisation", () => {
  it("clamps numbers, drops unknown texts and non-finite numbers", () => {
    const f = normaliseFinish("ascii", {
      amount: 250, radius: 40, type: "comic", meteors: Infinity, strength: -5, fx: 0, primary: "#ABCDEF",
      secondary: "red", lens: "amber", flow: "fluid",
    });
    expect(f).toMatchObject({
      amount: 100, radius: 24, type: "original", meteors: 60, strength: 0, fx: true, primary: "#ABCDEF",
      secondary: "#f0fffa", lens: "amber", flow: "fluid",
    });
    expect(normaliseFinish("retro", "junk")).toEqual(normaliseFinish("retro", null));
    expect(normaliseFinish("retro", { radius: -3, fx: false })).toMatchObject({ radius: -1, fx: false, amount: 60 });
  });
});

describe("contrast colours", () => {
  it("darkens white for a light theme in 1/32 steps until the luminance is at most 0.115", () => {
    const steps = Array.from({ length: 33 }, (_, s) => {
      const v = Math.round(255 * (1 - s / 32)).toString(16).padStart(2, "0");
      return `#${v}${v}${v}`;
    });
    expect(contrastColour("#ffffff", true)).toBe(steps.find((c) => luminance(c) <= 0.115));
    expect(contrastColour("#ffffff", false)).toBe("#ffffff");
  });

  it.each([
    ["#000000", false],
    ["#101116", false],
    ["#ffffff", true],
    ["#00604c", true],
  ])("contrastColour(%s, light %s) meets its threshold", (colour, light) => {
    const l = luminance(contrastColour(colour, light));
    if (light) expect(l).toBeLessThanOrEqual(0.115);
    else expect(l).toBeGreaterThanOrEqual(0.39);
  });

  it("takes sources by variant and falls back to the theme's defaults", () => {
    const custom = normaliseFinish("xp", { variant: "custom", primary: "#ffffff", secondary: "#ffffff" });
    expect(accentColours("xp", custom, []).on).toBe("#ffffff");
    const art = normaliseFinish("ascii", { variant: "artwork" });
    expect(accentColours("ascii", art, ["#123456"])).toEqual({
      accent: contrastColour("#123456", false), second: contrastColour("#f0fffa", false), on: "#101116",
    });
  });
});

describe("theme store", () => {
  it("applies the stored theme and its finish to the root", () => {
    localStorage.setItem("qrv2.skin.v1", "cyberpunk");
    localStorage.setItem("qrv2.finish.v1.cyberpunk", JSON.stringify({ variant: "custom", type: "mono", radius: 0, amount: 50 }));
    start();
    expect(root.getAttribute("data-skin")).toBe("cyberpunk");
    expect(root.getAttribute("data-variant")).toBe("custom");
    expect(root.getAttribute("data-heading")).toBe("mono");
    expect(root.getAttribute("data-fx")).toBe("on");
    expect(root.style.getPropertyValue("--sk-display")).toBe("Consolas, monospace");
    expect(root.style.getPropertyValue("--sk-radius")).toBe("0px");
    expect(root.style.getPropertyValue("--step-size")).toBe("12.5px");
    expect(root.style.getPropertyValue("--sk-accent")).toBe(contrastColour("#ff5989", false));
  });

  it("writes no --sk-* property for the default look whatever its finish says", () => {
    localStorage.setItem("qrv2.finish.v1.modern", JSON.stringify({ variant: "custom", type: "serif", radius: 8 }));
    start();
    expect(root.hasAttribute("data-skin")).toBe(false);
    for (const p of ["--sk-accent", "--sk-second", "--sk-on", "--sk-display", "--sk-radius"]) {
      expect(root.style.getPropertyValue(p)).toBe("");
    }
  });

  it("shows the default look for a disabled theme and returns to it when enabled again", () => {
    localStorage.setItem("qrv2.skin.v1", "anime");
    const c = choices(["anime"]);
    const s = start(c);
    expect(root.hasAttribute("data-skin")).toBe(false);
    expect(s.selectTheme("anime")).toBe(THEME_NOT_ENABLED);
    c.set("anime", true);
    expect(root.getAttribute("data-skin")).toBe("anime");
  });

  it("follows another window's theme, unless this window's choice could not be stored", () => {
    const s = start();
    otherWindowWrites("qrv2.skin.v1", "retro");
    expect(root.getAttribute("data-skin")).toBe("retro");
    otherWindowWrites("qrv2.skin.v1", "nonsense");
    expect(root.hasAttribute("data-skin")).toBe(false);

    const restore = refuseWrites();
    expect(s.selectTheme("xp")).toBe(THEME_SESSION_ONLY);
    restore();
    expect(root.getAttribute("data-skin")).toBe("xp");
    otherWindowWrites("qrv2.skin.v1", "retro");
    expect(root.getAttribute("data-skin")).toBe("xp");
  });

  it("re-applies when another window changes the current theme's finish", () => {
    localStorage.setItem("qrv2.skin.v1", "orbital");
    const s = start();
    const told = vi.fn();
    s.onFinish(told);
    otherWindowWrites("qrv2.finish.v1.orbital", JSON.stringify({ sky: "polar", amount: 0 }));
    expect(root.getAttribute("data-sky")).toBe("polar");
    expect(root.style.getPropertyValue("--vinyl-speed")).toBe("4s");
    expect(told).toHaveBeenCalledTimes(1);
    otherWindowWrites("qrv2.finish.v1.__proto__", "{}");
    otherWindowWrites("qrv2.unrelated", "1");
    expect(told).toHaveBeenCalledTimes(1);
  });

  it("marks the lens change on y2k, but not in a hidden window", () => {
    localStorage.setItem("qrv2.skin.v1", "y2k");
    const s = start();
    expect(root.getAttribute("data-lens")).toBe("ice");
    expect(s.saveFinish("y2k", { lens: "amber" })).toBe("");
    expect(root.hasAttribute("data-optics-ready")).toBe(true);
    s.refresh();
    expect(root.hasAttribute("data-optics-ready")).toBe(false);
    visible = false;
    otherWindowWrites("qrv2.finish.v1.y2k", JSON.stringify({ lens: "ice" }));
    expect(root.getAttribute("data-lens")).toBe("ice");
    expect(root.hasAttribute("data-optics-ready")).toBe(false);
  });

  it("keeps an unsaved finish for this window and says so", () => {
    const s = start();
    const restore = refuseWrites();
    expect(s.saveFinish("ascii", { amount: 10 })).toBe(FINISH_SESSION_ONLY);
    restore();
    expect(s.finish("ascii").amount).toBe(10);
  });

  it("keeps a pinned artwork palette out of storage and ignores the stored one", () => {
    localStorage.setItem("qrv2.skin.v1", "ascii");
    localStorage.setItem("qrv2.finish.v1.ascii", JSON.stringify({ variant: "artwork" }));
    const s = start();
    s.setArtworkPalette(["#102030", "bad", "#405060", "#708090"], true);
    expect(s.artworkPalette()).toEqual(["#102030", "#405060"]);
    expect(localStorage.getItem("qrv2.finish.palette")).toBeNull();
    expect(root.style.getPropertyValue("--sk-accent")).toBe(contrastColour("#102030", false));
    otherWindowWrites("qrv2.finish.palette", JSON.stringify(["#ffffff"]));
    expect(s.artworkPalette()).toEqual(["#102030", "#405060"]);
  });

  it("follows the low-vinyl flag only on the Vintage theme", () => {
    localStorage.setItem("qrv2.instrument.risograph", "1");
    const s = start();
    expect(root.hasAttribute("data-vinyl-low")).toBe(false);
    s.selectTheme("risograph");
    expect(root.hasAttribute("data-vinyl-low")).toBe(true);
    otherWindowWrites("qrv2.instrument.risograph", null);
    expect(s.lowVinyl()).toBe(false);
    s.setLowVinyl(true);
    s.selectTheme("modern");
    expect(root.hasAttribute("data-vinyl-low")).toBe(false);
  });
});

describe("theme appearance record", () => {
  const valid = (accent: string) => JSON.stringify({ ...DEFAULT_APPEARANCE, accent });
  it.each([
    ["nothing stored", [null, null, null], DEFAULT_APPEARANCE.accent],
    ["v3 wins", [valid("#111111"), valid("#222222"), valid("#333333")], "#333333"],
    ["invalid v3 leaves v2", [valid("#111111"), valid("#222222"), JSON.stringify({ accent: "#333333" })], "#222222"],
    ["invalid v3 and v2 leave v1", [valid("#111111"), "{", valid("#3333")], "#111111"],
  ])("%s", (_name, texts, accent) => {
    texts.forEach((t, i) => { if (t !== null) localStorage.setItem(APPEARANCE_KEYS[i], t); });
    expect(readAppearance().accent).toBe(accent);
  });
});
