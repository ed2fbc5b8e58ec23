// The three fish of the lagoon meter, each a side view facing right on a
// transparent background (384 x 192) and three turned views (320 x 160) for
// 45, 70 and 90 degrees towards the viewer.
import { clamp01, ellipse, hex, mixRgb, polygon, render, smoothOutline, smoothstep } from "./raster.mjs";

// Outlines in body units: u runs from the tail root (-1) to the nose (+1), v from the back (-1) to the belly (+1).
const KINDS = {
  fish: {
    // Copperband: a tall white disc with copper bands and a long snout.
    height: 0.62,
    body: [[1, 0.08], [0.84, -0.12], [0.55, -0.5], [0.15, -0.95], [-0.4, -0.78], [-0.85, -0.32], [-1, 0], [-0.85, 0.32], [-0.4, 0.8], [0.15, 0.88], [0.6, 0.42], [0.86, 0.2]],
    tail: [[-0.9, 0], [-1.32, -0.42], [-1.22, 0], [-1.32, 0.42]],
    fins: [[[0.1, -0.86], [-0.35, -1.12], [-0.8, -0.72], [-0.55, -0.5]], [[0.1, 0.8], [-0.3, 1.1], [-0.75, 0.7], [-0.5, 0.5]]],
    eye: [0.62, -0.05],
    thick: 0.2,
    paint(u, v) {
      const base = mixRgb(hex("#fffaf0"), hex("#e8dcc8"), clamp01(v * 0.5 + 0.5));
      const band = (at, half) => smoothstep(half + 0.04, half - 0.02, Math.abs(u - at));
      let c = base;
      for (const [at, half] of [[0.5, 0.09], [0.12, 0.12], [-0.32, 0.12], [-0.72, 0.08]]) {
        c = mixRgb(c, hex("#3a2418"), band(at, half + 0.035));
        c = mixRgb(c, mixRgb(hex("#e0782c"), hex("#f3a04a"), clamp01(-v)), band(at, half));
      }
      return c;
    },
    fin: () => hex("#f1d2a6"),
    spot: [-0.55, -0.78, "#1c1714"],
  },
  swallow: {
    // Swallow dart: a slender blue torpedo with a yellow belly and a deep forked tail.
    height: 0.36,
    body: [[1, 0.05], [0.8, -0.45], [0.3, -0.9], [-0.4, -0.75], [-1, -0.2], [-1, 0.2], [-0.4, 0.7], [0.3, 0.85], [0.8, 0.45]],
    tail: [[-0.92, 0], [-1.38, -1.3], [-1.2, 0], [-1.38, 1.3]],
    fins: [[[0.2, -0.85], [-0.25, -1.5], [-0.45, -0.78]], [[0.15, 0.8], [-0.3, 1.35], [-0.42, 0.72]]],
    eye: [0.68, -0.12],
    thick: 0.16,
    paint(u, v) {
      const back = mixRgb(hex("#1f4fa8"), hex("#3f8fe0"), clamp01(v + 0.9));
      const belly = hex("#ffd84a");
      const c = mixRgb(back, belly, smoothstep(0.05, 0.35, v - 0.12 * Math.sin(u * 3)));
      // A bright stripe from eye to tail.
      return mixRgb(c, hex("#9fe6ff"), 0.7 * smoothstep(0.09, 0.02, Math.abs(v - 0.02 + 0.1 * u)));
    },
    fin: () => hex("#ffcf3d"),
    tailPaint: (u) => mixRgb(hex("#2a62c0"), hex("#ffd84a"), clamp01(-u - 1)),
  },
  veil: {
    // Sunset veil: a small red-gold body under long, flowing fins.
    height: 0.34,
    body: [[1, 0.05], [0.75, -0.55], [0.2, -0.95], [-0.5, -0.7], [-1, -0.15], [-1, 0.15], [-0.5, 0.7], [0.2, 0.95], [0.75, 0.55]],
    tail: [[-0.9, 0], [-1.12, -1.6], [-1.45, -1.3], [-1.55, -0.2], [-1.5, 0.9], [-1.18, 1.75]],
    fins: [[[0.3, -0.85], [-0.2, -1.95], [-0.85, -1.6], [-0.7, -0.6]], [[0.25, 0.85], [-0.1, 2.1], [-0.7, 1.9], [-0.65, 0.6]]],
    eye: [0.66, -0.1],
    thick: 0.18,
    paint(u, v) {
      return mixRgb(mixRgb(hex("#ff8a3d"), hex("#e0374f"), clamp01(0.5 - u * 0.5)), hex("#ffd27a"), 0.35 * clamp01(-v));
    },
    fin: (u, v) => mixRgb(hex("#ff6a4a"), hex("#b03aa8"), clamp01((Math.abs(v) - 0.8) * 0.9 + (-u - 0.5) * 0.4)),
    tailPaint: (u, v) => mixRgb(hex("#ff6a4a"), hex("#a637b0"), clamp01(-u - 1 + Math.abs(v) * 0.2)),
    finAlpha: 0.82,
  },
};

