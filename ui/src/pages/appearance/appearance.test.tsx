// The Appearance page on the preview store: themes, the Default editor and the finish board.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { freshStorage, otherWindowWrites, refuseWrites } from "../../common/storage/testing";
import { FINISH_PREFIX, SKIN_KEY, THEME_IDS, type ThemeId } from "../../common/theme";
import { resetThemeForTests, themeStore } from "../../common/theme/store";
import { CHOICES_KEY, refresh as refreshChoices, resetChoicesState } from "../../shell/choices";
import { setInputValue } from "../../common/testing/events";
import { mountTestRoot } from "../../common/testing/root";
import { startTheme } from "../../shell/theme";
import { AppearancePage } from "./AppearancePage";
import type { GuideLoader } from "./ThemesSection";

function storeChoices(disabled: string[]) {
  localStorage.setItem(CHOICES_KEY, JSON.stringify({
    playerStudio: true, visualizerStudio: true, mini: true, environments: true, disabledThemes: disabled,
  }));
}

function mount(theme: ThemeId = "modern", guide?: GuideLoader) {
  localStorage.setItem(SKIN_KEY, theme);
  refreshChoices();
  startTheme();
  view.render(<AppearancePage guide={guide} />);
}

const flush = () => act(async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
});
const button = (name: string) => {
  const found = [...view.host.querySelectorAll("button")].find((b) => b.textContent?.trim() === name || b.getAttribute("aria-label") === name);
  const near = found ?? [...view.host.querySelectorAll("button")].find((b) => b.textContent?.trim().startsWith(name));
  if (!near) throw new Error(`no button ${name}`);
  return near;
};
const click = (name: string) => act(() => button(name).click());
const radios = () => [...view.host.querySelectorAll<HTMLElement>("[role=radio]")];
const radio = (name: string) => radios().find((r) => r.textContent?.includes(name))!;
const key = (el: Element, k: string) => act(() => {
  el.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true }));
});
const sectionNames = () => [...view.host.querySelectorAll("[aria-label='Appearance sections'] button")].map((b) => b.textContent);
const stored = (k: string) => JSON.parse(localStorage.getItem(k) ?? "null");
const alerts = () => [...view.host.querySelectorAll("[role=alert]")].map((a) => a.textContent);

function setInput(input: HTMLInputElement, value: string) {
  act(() => setInputValue(input, value));
}
const inputLabelled = (label: string) => {
  const byAria = view.host.querySelector<HTMLInputElement>(`input[aria-label='${label}']`);
  if (byAria) return byAria;
  const l = [...view.host.querySelectorAll("label")].find((x) => x.textContent?.startsWith(label));
  return document.getElementById(l!.htmlFor) as HTMLInputElement;
};

beforeEach(() => {
  freshStorage();
  resetChoicesState();
  resetThemeForTests();
  for (const a of [...document.documentElement.attributes]) if (a.name !== "lang") document.documentElement.removeAttribute(a.name);
});
afterEach(() => {
  vi.restoreAllMocks();
});
const view = mountTestRoot();

