import { afterEach, describe, expect, it, vi } from "vitest";
import { beatPhase, startsBeat, strikePose } from "./play/beat";
import { THEME_IDS } from "../theme/themes";
import { CONE_EASE, CONE_MS, ConeTowers, ProbeState, coneTarget, coneValue, printWidths, validPrintWidths, writePrint } from "./attachments";
import { METER_NAMES } from "./choice";
import {
  catArms, catFace, catLoudness, catSays, focusPoint, heartPixel, ledLit, needleAngle, noteGlyph, paintTheme,
  starFill, terminalGlyph, terminalGrid,
} from "./painters";
import { cutFrameCorners, roundCorners } from "./layers";
import { canvasAt, type Box } from "./testing";
import { recordingContext } from "./tools";
import { drawGlyph } from "./glyphs";

const levels = (v: number) => new Array<number>(36).fill(v);
const texts = (calls: [string, ...unknown[]][]) => calls.filter((c) => c[0] === "fillText").map((c) => c[1] as string);

describe("every skin paints every meter", () => {
  for (const skin of THEME_IDS) {
    METER_NAMES[skin].forEach((name, variant) => {
      it(`${skin} ${name}`, () => {
        const ctx = recordingContext();
        paintTheme(ctx, 320, 120, skin, variant, levels(0.6), new Array(96).fill(0.2), 1, 0.4, null, {});
        expect(ctx.calls.length).toBeGreaterThan(5);
        for (const c of ctx.calls) for (const v of c.slice(1)) if (typeof v === "number") expect(Number.isFinite(v)).toBe(true);
      });
    });
  }
});

describe("see-through meters", () => {
  // They lie over a backdrop of their own (the terminal sky, the observatory sky): a fill across the canvas would hide it.
  it.each([["ascii", 0], ["orbital", 0]] as const)("%s clears its canvas and fills nothing across it", (skin, variant) => {
    const ctx = recordingContext();
    paintTheme(ctx, 320, 120, skin, variant, levels(0.6), new Array(96).fill(0.2), 1, 0.4, null, {});
    expect(ctx.calls[0]).toEqual(["clearRect", 0, 0, 320, 120]);
    const across = ctx.calls.filter((c) => c[0] === "fillRect" && (c[3] as number) >= 320 && (c[4] as number) >= 120);
    expect(across).toEqual([]);
  });
});

