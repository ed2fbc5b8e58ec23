#!/usr/bin/env node
// The xp desktop's painted frames per second and main-thread time per painted
// frame in Chromium, beside a bare canvas page measured in the same run, and
// the paints while the page is hidden (which must be none).
//
// Usage: node e2e-common/bench-desktop.mjs [seconds per sample (default 5)] [runs (default 3)]
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { buildLookPage, findChromium, originOf, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const seconds = Number(process.argv[2] ?? 5);
const runs = Number(process.argv[3] ?? 3);

// Counts the animation frames in which a page painted a canvas: every paint
// starts with setTransform.
const COUNT = `(() => {
  const set = CanvasRenderingContext2D.prototype.setTransform;
  window.__paints = 0;
  let frame = 0;
  let last = -1;
  const tick = () => { frame += 1; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  CanvasRenderingContext2D.prototype.setTransform = function (...a) {
    if (frame !== last) { last = frame; window.__paints += 1; }
    return set.apply(this, a);
  };
  let hidden = false;
  Object.defineProperty(Document.prototype, "visibilityState", { get() { return hidden ? "hidden" : "visible"; } });
  Object.defineProperty(Document.prototype, "hidden", { get() { return hidden; } });
  window.__hide = (h) => { hidden = h; document.dispatchEvent(new Event("visibilitychange")); };
})();`;

async function sample(browser, url, ready) {
  const context = await browser.newContext({ viewport: { width: 1120, height: 700 } });
  await context.addInitScript(COUNT);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(ready, null, { timeout: 15000 });
  await page.waitForTimeout(1500);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const task = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
  // COUNT's hooks are not on the page's Window type.
  const paintCount = () => page.evaluate(() => /** @type {any} */ (window).__paints);
  const p0 = await paintCount();
  const t0 = await task();
  await page.waitForTimeout(seconds * 1000);
  const p1 = await paintCount();
  const t1 = await task();
  await page.evaluate(() => /** @type {any} */ (window).__hide(true));
  await page.waitForTimeout(300);
  const h0 = await paintCount();
  await page.waitForTimeout(2000);
  const h1 = await paintCount();
  await context.close();
  const paints = p1 - p0;
  return { fps: paints / seconds, msPerPaint: paints ? ((t1 - t0) * 1000) / paints : NaN, hidden: h1 - h0 };
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

await buildLookPage(path.join(here, "desktop"));
await buildLookPage(path.join(here, "floor"));
const desk = await serveFolder(path.join(here, "desktop", "dist"));
const floor = await serveFolder(path.join(here, "floor", "dist"));
const browser = await chromium.launch({ executablePath: findChromium() });
const got = { floor: [], desktop: [] };
try {
  for (let r = 0; r < runs; r += 1) {
    got.floor.push(await sample(browser, `${originOf(floor)}/`, () => /** @type {any} */ (window).__paints > 10));
    got.desktop.push(await sample(browser, `${originOf(desk)}/${process.env.DESKTOP_QUERY ?? "?open=pulse"}`, () => document.querySelector("canvas[data-painted]") !== null));
  }
} finally {
  await browser.close();
  desk.close();
  floor.close();
}
const f = { fps: median(got.floor.map((s) => s.fps)), ms: median(got.floor.map((s) => s.msPerPaint)) };
const d = { fps: median(got.desktop.map((s) => s.fps)), ms: median(got.desktop.map((s) => s.msPerPaint)) };
const hidden = Math.max(...got.desktop.map((s) => s.hidden));
console.log(`xp desktop in Chromium, ${runs} runs of ${seconds} s (medians)`);
console.log(`  painted frames per second          floor ${f.fps.toFixed(1)}   desktop ${d.fps.toFixed(1)} (Wave Garden and Pulse Lab open)`);
console.log(`  main-thread ms per painted frame   floor ${f.ms.toFixed(3)}   desktop ${d.ms.toFixed(3)}   ratio ${(d.ms / f.ms).toFixed(2)} (target at most 3)`);
console.log(`  frames painted while hidden        desktop ${hidden} (target 0)`);
