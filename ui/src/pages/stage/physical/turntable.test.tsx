import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeStore, type FakeStore } from "../../../common/timeline/testing";
import { mountTestRoot } from "../testing";
import { TapeJacket } from "./TapeJacket";
import { TapeRoomContext } from "./tapeRoom";
import { Turntable } from "./Turntable";

const view = mountTestRoot();
let store: FakeStore;

/** A store whose play/pause and seeks take effect at once, as a responsive Spotify would. */
function responsive(playing: boolean): FakeStore {
  const s = fakeStore("simulation");
  s.state = { ...s.state, playing };
  s.onDispatch = (a) => {
    if (a.type === "playPause") s.set({ playing: !s.state.playing });
    if (a.type === "seek") s.setPosition(a.seconds);
  };
  return s;
}

const arm = () => view.host.querySelector<SVGGElement>(".tonearm")!;
const hint = () => view.host.querySelector(".slip-hint")!.textContent;
// Then a display frame more: the console shows the position's follow in the next frame without a meter frame.
const settle = async (ms = 1000) => {
  await act(async () => { await vi.advanceTimersByTimeAsync(ms); });
  await act(async () => { await vi.advanceTimersByTimeAsync(20); });
};
const key = (k: string, extra: KeyboardEventInit = {}) =>
  act(() => { arm().dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, ...extra })); });
const pointer = (type: string, x: number, y: number, extra: PointerEventInit = {}) =>
  act(() => { arm().dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 3, button: 0, clientX: x, clientY: y, ...extra })); });

function draw(playing: boolean) {
  store = responsive(playing);
  view.render(<Turntable title="Song" artist="Band" artwork="" playing={playing} interactive store={store} />);
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("tonearm cue gesture", () => {
  it("Enter while playing lifts the needle: paused, nothing sought", async () => {
    draw(true);
    key("Enter");
    await settle();
    expect(store.actions).toEqual([{ type: "playPause" }]);
    expect(store.state.playing).toBe(false);
    expect(hint()).toBe("Held · 0:10");
  });

  it("arrow steps cue a new groove; Enter seeks there while paused, then plays", async () => {
    draw(false);
    key("ArrowRight");
    key("ArrowRight");
    key("ArrowRight", { shiftKey: true });
    expect(hint()).toBe("Cue 0:21 / 3:20");
    expect(arm().getAttribute("aria-valuetext")).toBe("Cue 0:21 / 3:20");
    key("Enter");
    await settle();
    expect(store.actions).toEqual([{ type: "seek", seconds: 21 }, { type: "playPause" }]);
    expect(store.state.playing).toBe(true);
    expect(hint()).toBe("0:21 / 3:20");
  });

  it("P parks: playback stays paused, the arm rests and the slip reads Parked", async () => {
    draw(true);
    key("p");
    await settle();
    expect(store.state.playing).toBe(false);
    expect(store.actions).toEqual([{ type: "playPause" }]);
    view.render(<Turntable title="Song" artist="Band" artwork="" playing={false} interactive store={store} />);
    expect(view.host.querySelector(".slip-status")!.textContent).toBe("Parked");
    expect(arm().style.transform).toBe("rotate(0deg)");
  });

  it("lowering refuses when the position moved more than a second since lifting", async () => {
    draw(false);
    key("ArrowRight");
    await settle(100);
    act(() => store.setPosition(30));
    key("Enter");
    await settle();
    expect(store.actions.some((a) => a.type === "seek")).toBe(false);
    expect(store.state.playing).toBe(false);
    expect(hint()).toBe("Check Spotify");
  });

  it("Escape cancels the cue: nothing is sought and playback stays as the lift left it", async () => {
    draw(true);
    key("End");
    await settle(200);
    key("Escape");
    await settle();
    expect(store.actions).toEqual([{ type: "playPause" }]);
    expect(hint()).toBe("Held · 0:10");
  });

  it("with Shift, 23 px left of the press cues 4 s ahead and the release seeks there", async () => {
    draw(false);
    pointer("pointerdown", 200, 100, { shiftKey: true });
    await settle(100);
    pointer("pointermove", 177, 101);
    expect(hint()).toBe("Cue 0:14 / 3:20");
    pointer("pointerup", 177, 101);
    await settle();
    expect(store.actions).toEqual([{ type: "seek", seconds: 14 }, { type: "playPause" }]);
  });

  it("dropping the arm back on the dashed groove resumes without seeking", async () => {
    draw(true);
    pointer("pointerdown", 200, 100);
    await settle(200);
    pointer("pointermove", 150, 160);
    expect(hint()).toMatch(/^Cue /);
    pointer("pointermove", 200.5, 100.5);
    expect(hint()).toBe("Resume · 0:10");
    pointer("pointerup", 200.5, 100.5);
    await settle();
    expect(store.actions).toEqual([{ type: "playPause" }, { type: "playPause" }]);
    expect(store.state.playing).toBe(true);
  });

  it("a Spotify that never pauses ends the lift with Check Spotify", async () => {
    draw(true);
    store.onDispatch = () => undefined;
    key("Enter");
    await settle(6000);
    expect(hint()).toBe("Check Spotify");
  });
});

describe("the arm's follow of the playing position", () => {
  /** The arm's styles from now on (each style replaced, as it was). */
  function styleWrites() {
    const writes: string[] = [];
    const keep = (records: MutationRecord[]) => { for (const r of records) writes.push(r.oldValue ?? ""); };
    const watch = new MutationObserver(keep);
    watch.observe(arm(), { attributes: true, attributeFilter: ["style"], attributeOldValue: true });
    return { writes, stop: () => { keep(watch.takeRecords()); watch.disconnect(); } };
  }

  beforeEach(() => {
    // The drawing at its natural size: a drawing unit is a pixel.
    vi.spyOn(SVGElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 368, 250));
  });
  afterEach(() => vi.restoreAllMocks());

  it("shows a new position in the next display frame, not in the task that brought it", async () => {
    draw(true);
    await settle();
    const before = hint();
    act(() => store.setPosition(40));
    expect(hint()).toBe(before);
    await settle(0);
    expect(hint()).toBe("0:40 / 3:20");
  });

  it.each([
    // A second of a 200 s song moves the stylus a fraction of a pixel: no transition to repaint the arm for.
    ["a second's follow is made at once", 11, true],
    ["a seek's swing eases", 120, false],
  ])("%s", async (_, seconds, still) => {
    draw(true);
    await settle();
    const { writes, stop } = styleWrites();
    act(() => store.setPosition(seconds));
    await settle(0);
    stop();
    expect(writes.some((w) => /transition:\s*none/.test(w))).toBe(still);
    expect(arm().style.transition).toBe("");
  });
});