describe("see-through frames on a canvas that holds the last one", () => {
  /** Contexts on real canvases at pixel ratio 2, noting clears and copies in device pixels. */
  function canvasOf(w: number, h: number) {
    const clears: Box[] = [];
    const copies: Box[] = [];
    const ctx = canvasAt(w, h, (_ctx, main, device) => ({
      clearRect: (x: number, y: number, bw: number, bh: number) => { if (main) clears.push(device(x, y, bw, bh)); },
      drawImage: (image: HTMLCanvasElement, x: number, y: number) => { if (main) copies.push([...device(x, y, 0, 0).slice(0, 2), image.width, image.height] as Box); },
      getImageData: (_x: number, _y: number, bw: number, bh: number) => ({ data: new Uint8ClampedArray(bw * bh * 4) }),
    }));
    return { ctx, clears, copies };
  }
  /** Whether the part of `b` on a canvas of `w` × `h` device pixels lies inside one of `areas`. */
  const inside = (b: Box, areas: Box[], w: number, h: number) => {
    const [x0, y0] = [Math.max(0, b[0]), Math.max(0, b[1])];
    const [x1, y1] = [Math.min(w, b[0] + b[2]), Math.min(h, b[1] + b[3])];
    return x1 <= x0 || y1 <= y0 || areas.some((a) => x0 >= a[0] && y0 >= a[1] && x1 <= a[0] + a[2] && y1 <= a[1] + a[3]);
  };
  afterEach(() => { vi.restoreAllMocks(); });

  /** The box around `boxes`, clipped to the canvas. */
  const around = (boxes: Box[], w: number, h: number): Box => {
    const left = Math.max(0, Math.min(...boxes.map((b) => b[0])));
    const top = Math.max(0, Math.min(...boxes.map((b) => b[1])));
    return [left, top, Math.min(w, Math.max(...boxes.map((b) => b[0] + b[2]))) - left, Math.min(h, Math.max(...boxes.map((b) => b[1] + b[3]))) - top];
  };

  it.each([
    ["cat choir, wide", 0, 1018, 180], ["cat choir, petted", 0, 1018, 180, 1], ["terminal spectrum, wide", 1, 1018, 180],
    ["terminal spectrum, small", 1, 240, 60], ["star pulse, wide", 2, 1018, 180], ["star pulse, tall", 2, 200, 420],
  ] as const)("%s: clears only what the last frame's glyphs covered", (_name, variant, w, h, petted?: number) => {
    const { ctx, clears, copies } = canvasOf(w, h);
    const [dw, dh] = [w * 2, h * 2];
    paintTheme(ctx, w, h, "ascii", variant, levels(1), [], 3, 1, null, { petted, visits: 1 });
    expect(clears).toEqual([[0, 0, dw, dh]]);
    const first = copies.splice(0);
    clears.length = 0;
    paintTheme(ctx, w, h, "ascii", variant, levels(0.3), [], 4, 0.2, null, {});
    // One clear, of whole device pixels, just around the last frame's glyphs: no more of the canvas shows again.
    expect(clears).toHaveLength(1);
    expect(clears[0]).toEqual(around(first, dw, dh));
    expect(clears[0].every(Number.isInteger)).toBe(true);
    expect(clears[0][2] * clears[0][3]).toBeLessThan(dw * dh);
    for (const b of first) expect(inside(b, clears, dw, dh)).toBe(true);
  });

  it("a wide cat choir keeps clear of the scope's rounded corners", () => {
    const { ctx, clears } = canvasOf(1018, 180);
    for (let i = 0; i < 2; i += 1) paintTheme(ctx, 1018, 180, "ascii", 0, levels(1), [], i, 1, null, {});
    const [x, , bw] = clears[1];
    expect(x).toBeGreaterThanOrEqual(24);
    expect(x + bw).toBeLessThanOrEqual(2036 - 24);
  });

  it("clears nothing after a frame that drew nothing, and all of it at a new size, after another skin or unknown text", () => {
    const { ctx, clears } = canvasOf(600, 180);
    const full = (w: number, h: number) => [[0, 0, w * 2, h * 2]];
    const frame = (variant: number, w: number, value: number, skin: "ascii" | "myspace" = "ascii") => {
      clears.length = 0;
      paintTheme(ctx, w, 180, skin, variant, levels(value), [], 1, 0, null, {});
      return clears.filter((c) => c.length === 4);
    };
    frame(1, 600, 0.5);
    expect(frame(1, 600, 0)).toHaveLength(1);
    // Silence on the terminal spectrum draws no glyph: the canvas is all clear already.
    expect(frame(1, 600, 0)).toEqual([]);
    frame(2, 600, 0.5);
    // Another meter of the skin clears the last one's glyphs only.
    expect(frame(1, 600, 0.5)).not.toEqual(full(600, 180));
    expect(frame(1, 500, 0.5)).toEqual(full(500, 180));
    frame(0, 500, 0.5, "myspace");
    expect(frame(1, 500, 0.5)).toEqual(full(500, 180));
    // Text written without a bitmap (a gradient colour) has no known edges.
    drawGlyph(ctx, "x", 10, 10, 12, { addColorStop() {} });
    expect(frame(1, 500, 0.5)).toEqual(full(500, 180));
  });
});

describe("small scopes", () => {
  // A strip like the mini player's: text sized from the scope, not a fixed floor it cannot hold.
  for (const skin of THEME_IDS) {
    it(`${skin} glyphs fit a 240 × 16 scope`, () => {
      METER_NAMES[skin].forEach((_, variant) => {
        const ctx = recordingContext();
        const sizes: number[] = [];
        const fillText = ctx.fillText.bind(ctx);
        ctx.fillText = (text, x, y) => { sizes.push(Number(/(\d+)px/.exec(ctx.font)?.[1] ?? 0)); fillText(text, x, y); };
        paintTheme(ctx, 240, 16, skin, variant, levels(0.9), new Array(96).fill(0.4), 1, 0.4, null, { petted: 1, visits: 2 });
        expect(Math.max(0, ...sizes)).toBeLessThanOrEqual(16 * 0.34);
      });
    });
  }
});

