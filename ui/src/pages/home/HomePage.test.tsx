import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { freshStorage } from "../../common/storage/testing";
import { currentExperience, resetExperienceForTests, saveExperience, DEFAULT_EXPERIENCE, playerLightingOf } from "../../common/storage/experience";
import { mount, type Mounted } from "../../common/testing/root";
import { setBridge } from "../../shell/bridge";
import { Workspace } from "../../surfaces/Workspace";
import { HOME_FOCUS_KEY, HOME_VISUALIZER_KEY, ROOM_FOCUS_KEY, scopeShown } from "./homeSettings";

let view: Mounted;

const flush = () => act(async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
});
const button = (name: string) =>
  [...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === name || b.getAttribute("aria-label") === name)!;
const select = (label: string) => document.querySelector<HTMLSelectElement>(`select[aria-label="${label}"]`)!;
const choose = (el: HTMLSelectElement, value: string) => act(() => {
  el.value = value;
  el.dispatchEvent(new Event("change", { bubbles: true }));
});

beforeEach(async () => {
  vi.useFakeTimers();
  freshStorage();
  resetExperienceForTests();
  // No launch intro in these tests.
  saveExperience({ ...DEFAULT_EXPERIENCE, motion: { ...DEFAULT_EXPERIENCE.motion, intro: false } });
  setBridge(null);
  history.replaceState(null, "", "/?workspace=home");
  view = mount(<Workspace />);
  await flush();
});

afterEach(() => {
  view.unmount();
  freshStorage();
  resetExperienceForTests();
  vi.useRealTimers();
});

describe("home page", () => {
  test("shows the track with its cover, credits, visualizer and controls", () => {
    const page = document.querySelector("section[aria-label='Now playing']")!;
    expect(page.querySelector("h2.home-title")!.textContent).not.toBe("");
    expect(page.querySelector(".home-cover img")).not.toBeNull();
    expect(page.querySelector(".home-visualizer canvas.visualizer[role=img]")).not.toBeNull();
    expect(page.querySelector("input[aria-label='Seek playback']")).not.toBeNull();
    expect(button("Previous track")).toBeDefined();
    expect(page.querySelector("input[aria-label='Demo Spotify volume']")).not.toBeNull();
  });

  test("light atmosphere and the reactive background drive the home switch of the lighting", () => {
    choose(select("Light atmosphere"), "aurora");
    expect(playerLightingOf(currentExperience())).toMatchObject({ home: true, style: "aurora" });
    expect(button("Reactive home background").getAttribute("aria-pressed")).toBe("true");
    choose(select("Light atmosphere"), "off");
    expect(playerLightingOf(currentExperience())).toMatchObject({ home: false, style: "aurora" });
    act(() => button("Reactive home background").click());
    expect(playerLightingOf(currentExperience()).home).toBe(true);
    expect(select("Light atmosphere").value).toBe("aurora");
  });

  test("the home visualizer switch is stored; choosing a deck turns it back on and shows the theme deck", async () => {
    act(() => button("Show home visualizer").click());
    expect(localStorage.getItem(HOME_VISUALIZER_KEY)).toBe("false");
    // It fades out, then goes.
    expect(document.querySelector(".home-visualizer-slot")!.getAttribute("data-visible")).toBe("false");
    act(() => void vi.advanceTimersByTime(400));
    expect(document.querySelector(".home-page .home-visualizer-slot .visualizer-shell")).toBeNull();
    choose(select("Home visualizer"), "1");
    expect(localStorage.getItem(HOME_VISUALIZER_KEY)).toBe("true");
    // The Default theme's room arrives in its own chunk.
    await act(async () => { await vi.dynamicImportSettled(); });
    expect(document.querySelector(".folio .folio-print")).not.toBeNull();
    const deck = document.querySelector("[data-theme-deck='modern']")!;
    expect(deck).not.toBeNull();
    expect(button("Show Frequency skyline, 02").getAttribute("aria-pressed")).toBe("true");
    act(() => button("Show Record halo, 03").click());
    expect(button("Show Record halo, 03").getAttribute("aria-pressed")).toBe("true");
    expect(localStorage.getItem("qrv2.deck.shared.modern")).toBe("2");
    const focus = document.querySelector<HTMLInputElement>("input[role='switch']")!;
    act(() => focus.click());
    expect(localStorage.getItem(ROOM_FOCUS_KEY)).toBe("true");
    // Back to the studio look: the plain player again.
    choose(select("Home visualizer"), "-1");
    expect(document.querySelector("[data-theme-deck]")).toBeNull();
  });

  test("hiding the navigation is remembered and marks the application", () => {
    act(() => button("Hide navigation").click());
    expect(localStorage.getItem(HOME_FOCUS_KEY)).toBe("true");
    expect(document.querySelector(".app")!.getAttribute("data-focus-home")).toBe("true");
    act(() => button("Show navigation").click());
    expect(document.querySelector(".app")!.getAttribute("data-focus-home")).toBe("false");
  });

  test("opens the full-screen player", () => {
    act(() => button("Open fullscreen player").click());
    expect(document.querySelector("[data-fullscreen-player]")).not.toBeNull();
  });
});

describe("theme deck scope", () => {
  test.each([
    ["modern", 0, true, true],
    ["modern", 0, false, false],
    ["aero", 0, false, true],
    ["orbital", 0, false, true],
    ["xp", 0, true, false],
    ["anime", 0, true, false],
    ["cyberpunk", 0, true, false],
    ["retro", 0, true, true],
    ["retro", 1, true, false],
  ] as const)("%s meter %i with the visualizer %s: scope %s", (theme, meter, visualizer, shown) => {
    expect(scopeShown(theme, meter, visualizer)).toBe(shown);
  });
});
