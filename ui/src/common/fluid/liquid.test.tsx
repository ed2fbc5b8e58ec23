import { act } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { blob, flow, settled, START } from "./liquid";
import { LiquidCurrent } from "./LiquidCurrent";
import { manualFrames } from "../testing/frames";
import { mount } from "../testing/root";

describe("the liquid current", () => {
  test("the first stage leads, the second follows it, and a faster speed gets there sooner", () => {
    const slow = flow(START, { x: 1, y: 0.5 }, 0, 100, 1);
    const fast = flow(START, { x: 1, y: 0.5 }, 0, 100, 2);
    expect(slow.x1).toBeGreaterThan(0.5);
    expect(slow.x2).toBeLessThan(slow.x1);
    expect(fast.x1).toBeGreaterThan(slow.x1);
  });

  test("without a pointer the blobs come to rest and stop", () => {
    let l = flow(START, { x: 0.9, y: 0.2 }, 0, 300, 1);
    let steps = 0;
    for (;;) {
      const next = flow(l, null, 0, 33, 1);
      if (settled(l, next) || ++steps > 2000) break;
      l = next;
    }
    expect(steps).toBeLessThan(2000);
    expect(l.x2).toBeCloseTo(l.x1, 2);
  });

  test("music rises in 80 ms and falls over 650 ms", () => {
    const up = flow(START, null, 1, 80, 1);
    expect(up.energy).toBeCloseTo(1 - Math.exp(-1), 5);
    const down = flow({ ...START, energy: 1 }, null, 0, 650, 1);
    expect(down.energy).toBeCloseTo(Math.exp(-1), 5);
  });

  test.each<[number, string, number]>([
    [0, "translate(320.0px, -140.0px) rotate(17.5deg) scale(1.350)", 0.8],
    [1, "translate(0.0px, 0.0px) rotate(60.0deg) scale(1.290)", 0.8],
    [2, "translate(0.0px, 0.0px) rotate(120.0deg) scale(1.230)", 0.48],
  ])("blob %i at full energy", (i, transform, opacity) => {
    const l = { x1: 1, y1: 0, x2: 0.5, y2: 0.5, energy: 1 };
    const b = blob(l, i, 800, 400, 1);
    expect(b.transform).toBe(transform);
    expect(b.opacity).toBeCloseTo(opacity);
  });
});

describe("the light current in a player's box", () => {
  afterEach(() => { vi.unstubAllGlobals(); });

  test("follows the pointer across the box, not the window, and holds still when it leaves the box", async () => {
    const frames = manualFrames();
    const { host: scene, root, unmount } = mount();
    scene.getBoundingClientRect = () => ({ left: 100, top: 50, width: 400, height: 200, right: 500, bottom: 250, x: 100, y: 50, toJSON: () => ({}) });
    await act(async () => root.render(<LiquidCurrent surface="player" strength={1} speed={1} audio={false} colors={{ a: "#112233", b: "#445566" }} />));
    const layer = scene.querySelector<HTMLElement>(".liquid-current-player.liquid-light")!;
    expect(layer.style.getPropertyValue("--liquid-a")).toBe("#112233");
    const run = async (from: number, count: number) => {
      for (let i = 0; i < count; i += 1) await act(async () => frames.run(from + i * 40));
    };
    const x = () => Number(/translate\((-?[\d.]+)px/.exec(layer.children[0].getAttribute("style") ?? "")?.[1]);
    // The box's right edge: at most 0.4 of the box's width to the right.
    window.dispatchEvent(new MouseEvent("pointermove", { clientX: 500, clientY: 150 }) as PointerEvent);
    await run(1000, 60);
    expect(x()).toBeGreaterThan(150);
    expect(x()).toBeLessThanOrEqual(160);
    // Outside the box the blobs stay where they are.
    const held = x();
    window.dispatchEvent(new MouseEvent("pointermove", { clientX: 20, clientY: 150 }) as PointerEvent);
    await run(4000, 20);
    expect(x()).toBeCloseTo(held, 0);
    unmount();
  });
});
