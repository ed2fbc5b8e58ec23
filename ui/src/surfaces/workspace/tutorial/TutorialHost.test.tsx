// The tutorial inside the live workspace, over a scripted bridge.
import { act } from "react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { SNAPSHOT, mountWorkspace } from "../testing";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const snapshot = SNAPSHOT;

let root: Root | null = null;
let host: HTMLElement;
let answerState: (value: unknown) => void = () => undefined;

const flush = () => act(async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
});
const advance = (ms: number) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });
const card = () => document.querySelector<HTMLElement>(".tutorial-card");
const stored = () => JSON.parse(localStorage.getItem("qrv2.tutorial.v1") ?? "null");
const button = (text: string) => [...document.querySelectorAll<HTMLButtonElement>(".tutorial-card button")]
  .find((b) => b.textContent === text);
const press = async (text: string) => {
  const target = button(text)!;
  act(() => target.focus());
  act(() => target.click());
  await advance(50);
};

async function mount(options: { stateLater?: boolean; panelFails?: boolean } = {}) {
  vi.resetModules();
  if (options.panelFails) vi.doMock("./TutorialPanel", () => { throw new Error("chunk failed"); });
  // Loaded ahead, so the card's own lazy import is never what holds it back.
  else await import("./TutorialPanel");
  ({ root, host } = await mountWorkspace({
    fresh: false,
    controller: (a) => (a.method === "state.get" && options.stateLater
      ? new Promise((resolve) => { answerState = resolve; }) : snapshot),
    // The pages arrive in chunks of their own; have them at hand like the panel.
    pages: [() => import("../../../pages/appearance/AppearancePage")],
  }));
}

beforeEach(() => {
  vi.useFakeTimers();
  window.history.replaceState(null, "", "/");
  // jsdom has no layout: give every element a box so targets count as visible.
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockReturnValue(
    { left: 40, top: 40, width: 60, height: 30, right: 100, bottom: 70, x: 40, y: 40, toJSON: () => ({}) } as DOMRect);
});
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  host.remove();
  localStorage.clear();
  vi.doUnmock("./TutorialPanel");
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("the first-run offer", () => {
  test("the welcome waits for the controller, records the offer and announces itself a frame later", { timeout: 30000 }, async () => {
    await mount({ stateLater: true });
    await advance(500);
    expect(card()).toBeNull();
    expect(stored()).toBeNull();
    answerState(snapshot);
    // Real time for the workspace's lazy pieces on a busy machine; the card's own delays are on the fake clock.
    await vi.waitFor(async () => {
      await advance(50);
      expect(card()).not.toBeNull();
    }, { timeout: 15000 });
    expect(card()?.querySelector("h2")?.textContent).toBe("Welcome to Plinkard");
    expect(stored()).toEqual({ status: "offered" });
    await advance(50);
    expect(card()?.querySelector("[role=status]")?.textContent)
      .toBe("An optional Plinkard tutorial is available. Choose Start tutorial or Skip.");
  });

  test("Skip stores skipped and closes; a profile that has progress gets no welcome", async () => {
    await mount();
    // The welcome holds tracked work, so the memory saver cannot retire the window under it.
    const { busy } = await import("../../../common/controller");
    expect(busy()).toBe(true);
    await press("Skip");
    expect(busy()).toBe(false);
    expect(card()).toBeNull();
    expect(stored()).toEqual({ status: "skipped" });
    act(() => root!.unmount());
    root = null;
    host.remove();
    await mount();
    expect(card()).toBeNull();
  });
});

describe("walking the steps", () => {
  test("Start shows step 1 with its heading focused; Next, Back and Escape move and store progress", async () => {
    await mount();
    await press("Start tutorial");
    expect(card()?.textContent).toContain("Step 1 of 8");
    expect(document.activeElement?.textContent).toBe("Choose a theme");
    expect(stored()).toEqual({ status: "paused", step: "theme" });
    expect(button("Back")).toBeUndefined();
    // The workspace starts on Hotkeys: the theme lives elsewhere.
    expect(button("Open Appearance")).toBeDefined();

    await press("Next");
    expect(card()?.querySelector("h2")?.textContent).toBe("Control your music");
    expect(stored()).toEqual({ status: "paused", step: "playback" });
    await press("Back");
    expect(stored()).toEqual({ status: "paused", step: "theme" });

    // Escape while typing in a search box belongs to the box.
    const search = document.createElement("input");
    search.type = "search";
    document.querySelector(".workspace-region")!.append(search);
    act(() => search.focus());
    act(() => void search.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    await advance(50);
    expect(card()).not.toBeNull();

    act(() => button("Next")!.focus());
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    await advance(50);
    expect(card()).toBeNull();
    expect(stored()).toEqual({ status: "paused", step: "theme" });
    // Focus goes back to where it was before the card took it.
    expect(document.activeElement).toBe(search);
  });

  test("the find button opens the step's page, then points at the control there", async () => {
    await mount();
    await press("Start tutorial");
    await press("Open Appearance");
    expect(document.querySelector("h1")?.textContent).toBe("Appearance");
    await advance(50);
    expect(button("Theme picker")).toBeDefined();
    await press("Theme picker");
    expect(document.activeElement?.getAttribute("aria-checked")).toBe("true");
    expect(document.querySelector(".tutorial-outline")).not.toBeNull();
  });

  test("the last step finishes the tour", async () => {
    localStorage.setItem("qrv2.tutorial.v1", JSON.stringify({ status: "paused", step: "performance" }));
    await mount();
    expect(card()).toBeNull();
    act(() => void window.dispatchEvent(new Event("qrv2-open-tutorial")));
    await advance(50);
    expect(card()?.textContent).toContain("Step 8 of 8");
    expect(document.activeElement?.textContent).toBe("Adjust display performance");
    await press("Finish");
    expect(card()).toBeNull();
    expect(stored()).toEqual({ status: "completed" });
  });
});

describe("the host", () => {
  test("switching the mini player off on its step moves to Hotkeys, stored as paused", async () => {
    localStorage.setItem("qrv2.tutorial.v1", JSON.stringify({ status: "paused", step: "mini" }));
    await mount();
    act(() => void window.dispatchEvent(new Event("qrv2-open-tutorial")));
    await advance(50);
    expect(card()?.querySelector("h2")?.textContent).toBe("Open the mini player");
    const { setFeature } = await import("../../../shell/choices");
    act(() => void setFeature("mini", false));
    await advance(50);
    expect(card()?.querySelector("h2")?.textContent).toBe("Set a volume shortcut");
    expect(card()?.textContent).toContain("Step 3 of 7");
    expect(stored()).toEqual({ status: "paused", step: "hotkeys" });
    expect(card()?.contains(document.activeElement)).toBe(true);
  });

  test("the Settings event focuses a visible step's heading without moving it", async () => {
    await mount();
    await press("Start tutorial");
    await press("Next");
    act(() => document.querySelector<HTMLElement>(".workspace-region")!.focus());
    act(() => void window.dispatchEvent(new Event("qrv2-open-tutorial")));
    await advance(50);
    expect(document.activeElement?.textContent).toBe("Control your music");
    expect(stored()).toEqual({ status: "paused", step: "playback" });
  });

  test("a card that cannot load clears the screen and says so", async () => {
    await mount({ panelFails: true });
    await flush();
    expect(card()).toBeNull();
    expect(document.querySelector(".notice-line")?.textContent).toBe("Tutorial unavailable. Retry in Settings.");
  });
});
