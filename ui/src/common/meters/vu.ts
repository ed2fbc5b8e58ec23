// The retro cassette deck's two VU meters. The canvas, the faces and their
// ticks change only with the colours and the size: they are laid once and
// copied in. While the canvas holds the last frame, only the boxes of the
// needles that moved (and of what lies over them) are laid again and drawn
// over, so WebKit repaints those boxes instead of the whole scope and
// everything under it.
import { mix } from "../media/colour";
import type { Rows } from "./layers";
import { peakOf, type Backdrop, type MeterTools } from "./tools";

/** A VU needle angle for a peak over −0.84..0.84 rad. */
export const needleAngle = (peak: number) => -0.84 + 1.68 * Math.min(1, Math.max(0, peak));

const LABELS = ["LO", "HI"];
/** Past the pen's half width, what smoothing reaches (in CSS pixels, also at a pixel ratio under 1). */
const EDGE = 2;

type Box = Required<Rows>;

interface Dial { x: number; y: number; r: number; cw: number }

const dialOf = (w: number, h: number, i: number): Dial => {
  const cw = w / 2;
  return { x: (i + 0.5) * cw, y: h * 0.85, r: Math.min(cw * 0.4, h * 0.7), cw };
};

const labelSize = (h: number) => Math.min(Math.max(8, h * 0.1), h * 0.2);

const tip = (d: Dial, angle: number) => ({ x: d.x + Math.sin(angle) * d.r * 0.95, y: d.y - Math.cos(angle) * d.r * 0.95 });

function needleBox(d: Dial, angle: number, pen: number): Box {
  const end = tip(d, angle);
  const m = pen / 2 + EDGE;
  return { left: Math.min(d.x, end.x) - m, right: Math.max(d.x, end.x) + m, top: Math.min(d.y, end.y) - m, bottom: Math.max(d.y, end.y) + m };
}

/** The label's text reaches no further than 0.6 of its size a letter across and its size up and down. */
function labelBox(d: Dial, h: number, text: string): Box {
  const size = labelSize(h);
  const half = 0.3 * size * text.length + EDGE;
  const y = h * 0.2;
  return { left: d.x - half, right: d.x + half, top: y - size - EDGE, bottom: y + size + EDGE };
}

const meets = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/** What the last frame on each canvas laid, and where its needles stood. */
const laid = new WeakMap<object, { key: string; angles: number[] }>();

export interface VuFrame {
  /** None when the first dial reaches into the second face: then all is drawn in order. */
  backdrop?: Backdrop;
  /** Draws the needles and labels over the backdrop: all of them, or only those its areas laid again. */
  draw(t: MeterTools): void;
}

/**
 * One frame of the VU meters on `canvas` (none when drawing elsewhere): the still face as a backdrop whose areas,
 * while the canvas holds the last frame, are the needles' old and new boxes.
 */
export function vuFrame(canvas: object | null | undefined, w: number, h: number, levels: ArrayLike<number>, inked: boolean): VuFrame {
  const dials = [dialOf(w, h, 0), dialOf(w, h, 1)];
  const angles = dials.map((_, i) => needleAngle(peakOf(levels, i, 2)));
  const pen = Math.max(1, 0.012 * Math.min(w, h));
  // In the order drawn: each needle, then its label.
  const boxes = [needleBox(dials[0], angles[0], pen), labelBox(dials[0], h, LABELS[0]),
    needleBox(dials[1], angles[1], pen), labelBox(dials[1], h, LABELS[1])];
  let redraw = [true, true, true, true];
  // Laid first, the second face would cover anything of the first dial's reaching into it when drawn in order.
  const reach = Math.max(dials[0].x + dials[0].r * 0.95 * Math.sin(0.84) + pen / 2 + EDGE, boxes[1].right);
  const apart = reach < dials[1].x - dials[1].cw * 0.45;
  const backdrop: Backdrop | undefined = apart ? {
    key: `retro:vu:${inked ? "ink" : "base"}`,
    paint: (t) => { face(t, 0, inked); face(t, 1, inked); },
    areas(full, held) {
      const key = `${full}:${w}x${h}`;
      const last = canvas ? laid.get(canvas) : undefined;
      if (canvas) laid.set(canvas, { key, angles });
      if (!held || !last || last.key !== key) return null;
      const parts: Box[] = [];
      redraw = [false, false, false, false];
      for (let i = 0; i < 2; i += 1) {
        if (last.angles[i] === angles[i]) continue;
        parts.push(needleBox(dials[i], last.angles[i], pen), boxes[i * 2]);
        redraw[i * 2] = true;
      }
      // Whatever a laid part touches is drawn again whole, so its box is laid too.
      for (let grew = true; grew;) {
        grew = false;
        boxes.forEach((box, k) => {
          if (redraw[k] || !parts.some((p) => meets(p, box))) return;
          redraw[k] = true;
          parts.push(box);
          grew = true;
        });
      }
      return parts;
    },
  } : undefined;
  return {
    backdrop,
    draw(t) {
      const { ink: [bg, , , d] } = t;
      dials.forEach((dial, i) => {
        if (!backdrop) face(t, i, inked);
        if (redraw[i * 2]) {
          const end = tip(dial, angles[i]);
          t.line(dial.x, dial.y, end.x, end.y, d, t.pen);
        }
        if (redraw[i * 2 + 1]) t.glyph(LABELS[i], dial.x, h * 0.2, labelSize(h), bg);
      });
    },
  };
}

/** A cream face (with ink, a mix of its colours) and its 31 ticks, the last seven red. */
function face(t: MeterTools, i: number, inked: boolean) {
  const { h, ink: [bg, a, b] } = t;
  const dial = dialOf(t.w, h, i);
  t.box(dial.x - dial.cw * 0.45, h * 0.08, dial.cw * 0.9, h * 0.84, inked ? mix(b, a, 0.2) : "#f3e6c4");
  for (let k = 0; k < 31; k += 1) {
    const angle = -0.84 + (1.68 * k) / 30;
    const long = k % 5 === 0;
    const x0 = dial.x + Math.sin(angle) * dial.r * (long ? 0.82 : 0.88);
    const y0 = dial.y - Math.cos(angle) * dial.r * (long ? 0.82 : 0.88);
    t.line(x0, y0, dial.x + Math.sin(angle) * dial.r, dial.y - Math.cos(angle) * dial.r, k >= 24 ? "#d0261c" : bg, 1);
  }
}
