// The edition art look page under every sky: each drawing is there and the
// plate is painted, not blank. Screenshots go to e2e-common/art/dist.
import { expect, pageErrors, screenshots, servedFrom } from "./fixtures";

const test = servedFrom("e2e-common/art/dist");
const shot = screenshots("e2e-common/art/dist");

test.use({ viewport: { width: 1200, height: 760 } });

for (const sky of ["orbit", "eclipse", "binary", "dream", "milky", "polar"]) {
  test(`the ${sky} sky draws every edition and a lit plate`, async ({ page, origin }) => {
    const errors = pageErrors(page);
    await page.goto(`${origin}/?sky=${sky}`);
    await page.waitForFunction(
      (s) => [...document.querySelectorAll<HTMLCanvasElement>("canvas.cosmos-plate")].every((c) => c.dataset.sky === s) &&
        document.querySelectorAll(".edition-art").length >= 10,
      sky,
      { timeout: 10_000 },
    );
    // A sample of the plate's pixels shows the band. The wall's plate is cut
    // into slices, so a busy machine may still be painting it: poll.
    await expect.poll(() => page.evaluate(() => {
      const c = document.querySelector<HTMLCanvasElement>(".cosmos-wall canvas");
      if (!c) return 0;
      const d = c.getContext("2d")!.getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let k = 0; k < d.length; k += 4 * 101) if (d[k] + d[k + 1] + d[k + 2] > 120) n += 1;
      return n;
    }), { message: "lit samples of the plate", timeout: 15_000 }).toBeGreaterThanOrEqual(50);
    await page.screenshot({ path: shot(`art-${sky}.png`) });
    expect(errors, "page errors").toEqual([]);
  });
}
