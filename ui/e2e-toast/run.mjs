#!/usr/bin/env node
// Browser tests of the desktop toast page in Debian's Chromium, on a scripted
// shell: the card shows the notice, takes the motion settings of the payload,
// leaves at its expiry and is gone after it.
//
// Usage: node e2e-toast/run.mjs   (after building e2e-toast with its vite config)
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { assertEqual, findChromium, originOf, runTests, serveFolder } from "../e2e-common/harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.join(here, "dist");
const shots = path.join(here, "screenshots");
mkdirSync(shots, { recursive: true });
const tests = [];
const test = (name, fn) => tests.push({ name, fn });


const START = Date.UTC(2026, 0, 1, 12);
const WAIT = { timeout: 5000 };
const notice = { id: "n1", key: "media", title: "Track changed", detail: "Tides Over Glass — Harbour Lights", category: "media", kind: "info" };
const preferences = { enabled: true, desktop: true, durationMs: 2600, position: "bottom-right", categories: ["media"], motion: true, motionMs: 240, distance: 6.0 };

/** The toast page in a 420 x 130 window with its clock paused; `ready` is what notification_ready answers. */
async function open(browser, origin, { ready = null, reducedMotion = "no-preference" } = {}) {
  const context = await browser.newContext({ viewport: { width: 420, height: 130 }, reducedMotion });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.clock.install({ time: START });
  await page.clock.pauseAt(START + 1000);
  if (ready) await page.addInitScript((answer) => (window.__readyAnswer = answer), ready);
  await page.goto(`${origin}/index.html?surface=toast`);
  await page.waitForFunction(() => window.__toast.listeners("desktop-toast") === 1 && window.__toast.calls.length === 1, null, WAIT);
  return { page, errors, close: () => context.close() };
}

const now = (page) => page.evaluate(() => Date.now());
const emit = (page, payload) => page.evaluate((p) => window.__toast.emit("desktop-toast", p), payload);
const cards = (page) => page.locator(".toast-card");
const style = (page, selector, property) =>
  page.evaluate(([s, p]) => getComputedStyle(document.querySelector(s)).getPropertyValue(p), [selector, property]);

test("the card shows the notice, moves by the payload's settings and is gone after its expiry", async ({ browser, origin }) => {
  const { page, errors, close } = await open(browser, origin);
  assertEqual(await page.evaluate(() => window.__toast.calls), [{ command: "notification_ready", args: {} }], "asks once when listening");
  const sent = await now(page);
  await emit(page, { notice, expires: sent + 2600, preferences: { ...preferences, motionMs: 320, distance: 12 } });
  const card = cards(page);
  await card.waitFor(WAIT);
  assertEqual(await card.locator("strong").textContent(), "Track changed", "title");
  assertEqual(await card.locator("p").textContent(), "Tides Over Glass — Harbour Lights", "detail");
  assertEqual(await style(page, ".toast-card", "animation-name"), "surface-enter", "entry animation");
  assertEqual(await style(page, ".toast-card", "animation-duration"), "0.32s", "motion duration");
  assertEqual(await style(page, "html", "--motion-distance"), "12px", "motion distance");
  assertEqual(await page.evaluate(() => document.documentElement.dataset.motion), "on", "data-motion");
  // Transparent around the card, which takes no pointer input and fills the width.
  assertEqual(await style(page, "html", "background-color"), "rgba(0, 0, 0, 0)", "transparent page");
  assertEqual(await style(page, "body", "background-color"), "rgba(0, 0, 0, 0)", "transparent body");
  assertEqual(await style(page, ".toast-card", "pointer-events"), "none", "click-through card");
  assertEqual(Math.round((await card.boundingBox()).width), 420 - 24, "card width");
  await page.waitForTimeout(400); // let the entry animation finish for the picture
  await page.screenshot({ path: path.join(shots, "toast-card.png"), omitBackground: true });

  await page.clock.runFor(2599);
  assertEqual(await card.evaluate((el) => el.classList.contains("toast-leaving")), false, "still in place before expiry");
  await page.clock.runFor(1);
  await page.waitForSelector(".toast-card.toast-leaving", WAIT);
  assertEqual(await style(page, ".toast-card", "animation-name"), "dissolve-out", "leaving animation");
  await page.clock.runFor(319);
  assertEqual(await cards(page).count(), 1, "still leaving");
  await page.clock.runFor(1);
  await page.waitForFunction(() => !document.querySelector(".toast-card"), null, WAIT);
  assertEqual(await page.evaluate(() => document.documentElement.hasAttribute("data-motion")), false, "motion attribute removed");
  assertEqual(errors, [], "page errors");
  await close();
});

test("without motion the card does not animate and is gone at its expiry", async ({ browser, origin }) => {
  const { page, close } = await open(browser, origin);
  const sent = await now(page);
  await emit(page, { notice: { ...notice, kind: "error", title: "Spotify is not running" }, expires: sent + 2000, preferences: { ...preferences, motion: false } });
  await cards(page).waitFor(WAIT);
  assertEqual(await style(page, ".toast-card", "animation-name"), "none", "no entry animation");
  assertEqual(await page.locator(".toast-card.toast-error svg.lucide-triangle-alert").count(), 1, "warning triangle");
  await page.clock.runFor(1999);
  assertEqual(await cards(page).count(), 1, "shown until expiry");
  assertEqual(await page.locator(".toast-leaving").count(), 0, "no leaving phase");
  await page.clock.runFor(1);
  await page.waitForFunction(() => !document.querySelector(".toast-card"), null, WAIT);
  await close();
});

test("under reduced motion the card does not animate", async ({ browser, origin }) => {
  const { page, close } = await open(browser, origin, { reducedMotion: "reduce" });
  await emit(page, { notice, expires: (await now(page)) + 2600, preferences });
  await cards(page).waitFor(WAIT);
  assertEqual(await style(page, ".toast-card", "animation-name"), "none", "no entry animation");
  await close();
});

test("a toast the shell already holds is shown when the page starts after the emit", async ({ browser, origin }) => {
  const held = { notice: { ...notice, id: "held", title: "Playback paused" }, expires: START + 1000 + 2600, preferences };
  const { page, close } = await open(browser, origin, { ready: held });
  await cards(page).waitFor(WAIT);
  assertEqual(await cards(page).locator("strong").textContent(), "Playback paused", "held toast");
  await close();
});

test("expired, distant and malformed payloads show nothing", async ({ browser, origin }) => {
  const { page, close } = await open(browser, origin);
  const sent = await now(page);
  for (const bad of [
    { notice, expires: sent, preferences },
    { notice, expires: sent + 9001, preferences },
    { notice: { ...notice, title: "t".repeat(81) }, expires: sent + 2600, preferences },
    { notice, expires: sent + 2600, preferences: { ...preferences, motionMs: 50 } },
  ]) {
    await emit(page, bad);
  }
  // Give a wrongly accepted payload the time to render.
  await page.waitForTimeout(100);
  assertEqual(await cards(page).count(), 0, "no card");
  await close();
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
process.exit(result.failed ? 1 : 0);
