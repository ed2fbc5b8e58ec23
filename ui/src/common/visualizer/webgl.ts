// What the two GPU painters share: the context they ask for, a colour in
// shader form, one program built through the resource keeper, and the frame
// of objects that a lost context drops and a restored one builds again.
import { GpuKeeper } from "./gpu";

/** The context of the shader and scene renderers; null when WebGL2 is missing. */
export function gpuContext(canvas: HTMLCanvasElement): WebGL2RenderingContext | null {
  try {
    return canvas.getContext("webgl2", {
      alpha: true, premultipliedAlpha: true, antialias: false, depth: false, stencil: false,
      preserveDrawingBuffer: false, powerPreference: "low-power",
    }) as WebGL2RenderingContext | null;
  } catch {
    return null;
  }
}

/** "#rrggbb" to three 0..1 channels, written into `out`. */
export function rgb(hex: string, out: Float32Array, at = 0): Float32Array {
  const v = /^#[0-9a-f]{6}$/i.test(hex) ? parseInt(hex.slice(1), 16) : 0xffffff;
  out[at] = ((v >> 16) & 255) / 255;
  out[at + 1] = ((v >> 8) & 255) / 255;
  out[at + 2] = (v & 255) / 255;
  return out;
}

export function buildProgram(gl: WebGL2RenderingContext, keeper: GpuKeeper, vertex: string, fragment: string): WebGLProgram {
  return keeper.program(keeper.shader(gl.VERTEX_SHADER, vertex), keeper.shader(gl.FRAGMENT_SHADER, fragment));
}

/** Uniform locations by name, looked up once. */
export function uniforms<K extends string>(gl: WebGL2RenderingContext, program: WebGLProgram, names: readonly K[]): Record<K, WebGLUniformLocation | null> {
  return Object.fromEntries(names.map((n) => [n, gl.getUniformLocation(program, n)])) as Record<K, WebGLUniformLocation | null>;
}

/**
 * A program's uniforms that are set only when their value changes: a program keeps its uniforms between
 * draws, and each call costs a trip through the WebGL layer's checks.
 */
export class UniformSetter<K extends string> {
  private readonly held = new Map<K, Float32Array>();

  constructor(private readonly gl: WebGL2RenderingContext, private readonly at: Record<K, WebGLUniformLocation | null>) {}

  /** Whether `values` differ from what the program holds (remembering them when they do). */
  private changed(name: K, a: number, b = 0, c = 0, d = 0): boolean {
    let held = this.held.get(name);
    if (!held) this.held.set(name, (held = new Float32Array(4).fill(Number.NaN)));
    // Compared as the 32-bit floats the program holds, so a value that rounds the same is not sent again.
    const x = Math.fround(a), y = Math.fround(b), z = Math.fround(c), w = Math.fround(d);
    if (held[0] === x && held[1] === y && held[2] === z && held[3] === w) return false;
    held[0] = x;
    held[1] = y;
    held[2] = z;
    held[3] = w;
    return true;
  }

  f1(name: K, a: number): void { if (this.changed(name, a)) this.gl.uniform1f(this.at[name], a); }
  f2(name: K, a: number, b: number): void { if (this.changed(name, a, b)) this.gl.uniform2f(this.at[name], a, b); }
  f3(name: K, v: ArrayLike<number>): void { if (this.changed(name, v[0], v[1], v[2])) this.gl.uniform3f(this.at[name], v[0], v[1], v[2]); }
  f4(name: K, v: ArrayLike<number>): void {
    if (this.changed(name, v[0], v[1], v[2], v[3])) this.gl.uniform4f(this.at[name], v[0], v[1], v[2], v[3]);
  }
  i1(name: K, a: number): void { if (this.changed(name, a)) this.gl.uniform1i(this.at[name], a); }
}

/** Sizes the drawing buffer; the painters then work in CSS pixels. */
export function sizeCanvas(canvas: HTMLCanvasElement, width: number, height: number): void {
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
}

export interface PixelSize { width: number; height: number; ratio: number }

export abstract class GpuPainter<B extends { keeper: GpuKeeper }> {
  readonly gl: WebGL2RenderingContext;
  protected built: B | null = null;

  constructor(readonly canvas: HTMLCanvasElement) {
    const gl = gpuContext(canvas);
    if (!gl) throw new Error("WebGL2 unavailable");
    this.gl = gl;
    this.rebuild();
  }

  /** Makes every object through the keeper; runs before the subclass's own fields are set. */
  protected abstract build(gl: WebGL2RenderingContext, keeper: GpuKeeper): B;

  /** (Re)creates every GPU object; throws on any failure so the caller falls back. */
  rebuild(): void {
    const keeper = new GpuKeeper(this.gl);
    try {
      this.built = this.build(this.gl, keeper);
    } catch (error) {
      keeper.dispose();
      throw error;
    }
  }

  /** The context is gone and took its objects with it. */
  drop(): void {
    this.built = null;
  }

  dispose(): void {
    this.built?.keeper.dispose();
    this.built = null;
  }
}
