// The mini player's outline for the shell: the box's border-box size and its
// four corner radii, measured once per frame and sent only when it changed.
import { useEffect, type RefObject } from "react";

export interface MiniShape {
  width: number;
  height: number;
  radii: [number, number][];
}

export const SHAPE_FAILED = "Could not update mini player shape";

const CORNERS = ["borderTopLeftRadius", "borderTopRightRadius", "borderBottomRightRadius", "borderBottomLeftRadius"] as const;

function length(token: string | undefined, basis: number): number {
  if (!token) return 0;
  const n = Number.parseFloat(token);
  if (!Number.isFinite(n)) return 0;
  return token.trim().endsWith("%") ? (n / 100) * basis : n;
}

/** One computed corner radius ("16px", "16px 8px", "50%") as [rx, ry] in CSS pixels. */
export function cornerRadius(text: string, width: number, height: number): [number, number] {
  const [h, v] = text.trim().split(/\s+/);
  return [length(h, width), length(v ?? h, height)];
}

export function measureShape(element: HTMLElement): MiniShape {
  const width = element.offsetWidth;
  const height = element.offsetHeight;
  const style = getComputedStyle(element);
  return { width, height, radii: CORNERS.map((c) => cornerRadius(style[c] || "0", width, height)) };
}

export interface ShapeSenderDeps {
  measure(): MiniShape | null;
  send(shape: MiniShape): Promise<unknown>;
  pixelRatio(): number;
  frame(run: () => void): number;
  cancelFrame(id: number): void;
  log?(text: string): void;
}

export interface ShapeSender {
  trigger(): void;
  dispose(): void;
}

/** Coalesces triggers into one frame; one send at a time; a failure forgets the last shape. */
export function shapeSender(deps: ShapeSenderDeps): ShapeSender {
  let last: string | null = null;
  let frame: number | null = null;
  let sending = false;
  let again = false;
  let gone = false;

  const measureNow = () => {
    frame = null;
    if (gone) return;
    if (sending) {
      again = true;
      return;
    }
    const shape = deps.measure();
    if (!shape || !(shape.width > 0) || !(shape.height > 0)) return;
    const key = JSON.stringify([shape, deps.pixelRatio()]);
    if (key === last) return;
    last = key;
    sending = true;
    deps.send(shape).catch(() => {
      last = null;
      (deps.log ?? console.warn)(SHAPE_FAILED);
    }).finally(() => {
      sending = false;
      if (again && !gone) {
        again = false;
        trigger();
      }
    });
  };

  function trigger() {
    if (gone || frame !== null) return;
    frame = deps.frame(measureNow);
  }

  return {
    trigger,
    dispose() {
      gone = true;
      if (frame !== null) deps.cancelFrame(frame);
      frame = null;
    },
  };
}

const WATCHED = ["data-deck", "data-shaded", "data-visible", "data-device"];

/** Follows the player's box and tells the shell its outline while enabled. */
export function useNativeShape(ref: RefObject<HTMLElement | null>, enabled: boolean,
  send: (shape: MiniShape) => Promise<unknown>): void {
  useEffect(() => {
    const element = ref.current;
    if (!enabled || !element) return;
    const sender = shapeSender({
      measure: () => (element.isConnected ? measureShape(element) : null),
      send,
      pixelRatio: () => window.devicePixelRatio || 1,
      frame: (run) => requestAnimationFrame(run),
      cancelFrame: (id) => cancelAnimationFrame(id),
    });
    const trigger = () => sender.trigger();
    const resize = typeof ResizeObserver === "function" ? new ResizeObserver(trigger) : null;
    resize?.observe(element, { box: "border-box" });
    const own = new MutationObserver(trigger);
    own.observe(element, { childList: true, attributes: true, attributeFilter: WATCHED });
    const root = new MutationObserver(trigger);
    root.observe(document.documentElement, { attributes: true, attributeFilter: ["data-skin", "data-variant"] });
    window.addEventListener("resize", trigger);
    // A resolution query matches only the current ratio: re-arm it after each change.
    let query: MediaQueryList | null = null;
    const arm = () => {
      query?.removeEventListener?.("change", onRatio);
      query = typeof window.matchMedia === "function" ? window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`) : null;
      query?.addEventListener?.("change", onRatio);
    };
    function onRatio() {
      arm();
      trigger();
    }
    arm();
    trigger();
    return () => {
      sender.dispose();
      resize?.disconnect();
      own.disconnect();
      root.disconnect();
      window.removeEventListener("resize", trigger);
      query?.removeEventListener?.("change", onRatio);
    };
  }, [ref, enabled, send]);
}
