import { act, StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { fakeStore, type FakeStore } from "../../common/timeline/testing";
import { fakeReducedMotion, freshStorage } from "../../common/storage/testing";
import { resetExperienceForTests, saveExperience, DEFAULT_EXPERIENCE } from "../../common/storage/experience";
import { FullscreenPlayer, type FullscreenRequests } from "./FullscreenPlayer";
import { setPictureStore } from "../../common/mascot/MibbinImage";
import { DESTINATION_KEY, builtInLayout, resetLayoutStoreForTests } from "../../common/layouts";
import { mountTestRoot } from "../../common/testing/root";

let log: string[];
let onClose: () => void;

const flush = () => act(async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
});
const run = async (ms: number) => {
  for (let t = 0; t < ms; t += 10) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10);
    });
  }
  await flush();
};
const player = () => document.querySelector<HTMLElement>("[data-fullscreen-player]");
const button = (name: string) => document.querySelector<HTMLButtonElement>(`button[aria-label="${name}"]`);
const key = (target: Element, k: string, shift = false) =>
  act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { key: k, shiftKey: shift, bubbles: true, cancelable: true })));

const requests: FullscreenRequests = {
  set: async (on) => void log.push(`shell ${on ? "on" : "off"}`),
};

beforeEach(() => {
  vi.useFakeTimers();
  freshStorage();
  resetExperienceForTests();
  resetLayoutStoreForTests();
  log = [];
  onClose = () => void log.push("closed");
});

afterEach(() => {
  freshStorage();
  resetExperienceForTests();
  vi.useRealTimers();
});
const view = mountTestRoot();

async function open(store: FakeStore = fakeStore("live"), fullscreen: FullscreenRequests | null = requests) {
  view.render(<FullscreenPlayer store={store} fullscreen={fullscreen} onClose={() => onClose()} />);
  await flush();
  return store;
}

const withSettings = (patch: Partial<typeof DEFAULT_EXPERIENCE>) => saveExperience({ ...DEFAULT_EXPERIENCE, ...patch });