/** Turned views: degrees towards the viewer and the horizontal foreshortening the meter expects. */
export const TURNS = [
  { suffix: "", degrees: 0, squeeze: 1, width: 384, height: 192 },
  { suffix: "-45", degrees: 45, squeeze: 0.73, width: 320, height: 160 },
  { suffix: "-70", degrees: 70, squeeze: 0.42, width: 320, height: 160 },
  { suffix: "-90", degrees: 90, squeeze: 0.255, width: 320, height: 160 },
];

export function drawFish(kindName, turn) {
  const kind = KINDS[kindName];
  const { width: W, height: H } = turn;
  const turned = Math.sin((turn.degrees * Math.PI) / 180);
  const cx = W * (0.56 - 0.06 * turned);
  const cy = H * 0.5;
  const lx = W * 0.34 * turn.squeeze;
  const ly = H * 0.5 * kind.height * 1.1;
  const toPx = ([u, v]) => [cx + u * lx, cy + v * ly];
  const toUnit = (x, y) => [(x - cx) / lx, (y - cy) / ly];
  const body = smoothOutline(kind.body.map(toPx), 12);
  const tail = smoothOutline(kind.tail.map(toPx), 8);
  const fins = kind.fins.map((f) => smoothOutline(f.map(toPx), 8));
  // Seen from the front the body keeps its thickness: an ellipse grows as the side shrinks.
  const front = { cx: cx + lx * 0.55, rx: W * 0.34 * kind.thick * turned, ry: ly * 0.82 };
  const bodyShape = (x, y) => Math.min(polygon(x, y, body), turned > 0 ? ellipse(x, y, front.cx, cy, front.rx + 1e-3, front.ry) : Infinity);
  const finAlpha = kind.finAlpha ?? 0.92;
  const finPaint = (x, y) => [...(kind.fin(...toUnit(x, y))), finAlpha];
  const shade = (x, y) => {
    const [u, v] = toUnit(x, y);
    const c = kind.paint(u, v);
    // Light from above; a turned fish catches it on the near flank.
    const light = 0.82 + 0.28 * clamp01(0.5 - v * 0.5) - 0.25 * turned * clamp01((x - front.cx) / (front.rx + 1));
    return c.map((k) => Math.min(255, k * light));
  };
  const [ex, ey] = toPx(kind.eye);
  const eyeR = H * 0.045 * (kind.height > 0.5 ? 1.1 : 1);
  const eyes = [[ex + (turned > 0 ? front.rx * 0.55 : 0), ey]];
  if (turned >= 0.65) eyes.push([ex - front.rx * 0.55 * (turned > 0.95 ? 1 : 0.7), ey]);
  const layers = [
    { shape: (x, y) => polygon(x, y, tail), paint: (x, y) => [...(kind.tailPaint ?? kind.fin)(...toUnit(x, y)), finAlpha] },
    ...fins.map((f) => ({ shape: (x, y) => polygon(x, y, f), paint: finPaint })),
    { shape: bodyShape, paint: shade },
  ];
  if (kind.spot) {
    const [sx, sy] = toPx(kind.spot);
    layers.push({ shape: (x, y) => Math.max(ellipse(x, y, sx, sy, H * 0.04 * turn.squeeze + 1, H * 0.04), bodyShape(x, y) - H * 0.08), paint: () => hex(kind.spot[2]) });
  }
  for (const [x0, y0] of eyes) {
    layers.push({ shape: (x, y) => ellipse(x, y, x0, y0, eyeR * 1.25, eyeR * 1.25), paint: () => hex("#fff8ec") });
    layers.push({ shape: (x, y) => ellipse(x, y, x0 + eyeR * 0.15, y0, eyeR * 0.8, eyeR * 0.8), paint: () => hex("#15121a") });
    layers.push({ shape: (x, y) => ellipse(x, y, x0 + eyeR * 0.4, y0 - eyeR * 0.35, eyeR * 0.28, eyeR * 0.28), paint: () => [255, 255, 255, 0.9] });
  }
  return render(W, H, layers);
}

/** Every fish picture, keyed by its path under the page's root. */
export function drawAllFish() {
  const out = {};
  for (const kind of Object.keys(KINDS)) {
    for (const turn of TURNS) out[`${kind}${turn.suffix}.png`] = drawFish(kind, turn);
  }
  return out;
}
