import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { defaultState } from "../../common/controller/live";
import type { ControllerAction, ControllerState, ControllerStore, Media } from "../../common/controller/types";
import { fakeReducedMotion, freshStorage, otherWindowWrites } from "../../common/storage/testing";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import { CHOICES_KEY, DEFAULT_CHOICES, refresh as refreshChoices, resetChoicesState } from "../../shell/choices";
import type { SurfaceDeps } from "../../common/media";
import { TrayPanel } from "../TrayPanel";
import { setPictureStore } from "../../common/mascot/MibbinImage";
import { INITIAL_PICTURE, type PictureStore } from "../../common/mascot/picture";
import { mountTestRoot } from "../../common/testing/root";

const media = (over: Partial<Media> = {}): Media => ({
  title: "Harbour Lights", artist: "Ada Moss", album: "Night Ferry", durationSeconds: 200, positionSeconds: 20,
  connected: true, mediaAvailable: true, canPlayPause: true, canNext: true, canPrevious: true, canSeek: true,
  errorMessage: "", ...over,
});

function fakeStore(mode: ControllerStore["mode"], initial: Partial<ControllerState> = {}) {
  let state: ControllerState = { ...defaultState(), ...initial };
  const listeners = new Set<() => void>();
  const dispatched: ControllerAction[] = [];
  let failWith: string | null = null;
  const store: ControllerStore & { set(p: Partial<ControllerState>): void; dispatched: ControllerAction[]; fail(t: string | null): void } = {
    mode,
    dispatched,
    snapshot: () => state,
    subscribe: (l) => { listeners.add(l); return () => void listeners.delete(l); },
    initialize: async () => undefined,
    frame: () => ({ source: "spotify", timestamp: 0, bands: [], waveform: [] }),
    async dispatch(action) {
      dispatched.push(action);
      if (failWith) throw failWith;
    },
    set(p) {
      state = { ...state, ...p };
      for (const l of [...listeners]) l();
    },
    fail: (t) => { failWith = t; },
  };
  return store;
}

const quietPictures: PictureStore = {
  state: () => INITIAL_PICTURE,
  subscribe: () => () => undefined,
  read: async () => undefined,
  save: async () => "",
  broken: () => undefined,
};

const flush = async () => { for (let i = 0; i < 10; i += 1) await Promise.resolve(); };

let bridge: ScriptedBridge;
let deps: Partial<SurfaceDeps>;

beforeEach(() => {
  freshStorage();
  resetChoicesState();
  setPictureStore(quietPictures);
  bridge = scriptedBridge("tray");
  deps = { bridge, surfaceWindow: (args) => bridge.invoke("surface_window", args) };
});

afterEach(() => {
  setPictureStore(null);
  document.documentElement.removeAttribute("data-motion");
  vi.restoreAllMocks();
});
const view = mountTestRoot();

const mount = async (props: Parameters<typeof TrayPanel>[0]) => {
  await act(async () => view.root.render(<TrayPanel {...props} />));
  await act(flush);
};
// The accessible name as a reader hears it: the label, else the texts of the parts.
function nameOf(el: HTMLElement): string {
  const label = el.getAttribute("aria-label");
  if (label !== null) return label;
  const parts: string[] = [];
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  while (walker.nextNode()) parts.push(walker.currentNode.textContent ?? "");
  return parts.join(" ").replace(/\s+/g, " ").trim();
}
const byName = (name: string) => {
  const found = [...view.host.querySelectorAll<HTMLElement>("button, input")].find((el) => nameOf(el) === name);
  if (!found) throw new Error(`no control named ${name}`);
  return found as HTMLButtonElement;
};
const click = async (name: string) => act(async () => { byName(name).click(); await flush(); });
const text = () => view.host.textContent ?? "";
const windowCalls = () => bridge.calls.filter((c) => c.command === "surface_window").map((c) => c.args);
const key = async (target: Element, k: string, shiftKey = false) =>
  act(async () => { target.dispatchEvent(new KeyboardEvent("keydown", { key: k, shiftKey, bubbles: true })); await flush(); });

function liveShown(state: Partial<ControllerState> = {}) {
  bridge.handle("surface_window", (args) => (args.action === "status" ? { visible: true, shaded: false } : null));
  return fakeStore("live", { connection: "ready", available: true, volume: 40, media: media(), ...state });
}

