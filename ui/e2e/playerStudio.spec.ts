// Player Studio: open a layout, drag its artwork, save it under a new name,
// and open it in the full-screen player as the draft.
import { expect, pageErrors } from "../e2e-common/fixtures";
import { shot, test } from "./app";

const DRAFT_KEY = "qrv2.player.active.v11";
const LIBRARY_KEY = "qrv2.player.library.v11";

test.use({ viewport: { width: 1440, height: 900 }, reducedMotion: "reduce" });

test("a layout edited in Player Studio opens in the full-screen player", async ({ page, origin }) => {
  const errors = pageErrors(page);
  const stored = async (key: string) => JSON.parse((await page.evaluate((k) => localStorage.getItem(k), key)) ?? "null");
  await page.goto(`${origin}/index.html?workspace=player`);
  const studio = page.getByRole("toolbar", { name: "Player Studio commands" });
  await studio.waitFor();

  // Open Cinema from the library and make it free to move.
  await page.locator(".ps-layouts button", { has: page.locator("strong", { hasText: /^Cinema$/ }) }).click();
  await expect(page.locator("[data-document-state]"), "Cinema opens unedited").toHaveText("Original");
  await page.getByRole("button", { name: "Free position" }).click();
  await page.getByRole("button", { name: "Drag artwork region" }).click();

  // Drag the move handle right and down; the grid snaps the result.
  const handle = page.getByRole("button", { name: "Move artwork layer" });
  const box = (await handle.boundingBox())!;
  const scene = (await page.locator(".edit-overlay").boundingBox())!;
  const before = (await stored(DRAFT_KEY)).design.positions.wide.artwork;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + scene.width * 0.1, box.y + box.height / 2 + scene.height * 0.05, { steps: 6 });
  await page.mouse.up();
  const after = (await stored(DRAFT_KEY)).design.positions.wide.artwork;
  expect(after.x > before.x && after.y > before.y, `artwork moved: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`).toBe(true);
  expect([after.x % 2, after.y % 2], "the drag snaps to the 2% grid").toEqual([0, 0]);

  // Save under a new name and show the draft in the full-screen player.
  await page.getByLabel("Layout name").fill("Late show");
  await page.getByRole("button", { name: "Save layout" }).click();
  await expect(page.locator(".ps-statusline span").first(), "saved").toHaveText("Saved Late show.");
  expect((await stored(LIBRARY_KEY)).map((l: { name: string }) => l.name), "the library holds the layout").toEqual(["Late show"]);
  await page.locator(".ps-layers").getByRole("button", { name: "Composition", exact: true }).click();
  await page.getByLabel("Open from navigation").selectOption("draft");
  await page.screenshot({ path: shot("player-studio.png") });
  await page.getByRole("button", { name: "Open player" }).click();

  const player = page.locator("[data-fullscreen-player]");
  await player.waitFor();
  await page.waitForFunction(() => document.querySelector("[data-fullscreen-player]")?.getAttribute("data-stage") === "open");
  const line = await page.locator(".fs-bottom").textContent();
  expect(line?.startsWith("Late show"), `bottom line names the layout: ${line}`).toBe(true);
  const art = await page.locator(".fs-player .scene-art").evaluate((el: HTMLElement) => [el.style.left, el.style.top]);
  expect(art, "the player draws the moved artwork").toEqual([`${after.x}%`, `${after.y}%`]);
  expect(await page.getByLabel("Listening environment").evaluate((s: HTMLSelectElement) => s.selectedOptions[0].textContent),
    "the environment picker shows the draft").toBe("Player Studio draft");
  await page.screenshot({ path: shot("player-studio-fullscreen.png") });
  expect(errors, "page errors").toEqual([]);
});
