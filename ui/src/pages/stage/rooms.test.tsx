import { act } from "react";
import { describe, expect, test, vi } from "vitest";
import { sceneById } from "../../common/stage";
import { renderHook } from "../../common/storage/testing";
import { Nature } from "./nature/NatureStage";
import type { StageProps } from "./props";
import { Signal } from "./signal/SignalStage";
import { useStation } from "./signal/station";
import { mountTestRoot } from "./testing";

const view = mountTestRoot();

const track = { title: "Tide", artist: "Shore", album: "Sea", artwork: "" };
const stage = (id: string, part: StageProps["part"], extra: Partial<StageProps> = {}): StageProps => ({
  scene: sceneById(id)!, part, track, index: 0, suspended: false, editing: false, clean: false, motion: false, accent: "#fff",
  intensity: 0.75, orientation: "wide", ...extra,
});

describe("stages in the listening scene", () => {
  test("choosing Clock tower in the scene leaves the workspace room on its own place", () => {
    localStorage.setItem("qrv2.ascii.place", JSON.stringify("Glasshouse"));
    view.render(<Nature {...stage("ascii", "detail")} />);
    const select = view.host.querySelector<HTMLSelectElement>("select[aria-label='ASCII environment']")!;
    expect(select.value).toBe("Glasshouse");
    act(() => {
      select.value = "Clock tower";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(localStorage.getItem("qrv2.scene.ascii.place")).toBe(JSON.stringify("Clock tower"));
    expect(localStorage.getItem("qrv2.ascii.place")).toBe(JSON.stringify("Glasshouse"));
    expect(view.host.querySelector(".shore")!.getAttribute("data-place")).toBe("Clock tower");
    expect(view.host.querySelectorAll(".resident")).toHaveLength(4);
  });

  test("the theatre set hides its selector and makes the shore inert while editing", () => {
    view.render(<Nature {...stage("ascii", "detail", { editing: true })} />);
    expect(view.host.querySelector("select")).toBeNull();
    expect(view.host.querySelector(".shore")!.hasAttribute("inert")).toBe(true);
  });

  // The shore's style sheet animates only on these marks: a stage without motion, or a suspended one, must never carry them.
  test.each<[string, Partial<StageProps>, boolean, { set: string; shore: string; live: string }]>([
    ["moving and playing", { motion: true }, true, { set: "true", shore: "true", live: "true" }],
    ["moving, paused", { motion: true }, false, { set: "true", shore: "true", live: "false" }],
    ["motion off", { motion: false }, true, { set: "false", shore: "false", live: "false" }],
    ["suspended", { motion: true, suspended: true }, true, { set: "false", shore: "false", live: "false" }],
  ])("theatre set %s: its motion and live marks", async (_name, extra, playing, marks) => {
    const { fakeStore } = await import("../../common/timeline/testing");
    const store = fakeStore("simulation");
    store.set({ playing });
    view.render(<Nature {...stage("ascii", "detail", { ...extra, store })} />);
    const set = view.host.querySelector(".theatre-set")!;
    const shore = view.host.querySelector(".shore")!;
    expect({ set: set.getAttribute("data-motion"), shore: shore.getAttribute("data-motion"), live: shore.getAttribute("data-live") })
      .toEqual(marks);
  });

  test("the terminal sky: 13 rows of 174 columns wide and 96 in portrait, and the rail", () => {
    view.render(<Nature {...stage("ascii", "environment")} />);
    const rows = view.host.querySelector(".sky-block")!.textContent!.split("\n");
    expect(rows).toHaveLength(13);
    expect(rows.every((r) => r.length === 174)).toBe(true);
    expect(view.host.querySelector(".sky-rail")!.textContent).toBe(`╞${"═╤══".repeat(68)}╡`);
    view.render(<Nature {...stage("ascii", "environment", { orientation: "portrait" })} />);
    expect(view.host.querySelector(".sky-block")!.textContent!.split("\n")[0]).toHaveLength(96);
  });

  test("Press plate on an empty tape does nothing; the station rack switches to the field only with a plate", () => {
    const onInstrument = vi.fn();
    view.render(<Signal {...stage("cyberpunk", "instrument", { index: 2, onInstrument })} />);
    expect(view.host.querySelector(".relay-rack")!.getAttribute("data-station")).toBe("2");
    const press = [...view.host.querySelectorAll("button")].find((b) => b.textContent === "Press plate")!;
    act(() => press.click());
    expect(onInstrument).not.toHaveBeenCalled();
  });

  test("with tape rows, Press plate captures the held or newest row and docks it on Overlay", () => {
    const { result } = renderHook(() => useStation({ gainK: 1, suspended: false, glide: false, inks: { accent: "#f00", second: "#0ff" } }));
    const row = Array.from({ length: 36 }, (_, i) => i / 36);
    act(() => void result.current.tape.push(row, 0));
    let ok = false;
    act(() => void (ok = result.current.pressPlate()));
    expect(ok).toBe(true);
    expect(result.current.desk.plate).toMatchObject({ dock: 1, offset: 0 });
    expect(result.current.desk.plate!.sample.bins).toEqual(row);
  });
});

describe("the relay room's bridge", () => {
  test("below 602 px it shows one station at a time behind the Instrument bay switch", async () => {
    const observers: (() => void)[] = [];
    const saved = globalThis.ResizeObserver;
    globalThis.ResizeObserver = class {
      constructor(private readonly cb: () => void) { observers.push(() => this.cb()); }
      observe() {}
      disconnect() {}
      unobserve() {}
    } as unknown as typeof ResizeObserver;
    const width = vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(560);
    const height = vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(500);
    try {
      const { CyberRoom } = await import("./signal/CyberRoom");
      view.render(<CyberRoom skin="cyberpunk" track={track} index={0} visible fullscreen={false} clean={false} suspended={false}
        scope={null} song={null} controls={<div className="deck-transport" />} jacket={null} />);
      act(() => { for (const o of observers) o(); });
      const bridge = view.host.querySelector<HTMLElement>(".cc-bridge")!;
      expect(bridge.dataset.compact).toBe("true");
      const bay = view.host.querySelector("[role='group'][aria-label='Instrument bay']")!;
      expect(bridge.querySelector(".cc-skyline")).toBeNull();
      act(() => [...bay.querySelectorAll("button")].find((b) => b.textContent === "Skyline")!.click());
      expect(bridge.querySelector(".cc-skyline")).not.toBeNull();
      expect(bridge.querySelector<HTMLElement>(".cc-field")!.hidden).toBe(true);
      width.mockReturnValue(900);
      act(() => { for (const o of observers) o(); });
      expect(bridge.dataset.compact).toBe("false");
      expect(bridge.querySelector(".cc-telegraph")).not.toBeNull();
    } finally {
      globalThis.ResizeObserver = saved;
      width.mockRestore();
      height.mockRestore();
    }
  });
});

describe("the relay room's field", () => {
  const pointer = (el: Element, type: string, x: number) => act(() => {
    el.dispatchEvent(Object.assign(new MouseEvent(type, { bubbles: true, clientX: x, clientY: 100, button: 0 }), { pointerId: 1 }));
  });
  test("a drag turns the field from where it started across re-renders; a window blur puts it back", async () => {
    const { CyberRoom } = await import("./signal/CyberRoom");
    view.render(<CyberRoom skin="cyberpunk" track={track} index={0} visible fullscreen={false} clean={false} suspended={false}
      scope={null} song={null} controls={null} jacket={null} />);
    const camera = view.host.querySelector(".cc-field .field-camera")!;
    const angles = () => view.host.querySelector(".cc-angles")!.textContent;
    pointer(camera, "pointerdown", 0);
    pointer(camera, "pointermove", 100);
    expect(angles()).toBe("63° / 0°");
    pointer(camera, "pointermove", 200);
    expect(angles()).toBe("126° / 0°");
    act(() => void window.dispatchEvent(new Event("blur")));
    expect(angles()).toBe("0° / 0°");
    pointer(camera, "pointerdown", 0);
    pointer(camera, "pointerup", 1);
    expect(camera.getAttribute("aria-pressed")).toBe("true");
  });
});

describe("the ASCII room's beat kaomoji", () => {
  test("a strong beat while playing pops the first face, and the next waits out the beat gap", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout", "performance", "requestAnimationFrame"] });
    try {
      const { fakeStore } = await import("../../common/timeline/testing");
      const { Tidepool } = await import("./nature/Tidepool");
      const store = fakeStore("simulation");
      store.set({ playing: true });
      // A kick on every 25th 33 ms frame, quiet between.
      store.frame = (now: number) => {
        const f = Math.floor(now / 33);
        const bands = new Array(36).fill(0.05).map((v, i) => (f % 25 === 24 && i < 10 ? 0.9 : v));
        return { source: "simulation", timestamp: f * 33, bands, waveform: [] };
      };
      view.render(<Tidepool skin="ascii" track={track} index={0} visible fullscreen={false} clean={false} suspended={false}
        scope={null} song={null} controls={null} jacket={null} store={store} />);
      const face = () => view.host.querySelector(".tide-kaomoji")!.textContent;
      expect(face()).toBe("");
      act(() => void vi.advanceTimersByTime(1100));
      expect(face()).toBe("(=^･ω･^=)");
      // The next kick comes 825 ms later, inside the 1950 ms gap of the default finish: same face.
      act(() => void vi.advanceTimersByTime(900));
      expect(face()).toBe("(=^･ω･^=)");
      act(() => void vi.advanceTimersByTime(2600));
      expect(face()).toBe("♪(๑ᴖ◡ᴖ๑)♪");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("the shore's loop", () => {
  test("each step shows the levels, the boat and the act's sprites, also of an act begun between two steps", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout", "performance", "requestAnimationFrame"] });
    try {
      const { Shore } = await import("./nature/Shore");
      const { fakeStore } = await import("../../common/timeline/testing");
      const store = fakeStore("simulation");
      store.frame = () => ({ source: "simulation", timestamp: 0, bands: new Array(36).fill(0.25), waveform: [] });
      const never = () => 0;
      const shore = (song: string) => <Shore playing place="Coast" song={song} motion store={store} random={never} />;
      const boat = () => view.host.querySelector<HTMLElement>("[aria-label='Call a whale from the boat']")!.style.left;
      const sprites = () => [...view.host.querySelectorAll<HTMLElement>(".wanderer")];
      view.render(shore("A"));
      act(() => void vi.advanceTimersByTime(1000));
      expect(sprites().map((s) => s.textContent), "the first idle act").toEqual([expect.stringMatching(/^=\^..\^=$/), "✦"]);
      expect(sprites().every((s) => s.style.left.endsWith("%") && s.style.top.endsWith("%"))).toBe(true);
      const shoals = [...view.host.querySelectorAll<HTMLElement>(".shoal")].map((s) => Number(s.style.opacity));
      expect(shoals.every((o) => o > 0.32), "levels from the bands").toBe(true);
      const halo = () => view.host.querySelector<HTMLElement>("[aria-label='Release the moon lanterns'] pre")!.style.textShadow;
      const left = boat();
      const glow = halo();
      expect(glow, "the moon's halo").toMatch(/^0 0 [\d.]+px rgba/);
      act(() => void vi.advanceTimersByTime(400));
      expect(boat(), "the boat drifts").not.toBe(left);
      expect(halo(), "the halo swells").not.toBe(glow);

      // The pounce is over and the next idle act is 2.2 s away: a new song calls the whale at once.
      act(() => void vi.advanceTimersByTime(5600));
      expect(sprites()).toHaveLength(0);
      view.render(shore("B"));
      act(() => void vi.advanceTimersByTime(200));
      expect(sprites().map((s) => s.textContent), "the whale's sprites").toEqual([expect.stringContaining(".-'''-."), "'"]);
    } finally {
      vi.useRealTimers();
    }
  });

  test("paused it rests once no act runs; the music, a click or the pointer wakes it", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout", "performance"] });
    try {
      const { Shore } = await import("./nature/Shore");
      const { fakeStore } = await import("../../common/timeline/testing");
      const store = fakeStore("simulation");
      const shore = (playing: boolean) => <Shore playing={playing} place="Coast" song="Tide" motion store={store} />;
      // The loop's interval, and a step waiting for its display frame.
      const ticks = () => vi.getTimerCount();
      view.render(shore(false));
      act(() => void vi.advanceTimersByTime(200));
      expect(ticks(), "paused and at rest").toBe(0);
      const halo = () => view.host.querySelector<HTMLElement>("[aria-label='Release the moon lanterns'] pre")!.style.textShadow;
      expect(halo(), "no halo while paused").toBe("");

      view.render(shore(true));
      act(() => void vi.advanceTimersByTime(1000));
      expect(ticks(), "playing").toBeGreaterThan(0);
      expect(view.host.querySelectorAll(".wanderer").length, "an idle act runs").toBeGreaterThan(0);

      // The act plays out after the music stops, then the shore comes to rest.
      view.render(shore(false));
      act(() => void vi.advanceTimersByTime(200));
      expect(ticks(), "finishing its act").toBeGreaterThan(0);
      act(() => void vi.advanceTimersByTime(30_000));
      expect(ticks(), "at rest again").toBe(0);
      expect(view.host.querySelectorAll(".wanderer")).toHaveLength(0);
      expect(halo(), "the halo goes out with the music").toBe("");

      act(() => view.host.querySelector<HTMLButtonElement>("[aria-label='Call a whale from the boat']")!.click());
      act(() => void vi.advanceTimersByTime(200));
      expect(view.host.querySelectorAll(".wanderer").length, "a click's act").toBeGreaterThan(0);
      act(() => void vi.advanceTimersByTime(30_000));
      expect(ticks(), "at rest after the click's act").toBe(0);

      act(() => view.host.querySelector(".shore")!.dispatchEvent(new MouseEvent("pointermove", { clientX: 1, clientY: 1 })));
      expect(ticks(), "woken by the pointer").toBeGreaterThan(0);
      act(() => void vi.advanceTimersByTime(200));
      expect(ticks(), "resting after one step").toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });
});
