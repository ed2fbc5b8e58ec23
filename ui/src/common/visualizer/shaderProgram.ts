// The fragment program of the shader renderer: one full-canvas pass that draws
// one style, reading bands, waveform and ring rows from a 256 x 8 float
// texture. Shapes follow the canvas painter. The style is fixed when the
// program is compiled (STYLE, its position in the style list): a software
// rasteriser runs every branch of a shader for every pixel, so a program that
// chose its style at run time would pay for all twelve.
/** Sides of the polygon ring that holds a round drawing. */
export const RING_SIDES = 48;

// The area the style's pass covers, made from the vertex number alone: a polygon ring between two radii
// around the centre for the round styles, two boxes for the wings of stereo-bloom, a box around the lines or
// bars of the classic ones, and the whole canvas (one triangle) for ambient. Pixels outside it stay as cleared, which is what the fragment program
// would give them; a software rasteriser then does no work for them.
const AREA_SOURCE = `
uniform vec2 u_res;   // CSS pixels
uniform vec4 u_area;  // ring: inner and outer radius (orbit: and its circle's); wings: start, end, half height; box: corners (CSS px)
const float PI = 3.14159265;
void main() {
#if STYLE == 1 || (STYLE >= 8 && STYLE <= 10)
  int id = gl_VertexID;
  vec2 band = u_area.xy;
#if STYLE == 8
  // Orbit's faint outer circle may lie well past its rays: a second band holds it, joined to the first by
  // repeated vertices (empty triangles), and the gap between is left alone.
  const int ONE = 2 * (${RING_SIDES} + 1);
  if (id > ONE) { band = u_area.zw; id = max(0, id - ONE - 2); }
  else id = min(id, ONE - 1);
#endif
  int i = (id >> 1) % ${RING_SIDES};
  float a = 2.0 * PI * float(i) / float(${RING_SIDES});
  // Inner corners lie on the inner circle, outer ones around the outer circle: the band holds the annulus.
  float r = (id & 1) == 0 ? band.y / cos(PI / float(${RING_SIDES})) : band.x;
  vec2 p = u_res * 0.5 + r * vec2(cos(a), sin(a));
#elif STYLE == 11
  int k = gl_VertexID % 6;
  vec2 c = vec2(k == 1 || k == 3 || k == 4 ? 1.0 : 0.0, k == 2 || k == 4 || k == 5 ? 1.0 : 0.0);
  float x = mix(u_area.x, u_area.y, c.x) * (gl_VertexID < 6 ? 1.0 : -1.0);
  vec2 p = u_res * 0.5 + vec2(x, mix(-u_area.z, u_area.z, c.y));
#elif STYLE == 6
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * u_res;
#else
  int k = gl_VertexID;
  vec2 c = vec2(k == 1 || k == 3 || k == 4 ? 1.0 : 0.0, k == 2 || k == 4 || k == 5 ? 1.0 : 0.0);
  vec2 p = mix(u_area.xy, u_area.zw, c);
#endif
  vec2 clip = p / u_res * 2.0 - 1.0;
  gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
}`;

const RAY_DIRECTIONS = Array.from({ length: 96 }, (_, f) => {
  const ray = (2 * Math.PI * (f + 0.5)) / 96;
  return `vec2(${Math.cos(ray).toPrecision(9)}, ${Math.sin(ray).toPrecision(9)})`;
}).join(", ");

