import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPreviewStore } from "../controller";
import type { ControllerStore } from "../controller/types";
import { DEFAULT_PLAYER_LIGHTING, type PlayerLighting } from "../storage/experience";
import { LightEngine, backdropActive, backdropColours, lightingFor, waterLook } from "./lighting";
import { ReactiveBackdrop } from "./ReactiveBackdrop";
import { mountTestRoot } from "../testing/root";

const lit = (patch: Partial<PlayerLighting>): PlayerLighting => ({ ...DEFAULT_PLAYER_LIGHTING, ...patch });

describe("when the backdrop draws", () => {
  it.each([
    ["the home switch on", "home", lit({ home: true }), "inherit", false, true],
    ["the home switch off", "home", lit({ home: false }), "inherit", false, false],
    ["strength 0 even when switched on", "fullscreen", lit({ fullscreen: true, strength: 0 }), "inherit", false, false],
    ["a water atmosphere with the lighting off", "fullscreen", lit({ fullscreen: false }), "water", false, true],
    ["an atmosphere of off", "fullscreen", lit({ fullscreen: true }), "off", false, false],
    ["the mini player by its own switch", "mini", lit({ home: false, fullscreen: false }), "inherit", true, true],
  ] as const)("%s", (_name, surface, lighting, atmosphere, enabled, active) => {
    expect(backdropActive(surface, lighting, atmosphere, enabled)).toBe(active);
  });

  it("the mini player ignores the stored lighting and uses the defaults", () => {
    const stored = lit({ style: "edge", gain: 2, release: 100 });
    expect(lightingFor("mini", stored)).toMatchObject({ style: "wash", gain: 1.3, release: 600 });
    expect(lightingFor("home", stored).style).toBe("edge");
  });

  it("takes the artwork palette, or the accent and its two mixes", () => {
    expect(backdropColours(lit({ palette: "artwork" }), "#336699", ["#111111", "#222222", "#333333"])).toEqual(["#111111", "#222222", "#333333"]);
    const theme = backdropColours(lit({ palette: "theme" }), "#336699", ["#111111"]);
    expect(theme[0]).toBe("#336699");
    expect(theme[1]).not.toBe(theme[2]);
  });

  it("the water field is the water look at intensity 1.1 with the lighting's colour motion", () => {
    const look = waterLook(lit({ colorMotion: "timed", colorInterval: 9, colorFade: 0.05 }), "#336699", []);
    expect(look).toMatchObject({ style: "water", intensity: 1.1, color: "#336699", colorFlow: { source: "preset", mode: "timed", interval: 9, fade: 0.2 } });
  });

  it("lights swell with their bands and fall back with the release", () => {
    const engine = new LightEngine();
    const loud = [...new Array(18).fill(0.9), ...new Array(46).fill(0.05)];
    let s = engine.step(loud, 1, 0, 50, DEFAULT_PLAYER_LIGHTING, false, ["#111111", "#222222", "#333333"]);
    for (let t = 1; t < 10; t += 1) s = engine.step(loud, t + 1, t * 50, 50, DEFAULT_PLAYER_LIGHTING, false, ["#111111", "#222222", "#333333"]);
    expect(s.levels[0]).toBeGreaterThan(0.5);
    expect(s.levels[0]).toBeGreaterThan(s.levels[2]);
    const before = s.levels[0];
    s = engine.step(new Array(64).fill(0), 99, 600, 50, DEFAULT_PLAYER_LIGHTING, false, ["#111111"]);
    expect(s.levels[0]).toBeLessThan(before);
    expect(s.levels[0]).toBeGreaterThan(before * 0.8); // a 600 ms release, not a drop
  });
});

describe("the backdrop element", () => {
  // The preview store, with a loud steady signal.
  const store: ControllerStore = Object.assign(createPreviewStore(), {
    frame: (now: number) => ({ bands: new Array(64).fill(0.8), waveform: new Array(64).fill(0), timestamp: Math.floor(now / 30) }),
  });
  let asked = 0;
  beforeEach(() => {
    // The lights step on a timer; an animation frame asked for would only make the page render.
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
    asked = 0;
    vi.stubGlobal("requestAnimationFrame", () => { asked += 1; return 1; });
  });
  afterEach(() => { vi.useRealTimers(); vi.unstubAllGlobals(); });
  const view = mountTestRoot();
  const run = (ms: number) => act(() => { vi.advanceTimersByTime(ms); });

  it("reacts while running, showing the lights a few times a second, and rests at zero while suspended", async () => {
    await act(async () => view.root.render(<ReactiveBackdrop surface="mini" enabled accent="#336699" store={store} />));
    const el = view.host.querySelector<HTMLElement>(".reactive-backdrop.lighting-wash")!;
    expect(el.dataset.surface).toBe("mini");
    const writes = vi.spyOn(el.style, "setProperty");
    run(800);
    expect(el.dataset.reactive).toBe("true");
    expect(Number(el.dataset.energy)).toBeGreaterThan(0.1);
    // Ten showings a second at most (one more for each beat), of the five levels and three colours each.
    const showings = writes.mock.calls.filter(([name]) => name === "--light-low").length;
    expect(showings).toBeGreaterThanOrEqual(7);
    expect(showings).toBeLessThanOrEqual(9 + Number(el.dataset.beats));
    expect(asked).toBe(0);
    await act(async () => view.root.render(<ReactiveBackdrop surface="mini" enabled accent="#336699" store={store} suspended />));
    expect(el.dataset.reactive).toBe("false");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("with the music paused the lights fall back and then stop; playing again wakes them", async () => {
    const paused = createPreviewStore({ now: () => 0 });
    const quiet = Object.assign(paused, {
      frame: (now: number) => ({ bands: new Array(64).fill(paused.snapshot().playing ? 0.8 : 0), waveform: new Array(64).fill(0), timestamp: Math.floor(now / 30) }),
    });
    await act(async () => view.root.render(<ReactiveBackdrop surface="mini" enabled accent="#336699" store={quiet} />));
    const el = view.host.querySelector<HTMLElement>(".reactive-backdrop")!;
    run(800);
    expect(Number(el.dataset.energy)).toBeGreaterThan(0.1);
    await act(async () => { await paused.dispatch({ type: "playPause" }); });
    run(300);
    expect(vi.getTimerCount(), "still falling").toBe(1);
    run(8000);
    expect(el.dataset.energy).toBe("0.000");
    expect(vi.getTimerCount(), "at rest").toBe(0);
    await act(async () => { await paused.dispatch({ type: "playPause" }); });
    expect(vi.getTimerCount(), "woken").toBe(1);
    run(800);
    expect(Number(el.dataset.energy)).toBeGreaterThan(0.1);
    paused.dispose();
  });

  it("draws nothing when its switch is off", async () => {
    await act(async () => view.root.render(<ReactiveBackdrop surface="mini" enabled={false} accent="#336699" store={store} />));
    expect(view.host.querySelector(".reactive-backdrop")).toBeNull();
  });
});
