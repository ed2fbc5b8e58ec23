// The frame around the pages, live in the shell: quick navigation, the player
// bar, the sidebar's lines and the player-transition check.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { setInputValue } from "../../common/testing/events";
import { advance, flush, mountWorkspace, SNAPSHOT, type Mounted } from "./testing";

const base = {
  ...SNAPSHOT, cycleMode: "separate", cycleHotkey: "",
  media: { title: "Song", artist: "Band", album: "", mediaAvailable: true, canPlayPause: true, canNext: true, canPrevious: false,
    canSeek: true, durationSeconds: 200, positionSeconds: 10, connected: true, errorMessage: "" },
  capture: { enabled: true, status: "Capturing Spotify audio", active: true, capturing: true },
};

let mounted: Mounted | null = null;

const heading = () => document.querySelector("h1")?.textContent;
const $ = <T extends Element = HTMLElement>(selector: string) => document.querySelector<T>(selector);
const key = (init: KeyboardEventInit, target: EventTarget = window) =>
  act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })));

async function mount(snapshot: object = base, onRequest?: (method: string) => unknown) {
  mounted = await mountWorkspace({
    controller: (a) => onRequest?.(a.method as string) ?? snapshot,
    pages: [() => import("../../pages/settings/SettingsPage"), () => import("../../pages/hotkeys/HotkeysPage")],
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  window.history.replaceState(null, "", "/");
});
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  document.body.innerHTML = "";
  localStorage.clear();
  vi.useRealTimers();
});

describe("quick navigation", () => {
  test("Ctrl+K opens it; typing, arrows and Enter go to a page; focus returns to the trigger", async () => {
    await mount();
    expect($(".quick-nav-trigger")?.getAttribute("aria-keyshortcuts")).toBe("Control+K");
    key({ key: "k", ctrlKey: true });
    const input = $<HTMLInputElement>("input[aria-label='Find a page or feature']")!;
    expect(document.activeElement).toBe(input);
    expect($("[aria-selected='true'] .jump-title")?.textContent).toBe("Now playing");
    act(() => setInputValue(input, "full-screen"));
    expect([...document.querySelectorAll(".jump-title")].map((e) => e.textContent)).toEqual(["Fullscreen player", "Settings"]);
    key({ key: "ArrowDown" }, input);
    key({ key: "ArrowDown" }, input);
    expect($("[aria-selected='true'] .jump-title")?.textContent).toBe("Fullscreen player");
    key({ key: "ArrowUp" }, input);
    key({ key: "Enter" }, input);
    await advance(50);
    expect(heading()).toBe("Settings");
    expect($("[aria-label='Quick navigation']")).toBeNull();
    expect(document.activeElement).toBe($(".quick-nav-trigger"));
  });

  test("no results offer all pages again; Escape closes", async () => {
    await mount();
    act(() => $<HTMLButtonElement>(".quick-nav-trigger")!.click());
    const input = $<HTMLInputElement>("input[aria-label='Find a page or feature']")!;
    act(() => setInputValue(input, "zzz"));
    expect($(".jump-empty")?.textContent).toContain("No matching pages");
    const showAll = [...document.querySelectorAll("button")].find((b) => b.textContent === "Show all pages")!;
    act(() => showAll.click());
    expect(document.querySelectorAll(".jump-title")).toHaveLength(8);
    key({ key: "Escape" }, input);
    expect($("[aria-label='Quick navigation']")).toBeNull();
  });

  test("a preset bound to Ctrl + K keeps the key: no hint, the shortcut does nothing", async () => {
    await mount({ ...base, hotkeys: ["a", "Ctrl + K", "c", "d"] });
    expect($(".quick-nav-trigger")?.hasAttribute("aria-keyshortcuts")).toBe(false);
    expect($(".quick-nav-hint")).toBeNull();
    key({ key: "k", ctrlKey: true });
    expect($("[aria-label='Quick navigation']")).toBeNull();
  });

  test("Ctrl+K does nothing while typing in a field or with a dialog open", async () => {
    await mount();
    const field = document.createElement("input");
    document.body.append(field);
    act(() => field.focus());
    key({ key: "k", ctrlKey: true }, field);
    expect($("[aria-label='Quick navigation']")).toBeNull();
    act(() => field.blur());
    document.body.insertAdjacentHTML("beforeend", `<div role="alertdialog"></div>`);
    key({ key: "k", ctrlKey: true });
    expect($("[aria-label='Quick navigation']")).toBeNull();
  });
});

describe("the frame", () => {
  test("the player bar shows the track and live transport; a failed action reaches the notice line", async () => {
    await mount(base, (method) => {
      if (method === "media.next") throw "Spotify did not answer";
      return undefined;
    });
    const bar = $("footer.player-bar")!;
    expect(bar.textContent).toContain("Song");
    expect(bar.textContent).toContain("Band · Spotify");
    expect($<HTMLButtonElement>("[aria-label='Previous track']")?.disabled).toBe(true);
    expect($("input[aria-label='Spotify volume']")).not.toBeNull();
    await act(async () => $<HTMLButtonElement>(".player-bar [aria-label='Next track']")!.click());
    await flush();
    expect($(".notice-line")?.textContent).toBe("Spotify did not answer");
  });

  test.each<[string, object, string]>([
    ["the capture record's status", {}, "Capturing Spotify audio"],
    ["the state's error before it", { error: "Device lost" }, "Device lost"],
    ["the connection word without a status", { capture: { enabled: false } }, "Spotify connected"],
  ])("the detail line shows %s", async (_name, patch, text) => {
    await mount({ ...base, ...patch });
    expect($(".connection-detail")?.textContent).toBe(text);
  });

  test("the player-transition check opens the player, closes it after the delay and reports", async () => {
    window.history.replaceState(null, "", "/?workspace=settings");
    await mount();
    const diagnostics = [...document.querySelectorAll<HTMLButtonElement>(".settings-rail-button")].find((b) => b.textContent === "Diagnostics")!;
    act(() => diagnostics.click());
    const check = [...document.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === "Close after 130 ms")!;
    act(() => check.click());
    expect(document.body.textContent).toContain("Checking player transition…");
    expect($("[data-fullscreen-player]")).not.toBeNull();
    // In small steps, so the page renders between the player's timers as it would.
    for (let i = 0; i < 100; i++) await advance(50);
    expect($("[data-fullscreen-player]")).toBeNull();
    const report = [...document.querySelectorAll(".settings-status")].map((p) => p.textContent).find((t) => t?.includes(" ms"));
    expect(report).toMatch(/130 ms · [a-z]+ · Workspace restored/);
  });

  test("with home focus mode on, arriving on home hands focus to the page's navigation button", async () => {
    localStorage.setItem("qrv2.home.focus", "true");
    await mount();
    const nav = $<HTMLButtonElement>(".nav-button[aria-label='Now playing']")!;
    act(() => nav.click());
    await advance(50);
    expect(heading()).toBe("Now playing");
    expect(document.activeElement?.hasAttribute("data-home-focus")).toBe(true);
    expect($(".sidebar")?.hasAttribute("inert")).toBe(true);
  });

  test("the player is hidden on home and the bar is inert there", async () => {
    window.history.replaceState(null, "", "/?workspace=home");
    await mount();
    expect($("footer.player-bar")?.getAttribute("data-hidden")).toBe("true");
    expect($("footer.player-bar")?.hasAttribute("inert")).toBe(true);
  });
});
