// The XP desktop look page: its windows open, drag, close and restore, and its
// wallpaper takes a picture, a tiled icon and the dusk scene. One user's path
// through the page, checked as it goes; screenshots go to e2e-common/desktop/dist.
import { expect, pageErrors, screenshots, servedFrom } from "./fixtures";

const test = servedFrom("e2e-common/desktop/dist");
const shot = screenshots("e2e-common/desktop/dist");

// A 1 × 1 PNG.
const PIXEL = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");

test.use({ viewport: { width: 1120, height: 700 } });

test("the desktop's windows and wallpaper", async ({ page, origin }) => {
  const errors = pageErrors(page);
  await page.goto(`${origin}/`);
  await page.waitForSelector("[data-pane='scope'] canvas[data-painted]", { timeout: 8000 });
  await page.waitForTimeout(800);
  await page.screenshot({ path: shot("desktop.png") });

  // Open a few tools from the desktop icons.
  for (const name of ["Session", "Tap Tempo", "Pinwheel", "Icon Paint"]) await page.getByRole("button", { name: `Open ${name}` }).press("Enter");
  await page.waitForTimeout(500);
  await page.screenshot({ path: shot("desktop-tools.png") });
  await expect.soft(page.locator("[data-pane][data-active]"), "the last opened pane is in front").toHaveAttribute("data-pane", "paint");

  // Drag Icon Paint by its title far to the right: it is clamped inside on release.
  const box = (await page.locator("[data-pane='paint'] .xp-grip").boundingBox())!;
  await page.mouse.move(box.x + 40, box.y + 8);
  await page.mouse.down();
  await page.mouse.move(box.x + 900, box.y + 60, { steps: 8 });
  await page.mouse.up();
  await page.waitForTimeout(200);
  const inside = await page.evaluate(() => {
    const desk = document.querySelector(".xp-desk")!.getBoundingClientRect();
    const pane = document.querySelector("[data-pane='paint']")!.getBoundingClientRect();
    return pane.right <= desk.right + 0.5 && pane.left >= desk.left - 0.5;
  });
  expect.soft(inside, "a pane dragged off the desktop is clamped back inside").toBe(true);

  // Close every pane: Restore all is disabled.
  for (;;) {
    const close = page.locator("[data-pane][data-active] button[aria-label^='Close ']");
    if (!(await close.count())) break;
    await close.click();
  }
  await expect.soft(page.getByRole("button", { name: "Restore all" }), "with every pane closed, Restore all is disabled").toBeDisabled();
  await page.screenshot({ path: shot("desktop-empty.png") });

  // A local picture becomes the wallpaper (Fill); the icon tiles the desktop.
  await page.getByRole("button", { name: "Reset layout" }).click();
  await page.getByRole("button", { name: "Open Wallpaper" }).press("Enter");
  await page.getByLabel("Background picture").setInputFiles({ name: "dot.png", mimeType: "image/png", buffer: PIXEL });
  await expect.soft(page.locator(".xp-wall-photo"), "a chosen picture fills the desktop").toHaveCount(1);
  await expect.soft(page.getByRole("button", { name: "Fill" }), "Fill is chosen after a new picture").toHaveAttribute("aria-pressed", "true");
  await expect.soft(page.locator(".xp-tray", { hasText: /^Wallpaper$/ }), "the taskbar offers Wallpaper while a picture shows").toHaveCount(1);
  await page.getByRole("button", { name: "Remove picture" }).click();
  await expect.soft(page.getByRole("button", { name: "Meadow" }), "removing the picture returns to the meadow").toHaveAttribute("aria-pressed", "true");
  await page.getByRole("button", { name: "Open Icon Paint" }).press("Enter");
  await page.getByRole("button", { name: "Tile desktop" }).click();
  await expect.soft(page.locator(".xp-wall-stamp"), "Tile desktop tiles the icon").toHaveCount(1);
  await page.screenshot({ path: shot("desktop-stamp.png") });
  await page.getByRole("button", { name: "Open Wallpaper" }).press("Enter");
  await page.getByRole("button", { name: "Meadow" }).click();
  await page.getByRole("button", { name: "Reset layout" }).click();
  await page.getByRole("button", { name: "Dusk wallpaper" }).click();
  await page.waitForTimeout(400);
  await page.screenshot({ path: shot("desktop-dusk.png") });
  expect(errors, "page errors").toEqual([]);
});
