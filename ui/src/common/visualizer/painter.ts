// The three ways a visualizer paints: the shader renderer, the GPU scene
// renderer and the 2D canvas (for either kind). Each is made for one canvas
// element; a GPU painter can lose its context and be rebuilt.
import { canvasMemo, drawingOf, paintCanvas, type Draw, type PaintInput, type PaintResult } from "./canvas";
import type { Surfaces } from "./glow";
import { ScenePainterGL } from "./gpuScene";
import type { RendererKind } from "./loop";
import { sceneMemo, strokeScene, type SceneFrame } from "./scenePaint";
import type { PixelSize } from "./webgl";
import { BoxCopy, pageUnpremultiply } from "./readback";
import { ShaderPainter, type PixelBox } from "./shader";

export const SCENE_UNAVAILABLE = "Scene renderer unavailable";

// The GL contexts of the shader renderer, by the canvas that shows their drawing.
const drawing = new WeakMap<HTMLCanvasElement, WebGL2RenderingContext>();

/**
 * The WebGL2 context whose drawing a visualizer canvas shows: the shader renderer's, which draws off the page,
 * else the canvas's own (null on the 2D renderer). Diagnostics lose and restore it.
 */
export function drawingContext(canvas: HTMLCanvasElement): WebGL2RenderingContext | null {
  return drawing.get(canvas) ?? (canvas.getContext("webgl2") as WebGL2RenderingContext | null);
}

export interface Painter {
  readonly gpu: boolean;
  classic(p: PaintInput, px: PixelSize): PaintResult;
  scene(f: SceneFrame, glow: number, w: number, h: number, px: PixelSize): void;
  clear(px: PixelSize): void;
  /** The GPU context was lost: forget its objects. */
  drop(): void;
  /** The context is back: make them again (throws when it cannot). */
  rebuild(): void;
  dispose(): void;
}

function canvasPainter(canvas: HTMLCanvasElement, scene: boolean): Painter {
  const ctx = canvas.getContext("2d") as (Draw & CanvasRenderingContext2D) | null;
  if (!ctx) throw new Error(scene ? SCENE_UNAVAILABLE : "Canvas unavailable");
  const memo = sceneMemo(canvasMemo());
  const size = (px: PixelSize) => {
    // A new size starts a blank bitmap; the next frame clears all of it, as it cannot know what was there.
    if (canvas.width !== px.width || canvas.height !== px.height) memo.box = null;
    if (canvas.width !== px.width) canvas.width = px.width;
    if (canvas.height !== px.height) canvas.height = px.height;
    ctx.setTransform?.(px.ratio, 0, 0, px.ratio, 0, 0);
  };
  // Scratch canvases for the centrepieces' glow, made when first asked for.
  const scratch: HTMLCanvasElement[] = [];
  // One for the painter's life, its ratio set for each frame.
  const surfaces: Surfaces = {
    ratio: 1,
    get(index, width, height) {
      const surface = (scratch[index] ??= canvas.ownerDocument.createElement("canvas"));
      if (surface.width !== width) surface.width = width;
      if (surface.height !== height) surface.height = height;
      const pen = surface.getContext("2d") as (Draw & CanvasRenderingContext2D) | null;
      return pen ? { ctx: pen, source: surface } : null;
    },
  };
  return {
    gpu: false,
    classic: (p, px) => {
      size(px);
      surfaces.ratio = px.ratio;
      return paintCanvas(ctx, p, surfaces, memo);
    },
    scene: (f, glow, w, h, px) => {
      size(px);
      surfaces.ratio = px.ratio;
      strokeScene(ctx, f, glow, w, h, px.ratio, memo, surfaces);
    },
    clear: (px) => { size(px); ctx.clearRect(0, 0, canvas.width, canvas.height); memo.box = null; },
    drop: () => undefined,
    rebuild: () => undefined,
    dispose: () => {
      // Made when first asked for, so some may be missing.
      for (const surface of scratch) if (surface) surface.width = surface.height = 0;
      scratch.length = 0;
    },
  };
}

