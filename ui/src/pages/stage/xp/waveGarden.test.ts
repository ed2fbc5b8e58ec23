import { afterEach, describe, expect, it } from "vitest";
import { vi } from "vitest";
import { installFakeCanvas } from "../../../common/art/testing";
import { paintGarden, paintPulse, segmentCount } from "./waveGarden";

describe("signal pictures keep their still part", () => {
  afterEach(() => vi.restoreAllMocks());

  it("draws the Pulse Lab's unlit segments once per size and only the lit ones each frame", () => {
    const contexts = installFakeCanvas();
    const target = document.createElement("canvas");
    const ctx = target.getContext("2d")!;
    const levels = Array.from({ length: 36 }, (_, k) => (k % 3) / 2);
    const frame = (w: number, h: number) => paintPulse(ctx, w, h, levels, [0.1, -0.1], 0, 1);
    const stillFills = () => [...contexts].filter(([c]) => c !== target).reduce((n, [, x]) => n + x.calls.filter((c) => c.startsWith("fillRect")).length, 0);
    const segments = segmentCount(200);
    const lit = levels.reduce((n, v) => n + Math.round(v * segments), 0);

    frame(360, 200);
    expect(stillFills()).toBe(1 + 36 * segments);
    const first = contexts.get(target)!.calls;
    expect(first[0]).toBe("drawImage(·,0,0,360,200)");
    expect(first.filter((c) => c.startsWith("fillRect"))).toHaveLength(lit);
    first.length = 0;
    frame(360, 200);
    expect(stillFills()).toBe(1 + 36 * segments);
    expect(contexts.get(target)!.calls.filter((c) => c.startsWith("fillRect"))).toHaveLength(lit);
    // A new size draws a new still, with that height's segment count.
    frame(360, 120);
    expect(stillFills()).toBe(1 + 36 * segments + 1 + 36 * segmentCount(120));
  });

  it("draws the Wave Garden's sky again when the mode changes its colours", () => {
    const contexts = installFakeCanvas();
    const target = document.createElement("canvas");
    const ctx = target.getContext("2d")!;
    const layers = Array.from({ length: 24 }, () => new Float32Array(36).fill(0.4));
    const skies = () => [...contexts].filter(([c]) => c !== target).length;
    paintGarden(ctx, 300, 200, layers, 0, 0, false);
    paintGarden(ctx, 300, 200, layers, 0, 1, false);
    expect(skies()).toBe(1);
    paintGarden(ctx, 300, 200, layers, 1, 1, false);
    expect(skies()).toBe(2);
  });
});