describe("the record's spin", () => {
  /** A stand-in for the rotor's CSS spin: the engine's animation object, as far as the console uses it. */
  const spinAnimation = (time = 0) => ({
    playState: "running" as AnimationPlayState,
    currentTime: time as number | null,
    playbackRate: 1,
    effect: { getComputedTiming: () => ({ duration: 1800 }) },
    pause() { this.playState = "paused"; },
    play() { this.playState = "running"; },
  });
  let spin: ReturnType<typeof spinAnimation> | null;
  const rotor = () => view.host.querySelector<HTMLElement>(".record-hand .record-rotor")!;

  beforeEach(() => {
    spin = spinAnimation();
    Object.defineProperty(HTMLElement.prototype, "getAnimations", {
      configurable: true,
      value(this: HTMLElement) { return this.classList.contains("record-rotor") && spin ? [spin] : []; },
    });
    // No pictures of the steps here: the live record shows.
    Object.defineProperty(HTMLImageElement.prototype, "decode", { configurable: true, value: () => Promise.reject(new Error("not here")) });
  });
  afterEach(() => {
    delete (HTMLElement.prototype as Partial<HTMLElement>).getAnimations;
    delete (HTMLImageElement.prototype as Partial<HTMLImageElement>).decode;
  });

  it("drives the animation that motion turned back on brings", async () => {
    draw(true);
    await settle();
    const first = spin!;
    // The console holds the spin and moves it on itself.
    expect(first.playState).toBe("paused");
    expect(first.currentTime).toBeGreaterThan(900);
    // Motion off takes the animation away; back on, the engine starts a new one from the unturned record.
    first.playState = "idle";
    spin = null;
    await settle(200);
    spin = spinAnimation();
    act(() => { rotor().dispatchEvent(new Event("animationstart", { bubbles: true })); });
    await settle(1000);
    expect(spin.playState).toBe("paused");
    expect(spin.currentTime).toBeGreaterThan(900);
    expect(spin.currentTime).toBeLessThan(1100);
    expect(view.host.querySelector(".record-console")!.hasAttribute("data-eased")).toBe(true);
  });

  it("is driven once motion comes on when the console was drawn without it", async () => {
    spin = null;
    draw(true);
    await settle();
    expect(view.host.querySelector(".record-console")!.hasAttribute("data-eased")).toBe(false);
    spin = spinAnimation();
    act(() => { rotor().dispatchEvent(new Event("animationstart", { bubbles: true })); });
    await settle(1000);
    expect(view.host.querySelector(".record-console")!.hasAttribute("data-eased")).toBe(true);
    expect(spin.playState).toBe("paused");
    expect(spin.currentTime).toBeGreaterThan(900);
  });
});