describe("controls and what they send", () => {
  it.each([
    ["Previous track", { type: "previous" }],
    ["Play playback", { type: "playPause" }],
    ["Next track", { type: "next" }],
    ["Preset 2 50%", { type: "preset", index: 1 }],
    ["Preset 4 100%", { type: "preset", index: 3 }],
    ["Cycle volume Next: 10%", { type: "cycle" }],
    ["Mute Spotify", { type: "action", action: "mute" }],
  ])("%s", async (name, action) => {
    const store = fakeStore("simulation");
    await mount({ store, deps });
    await click(name);
    expect(store.dispatched).toEqual([action]);
  });

  it("reads the state: pause while playing, the next cycle step, restore at volume 0, the track", async () => {
    const store = liveShown({ playing: true, volume: 0, cycleIndex: 3, cycleLevels: [5, 15, 35, 65] });
    await mount({ store, deps });
    expect(byName("Pause playback")).toBeTruthy();
    expect(byName("Cycle volume Next: 5%")).toBeTruthy();
    expect(byName("Restore audio")).toBeTruthy();
    expect(text()).toContain("Harbour Lights");
    expect(text()).toContain("Ada Moss");
    expect(view.host.querySelector("input[aria-label='Tray Spotify volume']")).not.toBeNull();
    expect(text()).toContain("Controller connected");
    act(() => store.set({ connection: "disconnected" }));
    expect(text()).toContain("Connecting…");
    expect(text()).not.toContain("Controller connected");
  });

  it("a preview says so and names its slider for the demo", async () => {
    await mount({ store: fakeStore("simulation"), deps });
    expect(text()).toContain("Preview · simulated audio");
    expect(view.host.querySelector("input[aria-label='Tray demo volume']")).not.toBeNull();
  });

  it("a failing command shows its text in the alert line, and a later success clears it", async () => {
    const store = liveShown();
    const scrolled = vi.fn();
    const previous = Element.prototype.scrollIntoView;
    Element.prototype.scrollIntoView = scrolled;
    onTestFinished(() => { Element.prototype.scrollIntoView = previous; });
    await mount({ store, deps });
    store.fail("Backend command timed out. Check playback before repeating the action.");
    await click("Next track");
    expect(view.host.querySelector("[role=alert]")?.textContent).toBe("Backend command timed out. Check playback before repeating the action.");
    expect(scrolled.mock.contexts).toEqual([view.host.querySelector(".tray-error")]);
    store.fail(null);
    await click("Next track");
    expect(view.host.querySelector(".tray-error")).toBeNull();
  });
});

it("artwork that fails falls back to the empty picture once, then to a plain tile", async () => {
  await mount({ store: liveShown({ artwork: "data:image/png;base64,AAAA" }), deps });
  const art = () => view.host.querySelector(".tray-artwork")!;
  expect(art().getAttribute("src")).toBe("data:image/png;base64,AAAA");
  act(() => void art().dispatchEvent(new Event("error")));
  expect(art().getAttribute("src")).toBe("/artwork/empty.svg");
  act(() => void art().dispatchEvent(new Event("error")));
  expect(art().tagName).toBe("SPAN");
  expect(art().getAttribute("aria-label")).toBe("Album artwork");
});

describe("enabling in live mode", () => {
  const disabled = () => ["Previous track", "Play playback", "Next track", "Preset 1 2%", "Cycle volume Next: 10%", "Mute Spotify"]
    .filter((n) => byName(n).disabled);

  it.each([
    ["everything ready", {}, []],
    ["a connecting service", { connection: "connecting" as const },
      ["Previous track", "Play playback", "Next track", "Preset 1 2%", "Cycle volume Next: 10%", "Mute Spotify"]],
    ["media that cannot go back or forward", { media: media({ canPrevious: false, canNext: false }) }, ["Previous track", "Next track"]],
    ["no media", { media: undefined }, ["Previous track", "Play playback", "Next track"]],
    ["no volume", { volume: null }, ["Preset 1 2%", "Cycle volume Next: 10%", "Mute Spotify"]],
    ["Spotify not available", { available: false }, ["Preset 1 2%", "Cycle volume Next: 10%", "Mute Spotify"]],
  ])("%s", async (_name, state, expected) => {
    await mount({ store: liveShown(state), deps });
    expect(disabled()).toEqual(expected);
  });
});

