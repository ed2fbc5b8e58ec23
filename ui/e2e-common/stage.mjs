#!/usr/bin/env node
// Builds the stage look page and saves a Chromium screenshot of every scene
// and room given (default: all whose modules are built); fails on page errors
// or a view that could not load.
//
// Usage: node e2e-common/stage.mjs [scene:<id> | room:<skin> | jacket:<skin>] ...   (screenshots in e2e-common/stage/dist)
// A jacket look opens the skin's drawer, when it has one, before the screenshot.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildLookPage, findChromium, originOf, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.join(here, "stage");
const DEFAULT = ["scene:modern", "scene:ascii", "scene:aero", "scene:orbital", "scene:cyberpunk", "scene:anime",
  "scene:retro", "scene:stack", "scene:y2k", "scene:risograph",
  "room:ascii", "room:cyberpunk", "room:anime", "room:retro", "room:retro&index=1", "room:y2k", "room:risograph",
  "jacket:retro", "jacket:risograph", "jacket:y2k", "jacket:myspace"];
const targets = process.argv.length > 2 ? process.argv.slice(2) : DEFAULT;

await buildLookPage(pageDir);
const server = await serveFolder(path.join(pageDir, "dist"));
const browser = await chromium.launch({ executablePath: findChromium() });
let failed = false;
try {
  for (const target of targets) {
    const [kind, id] = target.split(":");
    const page = await browser.newPage({ viewport: { width: 1280, height: 760 } });
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(`${originOf(server)}/?${kind}=${id}`);
    await page.waitForTimeout(2500);
    if (kind === "jacket") {
      const trigger = page.locator(".deck-extra-trigger");
      if (await trigger.count()) {
        await trigger.click();
        await page.waitForTimeout(300);
      }
    }
    const pending = await page.locator("[data-view-pending], [data-view-failed]").count();
    if (pending > 0) errors.push(`${pending} view(s) still pending or failed`);
    const file = path.join(pageDir, "dist", `${kind}-${id}.png`);
    await page.screenshot({ path: file });
    console.log(errors.length ? "FAIL" : "ok  ", target, file, errors.join("; "));
    if (errors.length) failed = true;
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
