import { describe, expect, it } from "vitest";
import { isPicture, pictureProblems, pictureReferences } from "../../../tools/pictures/check.mjs";
import { drawPictures } from "../../../tools/pictures/draw.mjs";
import { drawStripes, GRILLE_STRIPES, stripeRows } from "../../../tools/pictures/stripes.mjs";
import { CARD_SHADOW, CONSOLE_SCOPE_SHADOW, COVER_SHADOW, SEA_SCOPE_SHADOW, shadowAlpha, shadowPixels, SKY_SCOPE_SHADOW, slice } from "../../../tools/pictures/shadow.mjs";

const bytes = (text: string) => new TextEncoder().encode(text);
const svg = bytes('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2"></svg>\n');

describe("picture check", () => {
  it("finds root picture paths in scripts and style sheets, not remote or relative ones", () => {
    const text = `a="/artwork/empty.svg";b='/brand/mibbin.png';c=\`/fish-45.png\`;url(/rolling-green.svg) "//x.example/y.png" "rel/z.png" "/x.png?v=1"`;
    expect(pictureReferences(text)).toEqual(["artwork/empty.svg", "brand/mibbin.png", "fish-45.png", "rolling-green.svg", "x.png"]);
  });

  it("reports a missing picture and one whose bytes are not a picture", () => {
    const files = new Map([
      ["assets/index-1.js", bytes('x="/artwork/empty.svg";y="/brand/mibbin.png";z="/fish.png"')],
      ["artwork/empty.svg", svg],
      ["brand/mibbin.png", bytes("<!doctype html><div id=root></div>")],
    ]);
    expect(pictureProblems(files)).toEqual([
      "/brand/mibbin.png is referenced by assets/index-1.js but is not a picture",
      "/fish.png is referenced by assets/index-1.js but not shipped",
    ]);
  });

  it.each<[string, Uint8Array, boolean]>([
    ["a.svg", svg, true],
    ["a.svg", bytes("<html><svg></svg></html>"), false],
    ["a.png", bytes("<svg></svg>"), false],
    ["a.gif", bytes("GIF89a"), true],
  ])("%s sniffed as a picture: %#", (name, bytes, ok) => {
    expect(isPicture(name, bytes)).toBe(ok);
  });
});

