import { describe, expect, it } from "vitest";
import { PET_RELEASE_MS, PointPlay } from "./point";

const levels = new Float32Array(36);

describe("point play", () => {
  it("anime: a strong rising pulse starts a strike, another within 950 ms does not", () => {
    const play = new PointPlay("anime");
    play.update(1000, true, levels, 0.05);
    play.update(1016, true, levels, 0.5);
    expect((play.view as { since: number }).since).toBe(0);
    play.update(1100, true, levels, 0.1);
    play.update(1400, true, levels, 0.9);
    expect((play.view as { since: number }).since).toBe(384);
    play.update(2500, false, levels, 0.9);
    expect((play.view as { since: number }).since).toBe(1484);
  });

  it("ascii: a cancelled pet restores the point and leaves no cat petted; a release keeps the reaction a while", () => {
    const play = new PointPlay("ascii");
    play.touch({ x: 0.9, y: 0.5, time: 0, press: true });
    expect(play.view).toMatchObject({ petted: 2, visits: 1 });
    play.touch({ x: 0.2, y: 0.5, time: 50, press: false });
    expect(play.view).toMatchObject({ petted: 0, visits: 1 });
    play.release(60, true);
    expect(play.view).toMatchObject({ petted: undefined, point: { x: 0.5, y: 0.5 } });
    play.touch({ x: 0.5, y: 0.5, time: 100, press: true });
    play.release(200, false);
    play.update(200 + PET_RELEASE_MS - 1, true, levels, 0);
    expect((play.view as { petted?: number }).petted).toBe(1);
    play.update(200 + PET_RELEASE_MS, true, levels, 0);
    expect((play.view as { petted?: number }).petted).toBeUndefined();
  });
});
