// Every skin's theme meters on the meter look page (preview audio): each
// meter paints a picture, not a flat field, and the page raises no error.
// A screenshot per skin stays in test-results/looks/meters.
import { expect, flatCanvases, pageErrors, screenshots, servedFrom } from "./fixtures";
import { METER_NAMES } from "../src/common/meters/choice";
import { THEME_IDS } from "../src/common/theme/themes";

const test = servedFrom("e2e-common/meters/dist");
const shot = screenshots("test-results/looks/meters");
test.use({ viewport: { width: 1240, height: 760 } });

for (const skin of THEME_IDS) {
  test(`${skin}: every meter paints`, async ({ page, origin }) => {
    const errors = pageErrors(page);
    await page.goto(`${origin}/?skins=${skin}`);
    const canvases = page.locator(".cell canvas");
    await expect(canvases).toHaveCount(METER_NAMES[skin].length);
    await expect.poll(() => canvases.evaluateAll((cs) => cs.filter((c) => !(c as HTMLElement).dataset.painted).length),
      { message: "meters that never painted" }).toBe(0);
    await expect.poll(() => flatCanvases(page, ".cell canvas"), { message: "meters that painted nothing" }).toEqual([]);
    // A few frames on, so that the picture shows the meters moving with the music.
    await page.waitForTimeout(800);
    await page.locator("#grid").screenshot({ path: shot(`${skin}.png`) });
    expect(errors, "page errors").toEqual([]);
  });
}

test("anime: the strike's four poses each paint", async ({ page, origin }) => {
  const errors = pageErrors(page);
  await page.goto(`${origin}/?poses`);
  await expect(page.locator(".cell canvas")).toHaveCount(4);
  await expect.poll(() => flatCanvases(page, ".cell canvas")).toEqual([]);
  await page.locator("#grid").screenshot({ path: shot("anime-poses.png") });
  expect(errors, "page errors").toEqual([]);
});

test("a meter frame that lays again only what changed shows what a frame painted afresh shows", async ({ page, origin }) => {
  const errors = pageErrors(page);
  await page.goto(`${origin}/?replay`);
  const differ = await page.waitForFunction(() => (window as unknown as { __replay?: string[] }).__replay, null,
    { timeout: 60_000 });
  expect(await differ.jsonValue()).toEqual([]);
  expect(errors, "page errors").toEqual([]);
});
