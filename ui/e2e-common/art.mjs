#!/usr/bin/env node
// Builds the edition art look page, opens it in Chromium for every sky and
// saves screenshots; fails when a drawing is missing or the plate stays blank.
//
// Usage: node e2e-common/art.mjs [out folder]
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildLookPage, findChromium, originOf, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.join(here, "art");
const out = process.argv[2] ?? path.join(pageDir, "dist");

await buildLookPage(pageDir);
const server = await serveFolder(path.join(pageDir, "dist"));
const browser = await chromium.launch({ executablePath: findChromium() });
let failed = false;
try {
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  for (const sky of ["orbit", "eclipse", "binary", "dream", "milky", "polar"]) {
    await page.goto(`${originOf(server)}/?sky=${sky}`);
    await page.waitForFunction((s) => [...document.querySelectorAll("canvas.cosmos-plate")].every((c) => c.dataset.sky === s)
      && document.querySelectorAll(".edition-art").length >= 10, sky, { timeout: 10000 });
    // The plate is no longer blank: a sample of its pixels shows the band.
    const lit = await page.evaluate(() => {
      const c = document.querySelector(".cosmos-wall canvas");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let k = 0; k < d.length; k += 4 * 101) if (d[k] + d[k + 1] + d[k + 2] > 120) n += 1;
      return n;
    });
    if (lit < 50) { failed = true; console.log(`${sky}: the plate looks blank (${lit} lit samples)`); }
    const file = path.join(out, `art-${sky}.png`);
    await page.screenshot({ path: file });
    console.log("saved", file, "lit samples", lit);
  }
  if (errors.length) { failed = true; console.log("page errors:", errors); }
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
