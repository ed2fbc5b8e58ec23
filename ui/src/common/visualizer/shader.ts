// The shader renderer of the classic and centrepiece styles: one upload of
// the audio texture's rows the style reads per paint, one full-canvas pass of
// the style's own program (compiled when the style is first drawn), and the
// halo particles as blended point sprites when there are any to draw.
import { artworkColoursOnly, haloOf, STYLES, tuningOf, type Style } from "../presets";
import type { PaintInput, PaintResult } from "./canvas";
import { centreGeometry, haloRing, isCentreStyle, particles, squareCentre, type CentreGeometry } from "./geometry";
import type { GpuKeeper } from "./gpu";
import { areaDraw, POINT_FRAGMENT, POINT_VERTEX, RING_SIDES, SHADER_STYLES, styleFragment, styleVertex } from "./shaderProgram";
import { buildProgram, GpuPainter, rgb, sizeCanvas, UniformSetter, uniforms, type PixelSize } from "./webgl";

const NAMES = [
  "u_audio", "u_res", "u_px", "u_area", "u_color", "u_color2", "u_gradient", "u_scale", "u_stroke", "u_rotation",
  "u_time", "u_intensity", "u_glow", "u_energy", "u_disc", "u_pulse", "u_rainbow", "u_hollow", "u_turn",
] as const;
const MAX_POINTS = 64;

/**
 * How far past its shape a glow of this strength (the fragment program's glowOf) stays above a tenth of
 * the last step of an 8-bit channel; farther out it rounds to nothing.
 */
export function glowReach(radius: number, strength: number): number {
  return radius <= 0 || strength <= 0 ? 0 : Math.max(1, radius * 0.45) * Math.log(Math.max(1, 2550 * strength));
}

export interface AreaInput {
  style: string; w: number; h: number; stroke: number; glow: number; pulse: number; hollow: boolean;
  /** Centre or disc radius and the farthest row value, as fractions of the shorter side. */
  disc: number; reach: number;
  /** For the classic styles: the scale about the centre, the intensity and the 64 bands or waveform values drawn. */
  scale?: number; intensity?: number; values?: ArrayLike<number>;
}

/** The least and most of the first 64 values and the largest step between neighbours. */
function spread(values: ArrayLike<number>): { low: number; high: number; step: number } {
  let low = Infinity, high = -Infinity, step = 0;
  for (let i = 0; i < 64; i += 1) {
    low = Math.min(low, values[i]);
    high = Math.max(high, values[i]);
    if (i > 0) step = Math.max(step, Math.abs(values[i] - values[i - 1]));
  }
  return { low, high, step };
}

/** A box (x0, y0, x1, y1) around a band of lines: all of the canvas's width, rows scaled about the centre. */
function rowsBox(a: AreaInput, top: number, bottom: number): [number, number, number, number] {
  const scale = a.scale ?? 1;
  const mid = a.h / 2;
  return [0, mid + (top - mid) * scale, a.w, mid + (bottom - mid) * scale];
}

/** The classic styles' box, worked out in the drawing's own (unscaled) coordinates. */
function classicArea(a: AreaInput): [number, number, number, number] {
  const { w, h } = a;
  const intensity = a.intensity ?? 1;
  const scale = a.scale ?? 1;
  const v = spread(a.values ?? []);
  // A line's distance is measured along its normal, so a steep line reaches farther up and down.
  const lineMargin = (slope: number) =>
    (0.75 * a.stroke + glowReach(a.glow * 18, 0.55 * a.glow) + 1.5) * Math.sqrt(1 + slope * slope);
  if (a.style === "neon") {
    const env = Math.max(0, v.high) * 0.34 * h * intensity;
    const m = lineMargin((26 * env) / w);
    return rowsBox(a, 0.5195 * h - env - 0.0195 * h - m, 0.5195 * h + env + 0.0195 * h + m);
  }
  if (a.style === "waveform") {
    const amp = 0.36 * h * intensity;
    const m = lineMargin((v.step * amp) / (w / 63));
    return rowsBox(a, h / 2 - v.high * amp - m, h / 2 - v.low * amp + m);
  }
  const mirrored = a.style === "mirrored";
  const pitch = (0.88 * w) / 48;
  const tallest = Math.max(1, Math.max(0, v.high) * h * intensity * (mirrored ? 0.72 : 0.68));
  const m = glowReach(a.glow * 18, 0.5 * a.glow) + 1.5;
  const left = 0.06 * w + 0.18 * pitch - m;
  const right = 0.06 * w + 47.18 * pitch + 0.64 * pitch + m;
  const top = (mirrored ? h / 2 - tallest / 2 : 0.88 * h - tallest) - m;
  const bottom = (mirrored ? h / 2 + tallest / 2 : 0.88 * h) + m;
  const at = (x: number, mid: number) => mid + (x - mid) * scale;
  return [at(left, w / 2), at(top, h / 2), at(right, w / 2), at(bottom, h / 2)];
}