describe("cat choir", () => {
  it("a 60 px canvas draws cats without arms, benches, labels or notes", () => {
    const ctx = recordingContext();
    paintTheme(ctx, 300, 60, "ascii", 0, levels(0.9), [], 0, 0, null);
    const drawn = texts(ctx.calls);
    expect(drawn.filter((t) => t === "/\\_/\\")).toHaveLength(3);
    expect(drawn).toHaveLength(6);
    expect(drawn.some((t) => ["BASS", "MID", "HIGH", "♪", "♫", "."].includes(t))).toBe(false);
  });

  it("silence shows sleeping faces and no notes", () => {
    const ctx = recordingContext();
    paintTheme(ctx, 300, 200, "ascii", 0, levels(0), [], 0, 0, null);
    const drawn = texts(ctx.calls);
    expect(drawn.filter((t) => t === "(-.-)")).toHaveLength(3);
    expect(drawn.some((t) => t === "♪" || t === "♫" || t === ".")).toBe(false);
    expect(drawn).toEqual(expect.arrayContaining(["BASS", "MID", "HIGH"]));
  });

  it.each([
    [0, 0.9, {}, "(=O=)"], [1, 0.5, {}, "(o.o)"], [2, 0.2, {}, "(-.-)"], [2, 0.9, {}, "(*o*)"],
    [1, 0.1, { petted: 1, visits: 4 }, "(O_O)"], [0, 0.9, { hover: { cat: 0, left: true } }, "(<.<)"],
    [2, 0.9, { hover: { cat: 2, left: false } }, "(>.>)"],
  ] as const)("cat %d at loudness %d with %j shows %s", (i, y, play, face) => {
    expect(catFace(i, y, play)).toBe(face);
  });

  it("loudness, arms, sayings and notes", () => {
    expect(catLoudness(1, 1)).toBe(1);
    expect(catLoudness(0.4, 0.1)).toBeCloseTo(0.38);
    expect(catArms(0, 0.51)).toBe("づ♬╮");
    expect(catArms(1, 0.55)).toBe("╰u u╯");
    expect(catSays(0, 9)).toBe("9 lives");
    expect(catSays(1, 4)).toBe("bop!");
    expect(catSays(2, 0)).toBe("chirp");
    expect([0.05, 0.07, 0.08, 0.58, 0.6].map(noteGlyph).map((g) => g === "" ? "" : g === "." ? "." : "note"))
      .toEqual(["", "", ".", ".", "note"]);
  });
});

describe("terminal and star glyphs", () => {
  it.each([[1000, 400, 36, 14], [100, 60, 10, 4], [300, 200, 19, 9]])("%dx%d grid has %d × %d", (w, h, cols, rows) => {
    expect(terminalGrid(w, h)).toMatchObject({ cols, rows });
  });
  it("stacks =, +, #, @ by quarter", () => {
    expect([0, 3, 4, 7, 8, 11, 12, 15].map((r) => terminalGlyph(r, 16))).toEqual(["=", "=", "+", "+", "#", "#", "@", "@"]);
  });
  it("silence leaves the terminal spectrum empty", () => {
    const ctx = recordingContext();
    paintTheme(ctx, 300, 200, "ascii", 1, levels(0), [], 0, 0, null);
    expect(texts(ctx.calls)).toEqual([]);
  });
});

