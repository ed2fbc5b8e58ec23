#!/usr/bin/env node
// Accessibility run in Chromium: axe-core (WCAG 2.0/2.1, A and AA) over the
// main pages, the mini player, the tray panel and a shown toast, in every skin.
// One table of surfaces x skins; any violation fails the run.
//
// Usage: node e2e-common/a11y.mjs [--only=skin,...] [--shots]
import { mkdirSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { findChromium, originOf, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const only = args.find((a) => a.startsWith("--only="))?.slice(7).split(",");
const shots = args.includes("--shots") ? path.join(here, "..", "e2e", "screenshots", "a11y") : null;
if (shots) mkdirSync(shots, { recursive: true });
const axeSource = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

const SKINS = ["modern", "ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital"]
  .filter((s) => !only || only.includes(s));
const TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];
const CHOICES = JSON.stringify({ playerStudio: true, visualizerStudio: true, mini: true, environments: true, disabledThemes: [] });
const PAGES = ["home", "volume", "hotkeys", "studio", "player", "appearance", "settings"];
const notice = { id: "n1", key: "media", title: "Track changed", detail: "Tides Over Glass — Harbour Lights", category: "media", kind: "info" };
const prefs = { enabled: true, desktop: true, durationMs: 2600, position: "bottom-right", categories: ["media"], motion: false, motionMs: 240, distance: 6 };

// [name, dist, query, viewport, ready (waits until the surface is drawn)]
const SURFACES = [
  ...PAGES.map((p) => [p, "app", `?workspace=${p}`, { width: 1200, height: 800 },
    (page) => page.waitForSelector(".app .sidebar nav [aria-current='page']", { timeout: 8000 })]),
  ["mini player", "app", "?surface=mini", { width: 480, height: 390 },
    (page) => page.getByLabel("Mini player", { exact: true }).waitFor({ timeout: 8000 })],
  ["tray panel", "app", "?surface=tray", { width: 360, height: 520 },
    (page) => page.getByLabel("Quick Controls", { exact: true }).waitFor({ timeout: 8000 })],
  ["toast", "toast", "?surface=toast", { width: 420, height: 130 }, async (page) => {
    await page.waitForFunction(() => window.__toast?.listeners("desktop-toast") === 1, null, { timeout: 8000 });
    await page.evaluate(([n, p]) => window.__toast.emit("desktop-toast", { notice: n, expires: Date.now() + 8500, preferences: p }), [notice, prefs]);
    await page.waitForSelector(".toast-card", { timeout: 5000 });
  }],
];

const summary = (v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 4).map((n) => `${n.target.join(" ")}${n.any[0]?.message ? ` [${n.any[0].message}]` : ""}`).join("; ")}${v.nodes.length > 4 ? ` and ${v.nodes.length - 4} more` : ""}`;

const servers = { app: await serveFolder(path.join(here, "..", "dist")), toast: await serveFolder(path.join(here, "..", "e2e-toast", "dist")) };
const browser = await chromium.launch({ executablePath: findChromium() });
const failures = [];
let runs = 0;
try {
  for (const skin of SKINS) {
    for (const [name, dist, query, viewport, ready] of SURFACES) {
      const context = await browser.newContext({ viewport, reducedMotion: "reduce" });
      const page = await context.newPage();
      await page.addInitScript(([s, c]) => {
        localStorage.setItem("qrv2.skin.v1", s);
        localStorage.setItem("last-intro-scene", "done");
        localStorage.setItem("qrv2.capabilities.v1", c);
      }, [skin, CHOICES]);
      try {
        await page.goto(`${originOf(servers[dist])}/index.html${query}`);
        await ready(page);
        await page.waitForTimeout(500);
        if (shots) await page.screenshot({ path: path.join(shots, `${skin}-${name.replace(/ /g, "-")}.png`) });
        await page.addScriptTag({ path: axeSource });
        const violations = await page.evaluate((tags) => window.axe.run(document, { runOnly: { type: "tag", values: tags } }).then((r) => r.violations), TAGS);
        for (const v of violations) failures.push(`${skin} ${name}: ${summary(v)}`);
        runs += 1;
      } catch (error) {
        failures.push(`${skin} ${name}: ${String(error).split("\n")[0]}`);
      } finally {
        await context.close();
      }
    }
  }
} finally {
  await browser.close();
  for (const s of Object.values(servers)) s.close();
}
for (const f of failures) console.log(`FAIL ${f}`);
console.log(`a11y: ${runs} surface runs over ${SKINS.length} skins, ${failures.length} failures`);
process.exitCode = failures.length ? 1 : 0;
