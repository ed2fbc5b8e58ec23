// What the scenery tests share: a display at pixel ratio 2 whose resize observer fires only when a test says.
import { vi } from "vitest";

/** Stubs the display; the answer runs the last resize observer made, as a new size would. */
export function stubDisplay(): () => void {
  let resize = () => undefined as void;
  vi.stubGlobal("ResizeObserver", class {
    constructor(callback: () => void) { resize = callback; }
    observe() {}
    disconnect() {}
  });
  vi.stubGlobal("devicePixelRatio", 2);
  return () => resize();
}
