// Every listening scene, every skin's room and the decks' jackets on the stage
// look page (preview audio): each opens with its views loaded, draws every
// canvas it has, and raises no error. A screenshot of each stays in
// test-results/looks/stage.
import { expect, flatCanvases, pageErrors, screenshots, servedFrom } from "./fixtures";

const test = servedFrom("e2e-common/stage/dist");
const shot = screenshots("test-results/looks/stage");
test.use({ viewport: { width: 1280, height: 760 } });

// [look, what shows it, the canvases it draws]. The record console draws its record's spin steps on one and what
// lies under the record on another; the disc player pictures its drive and its case on two more.
const LOOKS: [string, string, number][] = [
  ["scene=modern", ".listening-scene", 0],
  ["scene=ascii", ".listening-scene", 1],
  ["scene=aero", ".listening-scene", 1],
  ["scene=orbital", ".listening-scene", 2],
  ["scene=cyberpunk", ".listening-scene", 1],
  ["scene=anime", ".listening-scene", 1],
  ["scene=retro", ".listening-scene", 3],
  ["scene=stack", ".listening-scene", 3],
  ["scene=y2k", ".listening-scene", 3],
  ["scene=risograph", ".listening-scene", 3],
  ["room=ascii", ".look-room > *", 1],
  ["room=cyberpunk", ".look-room > *", 3],
  ["room=anime", ".look-room > *", 1],
  // The cassette bay's still floor and the cassette's still shell, and the meter.
  ["room=retro", ".look-room .mc-tape", 3],
  // The towers' still wood and shadows, and the meter.
  ["room=retro&index=1", ".look-room .amp-stack", 3],
  ["room=y2k", ".look-room .mc-portable", 3],
  // The biosphere's still sea (with the scope and its case) or sky, and the meter.
  ["room=aero", ".look-room .biosphere[data-still-boxes]", 2],
  ["room=orbital", ".look-room .biosphere[data-still-background]", 2],
  // The studio's still gradients, the record's two and the meter.
  ["room=risograph", ".look-room .listening-studio", 4],
  ["jacket=retro", ".deck-jacket", 1],
  ["jacket=risograph", ".deck-jacket", 2],
  ["jacket=y2k", ".deck-jacket", 3],
  ["jacket=myspace", ".deck-jacket", 1],
];

for (const [look, root, canvases] of LOOKS) {
  test(look, async ({ page, origin }) => {
    const errors = pageErrors(page);
    await page.goto(`${origin}/?${look}`);
    await expect(page.locator(root).first()).toBeVisible();
    await expect(page.getByText(/^No room for /)).toHaveCount(0);
    await expect(page.locator("[data-view-pending], [data-view-failed]"), "views still loading or failed").toHaveCount(0);
    await expect(page.locator("canvas")).toHaveCount(canvases);
    await expect.poll(() => flatCanvases(page), { message: "canvases that drew nothing" }).toEqual([]);
    if (look.startsWith("jacket=")) {
      // The disc and profile decks show their drawer open.
      const trigger = page.locator(".deck-extra-trigger");
      if (await trigger.count()) await trigger.click();
    }
    // Let entrances settle before the picture.
    await page.waitForTimeout(600);
    await page.screenshot({ path: shot(`${look.replace(/[=&]/g, "-")}.png`) });
    expect(errors, "page errors").toEqual([]);
  });
}