const STYLE_SOURCE = `
precision highp float;
precision highp int;
uniform sampler2D u_audio;
uniform vec2 u_res;      // CSS pixels
uniform vec2 u_px;       // drawing-buffer pixels
uniform vec3 u_color;
uniform vec3 u_color2;
uniform float u_gradient, u_scale, u_stroke, u_rotation, u_time, u_intensity, u_glow, u_energy, u_disc, u_pulse;
uniform bool u_rainbow, u_hollow;
out vec4 outColor;
#if STYLE == 8
// Each ray's direction, and the cosine and sine of the colour's turn with time: a software rasteriser would
// otherwise work out three sines for every pixel.
const vec2 RAYS[96] = vec2[96](${RAY_DIRECTIONS});
uniform vec2 u_turn;
#endif

const float PI = 3.14159265;
vec4 acc = vec4(0.0);
void over(vec3 c, float a) { a = clamp(a, 0.0, 1.0); acc = vec4(c * a, a) + acc * (1.0 - a); }
float cover(float d, float halfWidth) { return clamp(halfWidth - d + 0.5, 0.0, 1.0); }
float tex(int x, int row) { return texelFetch(u_audio, ivec2(x, row), 0).r; }
float band(int i) { return tex(clamp(i, 0, 63), 0); }
float rowAt(int row, float at, bool wrap) {
  float pos = wrap ? fract(at) * 256.0 : clamp(at, 0.0, 1.0) * 255.0;
  int i = int(floor(pos));
  int j = wrap ? (i + 1) % 256 : min(255, i + 1);
  return mix(tex(i % 256, row), tex(j, row), pos - floor(pos));
}
vec3 second() { return mix(u_color, u_color2, u_gradient); }
vec3 sweep(float x) { return mix(u_color, second(), clamp(x / u_res.x, 0.0, 1.0)); }
vec3 hsv(float h, float s, float v) {
  vec3 k = clamp(abs(mod(h / 60.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
  return v * mix(vec3(1.0), k, s);
}
float glowOf(float d, float radius) { return radius <= 0.0 ? 0.0 : exp(-max(d, 0.0) / max(1.0, radius * 0.45)); }

void neon(vec2 q) {
  float P = q.x / u_res.x;
  float b = band(int(min(63.0, floor(63.0 * P))));
  float env = pow(sin(PI * clamp(P, 0.0, 1.0)), 2.0) * b * 0.34 * u_res.y * u_intensity;
  for (int a = 3; a >= 0; a--) {
    float fa = float(a);
    float arg = 26.0 * P + u_time * 1000.0 / 1300.0 + 0.16 * fa;
    float y = u_res.y * 0.5 + sin(arg) * env + 0.013 * u_res.y * fa;
    float slope = cos(arg) * 26.0 / u_res.x * env;
    float d = abs(q.y - y) / sqrt(1.0 + slope * slope);
    float w = (a == 0 ? 1.5 : 1.0) * u_stroke * 0.5;
    float alpha = a == 0 ? 1.0 : 0.14;
    if (a == 0) over(u_color, 0.55 * u_glow * glowOf(d - w, u_glow * 18.0));
    over(sweep(q.x), alpha * cover(d, w));
  }
}

void bars(vec2 q) {
  float w = u_res.x, h = u_res.y;
  float pitch = 0.88 * w / 48.0;
  float bw = 0.64 * pitch;
  float local = (q.x - 0.06 * w) / pitch - 0.18;
  float i = floor(local + 0.5 - 0.32);
  if (i < 0.0 || i > 47.0) { i = clamp(i, 0.0, 47.0); }
  float x0 = 0.06 * w + (i + 0.18) * pitch;
  bool mirrored = STYLE == 3;
  float bh = max(1.0, band(int(floor(i / 47.0 * 63.0))) * h * u_intensity * (mirrored ? 0.72 : 0.68));
  float y0 = mirrored ? h * 0.5 - bh * 0.5 : 0.88 * h - bh;
  vec2 c = vec2(x0 + bw * 0.5, y0 + bh * 0.5);
  vec2 half_ = vec2(bw, bh) * 0.5;
  float r = STYLE == 4 ? min(half_.x, half_.y) : 0.0;
  vec2 dq = abs(q - c) - half_ + r;
  float d = length(max(dq, 0.0)) + min(max(dq.x, dq.y), 0.0) - r;
  float a = clamp(0.5 - d, 0.0, 1.0);
  if (STYLE == 5 && a > 0.0) {
    float step_ = max(4.0, h / 28.0);
    float block = max(2.0, h / 28.0 - 2.0);
    float fromFoot = (y0 + bh) - q.y;
    if (mod(fromFoot, step_) > block) a = 0.0;
  }
  over(sweep(q.x), 0.5 * u_glow * glowOf(d, u_glow * 18.0));
  over(sweep(q.x), a);
}

void ambient(vec2 q) {
  float A = clamp(u_energy * u_intensity, 0.0, 1.0);
  float t = length(q - u_res * 0.5) / (max(u_res.x, u_res.y) * 0.5);
  vec4 c0 = vec4(u_color, round(A * 180.0) / 255.0);
  vec4 c1 = vec4(second(), round(A * 80.0) / 255.0);
  vec4 c2 = vec4(u_color2, 0.0);
  vec4 c = t < 0.5 ? mix(c0, c1, t / 0.5) : mix(c1, c2, clamp((t - 0.5) / 0.5, 0.0, 1.0));
  over(c.rgb, c.a);
}

void waveform(vec2 q) {
  float f = clamp(q.x / u_res.x, 0.0, 1.0) * 63.0;
  int i = int(min(62.0, floor(f)));
  float amp = 0.36 * u_res.y * u_intensity;
  float y0 = u_res.y * 0.5 - tex(i, 1) * amp;
  float y1 = u_res.y * 0.5 - tex(i + 1, 1) * amp;
  float y = mix(y0, y1, f - float(i));
  float slope = (y1 - y0) / (u_res.x / 63.0);
  float d = abs(q.y - y) / sqrt(1.0 + slope * slope);
  float w = 0.75 * u_stroke;
  over(u_color, 0.55 * u_glow * glowOf(d - w, u_glow * 18.0));
  over(sweep(q.x), cover(d, w));
}

// Halo: five rim layers from the outside in, the ring, then the disc.
void halo(vec2 p) {
  float s = min(u_res.x, u_res.y);
  vec2 v = p - u_res * 0.5;
  float r = length(v);
  float at = atan(v.y, v.x) / (2.0 * PI) + u_rotation;
  float ring = rowAt(0, at, true) * s;
  for (int m = 4; m >= 0; m--) {
    float fm = float(m);
    float push = fm * 0.0035 * u_stroke * (1.0 + 0.4 * u_pulse) * s;
    vec3 c = u_rainbow ? hsv(58.0 * fm + 225.0, 0.85, 0.95) : mix(u_color, u_color2, fm / 4.0);
    float d = r - (ring + push);
    if (m == 4) over(c, 0.6 * u_glow * glowOf(d, min(u_glow * 22.0, 0.025 * s)));
    over(c, clamp(0.5 - d, 0.0, 1.0));
  }
  over(u_hollow ? sweep(p.x) : vec3(0.957, 0.961, 0.98), clamp(0.5 - (r - ring), 0.0, 1.0));
  float disc = u_disc * s;
  float inDisc = clamp(0.5 - (r - disc), 0.0, 1.0);
  if (u_hollow) acc *= 1.0 - inDisc;
  else over(vec3(0.063, 0.071, 0.09), inDisc);
}

void centrepiece(vec2 p) {
  float s = min(u_res.x, u_res.y);
  vec2 v = p - u_res * 0.5;
  float r = length(v);
  float ang = atan(v.y, v.x);
  float at = ang / (2.0 * PI);
  float R = u_disc * s;
  vec3 c2 = second();
  float glowR = u_glow * s * 0.015;
#if STYLE == 8
  {
    int f = min(95, int(fract(at) * 96.0));
    float outer = rowAt(2, (float(f) + 0.5) / 96.0, true) * s;
    vec2 dir = RAYS[f];
    float along = clamp(dot(v, dir), R + 0.018 * s, max(R + 0.018 * s, outer));
    float d = length(v - dir * along);
    float w = max(1.0, 0.0046 * s * u_stroke) * 0.5;
    // sin(ray + turn)
    vec3 c = mix(u_color, c2, 0.5 + 0.5 * (dir.y * u_turn.x + dir.x * u_turn.y));
    over(c, 0.5 * glowOf(d - w, glowR));
    over(c, cover(d, w));
    over(u_color, 0.42 * cover(abs(r - (R + 0.006 * s)), max(0.5, 0.0013 * s * u_stroke) * 0.5));
    over(c2, 0.1 * cover(abs(r - (R + 0.135 * s)), 0.3));
  }
#else
  if (STYLE == 11) {
    float from = R + 0.018 * s;
    float len = max(0.04 * s, s * 0.5 - 0.045 * s - from);
    float x = abs(v.x) - from;
    float u = x / len;
    if (u >= 0.0 && u <= 1.0) {
      for (int d = 4; d >= 0; d--) {
        float y = rowAt(2 + d, u, false) * s;
        float dist = abs(abs(v.y) - y);
        float w = max(0.6, 0.0021 * s * u_stroke) * 0.5;
        vec3 c = mix(u_color, c2, float(d) / 4.0);
        float alpha = 0.45 + 0.1 * float(d);
        over(c, alpha * 0.4 * glowOf(dist - w, glowR));
        over(c, alpha * cover(dist, w));
      }
    }
  } else {
    bool silk = STYLE == 9;
    float w = max(0.6, 0.0038 * s * u_stroke * (silk ? 0.65 : 1.0)) * 0.5;
    float prev = 0.0;
    for (int d = 4; d >= 0; d--) {
      float rr = rowAt(2 + d, at, true) * s;
      vec3 c = mix(u_color, c2, float(d) / 4.0);
      if (silk && d >= 1) {
        float inner = rowAt(1 + d, at, true) * s;
        float lo = min(inner, rr), hi = max(inner, rr);
        float fill = clamp(0.5 - (lo - r), 0.0, 1.0) * clamp(0.5 - (r - hi), 0.0, 1.0);
        over(c, (0.045 + 0.008 * float(d)) * fill);
      }
      float dist = abs(r - rr);
      float alpha = silk ? 0.38 + 0.12 * float(d) : 0.85 - 0.12 * float(d);
      over(c, alpha * 0.4 * glowOf(dist - w, glowR));
      over(c, alpha * cover(dist, w));
      prev = rr;
    }
  }
#endif
  // The centre stays clear for the artwork.
  float cut;
  if (STYLE == 10 || STYLE == 11) {
    float cr = 0.18 * R;
    vec2 dq = abs(v) - vec2(R) + cr;
    cut = clamp(0.5 - (length(max(dq, 0.0)) + min(max(dq.x, dq.y), 0.0) - cr), 0.0, 1.0);
  } else cut = clamp(0.5 - (r - R), 0.0, 1.0);
  acc *= 1.0 - cut;
}

void main() {
  vec2 p = vec2(gl_FragCoord.x, u_px.y - gl_FragCoord.y) * (u_res / u_px);
#if STYLE == 1
  halo(p);
#elif STYLE >= 8
  centrepiece(p);
#else
  vec2 mid = u_res * 0.5;
  vec2 q = (p - mid) / u_scale + mid;
#if STYLE >= 2 && STYLE <= 5
  bars(q);
#elif STYLE == 6
  ambient(q);
#elif STYLE == 7
  waveform(q);
#else
  neon(q);
#endif
  vec2 e = p / u_res;
  float fx = clamp(min(e.x, 1.0 - e.x) / 0.08, 0.0, 1.0);
  float fy = clamp(min(e.y, 1.0 - e.y) / 0.12, 0.0, 1.0);
  acc *= fx * fy;
#endif
  outColor = acc;
}`;

