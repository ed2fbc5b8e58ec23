// The fluid current's WebGL2 water: a height and velocity field on two
// half-float textures used in turn, stepped at 60 Hz with the pointer's wakes
// and a music drop, drawn as refracting, glinting water over the page.
import { GpuKeeper } from "../visualizer/gpu";
import type { Segment } from "./clock";

const QUAD = `#version 300 es
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}`;

const STEP = `#version 300 es
precision highp float;
uniform sampler2D u_state;
uniform vec2 u_texel;
uniform float u_aspect;
uniform vec4 u_segments[6];
uniform int u_count;
uniform float u_drive;
uniform float u_time;
in vec2 v_uv;
out vec4 outState;
float along(float lo, float hi, float x) { return smoothstep(lo, hi, x); }
void main() {
  vec4 s = texture(u_state, v_uv);
  float h = s.r, v = s.g;
  float lap = texture(u_state, v_uv + vec2(u_texel.x, 0.0)).r + texture(u_state, v_uv - vec2(u_texel.x, 0.0)).r
    + texture(u_state, v_uv + vec2(0.0, u_texel.y)).r + texture(u_state, v_uv - vec2(0.0, u_texel.y)).r - 4.0 * h;
  v = (v + 0.35 * lap) * 0.978;
  vec2 p = vec2(v_uv.x * u_aspect, v_uv.y);
  float rho = max(3.0 * u_texel.y, 0.009);
  for (int i = 0; i < 6; i++) {
    if (i >= u_count) break;
    vec2 a = vec2(u_segments[i].x * u_aspect, u_segments[i].y);
    vec2 b = vec2(u_segments[i].z * u_aspect, u_segments[i].w);
    vec2 d = b - a;
    float len = length(d);
    vec2 dir = len > 1e-6 ? d / len : vec2(1.0, 0.0);
    vec2 q = p - a;
    float t = dot(q, dir);
    float off = dot(q, vec2(-dir.y, dir.x));
    float r2 = off * off / (rho * rho);
    float wake = (1.0 - 1.75 * r2) * exp(-r2);
    float cover = along(-1.6 * rho, 1.6 * rho, t) - along(-1.6 * rho, 1.6 * rho, t - len);
    v += 0.067 * wake * cover;
  }
  vec2 drop = vec2(0.5 * u_aspect + 0.13 * sin(0.31 * u_time), 0.48 + 0.11 * cos(0.27 * u_time));
  vec2 dd = p - drop;
  v += exp(-dot(dd, dd) / 0.0003) * u_drive * 0.018 * sin(17.0 * u_time);
  float nh = clamp((h + v) * 0.998, -1.0, 1.0);
  float edge = min(min(v_uv.x, 1.0 - v_uv.x), min(v_uv.y, 1.0 - v_uv.y));
  float fade = smoothstep(0.0, 0.035, edge);
  outState = vec4(nh * fade, v * fade, h, 1.0);
}`;

