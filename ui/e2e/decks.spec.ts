// The disc and profile decks on the home page of the built interface: the
// jacket, the drawer under the instrument and its gestures in a real browser.
// Screenshots go to e2e/screenshots/decks.
import type { Page } from "@playwright/test";
import { expect, pageErrors } from "../e2e-common/fixtures";
import { shot, test } from "./app";

test.use({ viewport: { width: 1280, height: 900 } });

async function home(page: Page, origin: string, skin: "y2k" | "myspace") {
  const errors = pageErrors(page);
  await page.addInitScript((s) => localStorage.setItem("qrv2.skin.v1", s), skin);
  await page.goto(`${origin}/index.html`);
  await page.getByRole("button", { name: "Now playing" }).first().click();
  await page.locator(".deck-extra-trigger").waitFor();
  return errors;
}

test("y2k: the disc jacket plays, the cue memory opens on its close button and stores a point", async ({ page, origin }) => {
  const errors = await home(page, origin, "y2k");
  const jacket = page.locator(".jewel-jacket.deck-jacket");
  await expect(jacket.getByRole("button", { name: /^(Play|Pause) disc$/ })).toBeVisible();
  // The jacket keeps its own size, however the deck frames its picture.
  expect((await jacket.boundingBox())!.width).toBeGreaterThan(200);

  await page.getByRole("button", { name: "Cue memory" }).click();
  await expect(page.getByRole("button", { name: "Close Cue memory" })).toBeFocused();
  await page.getByRole("button", { name: "Store", exact: true }).click();
  await page.getByRole("button", { name: "Store memory 1" }).click();
  await expect(page.locator(".cue-status")).toHaveText(/^M1 stored \d+:\d\d$/);
  await expect(jacket.locator(".memory-mark")).toHaveCount(1);
  await page.screenshot({ path: shot("decks/y2k.png") });

  await page.keyboard.press("Escape");
  await expect(page.getByRole("button", { name: "Cue memory" })).toBeFocused();
  expect(errors, "page errors").toEqual([]);
});

test("myspace: a diagonal stroke paints four cells of the signature, and the stamp shows it", async ({ page, origin }) => {
  const errors = await home(page, origin, "myspace");
  await page.getByRole("button", { name: "Pixel signature" }).click();
  await page.getByRole("button", { name: "Blank" }).click();
  await expect(page.locator(".profile-jacket .profile-stamp")).toHaveCount(0);
  await page.getByRole("button", { name: "Treble" }).click();
  const grid = page.getByRole("group", { name: "Signature pixels" });
  await grid.scrollIntoViewIfNeeded();
  const box = (await grid.boundingBox())!;
  const cell = (row: number, col: number) => [box.x + (col + 0.5) * (box.width / 8), box.y + (row + 0.5) * (box.height / 6)] as const;
  await page.mouse.move(...cell(0, 0));
  await page.mouse.down();
  // One jump from cell to cell: the line between them is painted, whatever size the grid is drawn at.
  await page.mouse.move(...cell(3, 3), { steps: 1 });
  await page.mouse.up();
  const painted = await grid.locator("button").evaluateAll((cells) =>
    cells.flatMap((c, i) => (c.getAttribute("data-ink") === "treble" ? [i] : [])));
  expect(painted).toEqual([0, 9, 18, 27]);
  await expect(page.locator(".signature-status")).toHaveText("Saved to my profile");
  await expect(page.locator(".profile-jacket .profile-stamp [data-ink='treble']")).toHaveCount(4);
  // The skin's button rules leave the cells their inks (read at the ink's own brightness: the cell brightens
  // with its band as the preview plays).
  const colour = await grid.locator("button").first().evaluate((c) => {
    const cell = c as HTMLElement;
    cell.style.setProperty("--lit", "1");
    const shown = getComputedStyle(cell).backgroundColor;
    cell.style.removeProperty("--lit");
    return shown;
  });
  expect(colour).toBe("rgb(255, 181, 31)");
  await page.screenshot({ path: shot("decks/myspace.png") });
  expect(errors, "page errors").toEqual([]);
});