/** Styles the fragment program draws (their positions in the style list); any other draws the first. */
export const SHADER_STYLES = 12;

const styleOf = (style: number) => (Number.isInteger(style) && style >= 0 && style < SHADER_STYLES ? style : 0);

/** The fragment program for one style, by its position in the style list. */
export function styleFragment(style: number): string {
  return `#version 300 es\n#define STYLE ${styleOf(style)}\n${STYLE_SOURCE}`;
}

/** The vertex program that covers the style's area. */
export function styleVertex(style: number): string {
  return `#version 300 es\n#define STYLE ${styleOf(style)}\n${AREA_SOURCE}`;
}

/** The pass's draw: triangle strip or triangles, and how many vertices. */
export function areaDraw(style: number): { strip: boolean; count: number } {
  const n = styleOf(style);
  if (n === 8) return { strip: true, count: 4 * (RING_SIDES + 1) + 2 };
  if (n === 1 || (n >= 8 && n <= 10)) return { strip: true, count: 2 * (RING_SIDES + 1) };
  return { strip: false, count: n === 11 ? 12 : n === 6 ? 3 : 6 };
}

export const POINT_VERTEX = `#version 300 es
layout(location = 0) in vec4 a_point; // x, y (CSS px), size, alpha
uniform vec2 u_res;
uniform float u_ratio;
out float v_alpha;
void main() {
  vec2 clip = a_point.xy / u_res * 2.0 - 1.0;
  gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
  gl_PointSize = a_point.z * 2.0 * u_ratio + 1.0;
  v_alpha = a_point.w;
}`;

export const POINT_FRAGMENT = `#version 300 es
precision mediump float;
uniform vec3 u_color;
in float v_alpha;
out vec4 outColor;
void main() {
  float d = length(gl_PointCoord - 0.5) * 2.0;
  float a = clamp((1.0 - d) * 3.0, 0.0, 1.0) * min(1.0, v_alpha);
  outColor = vec4(u_color * a, a);
}`;
