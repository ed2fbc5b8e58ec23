import { afterEach, describe, expect, it, vi } from "vitest";
import { stepMoon } from "./moonSteps";

let covered = false;
vi.mock("../scenery", () => ({ underCover: () => covered }));

describe("the wall's moon", () => {
  afterEach(() => { vi.useRealTimers(); covered = false; });

  it("steps while it shows, skips its steps under a cover and catches up, and waits while paused", () => {
    vi.useFakeTimers();
    const moon = document.createElement("div");
    const animation = {
      currentTime: 0 as number | null, playState: "running",
      effect: { getComputedTiming: () => ({ duration: 26000, iterations: Infinity }) },
      pause: vi.fn(() => { animation.playState = "paused"; }), play: vi.fn(),
    };
    moon.getAnimations = () => [animation as unknown as Animation];
    const planet = document.createElement("div");
    const wall = document.createElement("div");
    let paused = false;
    const stop = stepMoon(moon, planet, wall, () => paused);
    expect(animation.pause).toHaveBeenCalled();

    vi.advanceTimersByTime(1000);
    expect(animation.currentTime).toBeGreaterThan(900);

    // A step asked for before lands in its display frame; then the moon holds still for two seconds.
    const holds = () => {
      vi.advanceTimersByTime(100);
      const at = animation.currentTime;
      vi.advanceTimersByTime(2000);
      expect(animation.currentTime).toBe(at);
    };
    covered = true;
    holds();
    covered = false;
    vi.advanceTimersByTime(200);
    expect(animation.currentTime).toBeGreaterThan(3000);
    paused = true;
    holds();

    stop();
    expect(animation.play).toHaveBeenCalled();
  });
});
