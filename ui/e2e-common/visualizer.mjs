#!/usr/bin/env node
// Builds the visualizer look page, opens it in Chromium and saves a screenshot.
//
// Usage: node e2e-common/visualizer.mjs [out.png] [canvas|gpu] [style,style...]
// (a browser keeps about sixteen WebGL contexts; show fewer styles at once on the GPU)
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildLookPage, findChromium, originOf, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.join(here, "visualizer");
const out = process.argv[2] ?? path.join(pageDir, "dist", "styles.png");
const renderer = process.argv[3] === "gpu" ? "gpu" : "canvas";
const drawnBy = renderer === "gpu" ? "webgl2" : "canvas2d";
const styles = process.argv[4] ?? "";
const expected = styles ? styles.split(",").length : 21;

await buildLookPage(pageDir);
const server = await serveFolder(path.join(pageDir, "dist"));
const browser = await chromium.launch({ executablePath: findChromium(), args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
try {
  const page = await browser.newPage({ viewport: { width: 1240, height: 1100 } });
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${originOf(server)}/?renderer=${renderer}${styles ? `&styles=${styles}` : ""}`);
  await page.waitForFunction(({ r, n }) => document.querySelectorAll(`canvas[data-renderer='${r}']`).length >= n, { r: drawnBy, n: expected }, { timeout: 15000 });
  await page.waitForTimeout(2500);
  const attrs = await page.evaluate(() => [...document.querySelectorAll("canvas")].map((c) => ({ ...c.dataset })));
  console.log(JSON.stringify(attrs.slice(0, 3)), attrs.filter((a) => a.scenePrimitives).map((a) => a.scenePrimitives).join(","));
  await page.screenshot({ path: out });
  if (errors.length) console.log("page errors:", errors);
  // A cell that lost its size shows each style as a strip a few pixels tall.
  const flat = await page.evaluate(() => [...document.querySelectorAll("canvas")].filter((c) => c.getBoundingClientRect().height < 100).length);
  if (flat) {
    console.log(`${flat} canvases under 100 px tall`);
    process.exitCode = 1;
  }
  console.log("saved", out);
} finally {
  await browser.close();
  server.close();
}