describe("painter maths", () => {
  it("focus point keeps to the frame and defaults to 0.58, 0.46", () => {
    expect(focusPoint()).toEqual({ x: 0.58, y: 0.46 });
    expect(focusPoint({ x: 0, y: 1 })).toEqual({ x: 0.12, y: 0.8 });
  });
  it.each([[0, "coil"], [64, "coil"], [65, "contact"], [154, "contact"], [155, "release"], [390, "rest"]] as const)(
    "%d ms after a beat is %s", (ms, phase) => { expect(beatPhase(ms)).toBe(phase); });
  it("a beat needs motion, strength, a rise and a gap", () => {
    expect(startsBeat(0.5, 0.3, 1000, true)).toBe(true);
    expect(startsBeat(0.5, 0.45, 1000, true)).toBe(false);
    expect(startsBeat(0.3, 0, 1000, true)).toBe(false);
    expect(startsBeat(0.5, 0, 900, true)).toBe(false);
    expect(startsBeat(0.5, 0, 1000, false)).toBe(false);
  });
  it("needle and LEDs", () => {
    expect(needleAngle(0)).toBeCloseTo(-0.84);
    expect(needleAngle(1)).toBeCloseTo(0.84);
    expect([0, 0.5, 1, 2].map(ledLit)).toEqual([0, 7, 13, 13]);
  });
  it("heart pattern rows", () => {
    const rows = [0, 1, 2, 3, 4, 5].map((r) => [0, 1, 2, 3, 4, 5, 6].map((c) => (heartPixel(r, c) ? "#" : ".")).join(""));
    expect(rows).toEqual([".##.##.", "#######", "#######", ".#####.", "..###..", "...#..."]);
  });
  it("stars fill by five times the peak", () => {
    expect([0, 1, 2, 3, 4].map((s) => starFill(0.5, s))).toEqual([1, 1, 0.5, 0, 0]);
  });
});

