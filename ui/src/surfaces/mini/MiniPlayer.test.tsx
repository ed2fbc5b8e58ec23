import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { fakeStore, media, type FakeStore } from "../../common/timeline/testing";
import { trackKey, trackerFor } from "../../common/timeline";
import { fakeReducedMotion, freshStorage, otherWindowWrites, refuseWrites } from "../../common/storage/testing";
import { DEFAULT_APPEARANCE } from "../../common/theme";
import { readableAccent } from "../../common/media/colour";
import { resetExperienceForTests } from "../../common/storage/experience";
import { setBridge } from "../../shell/bridge";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import { MiniPlayer, deviceFor, meterIndexFor } from "./MiniPlayer";
import { themeStore } from "../../common/theme";
import type { ThemeId } from "../../common/theme";
import { MINI_KEY } from "./prefs";
import { PIN_FAILED } from "./window";
import { mountTestRoot } from "../../common/testing/root";

let bridge: ScriptedBridge;
let status: { visible: boolean; shaded: boolean; pinned: boolean };
let onWindow: (args: Record<string, unknown>) => unknown;
const reload = vi.fn();

const flush = () => act(async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
});

beforeEach(() => {
  vi.useFakeTimers();
  freshStorage();
  resetExperienceForTests();
  history.replaceState(null, "", "/?surface=mini&miniGeneration=7");
  status = { visible: true, shaded: false, pinned: true };
  onWindow = () => null;
  bridge = scriptedBridge("mini");
  bridge.handle("surface_window", (args) => (args.action === "status" ? status : onWindow(args)));
  setBridge(bridge);
  reload.mockReset();
});

afterEach(() => {
  setBridge(null);
  freshStorage();
  themeStore().refresh();
  vi.useRealTimers();
});
const view = mountTestRoot();

async function render(store: FakeStore = fakeStore("live")) {
  view.render(<MiniPlayer store={store} reload={reload} />);
  await flush();
  return store;
}

const windowCalls = (action?: string) => bridge.calls
  .filter((c) => c.command === "surface_window" && (action === undefined || c.args.action === action))
  .map((c) => c.args);
const button = (name: string) => view.host.querySelector<HTMLButtonElement>(`button[aria-label="${name}"], button[aria-label^="${name}: "]`)
  ?? [...view.host.querySelectorAll("button")].find((b) => b.textContent?.startsWith(name)) ?? null;