/**
 * The area (CSS px) outside which the style's pass gives nothing: ring styles an inner and an outer radius
 * (inside the inner, the centre is cut out or hollow; orbit's circle, when past its rays, two more); stereo-bloom where its wings start and end and how
 * high they rise; the bars and lines a box (x0, y0, x1, y1); ambient the whole canvas. Bounds follow the fragment program's shapes, widths
 * and glows, with a pixel to spare.
 */
export function passArea(a: AreaInput): [number, number, number, number] {
  const s = Math.min(a.w, a.h);
  const R = a.disc * s;
  const glowR = a.glow * s * 0.015;
  // Five rows of glow may add up: each is bounded as if five times as strong.
  const rowsGlow = (strength: number) => glowReach(glowR, 5 * strength);
  switch (a.style) {
    case "halo": {
      const push = 4 * 0.0035 * a.stroke * (1 + 0.4 * a.pulse) * s;
      const outer = a.reach * s + push + glowReach(Math.min(a.glow * 22, 0.025 * s), 0.6 * a.glow) + 1.5;
      return [a.hollow ? Math.max(0, R - 1) : 0, outer, 0, 0];
    }
    case "orbit": {
      const rays = Math.max(a.reach * s, R + 0.018 * s) + Math.max(1, 0.0046 * s * a.stroke) / 2 + glowReach(glowR, 0.5) + 1.5;
      // The faint circle: its stroke and anti-aliasing, with a pixel to spare; a band of its own past the rays.
      const circle = R + 0.135 * s;
      const [low, high] = [circle - 2.3, circle + 2.3];
      // Each band's polygon reaches past its outer circle and falls short of its inner one; the two must not
      // overlap, or blending over the particles would count a pixel twice.
      const apart = low * Math.cos(Math.PI / RING_SIDES) ** 2 > rays + 1;
      return apart ? [Math.max(0, R - 1), rays, low, high] : [Math.max(0, R - 1), Math.max(rays, high), 0, 0];
    }
    case "silk":
    case "prism-frame": {
      const half = Math.max(0.6, 0.0038 * s * a.stroke * (a.style === "silk" ? 0.65 : 1)) / 2;
      return [Math.max(0, R - 1), a.reach * s + half + rowsGlow(0.35) + 1.5, 0, 0];
    }
    case "stereo-bloom": {
      const from = R + 0.018 * s;
      const len = Math.max(0.04 * s, s * 0.5 - 0.045 * s - from);
      const half = Math.max(0.6, 0.0021 * s * a.stroke) / 2;
      return [Math.max(0, from - 1), from + len + 1, a.reach * s + half + rowsGlow(0.34) + 1.5, 0];
    }
    case "ambient":
      return [0, 0, 0, 0];
    default:
      return classicArea(a);
  }
}

export interface PixelBox { x: number; y: number; w: number; h: number }

/**
 * The drawing-buffer box holding everything a paint drew: the pass's area (passArea, CSS px) with a pixel to
 * spare, or the whole buffer for ambient and whenever particles were drawn.
 */
export function drawnBox(out: PixelBox, style: Style, area: readonly number[], points: boolean, w: number, h: number,
  px: PixelSize): PixelBox {
  let box: [number, number, number, number] = [0, 0, w, h];
  if (!points && style !== "ambient") {
    if (style === "stereo-bloom") box = [w / 2 - area[1], h / 2 - area[2], w / 2 + area[1], h / 2 + area[2]];
    else if (style === "halo" || isCentreStyle(style)) {
      // The ring's polygon reaches past its outer circle.
      const r = Math.max(area[1], style === "orbit" ? area[3] : 0) / Math.cos(Math.PI / RING_SIDES);
      box = [w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r];
    } else box = [area[0], area[1], area[2], area[3]];
  }
  const x0 = Math.max(0, Math.floor(box[0] * px.ratio) - 1);
  const y0 = Math.max(0, Math.floor(box[1] * px.ratio) - 1);
  out.x = x0;
  out.y = y0;
  out.w = Math.max(0, Math.min(px.width, Math.ceil(box[2] * px.ratio) + 1) - x0);
  out.h = Math.max(0, Math.min(px.height, Math.ceil(box[3] * px.ratio) + 1) - y0);
  return out;
}

interface StyleProgram {
  program: WebGLProgram;
  u: UniformSetter<(typeof NAMES)[number]>;
}