describe("retro amplifier drivers", () => {
  it("cone target maps root mean square onto travel", () => {
    expect(coneTarget(0.001)).toBe(0);
    expect(coneTarget(1)).toBe(1);
    expect(coneTarget(0.2)).toBeCloseTo(0.42 / 1.22);
    expect(coneValue(0.5, 50)).toBe(0.25);
    expect(coneValue(0.33)).toBe(21 / 64);
  });

  const tower = `<i class="amp-tower"><i class="amp-woofer"></i><i class="amp-middle"></i><i class="amp-tweeter"></i></i>`;
  const towerValues = () => Array.from(document.querySelectorAll<HTMLElement>(".amp-tower"))
    .map((t) => ["woofer", "middle", "tweeter"].map((p) => t.querySelector<HTMLElement>(`.amp-${p}`)!.style.getPropertyValue(`--${p}`)));

  /** Display frames run by hand, 60 a second. */
  function displayFrames() {
    let queued: ((now: number) => void)[] = [];
    return {
      request: (run: (now: number) => void) => queued.push(run),
      cancel: () => { queued = []; },
      get asked() { return queued.length > 0; },
      run(now: number) { const due = queued; queued = []; due.forEach((f) => f(now)); },
    };
  }
  const FRAME = 1000 / 60;
  let stackShown: Element | null = null;
  const woofer = () => stackShown!.querySelector<HTMLElement>(".amp-woofer")!.style.getPropertyValue("--woofer");
  function setup(travel = 100) {
    document.body.innerHTML = `<div class="amp-stack" data-travel="${travel}">${tower}${tower}</div>`;
    const frames = displayFrames();
    stackShown = document.querySelector(".amp-stack")!;
    return { stack: stackShown, frames, towers: new ConeTowers(frames) };
  }

  /** The meter's ticks at 60 display frames a second: it draws (and drives the cones) every other one. */
  function meterTicks(stack: Element, towers: ConeTowers, from: number, to: number, drive: number[]) {
    for (let n = from; n < to; n += 1) {
      if (n % 2 === 0) towers.drive(stack, drive, n * FRAME);
      else towers.between(n * FRAME);
    }
  }

  it("show the meter's drive in the frame after it draws, once a meter frame, scaled by the stack's travel", () => {
    const { stack, frames, towers } = setup(50);
    const written: number[] = [];
    const answered: number[] = [];
    let seen = woofer();
    for (let n = 0; n < 12; n += 1) {
      // The frames between tell whether they wrote: steps elsewhere keep out of those.
      if (n % 2 === 0) towers.drive(stack, [1, 0.5, 0], n * FRAME);
      else if (towers.between(n * FRAME)) answered.push(n);
      if (woofer() !== seen) { seen = woofer(); written.push(n); }
    }
    expect(written).toEqual([1, 3, 5, 7, 9, 11]);
    expect(answered).toEqual(written);
    expect(towers.between(12 * FRAME)).toBe(false);
    expect(Number(woofer())).toBeCloseTo(0.5 * CONE_EASE((11 - 1) * FRAME / CONE_MS), 3);
    expect(frames.asked, "no frames of their own while the meter ticks").toBe(false);
  });

  it("with a meter that draws every frame, show each drive in the next", () => {
    const { stack, towers } = setup();
    towers.drive(stack, [1, 1, 1], 0);
    expect(woofer()).toBe("");
    towers.drive(stack, [1, 1, 1], FRAME);
    expect(woofer()).toBe("0");
  });

  it("finish their easing at the meter's pace once it rests, then ask for no frames", () => {
    const { stack, frames, towers } = setup();
    meterTicks(stack, towers, 0, 4, [1, 1, 1]);
    towers.rest();
    let n = 4;
    const writes = new Set<string>();
    for (; frames.asked && n < 200; n += 1) {
      frames.run(n * FRAME);
      writes.add(woofer());
    }
    expect(towerValues()).toEqual([["1", "1", "1"], ["1", "1", "1"]]);
    // Every other display frame, as the meter would have drawn, until the cone time after the first write is over.
    expect(n * FRAME).toBeGreaterThanOrEqual(FRAME + CONE_MS);
    expect(n * FRAME).toBeLessThan(FRAME + CONE_MS + 3 * FRAME);
    expect(writes.size).toBeLessThanOrEqual(Math.ceil((n - 4) / 2) + 1);
    // Settled, a drive that changes nothing and a rest ask for nothing.
    towers.drive(stack, [1, 1, 1], n * FRAME);
    towers.rest();
    expect(frames.asked).toBe(false);
  });

  it("a meter that ticks again takes the cones back from their own frames", () => {
    const { stack, frames, towers } = setup();
    meterTicks(stack, towers, 0, 2, [1, 1, 1]);
    towers.rest();
    expect(frames.asked).toBe(true);
    towers.drive(stack, [0, 0, 0], 2 * FRAME);
    expect(frames.asked).toBe(false);
  });

  it.each<[string, (t: { stack: Element; towers: ConeTowers }) => void]>([
    ["the page is hidden", () => { Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true }); }],
    ["the main window is hidden", () => { document.documentElement.setAttribute("data-window-hidden", ""); }],
    ["the meter is gone", ({ towers }) => towers.stop()],
    ["the stack has left the page", ({ stack }) => stack.remove()],
  ])("stop asking for frames when %s", (_, hide) => {
    const { stack, frames, towers } = setup();
    meterTicks(stack, towers, 0, 2, [1, 1, 1]);
    towers.rest();
    const shown = woofer();
    hide({ stack, towers });
    for (let n = 2; n < 6; n += 1) frames.run(n * FRAME);
    expect(frames.asked).toBe(false);
    expect(woofer()).toBe(shown);
    delete (document as { visibilityState?: string }).visibilityState;
    document.documentElement.removeAttribute("data-window-hidden");
  });

  it("stand at once at their drive without motion, asking for no frame", () => {
    const { stack, frames, towers } = setup(80);
    meterTicks(stack, towers, 0, 4, [1, 1, 1]);
    towers.drive(stack, [0, 0, 0], 4 * FRAME, false);
    towers.rest();
    expect(frames.asked).toBe(false);
    expect(towerValues()).toEqual([["0", "0", "0"], ["0", "0", "0"]]);
  });
});

describe("amplifier probe", () => {
  const opts = { probe: 1, zoom: false, slow: false, latch: false };
  it("shows its cone, doubled when zoomed, capped at 1", () => {
    const p = new ProbeState();
    p.step([0.2, 0.3, 0.4], 16, opts);
    expect(p.energy).toBe(0.3);
    p.step([0.2, 0.6, 0.4], 16, { ...opts, zoom: true });
    expect(p.energy).toBe(1);
  });
  it("smooths over 220 ms when slow", () => {
    const p = new ProbeState();
    p.step([0, 1, 0], 220, { ...opts, slow: true });
    expect(p.energy).toBeCloseTo(1 - Math.exp(-1));
  });
  it("peak falls 0.022 per ms unless latched", () => {
    const p = new ProbeState();
    p.step([0, 0.5, 0], 16, opts);
    expect(p.peak).toBe(50);
    p.step([0, 0, 0], 100, opts);
    expect(p.peak).toBeCloseTo(47.8);
    p.step([0, 0, 0], 100, { ...opts, latch: true });
    expect(p.peak).toBeCloseTo(47.8);
  });
});