describe("drawn pictures", () => {
  const pictures = drawPictures();
  const size = (png: Uint8Array) => {
    const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
    return [view.getUint32(16), view.getUint32(20)];
  };

  it("draws the mascot and four views of each fish at the sizes the meter expects", () => {
    expect(Object.keys(pictures).sort()).toEqual(
      ["brand/mibbin.png", "shadow/cover.png", "shadow/console-scope.png", "shadow/sea-scope.png", "shadow/sky-scope.png", "shadow/card.png", "hifi/grille.png", ...["fish", "swallow", "veil"].flatMap((k) => ["", "-45", "-70", "-90"].map((s) => `${k}${s}.png`))].sort(),
    );
    for (const [key, png] of Object.entries(pictures)) {
      expect(isPicture(key, png), key).toBe(true);
      if (/^(brand|shadow|hifi)\//.test(key)) continue;
      expect(size(png), key).toEqual(/-\d+\.png$/.test(key) ? [320, 160] : [384, 192]);
    }
  });
});

describe("the hi-fi grille tile", () => {
  // Tiled from the grille's bottom edge it must show the stripes in the gradient's order, bottom first.
  it("holds the two stripes, the first at the bottom, each 2 rows", () => {
    expect(stripeRows(GRILLE_STRIPES).reverse()).toEqual([[30, 24, 20, 199], [30, 24, 20, 199], [60, 50, 42, 179], [60, 50, 42, 179]]);
    const png = drawStripes(GRILLE_STRIPES);
    const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
    expect([view.getUint32(16), view.getUint32(20)]).toEqual([4, 4]);
  });
});

describe.each([
  ["the home cover", COVER_SHADOW],
  ["the record console's scope", CONSOLE_SCOPE_SHADOW],
  ["the sea room's scope", SEA_SCOPE_SHADOW],
  ["the night sky room's scope", SKY_SCOPE_SHADOW],
  ["the first-run card", CARD_SHADOW],
])("drop shadow picture of %s", (_, shadow) => {
  // Shown as a nine-slice border image: the parts between the slices are stretched, so they must not change along
  // the stretch, and nothing may show where the box itself lies.
  const { side, alpha } = shadowAlpha(shadow);
  const cut = slice(shadow);
  const at = (x: number, y: number) => alpha[y * side + x];
  const { reach, dy } = shadow;
  const solid = shadow.solid ?? 0;

  it("stays the same along each stretched edge", () => {
    for (let y = 0; y < side; y++) {
      if (y >= cut && y < side - cut) continue;
      for (let x = cut; x < side - cut; x++) expect(Math.abs(at(x, y) - at(cut, y)), `row ${y}`).toBeLessThanOrEqual(1);
    }
    for (let x = 0; x < side; x++) {
      if (x >= cut && x < side - cut) continue;
      for (let y = cut; y < side - cut; y++) expect(Math.abs(at(x, y) - at(x, cut)), `column ${x}`).toBeLessThanOrEqual(1);
    }
  });

  it("is clear under the box and under a solid shadow above it, darkest just below them, faded out by the edge", () => {
    const mid = Math.floor(side / 2);
    const bottom = Math.ceil(side - reach - dy); // the first row below the box
    expect(at(mid, mid)).toBe(0);
    for (let y = bottom; y < bottom + solid; y++) expect(at(mid, y), `row ${y}`).toBe(0);
    const below = at(mid, bottom + solid + 1);
    expect(below).toBeGreaterThan(at(reach - 1, mid));
    expect(below).toBeGreaterThan(at(mid, Math.floor(reach - dy) - 1));
    expect(below).toBeLessThanOrEqual(Math.round(255 * shadow.alpha));
    for (const [x, y] of [[0, mid], [side - 1, mid], [mid, 0], [mid, side - 1]]) expect(at(x, y)).toBeLessThanOrEqual(6);
  });
});

describe.each([
  ["the record console's scope", CONSOLE_SCOPE_SHADOW, [0xff, 0xfa, 0xe9, 255], true],
  ["the sea room's scope", SEA_SCOPE_SHADOW, [0xff, 0xff, 0xff, 230], true],
  // Its soft shadow is too dark round the corners to read the faint highlight there.
  ["the night sky's scope", SKY_SCOPE_SHADOW, [0xff, 0xff, 0xff, 13], false],
])("%s picture", (_, shadow, lit, corner) => {
  // The inset 0 1px 0 highlight drawn into the picture: along the box's top edge and round its upper corners, under
  // the soft shadow, and nothing more inside the box.
  const { side, rgba } = shadowPixels(shadow);
  const { reach, dy, radius } = shadow;
  const px = (x: number, y: number) => Array.from(rgba.subarray((y * side + x) * 4, (y * side + x) * 4 + 4));
  const top = reach - dy;
  const mid = Math.floor(side / 2);

  it("draws the highlight in its colour on the box's first row, and leaves the rest of the box clear", () => {
    expect(px(mid, top)).toEqual(lit);
    expect(px(mid, top + 1)[3]).toBe(0);
    expect(px(mid, mid)[3]).toBe(0);
    if (!corner) return;
    // Round the corner the highlight follows the curve down, thinning out.
    // (under the soft shadow's few percent there)
    expect(px(reach, top + 8)[0]).toBeGreaterThan(lit[0] - 20);
    expect(px(reach, top + 8)[3]).toBeGreaterThan(64);
    expect(px(reach + 4, top + 8)[3]).toBe(0);
    expect(px(reach, top + radius + 2)[3]).toBe(0);
  });

  it("keeps the soft shadow as it was outside the box", () => {
    const { alpha } = shadowAlpha(shadow);
    for (const [x, y] of [[mid, top - 1], [mid, 3], [2, mid], [mid, side - 3]]) {
      expect(px(x, y)).toEqual([...(shadow.rgb ?? [0, 0, 0]), alpha[y * side + x]]);
    }
  });
});