describe("needle drop", () => {
  const stylus = () => view.host.querySelector(".arm-stylus")!;
  const cases: [string, boolean, string[], boolean][] = [
    ["a cue lowered on a new groove lands the stylus", false, ["ArrowRight", "Enter"], true],
    ["a resume from paused lands the stylus", false, ["Enter"], true],
    ["a lift while playing leaves it up", true, ["Enter"], false],
    ["a park leaves it up", true, ["p"], false],
  ];
  it.each(cases)("%s", async (_, playing, keys, lands) => {
    draw(playing);
    const before = stylus();
    expect(before.hasAttribute("data-drop")).toBe(false);
    for (const k of keys) key(k);
    await settle();
    // A fresh element: its landing animation starts over.
    expect(stylus().hasAttribute("data-drop")).toBe(lands);
    expect(stylus() !== before).toBe(lands);
  });
});

describe("cassette jacket", () => {
  it("draws nothing outside the retro skin", () => {
    view.render(<TapeJacket id="y2k" title="T" artist="A" album="B" artwork="" playing={false} progress={0} />);
    expect(view.host.innerHTML).toBe("");
  });

  it("at the start the left reel is full and the right empty; the outgoing cassette is shown first during a swap", () => {
    view.render(<TapeJacket id="retro" title="" artist="" album="" artwork="" playing progress={0} />);
    const r = [...view.host.querySelectorAll(".rf-tape")].map((c) => Number(c.getAttribute("r")));
    expect(r).toEqual([45, 19]);
    expect(view.host.querySelector(".rf-title")!.textContent).toBe("Waiting for Spotify");
    expect(view.host.querySelector(".rf-position")!.textContent).toBe("POSITION 0%");
    view.render(
      <TapeRoomContext.Provider value={{ tint: "#336699", pack: 0.5, preview: 0.7,
        outgoing: { tint: null, title: "Old", artist: "Was", album: "Gone", artwork: "", position: 0.25 }, swapping: true }}>
        <TapeJacket id="retro" title="New" artist="Is" album="Here" artwork="" playing progress={0.1} />
      </TapeRoomContext.Provider>,
    );
    expect(view.host.querySelector(".rf-title")!.textContent).toBe("Old");
    expect(view.host.querySelector(".rf-position")!.textContent).toBe("POSITION 25%");
    expect(view.host.querySelector(".rf-status")!.textContent).toBe("STOPSTEREO");
  });

  it("prefers the wind pack over the preview and the progress; no duration shows a dash", () => {
    view.render(
      <TapeRoomContext.Provider value={{ tint: null, pack: 0.5, preview: 0.7, outgoing: null, swapping: false }}>
        <TapeJacket id="retro" title="New" artist="" album="" artwork="" playing progress={0.1} />
      </TapeRoomContext.Provider>,
    );
    expect(view.host.querySelector(".rf-position")!.textContent).toBe("POSITION 50%");
    view.render(<TapeJacket id="retro" title="New" artist="" album="" artwork="" playing progress={null} />);
    expect(view.host.querySelector(".rf-position")!.textContent).toBe("POSITION —");
  });
});
