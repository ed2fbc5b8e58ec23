import { describe, expect, test } from "vitest";
import { tickLoops } from "./tickLoops";

function fake(iterations: number) {
  return {
    playState: "running" as AnimationPlayState,
    currentTime: 0 as number | null,
    effect: { getTiming: () => ({ iterations }) },
    pause() { this.playState = "paused"; },
    play() { this.playState = "running"; },
  };
}

describe("loops moved by the shore's tick", () => {
  test("loops hold between ticks and move by the time passed at each; entrances and late loops are left alone until seen", () => {
    let now = 0;
    const loop = fake(Infinity);
    const entrance = fake(1);
    const anims: ReturnType<typeof fake>[] = [loop, entrance];
    const root = { getAnimations: () => anims } as unknown as Element;
    const loops = tickLoops(root, 80, () => now);
    expect(loop.playState).toBe("paused");
    expect(entrance.playState).toBe("running");

    now = 80;
    loops.step();
    expect(loop.currentTime).toBe(80);
    now = 200;
    const late = fake(Infinity);
    anims.push(late);
    loops.step();
    expect(loop.currentTime).toBe(200);
    expect(late.playState).toBe("paused");
    expect(late.currentTime).toBe(0);
    // A second step at the same moment moves nothing.
    loops.step();
    expect(loop.currentTime).toBe(200);

    loops.stop();
    expect([loop.playState, late.playState]).toEqual(["running", "running"]);
    now = 280;
    loops.step();
    expect(loop.currentTime).toBe(200);
  });
});