describe("themes", () => {
  test("lists only enabled themes; with Default alone the sleeve cannot step", () => {
    storeChoices(["ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital"]);
    mount();
    expect(radios().map((r) => r.textContent)).toEqual([expect.stringContaining("Default")]);
    expect(button("Previous theme").disabled).toBe(true);
    expect(button("Next theme").disabled).toBe(true);
    expect(view.host.textContent).toContain("№ 01 / 01");
  });

  test("arrow keys, Home and End select with wrap-around and move focus", () => {
    mount();
    const cases: [string, ThemeId][] = [["ArrowDown", "ascii"], ["ArrowRight", "cyberpunk"], ["ArrowLeft", "ascii"],
      ["End", "orbital"], ["ArrowDown", "modern"], ["ArrowUp", "orbital"], ["Home", "modern"]];
    for (const [k, want] of cases) {
      key(document.activeElement?.getAttribute("role") === "radio" ? document.activeElement : radio("Default"), k);
      expect(themeStore().effectiveTheme()).toBe(want);
      expect(localStorage.getItem(SKIN_KEY)).toBe(want);
      expect(document.activeElement?.getAttribute("aria-checked")).toBe("true");
    }
    expect(document.documentElement.hasAttribute("data-skin")).toBe(false);
  });

  test("next and previous wrap, and the sleeve follows", () => {
    mount("orbital");
    click("Next theme");
    expect(themeStore().effectiveTheme()).toBe("modern");
    click("Previous theme");
    expect(themeStore().effectiveTheme()).toBe("orbital");
    expect(view.host.querySelector(".ap-sleeve h2")?.textContent).toBe("Cosmic");
  });

  test("the sleeve enters from the direction of travel unless effects are off", () => {
    const animate = vi.fn();
    Object.defineProperty(Element.prototype, "animate", { value: animate, configurable: true, writable: true });
    try {
      mount("ascii");
      click("Previous theme");
      const [frames, timing] = animate.mock.calls[0];
      expect(frames[0]).toMatchObject({ transform: "translateX(-13px) rotate(-1.8deg) scale(0.965)", opacity: 0.35 });
      expect(timing).toMatchObject({ duration: 300 });
      expect(animate.mock.calls[1][1]).toMatchObject({ duration: 225, easing: "ease-out" });
      click("Next theme");
      expect(animate.mock.calls[2][0][0].transform).toBe("translateX(13px) rotate(1.8deg) scale(0.965)");
      act(() => void themeStore().saveFinish("cyberpunk", { fx: false }));
      animate.mockClear();
      click("Next theme");
      expect(animate).not.toHaveBeenCalled();
    } finally {
      delete (Element.prototype as { animate?: unknown }).animate;
    }
  });

  test("a choice that cannot be stored is said as an alert", () => {
    mount();
    refuseWrites();
    act(() => radio("Retro").click());
    expect(alerts()).toContain("Storage unavailable. This theme applies to this window until it closes.");
    expect(document.documentElement.getAttribute("data-skin")).toBe("retro");
  });

  test("a focused entry whose theme gets disabled hands focus to the current theme", () => {
    mount("aero");
    act(() => radio("XP").focus());
    storeChoices(["xp"]);
    act(() => refreshChoices());
    expect(radio("XP")).toBeUndefined();
    expect(document.activeElement).toBe(radio("Frutiger Aero"));
  });

  test("the guide loads on first opening, says a failure, retries on reopening and closes on Escape", async () => {
    let fail = true;
    const load = vi.fn<GuideLoader>(async () => {
      if (fail) throw new Error("chunk");
      return ({ name }) => <p>Guide of {name}</p>;
    });
    mount("anime", load);
    const summary = () => view.host.querySelector("summary")!;
    expect(summary().textContent).toBe("How to use Anime (Beta)");
    act(() => summary().click());
    expect(view.host.textContent).toContain("Loading guide…");
    await flush();
    expect(alerts()).toContain("Guide unavailable. Close and reopen to try again.");
    act(() => summary().click());
    fail = false;
    act(() => summary().click());
    await flush();
    expect(view.host.textContent).toContain("Guide of Anime (Beta)");
    expect(load).toHaveBeenCalledTimes(2);
    key(view.host.querySelector("details p")!, "Escape");
    expect(view.host.querySelector("details")!.open).toBe(false);
    expect(document.activeElement).toBe(summary());
    act(() => summary().click());
    expect(load).toHaveBeenCalledTimes(2);
  });
});

describe("sections", () => {
  test.each<[ThemeId, string[]]>([
    ["modern", ["Themes", "Color", "Surfaces", "Background", "Shape"]],
    ["ascii", ["Themes", "Palette", "Details", "Modifiers", "Motion", "Type & shape"]],
    ["cyberpunk", ["Themes", "Palette", "Details", "Motion", "Type & shape"]],
    ["myspace", ["Themes", "Palette", "Details", "Motion", "Type & shape"]],
    ["xp", ["Themes", "Palette", "Details", "Motion", "Type & shape"]],
  ])("%s shows its sections", (theme, names) => {
    mount(theme);
    expect(sectionNames()).toEqual(names);
  });

  test("Customize opens the colour or palette section; a section the new theme lacks falls back to Themes", () => {
    mount("ascii");
    click("Customize ASCII");
    expect(view.host.querySelector("[aria-label='Theme palette']") ?? view.host.textContent).toBeTruthy();
    expect(view.host.textContent).toContain("Theme palette");
    click("Modifiers");
    act(() => void themeStore().selectTheme("xp"));
    expect(button("Themes").getAttribute("aria-pressed")).toBe("true");
    act(() => void themeStore().selectTheme("modern"));
    click("Customize Default");
    expect(view.host.querySelector(".ap-editor h2")?.textContent).toBe("Color");
  });
});

