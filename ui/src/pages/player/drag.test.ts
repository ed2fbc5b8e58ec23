import { describe, expect, test } from "vitest";
import { clampRect, type Rect } from "../../common/layouts";
import { startDrag } from "./drag";

const pointer = (type: string, x: number, y: number, extra: Record<string, unknown> = {}) =>
  Object.assign(new Event(type, { bubbles: true, cancelable: true }), { clientX: x, clientY: y, pointerId: 1, button: 0, isPrimary: true, ...extra });

function drag(snap = true) {
  const handle = document.createElement("button");
  document.body.append(handle);
  const committed: Rect[] = [];
  const box = { left: 0, top: 0, width: 1000, height: 500, right: 1000, bottom: 500, x: 0, y: 0 } as DOMRect;
  const stop = startDrag(pointer("pointerdown", 100, 100) as unknown as PointerEvent, {
    gesture: "move", start: { x: 10, y: 10, width: 20, height: 20 }, box: () => box, snap, clamp: clampRect,
    show: () => undefined, commit: (r) => committed.push(r), handle,
  });
  return { committed, stop, handle };
}

describe("part drags", () => {
  test("travel becomes percent of the box, snapped to the grid, committed on release", () => {
    const { committed } = drag();
    window.dispatchEvent(pointer("pointermove", 133, 110));
    window.dispatchEvent(pointer("pointerup", 133, 110));
    expect(committed).toEqual([{ x: 14, y: 12, width: 20, height: 20 }]);
  });

  test("Alt bypasses the grid", () => {
    const { committed } = drag();
    window.dispatchEvent(pointer("pointerup", 133, 110, { altKey: true }));
    expect(committed).toEqual([{ x: 13.3, y: 12, width: 20, height: 20 }]);
  });

  test.each([
    ["Escape", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
    ["Ctrl+Z", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "z", ctrlKey: true }))],
    ["a window resize", () => window.dispatchEvent(new Event("resize"))],
    ["the handle losing focus", (h: HTMLElement) => h.dispatchEvent(new Event("blur"))],
  ])("%s cancels and keeps the start", (_name, cancel) => {
    const { committed, handle } = drag();
    window.dispatchEvent(pointer("pointermove", 300, 300));
    cancel(handle);
    window.dispatchEvent(pointer("pointerup", 300, 300));
    expect(committed).toEqual([]);
  });

  test("under a pixel of travel nothing is committed; a secondary button starts nothing", () => {
    const { committed } = drag();
    window.dispatchEvent(pointer("pointerup", 100.5, 100.5));
    expect(committed).toEqual([]);
    const handle = document.createElement("button");
    expect(startDrag(pointer("pointerdown", 0, 0, { button: 2 }) as unknown as PointerEvent, {
      gesture: "move", start: { x: 0, y: 0, width: 10, height: 10 }, box: () => null, snap: true, clamp: clampRect,
      show: () => undefined, commit: () => undefined, handle,
    })).toBeNull();
  });
});
