#!/usr/bin/env node
// Builds the desktop look page, opens it in Chromium, works its windows and
// saves screenshots.
//
// Usage: node e2e-common/desktop.mjs [out folder]
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildLookPage, findChromium, originOf, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.join(here, "desktop");
const out = process.argv[2] ?? path.join(pageDir, "dist");

await buildLookPage(pageDir);
const server = await serveFolder(path.join(pageDir, "dist"));
const browser = await chromium.launch({ executablePath: findChromium() });
const failures = [];
// A 1 × 1 PNG.
const PIXEL = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");
const check = (ok, text) => { if (!ok) failures.push(text); };
try {
  const page = await browser.newPage({ viewport: { width: 1120, height: 700 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${originOf(server)}/`);
  await page.waitForSelector("[data-pane='scope'] canvas[data-painted]", { timeout: 8000 });
  await page.waitForTimeout(800);
  await page.screenshot({ path: path.join(out, "desktop.png") });

  // Open a few tools from the desktop icons.
  for (const name of ["Session", "Tap Tempo", "Pinwheel", "Icon Paint"]) await page.getByRole("button", { name: `Open ${name}` }).press("Enter");
  await page.waitForTimeout(500);
  await page.screenshot({ path: path.join(out, "desktop-tools.png") });
  const front = await page.evaluate(() => document.querySelector("[data-pane][data-active]")?.getAttribute("data-pane"));
  check(front === "paint", `the last opened pane is in front (${front})`);

  // Drag Icon Paint by its title far to the right: it is clamped inside on release.
  const grip = page.locator("[data-pane='paint'] .xp-grip");
  const box = await grip.boundingBox();
  await page.mouse.move(box.x + 40, box.y + 8);
  await page.mouse.down();
  await page.mouse.move(box.x + 900, box.y + 60, { steps: 8 });
  await page.mouse.up();
  await page.waitForTimeout(200);
  const inside = await page.evaluate(() => {
    const desk = document.querySelector(".xp-desk").getBoundingClientRect();
    const pane = document.querySelector("[data-pane='paint']").getBoundingClientRect();
    return pane.right <= desk.right + 0.5 && pane.left >= desk.left - 0.5;
  });
  check(inside, "a pane dragged off the desktop is clamped back inside");

  // Solve nothing, but close every pane: Restore all is disabled.
  for (;;) {
    const close = page.locator("[data-pane][data-active] button[aria-label^='Close ']");
    if (!(await close.count())) break;
    await close.click();
  }
  const restore = page.getByRole("button", { name: "Restore all" });
  check(await restore.isDisabled(), "with every pane closed, Restore all is disabled");
  await page.screenshot({ path: path.join(out, "desktop-empty.png") });
  // A local picture becomes the wallpaper (Fill); the icon tiles the desktop.
  await page.getByRole("button", { name: "Reset layout" }).click();
  await page.getByRole("button", { name: "Open Wallpaper" }).press("Enter");
  await page.getByLabel("Background picture").setInputFiles({ name: "dot.png", mimeType: "image/png", buffer: PIXEL });
  await page.waitForSelector(".xp-wall-photo", { timeout: 5000 }).catch(() => undefined);
  check(await page.locator(".xp-wall-photo").count() === 1, "a chosen picture fills the desktop");
  check(await page.getByRole("button", { name: "Fill" }).getAttribute("aria-pressed") === "true", "Fill is chosen after a new picture");
  check(await page.locator(".xp-tray", { hasText: /^Wallpaper$/ }).count() === 1, "the taskbar offers Wallpaper while a picture shows");
  await page.getByRole("button", { name: "Remove picture" }).click();
  await page.waitForTimeout(300);
  check(await page.getByRole("button", { name: "Meadow" }).getAttribute("aria-pressed") === "true", "removing the picture returns to the meadow");
  await page.getByRole("button", { name: "Open Icon Paint" }).press("Enter");
  await page.getByRole("button", { name: "Tile desktop" }).click();
  await page.waitForTimeout(300);
  check(await page.locator(".xp-wall-stamp").count() === 1, "Tile desktop tiles the icon");
  await page.screenshot({ path: path.join(out, "desktop-stamp.png") });
  await page.getByRole("button", { name: "Open Wallpaper" }).press("Enter");
  await page.getByRole("button", { name: "Meadow" }).click();
  await page.getByRole("button", { name: "Reset layout" }).click();
  await page.getByRole("button", { name: "Dusk wallpaper" }).click();
  await page.waitForTimeout(400);
  await page.screenshot({ path: path.join(out, "desktop-dusk.png") });
  if (errors.length) failures.push(`page errors: ${errors.join("; ")}`);
} finally {
  await browser.close();
  server.close();
}
for (const f of failures) console.log("FAIL", f);
console.log(failures.length ? "desktop: failed" : `desktop: ok, screenshots in ${out}`);
process.exit(failures.length ? 1 : 0);