describe("Default theme editor", () => {
  test("a swatch sets a custom accent; Reset appearance restores the defaults", () => {
    mount();
    click("Color");
    click("App accent #f2b599");
    expect(stored("qrv2.theme.v3")).toMatchObject({ source: "custom", accent: "#f2b599" });
    expect(view.host.textContent).toContain("#F2B599Custom accent");
    click("From the artwork");
    expect(stored("qrv2.theme.v3")).toMatchObject({ source: "artwork", accent: "#f2b599" });
    click("Reset appearance");
    expect(stored("qrv2.theme.v3")).toMatchObject({ source: "artwork", accent: "#b7bcff", material: "solid" });
  });

  test("glass fields appear with a glass material, liquid adds its motion switch", () => {
    mount();
    click("Surfaces");
    expect(view.host.textContent).not.toContain("Glass opacity");
    click("Frosted artwork glass");
    expect(view.host.textContent).toContain("Glass opacity");
    expect(view.host.textContent).not.toContain("Slow liquid motion");
    click("Liquid artwork glass");
    expect(view.host.textContent).toContain("Slow liquid motion");
    setInput(inputLabelled("Glass blur"), "44");
    expect(stored("qrv2.theme.v3")).toMatchObject({ material: "liquid", glassBlur: 44 });
  });

  test("a record that cannot be stored says so in the status line and still applies", () => {
    mount();
    click("Shape");
    refuseWrites();
    setInput(inputLabelled("Corner radius"), "20");
    expect(view.host.querySelector(".ap-status")?.textContent).toBe("Device storage is unavailable. Changes apply for this session.");
    expect(inputLabelled("Corner radius").value).toBe("20");
  });
});

describe("finish board", () => {
  test("custom colours stay saved when Album colors is chosen", () => {
    mount("cyberpunk");
    click("Palette");
    click("Custom");
    setInput(inputLabelled("Primary color"), "#123456");
    expect(view.host.textContent).toContain("#123456");
    click("Album colors");
    expect(view.host.textContent).toContain("The colors follow each album. Your custom pair stays saved.");
    expect(stored(FINISH_PREFIX + "cyberpunk")).toMatchObject({ variant: "artwork", primary: "#123456" });
    expect(view.host.textContent).toContain("Adjusted for contrast");
    click("Original");
    expect(view.host.textContent).not.toContain("Adjusted for contrast");
    expect(view.host.querySelector(".ap-board-foot")?.textContent).toBe("Saved on this device for Cyberpunk only.");
  });

  test("reset restores the defaults and says so; a refused save says its text", () => {
    mount("retro");
    click("Details");
    setInput(inputLabelled("Dial lighting"), "10");
    expect(stored(FINISH_PREFIX + "retro").amount).toBe(10);
    click("Reset Retro");
    expect(stored(FINISH_PREFIX + "retro").amount).toBe(60);
    expect(view.host.querySelector(".ap-board-foot")?.textContent).toBe("Retro settings restored.");
    refuseWrites();
    click("Motion");
    act(() => (view.host.querySelector("input[role=switch]") as HTMLInputElement).click());
    expect(alerts()).toContain("Storage unavailable. These changes apply only until this window closes.");
    expect(document.documentElement.getAttribute("data-fx")).toBe("off");
  });

  test("effect strength is disabled while the pointer effect is off; orbital names its light", () => {
    mount("orbital");
    click("Motion");
    expect(inputLabelled("Effect strength").disabled).toBe(true);
    click("Stellar dust");
    expect(inputLabelled("Effect strength").disabled).toBe(false);
    expect(stored(FINISH_PREFIX + "orbital").flow).toBe("light");
  });

  test("original corners off gives radius 8 and a slider", () => {
    mount("xp");
    click("Type & shape");
    const corners = () => [...view.host.querySelectorAll<HTMLInputElement>("input[role=switch]")][0];
    expect(corners().checked).toBe(true);
    act(() => corners().click());
    expect(stored(FINISH_PREFIX + "xp").radius).toBe(8);
    expect(inputLabelled("Corner radius").value).toBe("8");
  });

  test.each<[ThemeId, boolean]>([["orbital", true], ["y2k", true], ["ascii", false], ["retro", false]])(
    "Modifiers of %s show the reset: %s", (theme, shown) => {
      mount(theme);
      click("Modifiers");
      expect(view.host.textContent?.includes("Reset ")).toBe(shown);
    });
});

