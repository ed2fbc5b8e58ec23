#!/usr/bin/env node
// Browser tests of the controller client in Debian's Chromium: a pending seek
// shared between two pages over the broadcast channel, and the preview store
// playing, pausing and skipping in a plain page.
//
// Usage: node e2e-common/controller.mjs   (after building e2e-common with its vite config)
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { assertEqual, findChromium, originOf, runTests, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.join(here, "dist");

const tests = [];
const test = (name, fn) => tests.push({ name, fn });


const text = (page, selector) => page.locator(selector).textContent();
const timeline = (page) => page.locator('input[aria-label="Seek playback"]');
const WAIT = { timeout: 5000 };

test("a pending seek is shared between two pages and cleared after confirmation", async ({ browser, origin }) => {
  const context = await browser.newContext();
  const seeker = await context.newPage();
  const watcher = await context.newPage();
  await seeker.goto(`${origin}/?live&apply=400`);
  await watcher.goto(`${origin}/?live`);
  for (const page of [seeker, watcher]) {
    await page.locator("#connection", { hasText: "ready" }).waitFor(WAIT);
    assertEqual(await text(page, "#mode"), "live", "store mode");
  }
  // fill() sets the value without a pointer or key adjustment: it commits at once.
  await timeline(seeker).fill("150");
  await watcher.waitForSelector('.playback-timeline[data-seeking="true"]', WAIT);
  assertEqual(await timeline(watcher).getAttribute("aria-valuetext"), "Seeking 2:30 of 5:00", "the other page's value text");
  assertEqual(await timeline(watcher).getAttribute("aria-busy"), "true", "the other page is busy");
  // The seeking page's service applies it; both pages then stop showing it as pending.
  await seeker.waitForFunction(
    () => document.querySelector('input[aria-label="Seek playback"]')?.getAttribute("aria-valuetext") === "2:30 of 5:00",
    null,
    WAIT,
  );
  await watcher.waitForFunction(() => !document.querySelector(".playback-timeline[data-seeking]"), null, WAIT);
  // The watcher's own service never moved: it shows its reported position again.
  assertEqual(await timeline(watcher).getAttribute("aria-valuetext"), "0:10 of 5:00", "the other page after confirmation");
  await context.close();
});

test("the preview store plays, pauses and skips in a plain page", async ({ browser, origin }) => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.clock.install({ time: new Date("2026-01-01T00:00:00Z") });
  await page.goto(`${origin}/`);
  assertEqual(await text(page, "#mode"), "simulation", "store mode");
  assertEqual(await text(page, "#title"), "Tides Over Glass", "first sample track");
  assertEqual(await text(page, "#playing"), "playing", "plays at start");
  await page.clock.runFor(3000);
  assertEqual(await text(page, "#position"), "0:03", "position after three seconds");
  assertEqual(await timeline(page).getAttribute("aria-valuetext"), "0:03 of 8:02", "timeline value text");

  await page.getByRole("button", { name: "Play or pause" }).click();
  assertEqual(await text(page, "#playing"), "paused", "paused");
  await page.clock.runFor(5000);
  assertEqual(await text(page, "#position"), "0:03", "position holds while paused");

  await page.getByRole("button", { name: "Next" }).click();
  assertEqual(await text(page, "#title"), "Solstice Engine", "next track");
  assertEqual(await text(page, "#position"), "0:00", "a new track starts at 0");
  await page.getByRole("button", { name: "Previous" }).click();
  await page.getByRole("button", { name: "Previous" }).click();
  assertEqual(await text(page, "#title"), "Prism Garden", "previous wraps to the third track");

  await page.getByRole("button", { name: "Play or pause" }).click();
  await page.clock.runFor(2000);
  assertEqual(await text(page, "#position"), "0:02", "plays again after resume");
  await context.close();
});

const server = await serveFolder(dist);
const origin = originOf(server);
const browser = await chromium.launch({ executablePath: findChromium(), headless: true });
let result;
try {
  result = await runTests(tests, { browser, origin });
} finally {
  await browser.close();
  server.close();
}
console.log(`${result.passed} passed, ${result.failed} failed`);
process.exit(result.failed === 0 ? 0 : 1);
