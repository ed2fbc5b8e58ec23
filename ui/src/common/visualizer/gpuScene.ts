// The scene renderer on the GPU: one instanced quad per segment, stroked with
// soft round ends and a glow for the brightest, premultiplied, through an
// edge fade. The segment buffer grows to the next power of two and is reused.
import type { GpuKeeper } from "./gpu";
import { SEGMENT } from "./scene";
import { buildProgram, GpuPainter, rgb, sizeCanvas, UniformSetter, uniforms, type PixelSize } from "./webgl";

const VERTEX = `#version 300 es
layout(location = 0) in vec4 a_ends;   // x1, y1, x2, y2 in scene units, y up
layout(location = 1) in vec4 a_look;   // width, alpha, colour mix, glow
uniform vec2 u_res;
uniform float u_glow;
out vec2 v_p;
out vec4 v_ends;
out vec4 v_look;
out float v_radius;
out float v_blur;
void main() {
  float half_ = min(u_res.x, u_res.y) * 0.5;
  vec2 mid = u_res * 0.5;
  vec2 a = mid + vec2(a_ends.x, -a_ends.y) * half_;
  vec2 b = mid + vec2(a_ends.z, -a_ends.w) * half_;
  float s = half_ * 2.0;
  bool dot_ = a == b;
  float radius = dot_ ? max(0.35, a_look.x * s) : max(0.275, a_look.x * s);
  float blur = a_look.w > 0.6 ? u_glow * a_look.w * s * 0.009 : 0.0;
  float pad = radius + blur * 2.0 + 1.0;
  vec2 dir = dot_ ? vec2(1.0, 0.0) : normalize(b - a);
  vec2 n = vec2(-dir.y, dir.x);
  int corner = gl_VertexID;
  vec2 along = (corner == 0 || corner == 2) ? a - dir * pad : b + dir * pad;
  vec2 p = along + n * ((corner < 2) ? -pad : pad);
  v_p = p;
  v_ends = vec4(a, b);
  v_look = a_look;
  v_radius = radius;
  v_blur = blur;
  vec2 clip = p / u_res * 2.0 - 1.0;
  gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
}`;

const FRAGMENT = `#version 300 es
precision highp float;
uniform vec2 u_res;
uniform vec3 u_color;
uniform vec3 u_color2;
in vec2 v_p;
in vec4 v_ends;
in vec4 v_look;
in float v_radius;
in float v_blur;
out vec4 outColor;
void main() {
  vec2 a = v_ends.xy, b = v_ends.zw;
  vec2 ba = b - a;
  float h = clamp(dot(v_p - a, ba) / max(1e-6, dot(ba, ba)), 0.0, 1.0);
  float d = length(v_p - a - ba * h);
  float core = clamp(v_radius - d + 0.5, 0.0, 1.0);
  float glow = v_blur > 0.0 ? exp(-pow(max(0.0, d - v_radius) / max(0.5, v_blur * 0.5), 2.0) * 0.5) * 0.45 : 0.0;
  float alpha = (core + glow * (1.0 - core)) * v_look.y;
  vec2 e = v_p / u_res;
  alpha *= clamp(min(e.x, 1.0 - e.x) / 0.055, 0.0, 1.0) * clamp(min(e.y, 1.0 - e.y) / 0.07, 0.0, 1.0);
  vec3 c = mix(u_color, u_color2, floor(v_look.z * 32.0 + 0.5) / 32.0);
  outColor = vec4(c * alpha, alpha);
}`;

interface Built {
  keeper: GpuKeeper;
  program: WebGLProgram;
  vao: WebGLVertexArrayObject;
  buffer: WebGLBuffer;
  bytes: number;
  u: UniformSetter<"u_res" | "u_glow" | "u_color" | "u_color2">;
}

/** The size the segment buffer grows to: the next power of two, at least 4096 bytes. */
export const segmentBufferBytes = (needed: number): number => Math.max(4096, 2 ** Math.ceil(Math.log2(Math.max(1, needed))));

export class ScenePainterGL extends GpuPainter<Built> {
  private readonly c1 = new Float32Array(3);
  private readonly c2 = new Float32Array(3);

  protected build(gl: WebGL2RenderingContext, keeper: GpuKeeper): Built {
    const program = buildProgram(gl, keeper, VERTEX, FRAGMENT);
    const vao = keeper.vertexArray();
    const buffer = keeper.buffer();
    gl.bindVertexArray(vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, 4096, gl.DYNAMIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 4, gl.FLOAT, false, SEGMENT * 4, 0);
    gl.vertexAttribDivisor(0, 1);
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 4, gl.FLOAT, false, SEGMENT * 4, 16);
    gl.vertexAttribDivisor(1, 1);
    gl.bindVertexArray(null);
    return { keeper, program, vao, buffer, bytes: 4096, u: new UniformSetter(gl, uniforms(gl, program, ["u_res", "u_glow", "u_color", "u_color2"] as const)) };
  }

  paint(segments: Float32Array, count: number, colours: { color: string; color2: string }, glow: number, w: number, h: number, px: PixelSize): void {
    const b = this.built;
    if (!b) return;
    const gl = this.gl;
    // The upload goes before the clear: llvmpipe flushes what the context has queued before it writes a buffer.
    if (count > 0) {
      gl.bindBuffer(gl.ARRAY_BUFFER, b.buffer);
      const bytes = count * SEGMENT * 4;
      if (bytes > b.bytes) {
        b.bytes = segmentBufferBytes(bytes);
        gl.bufferData(gl.ARRAY_BUFFER, b.bytes, gl.DYNAMIC_DRAW);
      }
      gl.bufferSubData(gl.ARRAY_BUFFER, 0, segments, 0, count * SEGMENT);
    }
    sizeCanvas(this.canvas, px.width, px.height);
    gl.viewport(0, 0, px.width, px.height);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    if (count === 0) return;
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.useProgram(b.program);
    b.u.f2("u_res", w, h);
    b.u.f1("u_glow", glow);
    b.u.f3("u_color", rgb(colours.color, this.c1));
    b.u.f3("u_color2", rgb(colours.color2, this.c2));
    gl.bindVertexArray(b.vao);
    gl.drawArraysInstanced(gl.TRIANGLE_STRIP, 0, 4, count);
    gl.bindVertexArray(null);
  }
}
