import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPreviewStore } from "../../../common/controller";
import { freshStorage, refuseWrites } from "../../../common/storage/testing";
import { installFakeCanvas } from "../../../common/art/testing";
import { ThemeRoom } from "../dispatch";
import { Workstation, type WorkstationProps } from "./Workstation";
import { DEFAULT_ORDER, defaultLayout, desktopKey, type DesktopLayout } from "./xpPaper";
import { mountTestRoot } from "../../../common/testing/root";

const W = 1000;
const H = 600;
const store = createPreviewStore();
const track = { title: "Tides Over Glass", artist: "Mara Vell", album: "Low Harbour", artwork: "" };

beforeEach(() => {
  freshStorage();
  installFakeCanvas();
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("xp-desk") ? W : 0;
  });
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.classList.contains("xp-desk") ? H : 0;
  });
});
afterEach(() => {
  vi.restoreAllMocks();
});
const view = mountTestRoot();

function mount(props: Partial<WorkstationProps> = {}) {
  view.render(<Workstation track={track} visible fullscreen={false} clean={false} suspended={false} store={store} {...props} />);
}
const panes = () => [...view.host.querySelectorAll<HTMLElement>("[data-pane]")].map((p) => p.dataset.pane);
const button = (name: string) => {
  const b = [...view.host.querySelectorAll("button")].find((x) => (x.getAttribute("aria-label") ?? x.textContent?.trim()) === name);
  if (!b) throw new Error(`no button ${name}`);
  return b;
};
const click = (name: string) => act(() => button(name).click());
const stored = (mode = "home"): DesktopLayout => JSON.parse(localStorage.getItem(desktopKey(mode)) ?? "null");
const key = (el: Element, k: string, shift = false) => act(() => {
  el.dispatchEvent(new KeyboardEvent("keydown", { key: k, shiftKey: shift, bubbles: true, cancelable: true }));
});
const task = (name: string) => act(() => [...view.host.querySelectorAll<HTMLButtonElement>(".xp-task")].find((b) => b.textContent === name)!.click());
const tasks = () => [...view.host.querySelectorAll(".xp-task")].map((b) => `${b.textContent}${b.getAttribute("aria-pressed") === "true" ? "*" : ""}`);

describe("window manager", () => {
  it("starts with Now Playing and Wave Garden, Wave Garden in front", () => {
    mount();
    expect(panes().sort()).toEqual(["album", "scope"]);
    expect(view.host.querySelector("[data-active]")?.getAttribute("data-pane")).toBe("scope");
    expect(tasks()).toEqual(["Now Playing", "Wave Garden*"]);
    expect(view.host.querySelector(".xp-taskbar")?.getAttribute("aria-label")).toBe("Workspace");
  });

  it("Desktop hides every pane, Restore all brings back those not closed, closing all disables it", () => {
    mount();
    click("Desktop");
    expect(panes()).toEqual([]);
    click("Restore all");
    expect(panes().sort()).toEqual(["album", "scope"]);
    click("Close Wave Garden");
    expect(document.activeElement?.textContent?.trim()).toBe("Desktop");
    click("Close Now Playing");
    expect(button("Restore all").disabled).toBe(true);
    expect(tasks()).toEqual([]);
  });

  it("minimise hands focus to the taskbar button; pressing the front task minimises it, pressing another raises it", () => {
    mount();
    click("Minimize Now Playing");
    expect(panes()).toEqual(["scope"]);
    expect(document.activeElement?.textContent).toBe("Now Playing");
    task("Wave Garden");
    expect(panes()).toEqual([]);
    task("Now Playing");
    expect(panes()).toEqual(["album"]);
    expect(stored().front).toBe("album");
  });

  it("opening from a desktop icon raises a closed tool; opening the front tool focuses its grip", () => {
    mount();
    click("Open Pinwheel");
    expect(view.host.querySelector("[data-active]")?.getAttribute("data-pane")).toBe("game");
    expect(stored().game).toMatchObject({ hidden: false });
    expect(stored().game.closed).toBeUndefined();
    click("Open Pinwheel");
    expect(document.activeElement?.classList.contains("xp-grip")).toBe(true);
  });

  it("arrows on the grip move by 12 px, with Shift they resize; the corner handle resizes and announces xp-resized", () => {
    mount();
    const grip = view.host.querySelector("[data-pane='album'] .xp-grip")!;
    key(grip, "ArrowRight");
    expect(stored().album.x).toBeCloseTo(0.115 + 12 / W, 9);
    key(grip, "ArrowDown", true);
    expect(stored().album.h).toBeCloseTo(0.8 + 12 / H, 9);
    const heard = vi.fn();
    view.host.querySelector(".xp-desk")!.addEventListener("xp-resized", heard);
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => { cb(0); return 1; });
    key(view.host.querySelector("[aria-label='Resize Now Playing with arrow keys']")!, "ArrowLeft");
    expect(stored().album.w).toBeCloseTo(0.33 - 12 / W, 9);
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("maximise fills the desktop and offers Restore; double click on the grip toggles it back", () => {
    mount();
    click("Maximize Now Playing");
    const pane = view.host.querySelector<HTMLElement>("[data-pane='album']")!;
    expect([pane.style.left, pane.style.width, pane.style.height]).toEqual(["0%", "100%", "100%"]);
    expect(view.host.querySelector("[aria-label='Resize Now Playing with arrow keys']")).toBeNull();
    act(() => { view.host.querySelector("[data-pane='album'] .xp-grip")!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true })); });
    expect(button("Maximize Now Playing")).toBeTruthy();
  });

  it("a drag moves the pane by a transform and stores the clamped rectangle on release; Escape drops it", () => {
    mount();
    const grip = view.host.querySelector<HTMLElement>("[data-pane='album'] .xp-grip")!;
    const pane = view.host.querySelector<HTMLElement>("[data-pane='album']")!;
    const pointer = (type: string, x: number, y: number) => act(() => {
      grip.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, pointerId: 1, clientX: x, clientY: y }));
    });
    pointer("pointerdown", 100, 100);
    // Pressing raises the pane; the drag itself stores nothing until release.
    const raised = localStorage.getItem(desktopKey("home"));
    expect(stored().front).toBe("album");
    pointer("pointermove", 1100, 130);
    expect(pane.style.transform).toBe("translate(1000px, 30px)");
    expect(localStorage.getItem(desktopKey("home"))).toBe(raised);
    pointer("pointerup", 1100, 130);
    expect(pane.style.transform).toBe("");
    expect(stored().album.x).toBeCloseTo(1 - 0.33, 9);
    expect(stored().album.y).toBeCloseTo(0.09 + 30 / H, 9);
    const before = stored();
    pointer("pointerdown", 100, 100);
    pointer("pointermove", 50, 50);
    key(window as unknown as Element, "Escape");
    expect(pane.style.transform).toBe("");
    pointer("pointerup", 50, 50);
    expect(stored()).toEqual(before);
  });
});