describe("full-screen player", () => {
  test("Escape in the layout picker closes only the picker; the next Escape restores the window and closes", async () => {
    await open();
    await run(1500);
    expect(player()!.dataset.stage).toBe("open");
    act(() => button("Player layouts: Listening print")!.click());
    const search = document.querySelector<HTMLInputElement>("input[aria-label='Search fullscreen layouts']")!;
    expect(document.activeElement).toBe(search);
    key(search, "Escape");
    expect(document.querySelector("[aria-label='Choose player layout']")).toBeNull();
    expect(document.activeElement).toBe(button("Player layouts: Listening print"));
    expect(log).toEqual(["shell on"]);
    key(document.activeElement!, "Escape");
    await run(1500);
    // The shell leaves full screen before the player goes.
    expect(log).toEqual(["shell on", "shell off", "closed"]);
  });

  test("a mount that React undoes and redoes still opens, closes once and gives focus back", async () => {
    const opener = document.createElement("button");
    document.body.append(opener);
    opener.focus();
    view.render(<StrictMode><FullscreenPlayer store={fakeStore("live")} fullscreen={requests} onClose={() => onClose()} /></StrictMode>);
    await run(1500);
    expect(player()!.dataset.stage).toBe("open");
    act(() => button("Close fullscreen player")!.click());
    await run(1500);
    expect(log).toEqual(["shell on", "shell off", "closed"]);
    view.render(<></>);
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  test("the workspace is told it is covered only while the player is open, not while it enters or leaves", async () => {
    const covering = (on: boolean) => void log.push(on ? "covered" : "uncovered");
    view.render(<FullscreenPlayer store={fakeStore("live")} fullscreen={requests} onClose={() => onClose()} onCovering={covering} />);
    await flush();
    expect(player()!.dataset.stage).not.toBe("open");
    expect(log).toEqual([]);
    await run(1500);
    expect(log).toEqual(["shell on", "covered"]);
    act(() => button("Close fullscreen player")!.click());
    // The workspace shows again before the exit starts to reveal it.
    expect(log).toEqual(["shell on", "covered", "uncovered"]);
    await run(1500);
    expect(log).toEqual(["shell on", "covered", "uncovered", "shell off", "closed"]);
  });

  test("closing during the cover closes at once without asking the shell", async () => {
    await open();
    act(() => button("Close fullscreen player")!.click());
    await run(500);
    expect(log).toEqual(["closed"]);
  });

  test("a room with several instruments offers the player visualizer; in a room destination the choice is stored", async () => {
    localStorage.setItem(DESTINATION_KEY, JSON.stringify({ kind: "room", id: "aero" }));
    await open();
    await run(1500);
    const select = document.querySelector<HTMLSelectElement>("select[aria-label='Player visualizer']")!;
    expect([...select.options].map((o) => o.textContent)).toEqual(["Tide pool", "Pearl chain", "Rain rings"]);
    act(() => {
      select.value = "2";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(JSON.parse(localStorage.getItem(DESTINATION_KEY)!)).toEqual({ kind: "room", id: "aero", instrument: 2 });
    expect(select.value).toBe("2");
  });

  test("a classic layout has no player visualizer select", async () => {
    localStorage.setItem(DESTINATION_KEY, JSON.stringify({ kind: "saved", name: "Cinema" }));
    await open();
    expect(document.querySelector("select[aria-label='Player visualizer']")).toBeNull();
  });

  test("a failed entry is shown and the player opens anyway", async () => {
    const failing: FullscreenRequests = { set: async () => undefined, playerEntry: async () => { throw new Error("Window busy"); } };
    await open(fakeStore("live"), failing);
    await run(1500);
    expect(player()!.dataset.stage).toBe("open");
    expect(document.querySelector(".fs-message")!.textContent).toBe("Could not enter fullscreen: Window busy");
  });

  test("with reduced motion there are no veils and no fade, and the player opens at once", async () => {
    const motion = fakeReducedMotion(true);
    try {
      await open();
      expect(document.querySelector("[data-entry-veil]")).toBeNull();
      await run(200);
      expect(player()!.dataset.stage).toBe("open");
      expect(document.querySelector("[data-entry-veil], [data-exit-cover]")).toBeNull();
      act(() => button("Hide player controls")!.click());
      // No fade: the transport is gone at once.
      expect(document.querySelector(".playback-strip")).toBeNull();
    } finally {
      motion.restore();
    }
  });

  test("in ambient mode the controls hide after the idle time and come back from the recovery button", async () => {
    // A classic layout: no room to wait for.
    localStorage.setItem(DESTINATION_KEY, JSON.stringify({ kind: "saved", name: "Gallery" }));
    withSettings({ fullscreen: { autoHide: true, idleSeconds: 3, fadeMs: 200 } });
    await open();
    while (player()!.dataset.stage !== "open") await run(10);
    await run(2950);
    expect(player()!.dataset.controls).toBe("shown");
    await run(60);
    expect(player()!.dataset.controls).toBe("hidden");
    expect(document.querySelector(".playback-strip")).not.toBeNull(); // still fading
    await run(200);
    expect(document.querySelector(".playback-strip")).toBeNull();
    const recovery = button("Show player controls")!;
    expect(recovery.getAttribute("aria-description")).toBe("Return to the player toolbar. Press Escape to exit fullscreen.");
    act(() => recovery.click());
    await run(50);
    expect(player()!.dataset.controls).toBe("shown");
    expect(document.activeElement?.closest(".fs-topbar")).not.toBeNull();
  });

  test("losing the window hides soon after; a held pointer keeps the controls up until released", async () => {
    // A classic layout: no room to wait for.
    localStorage.setItem(DESTINATION_KEY, JSON.stringify({ kind: "saved", name: "Gallery" }));
    withSettings({ fullscreen: { autoHide: true, idleSeconds: 3, leaveSeconds: 0.5, fadeMs: 0 } });
    await open();
    while (player()!.dataset.stage !== "open") await run(10);
    act(() => void window.dispatchEvent(new Event("blur")));
    await run(450);
    expect(player()!.dataset.controls).toBe("shown");
    await run(100);
    expect(player()!.dataset.controls).toBe("hidden");

    act(() => void document.querySelector(".player-scene")!.dispatchEvent(new MouseEvent("pointerdown", { bubbles: true })));
    expect(player()!.dataset.controls).toBe("shown");
    await run(5000);
    expect(player()!.dataset.controls).toBe("shown");
    act(() => void window.dispatchEvent(new MouseEvent("pointerup")));
    await run(510); // the next half-second check finds nothing held
    expect(player()!.dataset.controls).toBe("hidden");
  });

  test("interactive listening never hides the controls, and the bottom line says so", async () => {
    await open();
    await run(1500);
    expect(document.querySelector(".fs-bottom")!.textContent).toBe("Listening print / Neon current · Auto-hide after 5s · Esc to exit");
    act(() => button("Ambient listening")!.click());
    expect(button("Ambient listening")!.getAttribute("aria-pressed")).toBe("false");
    await run(8000);
    expect(player()!.dataset.controls).toBe("shown");
    expect(document.querySelector(".fs-bottom")!.textContent).toBe("Listening print / Neon current · Interactive · Esc to exit");
  });

  test("Tab wraps between the first and the last control", async () => {
    await open();
    await run(1500);
    const close = button("Close fullscreen player")!;
    close.focus();
    key(close, "Tab");
    const first = document.querySelector<HTMLInputElement>("input[aria-label='Seek playback']")!;
    expect(document.activeElement).toBe(first);
    key(first, "Tab", true);
    expect(document.activeElement).toBe(close);
  });

  test("choosing a layout stores the destination and redraws the scene", async () => {
    await open();
    await run(1500);
    act(() => button("Player layouts: Listening print")!.click());
    const cinema = [...document.querySelectorAll<HTMLButtonElement>("[data-layout-entry]")].find((b) => b.textContent?.startsWith("Cinema"))!;
    act(() => cinema.click());
    expect(JSON.parse(localStorage.getItem(DESTINATION_KEY)!)).toEqual({ kind: "saved", name: "Cinema" });
    // The departing room stays a moment before the new layout.
    expect(document.querySelector("[data-departing]")).not.toBeNull();
    await run(200);
    expect(document.querySelector(".player-scene")!.classList.contains("scene-cinema")).toBe(true);
    expect(document.querySelector(".scene-clock")).not.toBeNull();
  });

  test("a Visualizer Studio preview is shown as the draft until another layout is chosen", async () => {
    const preview = { ...builtInLayout("Cinema")!, name: "Night · Cinema" };
    view.render(<FullscreenPlayer store={fakeStore("live")} fullscreen={null} preview={preview} onClose={() => onClose()} />);
    await flush();
    await run(1500);
    const picker = document.querySelector<HTMLSelectElement>("select[aria-label='Listening environment']")!;
    expect(picker.selectedOptions[0].textContent).toBe("Visualizer Studio preview");
    expect(document.querySelector(".player-scene")!.classList.contains("scene-cinema")).toBe(true);
    expect(localStorage.getItem(DESTINATION_KEY)).toBeNull();
    act(() => button("Player layouts: Night · Cinema")!.click());
    const gallery = [...document.querySelectorAll<HTMLButtonElement>("[data-layout-entry]")].find((b) => b.textContent?.startsWith("Gallery"))!;
    act(() => gallery.click());
    expect(document.querySelector(".player-scene")!.classList.contains("scene-gallery")).toBe(true);
    expect(picker.selectedOptions[0].textContent).not.toBe("Visualizer Studio preview");
  });

  test("an unavailable destination falls back to the theme's room and says so", async () => {
    localStorage.setItem(DESTINATION_KEY, JSON.stringify({ kind: "saved", name: "Gone" }));
    await open();
    expect(document.querySelector(".fs-message")!.textContent).toBe("That layout is unavailable. Following your theme.");
    expect(document.querySelector(".fs-bottom")!.textContent).toMatch(/^Listening print/);
  });

  test("a failed transport action is shown as an alert; live keys follow what the media allows", async () => {
    const store = fakeStore("live");
    store.set({ media: { ...store.state.media!, canNext: false } });
    store.onDispatch = () => Promise.reject("Spotify did not answer.");
    await open(store);
    await run(1500);
    expect(button("Next track")!.disabled).toBe(true);
    act(() => button("Play playback")!.click());
    await flush();
    expect(document.querySelector(".transport-error")!.textContent).toBe("Spotify did not answer.");
    expect(store.actions).toEqual([{ type: "playPause" }]);
  });
});

describe("the full-screen brand", () => {
  test("shows the user's replacement picture, as the sidebar does", async () => {
    const picture = "data:image/png;base64,AAAA";
    const shown = { canRestore: true, source: picture };
    setPictureStore({
      state: () => shown, subscribe: () => () => undefined, read: async () => undefined,
      save: async () => "", broken: () => undefined,
    });
    try {
      await open();
      expect(document.querySelector(".fs-brand img")?.getAttribute("src")).toBe(picture);
    } finally {
      setPictureStore(null);
    }
  });
});