const DRAW = `#version 300 es
precision highp float;
uniform sampler2D u_state;
uniform sampler2D u_art;
uniform vec2 u_texel;
uniform float u_blend;
uniform vec3 u_ink;
uniform float u_strength;
uniform vec2 u_size;
uniform bool u_hasArt;
in vec2 v_uv;
out vec4 outColor;
float height(vec2 uv) { vec4 s = texture(u_state, uv); return mix(s.b, s.r, u_blend); }
void main() {
  float h = height(v_uv);
  vec2 slope = vec2(height(v_uv + vec2(u_texel.x, 0.0)) - height(v_uv - vec2(u_texel.x, 0.0)),
                    height(v_uv + vec2(0.0, u_texel.y)) - height(v_uv - vec2(0.0, u_texel.y))) * 0.5;
  float m = length(slope);
  float ridge = 1.0 - exp(-21.0 * m);
  float water = max(ridge, 0.42 * (1.0 - exp(-5.0 * abs(h))));
  vec2 bend = slope / (1.0 + 12.0 * m);
  vec3 n = normalize(vec3(-15.0 * bend, 1.0));
  vec2 crop = vec2(min(1.0, u_size.x / u_size.y), min(1.0, u_size.y / u_size.x));
  vec2 at = (v_uv - 0.5 + 0.38 * bend) * crop + 0.5;
  vec3 base = u_hasArt ? mix(texture(u_art, vec2(at.x, 1.0 - at.y)).rgb, u_ink, 0.44) : u_ink;
  float facing = dot(n.xy, vec2(-0.65, 0.76));
  float glint = pow(max(0.0, dot(n, normalize(vec3(-0.32, 0.42, 1.0)))), 52.0);
  float rim = pow(max(0.0, dot(n, normalize(vec3(0.46, -0.32, 1.0)))), 22.0);
  vec3 reflection = mix(u_ink, vec3(0.8, 0.93, 1.0), 0.72);
  vec3 colour = base * (0.52 + 0.62 * facing) + reflection * (0.19 + 0.33 * ridge + 0.38 * rim) + vec3(0.97, 0.99, 1.0) * 0.86 * glint;
  float alpha = min(0.86, water * (0.84 + 0.25 * glint) * u_strength);
  outColor = vec4(clamp(colour, 0.0, 1.0) * alpha, alpha);
}`;

export const FLOAT_UNAVAILABLE = "Floating point water surface unavailable";
export const WEBGL_UNAVAILABLE = "WebGL unavailable";

type Loc = WebGLUniformLocation | null;

export class WaterRenderer {
  readonly gl: WebGL2RenderingContext;
  private keeper: GpuKeeper;
  private step: WebGLProgram;
  private draw: WebGLProgram;
  private vao: WebGLVertexArrayObject;
  private state: WebGLTexture[] = [];
  private fbo: WebGLFramebuffer[] = [];
  private art: WebGLTexture;
  private hasArt = false;
  private current = 0;
  private grid = { width: 0, height: 0 };
  private readonly seg = new Float32Array(24);
  private readonly su: Record<string, Loc>;
  private readonly du: Record<string, Loc>;

