#!/usr/bin/env node
// Builds the meter look page, opens it in Chromium and saves a screenshot.
//
// Usage: node e2e-common/meters.mjs [out.png] [query, e.g. "skins=aero&large"] | --build
import path from "node:path";
import { fileURLToPath } from "node:url";
import { writeFileSync } from "node:fs";
import { chromium } from "playwright-core";
import { drawAllFish } from "../../tools/pictures/fish.mjs";
import { buildLookPage, findChromium, originOf, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.join(here, "meters");
const out = process.argv[2] && process.argv[2] !== "--build" ? process.argv[2] : path.join(pageDir, "dist", "meters.png");
const query = process.argv[3] ?? "";

await buildLookPage(pageDir);
// The lagoon's fish are drawn at build time, as the interface's build does.
for (const [name, bytes] of Object.entries(drawAllFish())) writeFileSync(path.join(pageDir, "dist", name), bytes);
// --build: only build the page (the meter benchmark serves it to WebKitGTK).
if (process.argv.includes("--build")) process.exit(0);
const server = await serveFolder(path.join(pageDir, "dist"));
const browser = await chromium.launch({ executablePath: findChromium() });
try {
  const page = await browser.newPage({ viewport: { width: query.includes("large") ? 1220 : 1240, height: 1500 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${originOf(server)}/?${query}`);
  await page.waitForFunction(() => [...document.querySelectorAll("canvas")].every((c) => c.dataset.painted), null, { timeout: 8000 });
  await page.waitForTimeout(2500);
  const painted = await page.evaluate(() => [...document.querySelectorAll("canvas")].map((c) => `${c.getAttribute("aria-label")?.split(",")[0]} ${c.dataset.painted}`));
  console.log(painted.join("\n"));
  await page.screenshot({ path: out, fullPage: true });
  if (errors.length) { console.log("page errors:", errors); process.exitCode = 1; }
  console.log("saved", out);
} finally {
  await browser.close();
  server.close();
}
