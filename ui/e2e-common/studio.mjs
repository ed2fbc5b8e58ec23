#!/usr/bin/env node
// Browser test of Visualizer Studio in the built interface (preview mode): a
// look edited in the studio of one page is followed by the home visualizer of
// another page of the same origin, and a saved look survives a reload.
//
// Usage: node e2e-common/studio.mjs [dist folder]   (screenshots go to e2e/screenshots)
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { assertEqual, findChromium, originOf, runTests, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] ?? path.join(here, "..", "dist"));
const shots = path.join(here, "..", "e2e", "screenshots");
mkdirSync(shots, { recursive: true });

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

/** Opens the workspace on a page and waits for the launch intro to be skipped. */
async function openWorkspace(context, origin, page) {
  const tab = await context.newPage();
  const errors = [];
  tab.on("pageerror", (e) => errors.push(String(e)));
  await tab.goto(`${origin}/index.html?workspace=${page}`);
  await tab.waitForSelector(".workspace", { timeout: 5000 });
  await tab.keyboard.press("Escape");
  await tab.waitForFunction(() => !document.querySelector(".launch-intro") && !document.querySelector(".app[inert]"), null, { timeout: 5000 });
  return { tab, errors };
}

const stored = (tab) => tab.evaluate(() => JSON.parse(localStorage.getItem("qrv2.studio.active.v1") ?? "null"));

/** The accessible name of the home page's visualizer canvas: the style it draws and its source. */
const homeVisual = (tab) => tab.evaluate(() =>
  document.querySelector(".home-visualizer canvas.visualizer")?.getAttribute("aria-label") ?? null);

test("an edit in the studio of one page is followed by the home visualizer of another", async ({ context, origin }) => {
  const studio = await openWorkspace(context, origin, "studio");
  const home = await openWorkspace(context, origin, "home");
  await home.tab.waitForSelector(".home-visualizer canvas.visualizer", { timeout: 5000 });
  assertEqual(await homeVisual(home.tab), "Neon wave visualizer using simulated audio", "home starts on the default look");

  await studio.tab.getByRole("button", { name: /^Water ripples/ }).first().click();
  await studio.tab.getByRole("tab", { name: "Shape" }).click();
  const glow = studio.tab.getByLabel("Glow", { exact: true });
  await glow.fill("0.9");
  await studio.tab.getByLabel("Preset name").fill("Harbour rain");
  await studio.tab.screenshot({ path: path.join(shots, "studio-edit.png") });

  await home.tab.waitForFunction(() => document.querySelector(".home-visualizer canvas.visualizer")
    ?.getAttribute("aria-label") === "Water ripples visualizer using simulated audio", null, { timeout: 5000 });
  const look = await stored(home.tab);
  assertEqual([look.style, look.glow], ["water", 0.9], "the other page reads the edited look");
  await home.tab.screenshot({ path: path.join(shots, "studio-home-follows.png") });
  assertEqual([...studio.errors, ...home.errors], [], "no page errors");
  await studio.tab.close();
  await home.tab.close();
});

test("a saved look is in the library after a reload, and the notice says so", async ({ context, origin }) => {
  const { tab, errors } = await openWorkspace(context, origin, "studio");
  await tab.getByLabel("Preset name").fill("Kept look");
  await tab.getByRole("button", { name: "Save preset" }).click();
  await tab.getByText("Saved “Kept look” on this device.").waitFor({ timeout: 3000 });
  await tab.getByText("Visualizer preset saved").first().waitFor({ timeout: 3000 });
  await tab.reload();
  await tab.keyboard.press("Escape");
  await tab.getByRole("button", { name: "Saved", exact: true }).click();
  await tab.getByRole("button", { name: "Delete Kept look" }).waitFor({ timeout: 3000 });
  assertEqual(errors, [], "no page errors");
  await tab.close();
});

test("the file dialog refuses a damaged file, keeps focus inside, and closes to its opener", async ({ context, origin }) => {
  const { tab, errors } = await openWorkspace(context, origin, "studio");
  await tab.getByRole("button", { name: "Import looks" }).click();
  const area = tab.getByRole("dialog").getByLabel("Visualizer preset JSON");
  await area.fill("{\"format\": ");
  await tab.getByRole("button", { name: "Import presets" }).click();
  await tab.getByText("Check the JSON and paste the complete export.").waitFor({ timeout: 3000 });
  assertEqual(await area.getAttribute("aria-invalid"), "true", "the text area is marked invalid");
  for (let i = 0; i < 6; i += 1) await tab.keyboard.press("Tab");
  assertEqual(await tab.evaluate(() => Boolean(document.activeElement?.closest("[role=dialog]"))), true, "Tab stays in the dialog");
  await tab.screenshot({ path: path.join(shots, "studio-import.png") });
  await tab.keyboard.press("Escape");
  assertEqual(await tab.evaluate(() => document.activeElement?.textContent), "Import looks", "focus returns to the opener");
  assertEqual(errors, [], "no page errors");
  await tab.close();
});

const server = await serveFolder(dist);
const browser = await chromium.launch({ executablePath: findChromium() });
let result;
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  result = await runTests(tests, { context, origin: originOf(server) });
} finally {
  await browser.close();
  server.close();
}
console.log(`studio: ${result.passed} passed, ${result.failed} failed`);
process.exit(result.failed ? 1 : 0);