const click = async (name: string) => {
  const b = button(name);
  if (!b) throw new Error(`no button ${name}`);
  act(() => b.click());
  await flush();
};
const key = async (k: string) => {
  act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true })));
  await flush();
};
const statusLine = () => view.host.querySelector(".mini-error")!.textContent;
const select = () => view.host.querySelector<HTMLSelectElement>("select[aria-label='Mini visualizer look']")!;
const choose = async (value: string) => {
  const s = select();
  act(() => {
    s.value = value;
    s.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await flush();
};
const stored = () => JSON.parse(localStorage.getItem(MINI_KEY) ?? "null");

describe("live window", () => {
  test("asks the status and reports the draft flag, quoting the window's generation", async () => {
    await render();
    expect(windowCalls("status")).toEqual([{ action: "status", miniGeneration: "7" }]);
    expect(windowCalls("mini-draft")).toEqual([{ action: "mini-draft", enabled: false, miniGeneration: "7" }]);
    expect(view.host.querySelector(".mini-player")!.getAttribute("data-native-shape")).toBe("true");
  });

  test("unsaved preferences send mini-draft true and never acknowledge a checkpoint", async () => {
    await render();
    const restore = refuseWrites();
    await click("Switch to artwork and visualizer");
    restore();
    expect(windowCalls("mini-draft").at(-1)).toMatchObject({ enabled: true });
    expect(statusLine()).toBe("Device storage is unavailable. Changes apply for this session.");
    act(() => bridge.emit("surface-visible", false));
    await flush();
    act(() => bridge.emit("mini-checkpoint", "12"));
    await flush();
    expect(windowCalls("mini-saved")).toEqual([]);
  });

  test("while hidden and saved, only well-formed tickets are acknowledged", async () => {
    await render();
    act(() => bridge.emit("surface-visible", false));
    await flush();
    expect(view.host.querySelector(".mini-player")).toBeNull();
    for (const ticket of ["0", "01", "1".repeat(21), 12, "12"]) {
      act(() => bridge.emit("mini-checkpoint", ticket));
      await flush();
    }
    expect(windowCalls("mini-saved")).toEqual([{ action: "mini-saved", ticket: "12", miniGeneration: "7" }]);
    act(() => bridge.emit("surface-visible", true));
    await flush();
    expect(bridge.listenerCount("mini-checkpoint")).toBe(0);
  });

  test("a second Always on top click while the first runs does nothing; success stores the choice", async () => {
    let finish!: () => void;
    onWindow = (args) => (args.action === "pin" ? new Promise<null>((r) => { finish = () => r(null); }) : null);
    await render();
    await click("Mini player settings");
    await click("Always on top");
    expect(button("Always on top")!.getAttribute("aria-busy")).toBe("true");
    await click("Always on top");
    expect(windowCalls("pin")).toEqual([{ action: "pin", enabled: false, miniGeneration: "7" }]);
    finish();
    await flush();
    expect(button("Always on top")!.getAttribute("aria-pressed")).toBe("false");
    expect(stored().pinned).toBe(false);
  });

  test("a failed pin change shows its own text and keeps the shown state", async () => {
    onWindow = (args) => {
      if (args.action === "pin") throw "Mini player pin unavailable";
      return null;
    };
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await render();
    await click("Mini player settings");
    await click("Always on top");
    expect(statusLine()).toBe(PIN_FAILED);
    expect(button("Always on top")!.getAttribute("aria-pressed")).toBe("true");
    vi.mocked(console.warn).mockRestore();
  });

  test("the shell's shaded status shows the strip with its clock", async () => {
    status = { visible: true, shaded: true, pinned: true };
    await render();
    expect(view.host.querySelector(".mini-player")!.getAttribute("data-shaded")).toBe("true");
    expect(view.host.querySelector(".mini-clock")!.textContent).toBe("0:10 / 3:20");
    expect(view.host.querySelector(".mini-clock")!.getAttribute("aria-label")).toBe("Elapsed / duration");
    onWindow = () => null;
    await click("Expand mini player");
    expect(windowCalls("shade")).toEqual([{ action: "shade", enabled: false, miniGeneration: "7" }]);
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Collapse to now playing");
  });

  test("the strip's clock shows a seek still waiting for confirmation", async () => {
    status = { visible: true, shaded: true, pinned: true };
    const store = await render();
    const tracker = trackerFor(store);
    act(() => void tracker.start(trackKey(store.snapshot()), 95));
    expect(view.host.querySelector(".mini-clock")!.textContent).toBe("1:35 / 3:20");
  });

  test("transport keys follow the media's capabilities; a failed command shows its text", async () => {
    const store = fakeStore("live");
    store.set({ media: media({ canNext: false }) });
    store.onDispatch = (action) => {
      if (action.type === "playPause") throw "Spotify is not responding";
    };
    await render(store);
    expect(button("Next track")!.disabled).toBe(true);
    expect(button("Previous track")!.disabled).toBe(false);
    await click("Play playback");
    expect(store.actions).toEqual([{ type: "playPause" }]);
    expect(statusLine()).toBe("Spotify is not responding");
  });
});

describe("keyboard and options sheet", () => {
  test("Escape with the sheet open only closes it; Escape again dismisses the window", async () => {
    await render();
    await click("Mini player settings");
    expect(document.activeElement?.textContent).toContain("Always on top");
    expect(button("Next track")!.closest("[inert]")).not.toBeNull();
    expect(button("Close mini player")!.closest("[inert]")).not.toBeNull();
    expect(button("Mini player settings")!.closest("[inert]")).toBeNull();
    await key("Escape");
    expect(windowCalls("dismiss")).toEqual([]);
    expect(document.activeElement?.getAttribute("aria-label")).toBe("Mini player settings");
    act(() => vi.advanceTimersByTime(500));
    expect(view.host.querySelector(".mini-sheet")).toBeNull();
    await key("Escape");
    expect(windowCalls("dismiss")).toEqual([{ action: "dismiss", miniGeneration: "7" }]);
  });

  test("the settings toggle closes the sheet it opened", async () => {
    await render();
    await click("Mini player settings");
    expect(button("Mini player settings")!.getAttribute("aria-expanded")).toBe("true");
    await click("Mini player settings");
    act(() => vi.advanceTimersByTime(500));
    expect(view.host.querySelector(".mini-sheet")).toBeNull();
    expect(button("Next track")!.closest("[inert]")).toBeNull();
  });

  test("a preset sets meter -1 and leaves the skin's meter; a meter clears the preferences' meter", async () => {
    await render();
    await click("Mini player settings");
    expect(select().value).toBe("meter:0");
    expect([...select().querySelectorAll("optgroup option")].map((o) => o.textContent))
      .toEqual(["Album wave", "Frequency skyline", "Record halo"]);
    await choose("Signal");
    expect(stored()).toMatchObject({ meter: -1, preset: { name: "Signal", style: "mirrored" } });
    expect(localStorage.getItem("qrv2.deck.shared.modern")).toBeNull();
    expect(select().value).toBe("Signal");
    await choose("meter:1");
    expect(stored().meter).toBeUndefined();
    expect(stored().preset.name).toBe("Signal");
    expect(localStorage.getItem("qrv2.deck.shared.modern")).toBe("1");
    expect(select().value).toBe("meter:1");
  });

  test("Tab from the last control wraps to the first", async () => {
    await render();
    const controls = [...view.host.querySelectorAll<HTMLElement>("button:not(:disabled), input:not(:disabled)")];
    controls.at(-1)!.focus();
    await key("Tab");
    expect(document.activeElement).toBe(controls[0]);
  });
});

describe("preview", () => {
  test("closing marks the window closed; Open again reloads", async () => {
    await render(fakeStore("simulation"));
    expect(windowCalls()).toEqual([]);
    await click("Close mini player");
    expect(view.host.textContent).toContain("Mini player closed");
    await click("Open again");
    expect(reload).toHaveBeenCalledOnce();
  });

  test("Always on top flips the stored choice and the note mentions simulated audio", async () => {
    await render(fakeStore("simulation"));
    await click("Mini player settings");
    await click("Always on top");
    expect(stored().pinned).toBe(false);
    expect(view.host.querySelector(".mini-note")!.textContent)
      .toBe("Closing this window keeps the controller running. Preview uses simulated audio.");
  });
});

describe("deck face", () => {
  test.each<[string, boolean, number | undefined, number, ThemeId, number]>([
    ["deck off uses the look", false, 0, 2, "modern", -1],
    ["a chosen look wins over the skin's meter", true, -1, 2, "aero", -1],
    ["the skin's meter choice wins over the stored meter", true, 1, 2, "aero", 2],
    ["no skin choice: the stored meter", true, 1, -1, "modern", 1],
    ["no choice at all: the first meter", true, undefined, -1, "modern", 0],
    ["a stored meter past the skin's meters reads as the first", true, 2, -1, "xp", 0],
  ])("meter index: %s", (_name, deck, stored, choice, skin, expected) => {
    expect(meterIndexFor(deck, stored, choice, skin)).toBe(expected);
  });

  test.each<[boolean, ThemeId, number, string | null]>([
    [true, "modern", 0, null],
    [true, "y2k", 0, null],
    [true, "retro", 1, "stack"],
    [true, "retro", 0, "tape"],
    [true, "retro", -1, "tape"],
    [true, "xp", 0, "xp"],
    [false, "xp", 0, null],
  ])("device with the face %s on %s, meter %i: %s", (shown, skin, meter, expected) => {
    expect(deviceFor(shown, skin, meter)).toBe(expected);
  });

  test("on y2k the face is the disc jacket and the lens key flips and stores the finish's lens", async () => {
    localStorage.setItem("qrv2.skin.v1", "y2k");
    themeStore().refresh();
    await render();
    expect(view.host.querySelector(".mini-jacket")!.getAttribute("aria-label")).toBe("Song — Band");
    // The face is the workspace's disc player deck (its own chunk), drawn still.
    await act(async () => { await vi.dynamicImportSettled(); });
    const disc = view.host.querySelector(".mini-jacket .jewel-jacket")!;
    expect(disc.getAttribute("aria-hidden")).toBe("true");
    expect(disc.querySelector(".lcd-title")!.textContent).toBe("Song");
    expect(disc.querySelector("button, input")).toBeNull();
    expect(view.host.querySelector(".playback-timeline")).toBeNull();
    const lens = button("Mini amber lens")!;
    expect(lens.textContent).toBe("Ice");
    await click("Mini amber lens");
    expect(button("Mini amber lens")!.textContent).toBe("Amber");
    expect(JSON.parse(localStorage.getItem("qrv2.finish.v1.y2k")!).lens).toBe("amber");
  });
});

describe("plain layout", () => {
  const plain = (preset: string) => localStorage.setItem(MINI_KEY, JSON.stringify({
    visualizer: true, pinned: true, deck: false, meter: -1,
    preset: { name: preset, style: preset === "Classic pulse" ? "halo" : "spectrum", color: "#ffb878", intensity: 1, smoothing: 0.5, glow: 0.3 },
  }));

  test("the chrome shows while the pointer is inside and hides after the leave delay", async () => {
    plain("After hours");
    await render();
    const player = view.host.querySelector(".mini-player")!;
    expect(player.getAttribute("data-controls")).toBe("hidden");
    act(() => void player.dispatchEvent(new MouseEvent("pointerover", { bubbles: true })));
    expect(player.getAttribute("data-controls")).toBe("shown");
    act(() => void player.dispatchEvent(new MouseEvent("pointerout", { bubbles: true, relatedTarget: document.body })));
    act(() => vi.advanceTimersByTime(300));
    expect(player.getAttribute("data-controls")).toBe("shown");
    act(() => vi.advanceTimersByTime(100));
    expect(player.getAttribute("data-controls")).toBe("hidden");
  });

  test("the cover shows unless the look draws the artwork in its centre", async () => {
    plain("After hours");
    await render();
    expect(view.host.querySelector(".mini-cover img")!.getAttribute("alt")).toBe("Artwork for Disc");
    view.remount();
    plain("Classic pulse");
    await render();
    expect(view.host.querySelector(".mini-cover")).toBeNull();
    expect(view.host.querySelector(".mini-visual.mini-pulse img")).not.toBeNull();
  });

  test("a missing artwork falls back to the empty picture once", async () => {
    plain("After hours");
    const store = fakeStore("live");
    store.set({ artwork: "/artwork/tides.svg" });
    await render(store);
    const img = view.host.querySelector<HTMLImageElement>(".mini-cover img")!;
    expect(img.getAttribute("src")).toBe("/artwork/tides.svg");
    act(() => void img.dispatchEvent(new Event("error")));
    expect(img.getAttribute("src")).toBe("/artwork/empty.svg");
    act(() => void img.dispatchEvent(new Event("error")));
    expect(img.getAttribute("src")).toBe("/artwork/empty.svg");
    expect(img.hasAttribute("data-missing")).toBe(true);
  });
});

describe("outline for the shell", () => {
  test("the live player sends its box once and again when the strip changes it", async () => {
    const size = { w: 480, h: 390 };
    const ow = vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("mini-player") ? size.w : 0;
    });
    const oh = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
      return this.classList.contains("mini-player") ? size.h : 0;
    });
    await render();
    act(() => vi.advanceTimersByTime(50));
    await flush();
    const zero = [[0, 0], [0, 0], [0, 0], [0, 0]];
    expect(windowCalls("shape")).toEqual([{ action: "shape", shape: { width: 480, height: 390, radii: zero }, miniGeneration: "7" }]);
    size.h = 104;
    await click("Collapse to now playing");
    act(() => vi.advanceTimersByTime(50));
    await flush();
    expect(windowCalls("shape").map((a) => (a.shape as { height: number }).height)).toEqual([390, 104]);
    ow.mockRestore();
    oh.mockRestore();
  });
});