interface Built {
  keeper: GpuKeeper;
  /** By style position; each made the first time its style is drawn. */
  programs: Array<StyleProgram | undefined>;
  vao: WebGLVertexArrayObject;
  texture: WebGLTexture;
  points: WebGLProgram;
  pu: UniformSetter<"u_res" | "u_ratio" | "u_color">;
  pointVao: WebGLVertexArrayObject;
  pointBuffer: WebGLBuffer;
}


export class ShaderPainter extends GpuPainter<Built> {
  private readonly audio = new Float32Array(256 * 8);
  private readonly pointData = new Float32Array(MAX_POINTS * 4);
  private readonly c1 = new Float32Array(3);
  private readonly c2 = new Float32Array(3);
  // The centrepiece's rows, refilled each frame.
  private centre: CentreGeometry | undefined;
  /** Where the last paint may have drawn (drawing-buffer pixels); the rest of the buffer is clear. */
  readonly drawn: PixelBox = { x: 0, y: 0, w: 0, h: 0 };

  protected build(gl: WebGL2RenderingContext, keeper: GpuKeeper): Built {
    const points = buildProgram(gl, keeper, POINT_VERTEX, POINT_FRAGMENT);
    const vao = keeper.vertexArray();
    const texture = keeper.texture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texStorage2D(gl.TEXTURE_2D, 1, gl.R32F, 256, 8);
    for (const p of [gl.TEXTURE_MIN_FILTER, gl.TEXTURE_MAG_FILTER]) gl.texParameteri(gl.TEXTURE_2D, p, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    const pointVao = keeper.vertexArray();
    const pointBuffer = keeper.buffer();
    gl.bindVertexArray(pointVao);
    gl.bindBuffer(gl.ARRAY_BUFFER, pointBuffer);
    // Built before this class's fields exist, so the size comes from the constant.
    gl.bufferData(gl.ARRAY_BUFFER, MAX_POINTS * 4 * Float32Array.BYTES_PER_ELEMENT, gl.DYNAMIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 4, gl.FLOAT, false, 16, 0);
    gl.bindVertexArray(null);
    if (gl.getError() !== gl.NO_ERROR && !gl.isContextLost()) throw new Error("Texture allocation failed");
    // The sampler reads unit 0 in every program, which is where a new program's sampler starts.
    return {
      keeper, programs: [], vao, texture, points, pointVao, pointBuffer,
      pu: new UniformSetter(gl, uniforms(gl, points, ["u_res", "u_ratio", "u_color"] as const)),
    };
  }

  private styleProgram(b: Built, style: number): StyleProgram {
    const made = b.programs[style];
    if (made) return made;
    const program = buildProgram(this.gl, b.keeper, styleVertex(style), styleFragment(style));
    return (b.programs[style] = { program, u: new UniformSetter(this.gl, uniforms(this.gl, program, NAMES)) });
  }

  paint(p: PaintInput, px: PixelSize): PaintResult {
    const b = this.built;
    // A context lost since the last frame cannot compile a program; its loss event stops the loop shortly.
    if (!b || this.gl.isContextLost()) {
      this.drawn.w = this.drawn.h = 0;
      return {};
    }
    const gl = this.gl;
    const { preset, w, h, colours } = p;
    const tuning = tuningOf(preset);
    const halo = haloOf(preset);
    const s = Math.min(w, h);
    const t = p.reduced ? 0 : p.time;
    const audio = this.audio;
    const index = STYLES.indexOf(preset.style);
    const style = index >= 0 && index < SHADER_STYLES ? index : 0;
    const sp = this.styleProgram(b, style);
    // The rows of the audio texture this style reads: [first row, rows, texels a row].
    let rows: readonly [number, number, number] = preset.style === "waveform" ? [1, 1, 64] : [0, 1, 64];
    let disc = 0;
    let peak = 0;
    let reach = 0;
    let keep = -1;
    if (preset.style === "halo") {
      const ring = haloRing(p.bands, {
        intensity: preset.intensity, scale: tuning.scale, stroke: tuning.stroke, flare: halo.flare,
        energy: p.reaction.energy, bass: p.reaction.bass, pulse: p.reaction.pulse,
      });
      audio.set(ring.radii, 0);
      rows = [0, 1, 256];
      disc = ring.disc;
      for (const r of ring.radii) peak = Math.max(peak, r);
      reach = peak;
      keep = disc * s;
    } else if (isCentreStyle(preset.style)) {
      const g = this.centre = centreGeometry(p.bands, {
        style: preset.style, intensity: preset.intensity, scale: tuning.scale, stroke: tuning.stroke, flare: halo.flare,
        energy: p.reaction.energy, bass: p.reaction.bass, pulse: p.reaction.pulse, time: t, reduced: p.reduced,
      }, this.centre);
      g.rows.forEach((row, d) => audio.set(row, 256 * (2 + d)));
      rows = [2, 5, 256];
      disc = g.center;
      for (const r of g.rows[0]) peak = Math.max(peak, r);
      // Orbit's rays reach row 0; the other centrepieces draw all five rows.
      for (const row of preset.style === "orbit" ? [g.rows[0]] : g.rows) for (const r of row) reach = Math.max(reach, Math.abs(r));
      keep = disc * s * (squareCentre(preset.style) ? 1.42 : 1);
    } else if (preset.style === "waveform") {
      for (let i = 0; i < 64; i += 1) audio[256 + i] = Number.isFinite(p.waveform[i]) ? p.waveform[i] : 0;
    } else {
      for (let i = 0; i < 64; i += 1) audio[i] = Number.isFinite(p.bands[i]) ? p.bands[i] : 0;
    }

    // Uploads go before the clear: llvmpipe flushes and waits for whatever the context has queued before it
    // writes a texture or buffer, so after the clear that is one more pass of its rasteriser threads a frame.
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, b.texture);
    const [first, count, texels] = rows;
    gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, first, texels, count, gl.RED, gl.FLOAT, audio, first * 256);
    let n = 0;
    if (keep >= 0) {
      const list = particles(halo.particles, p.reaction.energy, p.reaction.pulse, t, w / Math.max(1, h));
      for (const q of list) {
        const x = w / 2 + (q.x * w) / 2;
        const y = h / 2 + (q.y * h) / 2;
        if (Math.hypot(x - w / 2, y - h / 2) < keep + 0.07 * s || n >= MAX_POINTS) continue;
        const o = n * 4;
        this.pointData[o] = x;
        this.pointData[o + 1] = y;
        this.pointData[o + 2] = q.size;
        this.pointData[o + 3] = q.alpha;
        n += 1;
      }
    }
    if (n > 0) {
      gl.bindBuffer(gl.ARRAY_BUFFER, b.pointBuffer);
      gl.bufferSubData(gl.ARRAY_BUFFER, 0, this.pointData, 0, n * 4);
    }

