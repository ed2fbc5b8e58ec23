import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { DEFAULT_EXPERIENCE, resetExperienceForTests, saveExperience, type ExperienceSettings } from "../storage/experience";
import { freshStorage, fakeReducedMotion, renderHook, setDocumentVisible } from "../storage/testing";
import { motionAllowed, syncMotionAttribute } from "./allowed";
import { animationGate } from "./gate";
import { TrackTransition, useTrackTransition } from "./track";
import { interfaceTransition, routeAnimation, skinKeyframes } from "./transition";
import { useVisualizerPresence } from "./presence";

const settings = (motion: Partial<ExperienceSettings["motion"]> = {}): ExperienceSettings => ({
  ...DEFAULT_EXPERIENCE, motion: { ...DEFAULT_EXPERIENCE.motion, ...motion },
});

type T = { title: string; artist: string; album: string; artwork?: string };
const A: T = { title: "A", artist: "x", album: "1", artwork: "/a.svg" };
const B: T = { title: "B", artist: "x", album: "1" };
const C: T = { title: "C", artist: "x", album: "1" };
const D: T = { title: "D", artist: "x", album: "1" };

let reduced: ReturnType<typeof fakeReducedMotion>;
beforeEach(() => {
  vi.useFakeTimers();
  freshStorage();
  resetExperienceForTests();
  reduced = fakeReducedMotion(false);
  setDocumentVisible(true);
  for (const n of [...document.documentElement.getAttributeNames()]) document.documentElement.removeAttribute(n);
});
afterEach(() => {
  reduced.restore();
  vi.useRealTimers();
});

describe("motion allowed", () => {
  it.each([
    [true, false, true],
    [false, false, false],
    [true, true, false],
  ])("enabled %s, reduced %s → %s", (enabled, isReduced, allowed) => {
    reduced.set(isReduced);
    expect(motionAllowed(settings({ enabled }))).toBe(allowed);
  });
});

describe("data-motion", () => {
  it("follows the setting and the system preference", () => {
    const root = document.documentElement;
    const stop = syncMotionAttribute(root);
    expect(root.getAttribute("data-motion")).toBe("on");
    reduced.set(true);
    expect(root.getAttribute("data-motion")).toBe("off");
    reduced.set(false);
    saveExperience(settings({ enabled: false }));
    expect(root.getAttribute("data-motion")).toBe("off");
    stop();
    saveExperience(settings({ enabled: true }));
    expect(root.getAttribute("data-motion")).toBe("off");
  });
});

describe("track transition", () => {
  it("goes out and in over two halves", () => {
    const t = new TrackTransition<T>(A);
    t.update(B, true, 300);
    expect(t.view()).toEqual({ track: A, phase: "out" });
    vi.advanceTimersByTime(300);
    expect(t.view()).toEqual({ track: B, phase: "in" });
    vi.advanceTimersByTime(300);
    expect(t.view()).toEqual({ track: B, phase: "idle" });
  });

  it("ends three changes inside one out half on the last track with a single in half", () => {
    const changed = vi.fn();
    const t = new TrackTransition<T>(A, changed);
    t.update(B, true, 300);
    vi.advanceTimersByTime(100);
    t.update(C, true, 300);
    vi.advanceTimersByTime(100);
    t.update(D, true, 300);
    vi.advanceTimersByTime(100);
    expect(t.view()).toEqual({ track: D, phase: "in" });
    vi.advanceTimersByTime(300);
    expect(t.view()).toEqual({ track: D, phase: "idle" });
    expect(changed).toHaveBeenCalledTimes(3);
  });

  it("redraws a changed artwork without a phase change", () => {
    const t = new TrackTransition<T>(A);
    const recovered = { ...A, artwork: "/b.svg" };
    t.update(recovered, true, 300);
    expect(t.view()).toEqual({ track: recovered, phase: "idle" });
  });

  it("returning to the current track while going out comes straight back in", () => {
    const t = new TrackTransition<T>(A);
    t.update(B, true, 300);
    vi.advanceTimersByTime(100);
    t.update({ ...A }, true, 300);
    expect(t.view().phase).toBe("in");
    vi.advanceTimersByTime(300);
    expect(t.view()).toEqual({ track: A, phase: "idle" });
  });

  it("draws at once when inactive", () => {
    const t = new TrackTransition<T>(A);
    t.update(B, true, 300);
    t.update(C, false, 300);
    expect(t.view()).toEqual({ track: C, phase: "idle" });
    vi.advanceTimersByTime(1000);
    expect(t.view()).toEqual({ track: C, phase: "idle" });
  });

  it("hook uses playerMotion's timing and turns off with reduced motion", () => {
    let track: T = A;
    const view = renderHook(() => useTrackTransition(track));
    expect(view.result.current).toMatchObject({ track: A, phase: "idle", style: "fade", duration: 600 });
    track = B;
    view.rerender();
    expect(view.result.current.phase).toBe("out");
    act(() => vi.advanceTimersByTime(300));
    expect(view.result.current).toMatchObject({ track: B, phase: "in" });
    act(() => reduced.set(true));
    track = A;
    view.rerender();
    expect(view.result.current).toMatchObject({ track: A, phase: "idle" });
    view.unmount();
  });
});

