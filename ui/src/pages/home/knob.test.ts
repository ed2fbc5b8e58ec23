import { describe, expect, test } from "vitest";
import { markerAngle, moveDrag, startDrag, type KnobBox } from "./knob";

const box: KnobBox = { cx: 100, cy: 100, radius: 50, viewportHeight: 1000 };

describe("receiver knob", () => {
  test("the marker spans −135° to +135°", () => {
    expect([markerAngle(0), markerAngle(50), markerAngle(100)]).toEqual([-135, 0, 135]);
  });

  test("a drag from the rim turns: a quarter turn clockwise adds a third of the range", () => {
    let drag = startDrag(box, 100, 60, 40); // top of the rim, 0.8 of the radius
    expect(drag.mode).toBe("turn");
    let level: number | null;
    [drag, level] = moveDrag(box, drag, 135, 65);
    [drag, level] = moveDrag(box, drag, 140, 100); // now at three o'clock
    expect(level).toBe(40 + Math.round(100 / 3));
    // Passing near the centre changes nothing.
    expect(moveDrag(box, drag, 105, 100)[1]).toBeNull();
  });

  test("turning past the lower limit stops there, so turning back rises at once", () => {
    let drag = startDrag(box, 100, 60, 10);
    let level: number | null;
    [drag, level] = moveDrag(box, drag, 65, 65);
    [drag, level] = moveDrag(box, drag, 60, 100); // a quarter turn back
    expect(level).toBe(0);
    [, level] = moveDrag(box, drag, 100, 60); // and forward again
    expect(level).toBe(33);
  });

  test("the angle wraps across ±180° without a jump", () => {
    let drag = startDrag(box, 60, 101, 50); // just below nine o'clock
    let level: number | null;
    [drag, level] = moveDrag(box, drag, 60, 99); // just above: a small clockwise move
    expect(level).toBe(51); // 0.05 rad clockwise
    [, level] = moveDrag(box, drag, 65, 80);
    expect(level).toBe(62); // a further 30° clockwise
  });

  test("a drag from the centre locks to the dominant axis after 2 px", () => {
    let drag = startDrag(box, 100, 100, 50);
    expect(drag.mode).toBe("slide");
    expect(moveDrag(box, drag, 101, 101)[1]).toBeNull();
    let level: number | null;
    [drag, level] = moveDrag(box, drag, 163, 101);
    expect(level).toBe(100); // 50 + 100 × 63 / 126
    // Locked horizontally: vertical travel is ignored from now on.
    [, level] = moveDrag(box, drag, 100, 0);
    expect(level).toBe(50);
    // Upward travel of 63 px raises by half the range.
    const up = startDrag(box, 100, 100, 20);
    expect(moveDrag(box, up, 100, 37)[1]).toBe(70);
  });

  test.each([
    ["plenty of room below uses 126 px", 1000, 126],
    ["little room below is clamped to 30 px", 120, 30],
    ["room in between is the room minus 14 px", 200, 86],
  ])("downward travel: %s", (_name, viewportHeight, span) => {
    const b = { ...box, viewportHeight };
    const drag = startDrag(b, 100, 100, 100);
    expect(moveDrag(b, drag, 100, 100 + span / 2)[1]).toBe(50);
  });
});