    sizeCanvas(this.canvas, px.width, px.height);
    gl.viewport(0, 0, px.width, px.height);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    rgb(colours.color, this.c1);
    rgb(colours.color2, this.c2);

    if (n > 0) {
      gl.enable(gl.BLEND);
      gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      gl.useProgram(b.points);
      b.pu.f2("u_res", w, h);
      b.pu.f1("u_ratio", px.ratio);
      b.pu.f3("u_color", this.c1);
      gl.bindVertexArray(b.pointVao);
      gl.drawArrays(gl.POINTS, 0, n);
    } else {
      // The pass below writes every pixel: over the cleared buffer, blending would change nothing.
      gl.disable(gl.BLEND);
    }

    gl.useProgram(sp.program);
    const u = sp.u;
    const pulse = Math.min(1, Math.max(0, p.reaction.pulse));
    const hollow = p.hollow || artworkColoursOnly(preset);
    const area = passArea({
      style: preset.style, w, h, stroke: tuning.stroke, glow: preset.glow, pulse, hollow, disc, reach,
      scale: tuning.scale, intensity: preset.intensity, values: audio.subarray(first * 256, first * 256 + 64),
    });
    u.i1("u_audio", 0);
    u.f4("u_area", area);
    u.f2("u_res", w, h);
    u.f2("u_px", px.width, px.height);
    u.f3("u_color", this.c1);
    u.f3("u_color2", this.c2);
    u.f1("u_gradient", colours.gradient);
    u.f1("u_scale", tuning.scale);
    u.f1("u_stroke", tuning.stroke);
    u.f1("u_rotation", tuning.rotation / 360);
    u.f1("u_time", t / 1000);
    if (preset.style === "orbit") u.f2("u_turn", Math.cos((t / 1000) * 0.08), Math.sin((t / 1000) * 0.08));
    u.f1("u_intensity", preset.intensity);
    u.f1("u_glow", preset.glow);
    u.f1("u_energy", p.energy);
    u.f1("u_disc", disc);
    u.f1("u_pulse", pulse);
    u.i1("u_rainbow", halo.rim === "rainbow" && !p.hollow ? 1 : 0);
    u.i1("u_hollow", hollow ? 1 : 0);
    drawnBox(this.drawn, preset.style, area, n > 0, w, h, px);
    gl.bindVertexArray(b.vao);
    const pass = areaDraw(style);
    gl.drawArrays(pass.strip ? gl.TRIANGLE_STRIP : gl.TRIANGLES, 0, pass.count);
    gl.bindVertexArray(null);
    return keep >= 0 ? { disc: 2 * disc * s, haloPeak: peak } : {};
  }
}