describe("modifiers", () => {
  test("each writes its own store", () => {
    const cases: [ThemeId, string, string, unknown][] = [
      ["retro", "Hi-fi stack", "qrv2.deck.shared.retro", 1],
      ["risograph", "Listening room", "qrv2.walnut.room", true],
      ["aero", "Dusk", "qrv2.lagoon.light.v1", 0.5],
      ["ascii", "Clock tower", "qrv2.ascii.place", "Clock tower"],
      ["anime", "Impact Frame", "qrv2.ink.effects", 3],
      ["y2k", "Amber", FINISH_PREFIX + "y2k", expect.objectContaining({ lens: "amber" })],
      ["orbital", "Twin Suns", FINISH_PREFIX + "orbital", expect.objectContaining({ sky: "binary" })],
    ];
    for (const [theme, choice, storeKey, want] of cases) {
      freshStorage();
      mount(theme);
      click("Modifiers");
      click(choice);
      const text = localStorage.getItem(storeKey);
      expect(storeKey === "qrv2.ascii.place" ? text : JSON.parse(text ?? "null")).toEqual(want);
      expect(button(choice).getAttribute("aria-pressed")).toBe("true");
      view.remount();
      resetThemeForTests();
    }
    mount();
  });

  test("a lagoon light between the marks presses none", () => {
    localStorage.setItem("qrv2.lagoon.light.v1", "0.3");
    mount("aero");
    click("Modifiers");
    expect(["Daylight", "Dusk", "Moonlight"].map((n) => button(n).getAttribute("aria-pressed"))).toEqual(["false", "false", "false"]);
    click("Moonlight");
    expect(localStorage.getItem("qrv2.lagoon.night")).toBe("1");
  });

  test("shooting stars are disabled while theme animation is off", () => {
    localStorage.setItem(FINISH_PREFIX + "orbital", JSON.stringify({ fx: false }));
    mount("orbital");
    click("Modifiers");
    expect(inputLabelled("Shooting stars").disabled).toBe(true);
    expect(view.host.textContent).toContain("Turn on theme animation under Motion to see shooting stars.");
  });
});

describe("other windows", () => {
  test("their theme, record, finish and modifier changes show at once", () => {
    mount();
    click("Color");
    act(() => otherWindowWrites("qrv2.theme.v3", JSON.stringify({ ...stored("qrv2.theme.v3") ?? {}, source: "custom",
      accent: "#a4d8ef", surface: "graphite", backdrop: "glass", artworkOpacity: 0.18, blur: 70, tint: 0.12, radius: 12,
      density: "comfortable" })));
    expect(button("App accent #a4d8ef").getAttribute("aria-pressed")).toBe("true");
    act(() => otherWindowWrites(SKIN_KEY, "retro"));
    expect(button("Themes").getAttribute("aria-pressed")).toBe("true");
    click("Modifiers");
    act(() => otherWindowWrites("qrv2.deck.shared.retro", "1"));
    expect(button("Hi-fi stack").getAttribute("aria-pressed")).toBe("true");
    click("Details");
    act(() => otherWindowWrites(FINISH_PREFIX + "retro", JSON.stringify({ amount: 33 })));
    expect(inputLabelled("Dial lighting").value).toBe("33");
  });
});

test("every theme id renders its board sections without errors", () => {
  mount();
  for (const id of THEME_IDS) {
    act(() => void themeStore().selectTheme(id));
    for (const name of sectionNames()) click(name!);
  }
  expect(sectionNames().length).toBeGreaterThan(0);
});