describe("visualizer presence", () => {
  it("mounts then shows on the next frame, hides then unmounts after the duration", () => {
    let on = false;
    const view = renderHook(() => useVisualizerPresence(on));
    on = true;
    view.rerender();
    expect(view.result.current).toEqual({ present: true, visible: false, duration: 360 });
    act(() => vi.advanceTimersByTime(20));
    expect(view.result.current.visible).toBe(true);
    on = false;
    view.rerender();
    expect(view.result.current).toMatchObject({ present: true, visible: false });
    act(() => vi.advanceTimersByTime(360));
    expect(view.result.current.present).toBe(false);
    view.unmount();
  });

  it("follows at once without motion", () => {
    saveExperience(settings({ enabled: false }));
    let on = false;
    const view = renderHook(() => useVisualizerPresence(on));
    on = true;
    view.rerender();
    expect(view.result.current).toEqual({ present: true, visible: true, duration: 0 });
    view.unmount();
  });
});

describe("route and skin animations", () => {
  it("caps the skin distance at 16", () => {
    expect(skinKeyframes("ascii", 30)!.frames[0].transform).toBe("translateX(16px)");
    expect(skinKeyframes("modern", 6)).toBeNull();
  });

  it.each([
    ["modern", "slide", "on", "translateY(6px)"],
    ["modern", "zoom", "on", "scale(0.985)"],
    ["retro", "slide", "on", "translateY(6px)"],
    ["retro", "slide", "off", "translateY(6px)"],
    ["retro", "fade", "on", "none"],
  ])("skin %s, style %s, fx %s", (skin, style, fx, transform) => {
    const root = document.documentElement;
    if (skin !== "modern") root.setAttribute("data-skin", skin);
    root.setAttribute("data-fx", fx);
    const a = routeAnimation(settings({ style: style as "slide", duration: 400 }), root);
    expect(a.frames[0].transform).toBe(transform);
    const usesSkin = skin !== "modern" && fx === "on" && style !== "fade";
    expect(a.duration).toBe(usesSkin ? 260 : 400);
    expect(a.easing).toBe(usesSkin ? "steps(4,end)" : "cubic-bezier(.2,.75,.2,1)");
  });
});

describe("interface transition", () => {
  it("applies a route change instantly with no animation when reduced motion is asked", async () => {
    reduced.set(true);
    const animate = vi.fn();
    const target = { animate } as unknown as Element;
    const apply = vi.fn();
    await interfaceTransition(apply, "route", { target: () => target });
    expect(apply).toHaveBeenCalledTimes(1);
    expect(animate).not.toHaveBeenCalled();
    expect(document.documentElement.hasAttribute("data-ui-transition")).toBe(false);
  });

  it("a second transition skips the first, still applies the first change, and keeps its own marks", async () => {
    const root = document.documentElement;
    const updates: (() => void)[] = [];
    const finishers: (() => void)[] = [];
    const skip = vi.fn();
    (document as unknown as { startViewTransition: unknown }).startViewTransition = (update: () => void) => {
      updates.push(update);
      let done!: () => void;
      const finished = new Promise<void>((r) => { done = r; });
      finishers.push(done);
      return { finished, skipTransition: skip };
    };
    try {
      const applied: string[] = [];
      const first = interfaceTransition(() => applied.push("first"));
      const second = interfaceTransition(() => applied.push("second"), "action");
      expect(skip).toHaveBeenCalledTimes(1);
      expect(applied).toEqual(["first"]);
      updates[0]();
      updates[1]();
      expect(applied).toEqual(["first", "second"]);
      finishers[0]();
      await first;
      expect(root.getAttribute("data-ui-transition")).toBe("action");
      finishers[1]();
      await second;
      expect(root.hasAttribute("data-ui-transition")).toBe(false);
    } finally {
      delete (document as unknown as { startViewTransition?: unknown }).startViewTransition;
    }
  });
});

describe("animation gate", () => {
  it("stops while hidden or reduced, reports the reduced reason, and restarts", () => {
    const stop = vi.fn();
    const start = vi.fn(() => stop);
    const onReduced = vi.fn();
    const dispose = animationGate(start, onReduced);
    expect(start).toHaveBeenCalledTimes(1);
    setDocumentVisible(false);
    expect(stop).toHaveBeenCalledTimes(1);
    expect(onReduced).not.toHaveBeenCalled();
    setDocumentVisible(true);
    expect(start).toHaveBeenCalledTimes(2);
    reduced.set(true);
    expect(stop).toHaveBeenCalledTimes(2);
    expect(onReduced).toHaveBeenCalledTimes(1);
    reduced.set(false);
    expect(start).toHaveBeenCalledTimes(3);
    dispose();
    expect(stop).toHaveBeenCalledTimes(3);
    setDocumentVisible(false);
    setDocumentVisible(true);
    expect(start).toHaveBeenCalledTimes(3);
  });
});