  constructor(readonly canvas: HTMLCanvasElement) {
    const gl = canvas.getContext("webgl2", { depth: false, stencil: false, antialias: false, premultipliedAlpha: true, alpha: true }) as WebGL2RenderingContext | null;
    if (!gl) throw new Error(WEBGL_UNAVAILABLE);
    if (!gl.getExtension("EXT_color_buffer_float") && !gl.getExtension("EXT_color_buffer_half_float")) throw new Error(FLOAT_UNAVAILABLE);
    this.gl = gl;
    this.keeper = new GpuKeeper(gl);
    try {
      const k = this.keeper;
      this.step = k.program(k.shader(gl.VERTEX_SHADER, QUAD), k.shader(gl.FRAGMENT_SHADER, STEP));
      this.draw = k.program(k.shader(gl.VERTEX_SHADER, QUAD), k.shader(gl.FRAGMENT_SHADER, DRAW));
      this.vao = k.vertexArray();
      this.art = k.texture();
      gl.bindTexture(gl.TEXTURE_2D, this.art);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([0, 0, 0, 255]));
      const loc = (p: WebGLProgram, names: string[]) => Object.fromEntries(names.map((n) => [n, gl.getUniformLocation(p, n)]));
      this.su = loc(this.step, ["u_state", "u_texel", "u_aspect", "u_segments", "u_count", "u_drive", "u_time"]);
      this.du = loc(this.draw, ["u_state", "u_art", "u_texel", "u_blend", "u_ink", "u_strength", "u_size", "u_hasArt"]);
    } catch (error) {
      this.keeper.dispose();
      throw error;
    }
  }

  /** (Re)makes the two state textures at the grid size, cleared. */
  resizeGrid(width: number, height: number): void {
    if (width === this.grid.width && height === this.grid.height) return;
    const gl = this.gl;
    for (const t of this.state) gl.deleteTexture(t);
    for (const f of this.fbo) gl.deleteFramebuffer(f);
    this.state = [];
    this.fbo = [];
    for (let i = 0; i < 2; i += 1) {
      const t = gl.createTexture();
      const f = gl.createFramebuffer();
      if (!t || !f) throw new Error("Texture allocation failed");
      gl.bindTexture(gl.TEXTURE_2D, t);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA16F, width, height, 0, gl.RGBA, gl.HALF_FLOAT, null);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      gl.bindFramebuffer(gl.FRAMEBUFFER, f);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, t, 0);
      if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) throw new Error("Fluid framebuffer");
      this.state.push(t);
      this.fbo.push(f);
    }
    this.grid = { width, height };
    this.clear();
  }

  setArtwork(source: TexImageSource | null): void {
    const gl = this.gl;
    gl.bindTexture(gl.TEXTURE_2D, this.art);
    if (source) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
      gl.generateMipmap(gl.TEXTURE_2D);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
    } else {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array([0, 0, 0, 255]));
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    }
    this.hasArt = source !== null;
  }

  clear(): void {
    const gl = this.gl;
    for (const f of this.fbo) {
      gl.bindFramebuffer(gl.FRAMEBUFFER, f);
      gl.viewport(0, 0, this.grid.width, this.grid.height);
      gl.clearColor(0, 0, 0, 1);
      gl.clear(gl.COLOR_BUFFER_BIT);
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
  }

  /** Runs `steps` simulation steps (each with its share of the pointer path), then draws. */
  frame(steps: number, share: (i: number, n: number) => Segment[], drive: number, time: number, blend: number,
    ink: readonly number[], strength: number, width: number, height: number): void {
    const gl = this.gl;
    const { width: gw, height: gh } = this.grid;
    if (gw === 0) return;
    gl.bindVertexArray(this.vao);
    gl.disable(gl.BLEND);
    gl.useProgram(this.step);
    gl.uniform2f(this.su.u_texel, 1 / gw, 1 / gh);
    gl.uniform1f(this.su.u_aspect, gw / gh);
    gl.uniform1f(this.su.u_drive, drive);
    gl.uniform1i(this.su.u_state, 0);
    gl.viewport(0, 0, gw, gh);
    for (let i = 0; i < steps; i += 1) {
      const parts = share(i, steps);
      this.seg.fill(0);
      parts.slice(0, 6).forEach((s, k) => this.seg.set([s.x0, s.y0, s.x1, s.y1], k * 4));
      gl.uniform4fv(this.su.u_segments, this.seg);
      gl.uniform1i(this.su.u_count, Math.min(6, parts.length));
      gl.uniform1f(this.su.u_time, time + i / 60);
      const next = 1 - this.current;
      gl.bindFramebuffer(gl.FRAMEBUFFER, this.fbo[next]);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, this.state[this.current]);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
      this.current = next;
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, width, height);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.useProgram(this.draw);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, this.state[this.current]);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, this.art);
    gl.uniform1i(this.du.u_state, 0);
    gl.uniform1i(this.du.u_art, 1);
    gl.uniform2f(this.du.u_texel, 1 / gw, 1 / gh);
    gl.uniform1f(this.du.u_blend, Math.min(1, Math.max(0, blend)));
    gl.uniform3f(this.du.u_ink, ink[0], ink[1], ink[2]);
    gl.uniform1f(this.du.u_strength, strength);
    gl.uniform2f(this.du.u_size, width, height);
    gl.uniform1i(this.du.u_hasArt, this.hasArt ? 1 : 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.bindVertexArray(null);
  }

  dispose(): void {
    if (this.gl.isContextLost()) return;
    for (const t of this.state) this.gl.deleteTexture(t);
    for (const f of this.fbo) this.gl.deleteFramebuffer(f);
    this.keeper.dispose();
  }
}