function gpuPainter<T extends ShaderPainter | ScenePainterGL>(gl: T, draw: Partial<Painter>): Painter {
  return {
    gpu: true,
    classic: () => ({}),
    scene: () => undefined,
    ...draw,
    clear: (px) => {
      if (gl.canvas.width !== px.width) gl.canvas.width = px.width;
      if (gl.canvas.height !== px.height) gl.canvas.height = px.height;
      gl.gl.viewport(0, 0, px.width, px.height);
      gl.gl.clearColor(0, 0, 0, 0);
      gl.gl.clear(gl.gl.COLOR_BUFFER_BIT);
    },
    drop: () => gl.drop(),
    rebuild: () => gl.rebuild(),
    dispose: () => gl.dispose(),
  };
}

/** The painter for a renderer choice; throws when that renderer cannot start. */
export function createPainter(kind: RendererKind, canvasMode: boolean, canvas: HTMLCanvasElement): Painter {
  if (canvasMode || kind === "canvas") return canvasPainter(canvas, kind === "scene");
  if (kind === "scene") {
    const gl = new ScenePainterGL(canvas);
    return gpuPainter(gl, { scene: (f, glow, w, h, px) => gl.paint(f.segments, f.count, f.colour, glow, w, h, px) });
  }
  return shaderPainter(canvas);
}

/**
 * The shader renderer draws on a canvas of its own, out of the page, and copies the box it drew into the shown
 * canvas. Without compositing the page repaints all of a WebGL canvas every frame; a 2D canvas only the part a
 * frame touched, as the canvas renderer's frames do. The box of the bars and lines is read and put in (BoxCopy);
 * any other, or where this engine's putImageData cannot give back every premultiplied pixel, is drawn over the
 * cleared box. Either copy is exact.
 */
function shaderPainter(canvas: HTMLCanvasElement): Painter {
  const surface = canvas.ownerDocument.createElement("canvas");
  const gl = new ShaderPainter(surface);
  const shown = canvas.getContext("2d");
  if (!shown) {
    gl.dispose();
    throw new Error("Canvas unavailable");
  }
  // The shown canvas tells the visualizer when the context is lost and back.
  const forward = (e: Event) => {
    e.preventDefault();
    canvas.dispatchEvent(new Event(e.type, { cancelable: true }));
  };
  surface.addEventListener("webglcontextlost", forward);
  surface.addEventListener("webglcontextrestored", forward);
  drawing.set(canvas, gl.gl);
  const table = pageUnpremultiply(canvas.ownerDocument);
  const put = table ? new BoxCopy(shown, table) : null;
  // What the shown canvas holds outside clear pixels (null: anything).
  let held: PixelBox | null = null;
  const size = (px: PixelSize) => {
    if (canvas.width === px.width && canvas.height === px.height) return;
    canvas.width = px.width;
    canvas.height = px.height;
    held = { x: 0, y: 0, w: 0, h: 0 };
  };
  return {
    gpu: true,
    classic: (p, px) => {
      size(px);
      const out = gl.paint(p, px);
      const d = gl.drawn;
      const was = held ?? { x: 0, y: 0, w: px.width, h: px.height };
      if (was.w > 0 && was.h > 0) shown.clearRect(was.x, was.y, was.w, was.h);
      // The round styles' glows and the ambient field leave most of their box partly covered, and turning each
      // of those pixels back to straight alpha costs more than the drawImage (measured).
      const drawing = drawingOf(p.preset.style);
      if (put && drawing !== "centre" && drawing !== "halo" && drawing !== "ambient") put.copy(gl.gl, d, px.width, px.height);
      else if (d.w > 0 && d.h > 0) shown.drawImage(surface, d.x, d.y, d.w, d.h, d.x, d.y, d.w, d.h);
      held = { ...d };
      return out;
    },
    scene: () => undefined,
    clear: (px) => {
      size(px);
      shown.clearRect(0, 0, canvas.width, canvas.height);
      held = { x: 0, y: 0, w: 0, h: 0 };
    },
    drop: () => gl.drop(),
    rebuild: () => gl.rebuild(),
    dispose: () => {
      gl.dispose();
      if (drawing.get(canvas) === gl.gl) drawing.delete(canvas);
      surface.removeEventListener("webglcontextlost", forward);
      surface.removeEventListener("webglcontextrestored", forward);
      surface.width = surface.height = 0;
    },
  };
}
