// The print renderer: one frame of the album print, sized from the canvas's
// shorter side.
import { PAPER_BLACK, PAPER_WHITE, POSE_OPACITY, placeholderArt, printTitle, type Art, type Cut, type Insert } from "./impact";

export interface PrintState {
  art: Art;
  colours: [string, string];
  weight: number;
  title: string;
  depth: boolean;
  focus: "left" | "right" | null;
  pan: number;
  steer: number;
  drift: number;
  swayOn: boolean;
  backdrop: Insert;
  insert: Insert;
  transit: number;
  drive: number;
  build: number;
  level: number;
  pressure: number;
  pose: number;
  cut: Cut;
  hand: number;
  onion: boolean;
}

const ROTATE: Record<Cut, number> = { shear: -0.71, splinter: 0.5, rupture: -0.12 };
const STRIPS: Record<Cut, number> = { shear: 3, rupture: 5, splinter: 9 };

function drawCover(ctx: CanvasRenderingContext2D, src: CanvasImageSource, x: number, y: number, o: number) {
  ctx.fillStyle = "#000";
  ctx.fillRect(x - o / 2 - 4, y - o / 2 - 4, o + 8, o + 8);
  ctx.drawImage(src, x - o / 2, y - o / 2, o, o);
}

export function paintPrint(ctx: CanvasRenderingContext2D, w: number, h: number, p: PrintState) {
  const s = Math.min(w, h);
  const [spot, second] = p.colours;
  const key = p.art.key ?? p.art.original;
  ctx.save();
  ctx.fillStyle = PAPER_BLACK;
  ctx.fillRect(0, 0, w, h);
  // 1. The wide skewed panel.
  if (p.depth && !p.focus) {
    ctx.save();
    ctx.globalAlpha = 0.24;
    ctx.setTransform(1, 0, -0.2, 1, 0, 0);
    ctx.drawImage(key, w * 0.05, h * 0.12, w * 1.1, h * 0.76);
    ctx.globalCompositeOperation = "multiply";
    ctx.globalAlpha = 0.27;
    ctx.fillStyle = second;
    ctx.fillRect(0, 0, w * 1.4, h);
    ctx.restore();
  }
  // 2. The big title word.
  const words = printTitle(p.title).split(" ");
  const word = p.backdrop === "rake" ? words[words.length - 1] : words[0];
  ctx.save();
  ctx.font = `900 ${Math.round(0.46 * s)}px Impact, 'Arial Black', sans-serif`;
  const width = Math.max(1, ctx.measureText(word).width);
  const stretch = Math.min(1.8, (0.94 * w) / width);
  ctx.translate(w / 2, h * 0.62);
  ctx.transform(stretch, 0, -0.14, 1, 0, 0);
  ctx.textAlign = "center";
  ctx.lineWidth = Math.max(2, s * 0.012);
  ctx.strokeStyle = PAPER_BLACK;
  ctx.strokeText(word, 0, 0);
  ctx.globalAlpha = 0.9;
  ctx.strokeStyle = spot;
  ctx.lineWidth = Math.max(1, s * 0.005);
  ctx.strokeText(word, 0, 0);
  ctx.restore();
  // 3. Striped disc, brush strokes and speed lines.
  ctx.save();
  ctx.translate(w * 0.5 + p.pan * w * 0.08, h * 0.45);
  for (let i = 0; i < 45; i += 1) {
    ctx.strokeStyle = spot;
    ctx.globalAlpha = i % 2 ? 0.18 : 0.32;
    ctx.lineWidth = s * 0.006;
    ctx.beginPath();
    ctx.arc(0, 0, s * (0.08 + i * 0.0075), 0, Math.PI * 2);
    ctx.stroke();
  }
  ctx.restore();
  const brush = (colour: string, y: number, thick: number) => {
    ctx.strokeStyle = colour;
    ctx.globalAlpha = 0.85;
    ctx.lineCap = "round";
    ctx.lineWidth = thick * s * (0.01 + 0.04 * p.weight);
    ctx.beginPath();
    ctx.moveTo(w * 0.04, h * y);
    ctx.bezierCurveTo(w * 0.3, h * (y - 0.08), w * 0.6, h * (y + 0.06), w * 0.96, h * (y - 0.03));
    ctx.stroke();
  };
  brush("#000000", 0.8, 1.4);
  brush(second, 0.83, 0.7);
  brush(PAPER_WHITE, 0.2, 0.4);
  const lines = 10 + (p.build > 0.25 ? Math.round(p.build * 24) : 0);
  for (let i = 0; i < lines; i += 1) {
    const y = ((i * 0.618 + p.drift * 8) % 1) * h;
    ctx.strokeStyle = i % 3 ? spot : PAPER_WHITE;
    ctx.globalAlpha = 0.25 + 0.35 * p.build;
    ctx.lineWidth = 1;
    ctx.beginPath();
    ctx.moveTo(i % 2 ? 0 : w * 0.7, y);
    ctx.lineTo(i % 2 ? w * 0.3 : w, y);
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
  // 4. The cover.
  const o = s * Math.min(0.54, 0.462 + 0.042 * p.level + 0.044 * p.build + 0.018 * p.pressure + 0.032 * (p.pose ? 1 : 0));
  const pan = p.focus === "left" ? -0.92 : p.focus === "right" ? 0.92 : p.pan;
  const sway = p.swayOn ? Math.sin(p.drift * 40) * 0.03 : 0;
  const cx = w / 2 + (pan + p.steer * 0.4 + sway) * (w / 2 - o / 2 - 8);
  const cy = h / 2;
  drawCover(ctx, p.art.original, cx, cy, o);
  if (p.onion) {
    ctx.strokeStyle = PAPER_WHITE;
    ctx.setLineDash([5, 5]);
    ctx.strokeRect(cx - o / 2 - 10, cy - o / 2 - 10, o + 20, o + 20);
    ctx.beginPath();
    ctx.moveTo(cx, 0);
    ctx.lineTo(cx, h);
    ctx.moveTo(0, cy);
    ctx.lineTo(w, cy);
    ctx.stroke();
    ctx.setLineDash([]);
  }
  // 5. The edit insert.
  if (p.transit < 1 && !p.onion) {
    const zoom = 1.2 + 0.6 * p.drive;
    const veil = p.transit < 0.3 ? p.transit / 0.3 : Math.max(0, 1 - (p.transit - 0.3) / 0.7);
    ctx.save();
    ctx.globalAlpha = 0.6 * veil;
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, w, h);
    ctx.globalAlpha = 1 - p.transit * 0.6;
    const src = p.art.original;
    const d = p.art.detail ?? { x: 0.5, y: 0.5 };
    if (p.insert === "iris") {
      ctx.beginPath();
      ctx.ellipse(w / 2, h / 2, s * 0.3, s * 0.2, -0.3, 0, Math.PI * 2);
      ctx.clip();
      ctx.drawImage(src, w / 2 - s * zoom * d.x, h / 2 - s * zoom * d.y, s * zoom, s * zoom);
    } else if (p.insert === "splice") {
      for (let k = 0; k < 2; k += 1) {
        ctx.save();
        ctx.beginPath();
        ctx.rect(0, k ? h / 2 : 0, w, h / 2);
        ctx.clip();
        ctx.drawImage(src, (k ? -1 : 1) * s * 0.08 * (1 - p.transit) + w / 2 - s * zoom / 2, h / 2 - s * zoom / 2, s * zoom, s * zoom);
        if (k) { ctx.globalCompositeOperation = "multiply"; ctx.fillStyle = second; ctx.fillRect(0, h / 2, w, h / 2); }
        ctx.restore();
      }
    } else {
      for (let k = 0; k < 5; k += 1) {
        ctx.save();
        ctx.beginPath();
        ctx.rect(0, (k * h) / 5, w, h / 5);
        ctx.clip();
        ctx.drawImage(src, w / 2 - s * zoom / 2 + (k % 2 ? 1 : -1) * s * 0.1 * (1 - p.transit), h / 2 - s * zoom / 2, s * zoom, s * zoom);
        ctx.restore();
      }
    }
    ctx.restore();
  }
  // 6. The impact frame.
  if (p.pose > 0) {
    ctx.save();
    ctx.globalAlpha = POSE_OPACITY[p.pose];
    ctx.translate(w / 2, h / 2);
    ctx.rotate(ROTATE[p.cut] * p.hand * 0.3);
    ctx.fillStyle = PAPER_WHITE;
    ctx.fillRect(-w, -h, w * 2, h * 2);
    for (let i = 0; i < 28; i += 1) {
      const a = (i / 28) * Math.PI * 2;
      ctx.strokeStyle = i % 2 ? "#000" : PAPER_WHITE;
      ctx.lineWidth = s * 0.02;
      ctx.beginPath();
      ctx.moveTo(Math.cos(a) * s * 0.2, Math.sin(a) * s * 0.2);
      ctx.lineTo(Math.cos(a) * s, Math.sin(a) * s);
      ctx.stroke();
    }
    const n = STRIPS[p.cut];
    for (let k = 0; k < n; k += 1) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(-o / 2, -o / 2 + (k * o) / n, o, o / n);
      ctx.clip();
      ctx.drawImage(key, -o / 2 + (k % 2 ? 1 : -1) * o * 0.06, -o / 2, o, o);
      ctx.restore();
    }
    ctx.restore();
  }
  ctx.restore();
}

/** A still title card: the print of the title's placeholder art, weight 0.25, depth on, the cover on the right. */
export function paintTitleCard(ctx: CanvasRenderingContext2D, w: number, h: number, title: string, colours: [string, string]) {
  paintPrint(ctx, w, h, {
    art: placeholderArt(title), colours, weight: 0.25, title, depth: true, focus: "right", pan: 0, steer: 0, drift: 0, swayOn: false,
    backdrop: "iris", insert: "iris", transit: 1, drive: 0, build: 0, level: 0, pressure: 0, pose: 0, cut: "rupture", hand: 1, onion: false,
  });
}