describe("the desktop's inputs and storage", () => {
  it("a stored layout with eight ids in its order is refused and the defaults apply", () => {
    localStorage.setItem(desktopKey("home"), JSON.stringify({ ...defaultLayout(), album: { ...defaultLayout().album, hidden: true }, order: DEFAULT_ORDER.slice(1) }));
    mount();
    expect(panes().sort()).toEqual(["album", "scope"]);
  });

  it("each mode keeps its own layout", () => {
    mount({ fullscreen: true });
    click("Close Now Playing");
    expect(stored("full").album.closed).toBe(true);
    expect(localStorage.getItem(desktopKey("home"))).toBeNull();
  });

  it("without the scopes Wave Garden and Pulse Lab are left out", () => {
    mount({ visible: false });
    expect(panes()).toEqual(["album"]);
    expect(view.host.querySelector("[aria-label='Open Wave Garden']")).toBeNull();
    expect(tasks()).toEqual(["Now Playing*"]);
  });

  it("a pane entirely behind another is covered: inert, and its canvas is not drawn", () => {
    const l = defaultLayout();
    localStorage.setItem(desktopKey("home"), JSON.stringify({
      ...l, scope: { ...l.scope, x: 0.3, y: 0.3, w: 0.3, h: 0.3 }, album: { ...l.album, x: 0.2, y: 0.2, w: 0.6, h: 0.6 },
      order: [...DEFAULT_ORDER.filter((id) => id !== "album"), "album"], front: "album",
    }));
    mount();
    const scope = view.host.querySelector<HTMLElement>("[data-pane='scope']")!;
    expect(scope.hasAttribute("data-covered")).toBe(true);
    expect(scope.hasAttribute("inert")).toBe(true);
    expect(view.host.querySelector("[data-pane='album']")!.hasAttribute("data-covered")).toBe(false);
  });

  it("clean or suspended makes the whole desktop inert", () => {
    mount({ clean: true });
    expect(view.host.querySelector(".xp-room")!.hasAttribute("inert")).toBe(true);
    mount({ suspended: true });
    expect(view.host.querySelector(".xp-room")!.hasAttribute("inert")).toBe(true);
  });

  it("Dusk wallpaper toggles and is stored per mode; Reset layout stores the defaults", () => {
    mount();
    click("Dusk wallpaper");
    expect(view.host.querySelector(".xp-room")!.hasAttribute("data-dusk")).toBe(true);
    expect(localStorage.getItem("qrv2.desktop.dusk.home")).toBe("true");
    click("Open Tap Tempo");
    click("Reset layout");
    expect(stored()).toEqual(defaultLayout());
  });

  it("a write that storage refuses shows the session-only status", () => {
    refuseWrites();
    mount();
    click("Close Now Playing");
    expect(view.host.querySelector(".xp-status")?.textContent).toBe("Device storage is unavailable. Changes apply for this session.");
    expect(panes()).toEqual(["scope"]);
  });

  it("the session log keeps distinct songs seen playing, newest first, until cleared", async () => {
    await act(() => store.initialize());
    if (!store.snapshot().playing) await act(() => store.dispatch({ type: "playPause" }));
    mount();
    click("Open Session");
    mount({ track: { ...track, title: "Prism", artist: "Ada" } });
    mount();
    const log = () => [...view.host.querySelectorAll(".xp-log li")].map((li) => li.textContent);
    expect(log()).toEqual(["Tides Over Glass Mara Vell", "Prism Ada"]);
    click("Clear");
    expect(view.host.querySelector(".xp-session .xp-hint")?.textContent).toBe("Played songs appear here until you leave the desktop.");
  });
});

describe("the theme deck", () => {
  it("shows the desktop as the xp room", async () => {
    act(() => view.root.render(<ThemeRoom skin="xp" track={track} index={0} visible fullscreen={false} clean={false} suspended={false}
      scope={null} song={null} controls={<span className="deck-transport">Transport</span>} jacket={null} store={store}
      fallback={<p>plain deck</p>} />));
    await act(async () => {
      for (let k = 0; k < 400 && !view.host.querySelector(".xp-room"); k += 1) await new Promise((r) => setTimeout(r, 10));
    });
    expect(view.host.querySelector(".xp-room .xp-dock .deck-transport")?.textContent).toBe("Transport");
    expect(view.host.textContent).not.toContain("plain deck");
  });
});