describe("window actions", () => {
  it.each([
    ["Close quick controls", "dismiss"],
    ["Open app", "open"],
    ["Open controller settings", "settings"],
    ["Quit", "quit"],
    ["Open mini player A small window for the music.", "mini"],
  ])("%s sends %s", async (name, action) => {
    await mount({ store: liveShown(), deps });
    await click(name);
    expect(windowCalls().at(-1)).toEqual({ action });
  });

  it("a refused window action shows the shell's text", async () => {
    bridge.handle("surface_window", (args) => {
      if (args.action === "status") return { visible: true, shaded: false };
      throw "Plinkard is closing";
    });
    await mount({ store: fakeStore("live", { connection: "ready" }), deps });
    await click("Open mini player A small window for the music.");
    expect(view.host.querySelector("[role=alert]")?.textContent).toBe("Plinkard is closing");
  });

  it("draws nothing live until the shell says the window is shown, and nothing while hidden", async () => {
    let visible = false;
    bridge.handle("surface_window", () => ({ visible, shaded: false }));
    await mount({ store: fakeStore("live"), deps });
    expect(view.host.innerHTML).toBe("");
    visible = true;
    await act(async () => { bridge.emit("surface-visible", true); await flush(); });
    expect(view.host.querySelector(".tray-panel")).not.toBeNull();
    await act(async () => { bridge.emit("surface-visible", false); await flush(); });
    expect(view.host.innerHTML).toBe("");
  });

  it("a dismissed preview offers to open again, which reloads", async () => {
    const reload = vi.fn();
    await mount({ store: fakeStore("simulation"), deps, reload });
    await click("Close quick controls");
    expect(text()).toContain("Quick controls closed");
    await click("Open again");
    expect(reload).toHaveBeenCalledOnce();
  });

  it("a preview opens the mini player page in its own window, or says the pop-up was blocked", async () => {
    const open = vi.spyOn(window, "open").mockReturnValueOnce({} as Window).mockReturnValueOnce(null);
    await mount({ store: fakeStore("simulation"), deps: { bridge: scriptedBridge(null) } });
    await click("Open mini player A small window for the music.");
    expect(open).toHaveBeenCalledWith("/?surface=mini", "spotify-mini-preview");
    expect(view.host.querySelector(".tray-error")).toBeNull();
    await click("Open mini player A small window for the music.");
    expect(view.host.querySelector("[role=alert]")?.textContent).toBe("Preview window blocked. Allow pop-ups for this preview.");
  });
});

describe("the mini link and the keyboard", () => {
  const miniOff = () => act(() => {
    localStorage.setItem(CHOICES_KEY, JSON.stringify({ ...DEFAULT_CHOICES, mini: false }));
    refreshChoices();
  });

  it("is absent with the mini capability off; turning it off while focused moves focus on", async () => {
    await mount({ store: fakeStore("simulation"), deps });
    const link = byName("Open mini player A small window for the music.");
    link.focus();
    miniOff();
    expect(view.host.querySelector(".tray-mini")).toBeNull();
    expect(document.activeElement).toBe(byName("Open app"));
  });

  it("Tab and Shift+Tab wrap around the enabled controls; Escape dismisses even with nothing focused", async () => {
    await mount({ store: liveShown({ media: media({ canPrevious: false }) }), deps });
    const quit = byName("Quit");
    quit.focus();
    await key(quit, "Tab");
    expect(document.activeElement).toBe(byName("Close quick controls"));
    await key(document.activeElement!, "Tab", true);
    expect(document.activeElement).toBe(quit);
    quit.blur();
    await key(document.body, "Escape");
    expect(windowCalls().at(-1)).toEqual({ action: "dismiss" });
  });
});

describe("motion while drawn", () => {
  it("follows the stored motion flag and the reduced-motion preference", async () => {
    const reduced = fakeReducedMotion(false);
    try {
      localStorage.setItem("qrv2.experience.v7", JSON.stringify({ motion: { enabled: false } }));
      await mount({ store: fakeStore("simulation"), deps });
      const motion = () => document.documentElement.getAttribute("data-motion");
      expect(motion()).toBe("off");
      act(() => otherWindowWrites("qrv2.experience.v7", JSON.stringify({ motion: { enabled: true } })));
      expect(motion()).toBe("on");
      act(() => otherWindowWrites("qrv2.experience.v7", "not json"));
      expect(motion()).toBe("on");
      act(() => reduced.set(true));
      expect(motion()).toBe("off");
    } finally {
      reduced.restore();
    }
  });
});
