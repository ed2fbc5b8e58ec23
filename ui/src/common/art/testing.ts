// A recording stand-in for the 2D context, for canvases under jsdom.
import { vi } from "vitest";

export interface FakeContext {
  calls: string[];
  canvas: HTMLCanvasElement;
}

export function fakeContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D & FakeContext {
  const calls: string[] = [];
  const record = (name: string) => (...args: unknown[]) => {
    calls.push(`${name}(${args.map((a) => (typeof a === "number" ? +a.toFixed(3) : typeof a === "string" ? a : "·")).join(",")})`);
  };
  const gradient = { addColorStop: record("stop") };
  const ctx = {
    calls,
    canvas,
    globalAlpha: 1,
    globalCompositeOperation: "source-over",
    fillStyle: "#000",
    strokeStyle: "#000",
    lineWidth: 1,
    imageSmoothingEnabled: true,
    putImageData: record("putImageData"),
    drawImage: record("drawImage"),
    fillRect: record("fillRect"),
    clearRect: record("clearRect"),
    strokeRect: record("strokeRect"),
    beginPath: record("beginPath"),
    closePath: record("closePath"),
    moveTo: record("moveTo"),
    lineTo: record("lineTo"),
    quadraticCurveTo: record("quadraticCurveTo"),
    bezierCurveTo: record("bezierCurveTo"),
    arc: record("arc"),
    rect: record("rect"),
    fill: record("fill"),
    stroke: record("stroke"),
    save: record("save"),
    restore: record("restore"),
    setTransform: record("setTransform"),
    translate: record("translate"),
    scale: record("scale"),
    fillText: record("fillText"),
    strokeText: record("strokeText"),
    setLineDash: record("setLineDash"),
    ellipse: record("ellipse"),
    clip: record("clip"),
    rotate: record("rotate"),
    measureText: (t: string) => ({ width: t.length * 8 }),
    getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4), width: w, height: h }),
    createPattern: () => null,
    createRadialGradient: (...a: unknown[]) => { record("radial")(...a); return gradient; },
    createLinearGradient: (...a: unknown[]) => { record("linear")(...a); return gradient; },
  };
  return ctx as unknown as CanvasRenderingContext2D & FakeContext;
}

/** Gives every canvas a recording context; returns the contexts by canvas. */
export function installFakeCanvas(): Map<HTMLCanvasElement, CanvasRenderingContext2D & FakeContext> {
  const contexts = new Map<HTMLCanvasElement, CanvasRenderingContext2D & FakeContext>();
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    let ctx = contexts.get(this);
    if (!ctx) { ctx = fakeContext(this); contexts.set(this, ctx); }
    return ctx as never;
  });
  if (typeof globalThis.ImageData === "undefined") {
    vi.stubGlobal("ImageData", class { constructor(public data: Uint8ClampedArray, public width: number, public height: number) {} });
  }
  return contexts;
}
