// Player Studio in Chromium: open a layout, drag its artwork, save it under a
// new name, and open it in the full-screen player as the draft.
import path from "node:path";

const DRAFT_KEY = "qrv2.player.active.v11";
const LIBRARY_KEY = "qrv2.player.library.v11";

export async function editAndOpen({ browser, origin, shots, assert, assertEqual }) {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 }, reducedMotion: "reduce" });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  try {
    await page.goto(`${origin}/index.html?workspace=player`);
    const studio = page.getByRole("toolbar", { name: "Player Studio commands" });
    await studio.waitFor();

    // Open Cinema from the library and make it free to move.
    await page.locator(".ps-layouts button", { has: page.locator("strong", { hasText: /^Cinema$/ }) }).click();
    assertEqual(await page.locator("[data-document-state]").textContent(), "Original", "Cinema opens unedited");
    await page.getByRole("button", { name: "Free position" }).click();
    await page.getByRole("button", { name: "Drag artwork region" }).click();

    // Drag the move handle right and down; the grid snaps the result.
    const handle = page.getByRole("button", { name: "Move artwork layer" });
    const box = await handle.boundingBox();
    const scene = await page.locator(".edit-overlay").boundingBox();
    const before = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), DRAFT_KEY)).design.positions.wide.artwork;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + scene.width * 0.1, box.y + box.height / 2 + scene.height * 0.05, { steps: 6 });
    await page.mouse.up();
    const after = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), DRAFT_KEY)).design.positions.wide.artwork;
    assert(after.x > before.x && after.y > before.y, `artwork moved: ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
    assertEqual([after.x % 2, after.y % 2], [0, 0], "the drag snaps to the 2% grid");

    // Save under a new name and show the draft in the full-screen player.
    await page.getByLabel("Layout name").fill("Late show");
    await page.getByRole("button", { name: "Save layout" }).click();
    assertEqual(await page.locator(".ps-statusline span").first().textContent(), "Saved Late show.", "saved");
    const saved = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), LIBRARY_KEY));
    assertEqual(saved.map((l) => l.name), ["Late show"], "the library holds the layout");
    await page.locator(".ps-layers").getByRole("button", { name: "Composition", exact: true }).click();
    await page.getByLabel("Open from navigation").selectOption("draft");
    await page.screenshot({ path: path.join(shots, "player-studio.png") });
    await page.getByRole("button", { name: "Open player" }).click();

    const player = page.locator("[data-fullscreen-player]");
    await player.waitFor();
    await page.waitForFunction(() => document.querySelector("[data-fullscreen-player]")?.getAttribute("data-stage") === "open");
    const line = await page.locator(".fs-bottom").textContent();
    assert(line.startsWith("Late show"), `bottom line names the layout: ${line}`);
    const art = await page.locator(".fs-player .scene-art").evaluate((el) => [el.style.left, el.style.top]);
    assertEqual(art, [`${after.x}%`, `${after.y}%`], "the player draws the moved artwork");
    assertEqual(await page.getByLabel("Listening environment").evaluate((s) => s.selectedOptions[0].textContent), "Player Studio draft",
      "the environment picker shows the draft");
    await page.screenshot({ path: path.join(shots, "player-studio-fullscreen.png") });
    assertEqual(errors, [], "page errors");
  } finally {
    await context.close();
  }
}