describe("accent and motion", () => {
  test("a custom theme accent on the default skin is made readable and followed across windows", async () => {
    localStorage.setItem("qrv2.theme.v3", JSON.stringify({ ...DEFAULT_APPEARANCE, source: "custom", accent: "#202a60" }));
    await render();
    const player = () => view.host.querySelector<HTMLElement>(".mini-player")!;
    expect(player().style.getPropertyValue("--compact-accent")).toBe(readableAccent("#202a60"));
    act(() => otherWindowWrites("qrv2.theme.v3", JSON.stringify({ ...DEFAULT_APPEARANCE, source: "custom", accent: "#ffd0a0" })));
    expect(player().style.getPropertyValue("--compact-accent")).toBe("#ffd0a0");
    act(() => otherWindowWrites("qrv2.theme.v3", null));
    expect(player().style.getPropertyValue("--compact-accent")).toBe("#c7c7c7");
  });

  test("with reduced motion the sheet closes at once and the chrome fades in no time", async () => {
    const reduced = fakeReducedMotion(true);
    try {
      await render();
      const player = view.host.querySelector<HTMLElement>(".mini-player")!;
      expect(player.getAttribute("data-motion")).toBe("off");
      expect(document.documentElement.getAttribute("data-motion")).toBe("off");
      expect(player.style.getPropertyValue("--controls-fade")).toBe("0ms");
      await click("Mini player settings");
      await key("Escape");
      expect(view.host.querySelector(".mini-sheet")).toBeNull();
    } finally {
      reduced.restore();
    }
  });
});