describe("risograph print", () => {
  const studio = (room: string, fixed: string) => {
    document.body.innerHTML = `<div class="listening-studio" data-room="${room}"><svg class="studio-print" data-fixed="${fixed}">`
      + `${"<path stroke-width=\"3\"></path>".repeat(6)}</svg><canvas></canvas></div>`;
    return document.querySelector("canvas")!;
  };
  const widths = () => Array.from(document.querySelectorAll("path")).map((p) => p.getAttribute("stroke-width"));

  it("six widths of 2..9 from each sixth's highest level", () => {
    const l = levels(0);
    l[0] = 1; l[7] = 0.5; l[35] = 0.3;
    expect(printWidths(l)).toEqual([9, 6, 2, 2, 2, 4]);
    expect(validPrintWidths(printWidths(levels(0.4)))).toBe(true);
    expect(validPrintWidths([2, 3, 4, 5, 6, 10])).toBe(false);
    expect(validPrintWidths([2, 3, 4, 5, 6])).toBe(false);
    expect(validPrintWidths([2, 3, 4, 5, 6, 2.5])).toBe(false);
  });

  it("writes when the room is shown", () => {
    expect(writePrint(studio("true", "false"), levels(1), true)).toBe(true);
    expect(widths()).toEqual(new Array(6).fill("9"));
  });

  it.each([["true", "true", true], ["false", "false", true], ["true", "false", false]])(
    "room %s, fixed %s, motion %s keeps its widths", (room, fixed, motion) => {
      expect(writePrint(studio(room, fixed), levels(1), motion)).toBe(false);
      expect(widths()).toEqual(new Array(6).fill("3"));
    });
});

describe("risograph corners", () => {
  afterEach(() => { vi.restoreAllMocks(); });

  // The studio's meter rounds its own corners: "Sunset" and "Press run" lay paper over them and have them cut once
  // drawn; "Grooves" draws inside them and lays paper already cut.
  it.each([[0, false], [1, true], [2, true]])("meter %i cuts its drawn frame: %s", (variant, cutsFrame) => {
    const cuts: boolean[] = [];
    const main = canvasAt(200, 100, (ctx, own) => ({
      fill: () => {
        if ((ctx as { globalCompositeOperation?: string }).globalCompositeOperation === "destination-out") cuts.push(own);
        ctx.calls.push(["fill"]);
      },
      drawImage: (...args: unknown[]) => { ctx.calls.push(["drawImage", ...args]); },
    }));
    roundCorners((main as unknown as { canvas: HTMLCanvasElement }).canvas, 12);
    paintTheme(main, 200, 100, "risograph", variant, levels(0.5), new Array(96).fill(0), 1, 0, null, {});
    cutFrameCorners(main, 200, 100);
    expect(cuts.includes(true)).toBe(cutsFrame);
    expect(cuts.includes(false)).toBe(!cutsFrame);
  });
});

describe("anime strike", () => {
  it.each([
    [30, { swing: -30 / 65, streaks: false }], [100, { swing: 1, stretch: 1.5, streaks: true }],
    [390, { swing: 0, stretch: 1, streaks: false }], [Infinity, { swing: 0, stretch: 1, streaks: false }],
  ])("%d ms after a beat the figure is posed %j", (since, pose) => {
    expect(strikePose(since)).toMatchObject(pose);
  });
  it("recovers steadily from the strike", () => {
    const swings = [160, 220, 300, 380].map((t) => strikePose(t).swing);
    expect(swings).toEqual([...swings].sort((a, b) => b - a));
    expect(swings[0]).toBeLessThan(1);
  });
});
