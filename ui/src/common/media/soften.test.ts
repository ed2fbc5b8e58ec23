// The softened picture: the blur matches a Gaussian of the asked radius, and
// one picture is drawn once however often it is asked for.
import { describe, expect, test, vi } from "vitest";
import { blurPixels, softSide, softenedPicture, type SoftenTools } from "./soften";

function impulse(side: number): Uint8ClampedArray {
  const pixels = new Uint8ClampedArray(side * side * 4);
  const mid = (side >> 1) * side + (side >> 1);
  pixels.fill(0);
  pixels[mid * 4] = 255;
  for (let i = 0; i < side * side; i += 1) pixels[i * 4 + 3] = 255;
  return pixels;
}

/** Weighted variance of the red channel along one row through the middle. */
function spread(pixels: Uint8ClampedArray, side: number): { total: number; variance: number } {
  const row = side >> 1;
  let total = 0;
  let moment = 0;
  for (let x = 0; x < side; x += 1) {
    const v = pixels[(row * side + x) * 4];
    total += v;
    moment += v * (x - (side >> 1)) ** 2;
  }
  return { total, variance: total > 0 ? moment / total : 0 };
}

describe("blurPixels", () => {
  test.each([2, 3, 5])("spreads a point like a Gaussian of sigma %i", (sigma) => {
    const side = 64;
    const pixels = impulse(side);
    blurPixels(pixels, side, sigma);
    const { variance } = spread(pixels, side);
    expect(Math.sqrt(variance)).toBeGreaterThan(sigma * 0.8);
    expect(Math.sqrt(variance)).toBeLessThan(sigma * 1.25);
    // Opaque stays opaque: the alpha channel of an opaque picture is untouched by blurring.
    for (let i = 3; i < pixels.length; i += 4) expect(pixels[i]).toBe(255);
  });

  test("keeps a flat picture flat, edges included", () => {
    const side = 16;
    const pixels = new Uint8ClampedArray(side * side * 4).fill(90);
    blurPixels(pixels, side, 4);
    expect(new Set(pixels)).toEqual(new Set([90]));
  });

  test("a radius that rounds to nothing leaves the pixels alone", () => {
    const pixels = impulse(8);
    const before = [...pixels];
    blurPixels(pixels, 8, 0.2);
    expect([...pixels]).toEqual(before);
  });
});

describe("softSide", () => {
  test.each([
    [70, 1600, 35],
    [4, 1600, 256],
    [100, 200, 8],
    [0, 1600, 256],
  ])("blur %i over %i px gives a side of %i", (blur, box, side) => {
    expect(softSide(blur, box)).toBe(side);
  });
});

describe("softenedPicture", () => {
  const tools = (url = "data:soft") => {
    const draw = vi.fn<SoftenTools["draw"]>(async (_address, side) => ({
      pixels: new Uint8ClampedArray(side * side * 4).fill(128),
      finish: () => url,
    }));
    return { draw };
  };

  test("draws one picture once for the same blur and box", async () => {
    const t = tools();
    const [a, b] = await Promise.all([softenedPicture("a.png", 70, 1600, t), softenedPicture("a.png", 70, 1600, t)]);
    expect(a).toBe("data:soft");
    expect(b).toBe("data:soft");
    expect(t.draw).toHaveBeenCalledTimes(1);
    expect(t.draw).toHaveBeenCalledWith("a.png", 35);
  });

  test("a picture that cannot be drawn gives null and is tried again later", async () => {
    const failing: SoftenTools = { draw: vi.fn(async () => { throw new Error("broken"); }) };
    expect(await softenedPicture("b.png", 70, 1600, failing)).toBeNull();
    const t = tools("data:again");
    expect(await softenedPicture("b.png", 70, 1600, t)).toBe("data:again");
  });

  test("without a 2D context there is no softened picture", async () => {
    expect(await softenedPicture("c.png", 70, 1600, { draw: async () => null })).toBeNull();
  });
});
