#!/usr/bin/env node
// Opens the built interface in Chromium on the preview store and saves what a
// user sees of the visualizer: the home page, the full-screen player and the
// mini player, each with the renderer it chose.
//
// Usage: node e2e/visualizer.mjs [dist folder]   (screenshots go to e2e/screenshots)
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { findChromium } from "../e2e-common/harness.mjs";
import { serve } from "./serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] ?? path.join(here, "..", "dist"));
const shots = path.join(here, "screenshots");
mkdirSync(shots, { recursive: true });

const server = await serve(dist);
const origin = `http://127.0.0.1:${server.port}`;
const browser = await chromium.launch({ executablePath: findChromium(), args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
const renderers = (page) => page.evaluate(() => [...document.querySelectorAll("canvas.visualizer")].map((c) => c.getAttribute("data-renderer") ?? "none"));
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(`${origin}/index.html`);
  // Past the launch intro and the first-run tutorial: this is about the pages behind them.
  await page.waitForTimeout(1500);
  await page.keyboard.press("Escape");
  await page.waitForTimeout(2500);
  for (const name of ["Skip tutorial", "Skip", "Close tutorial", "Not now"]) {
    const b = page.getByRole("button", { name, exact: true });
    if (await b.count()) await b.first().click().catch(() => undefined);
  }
  await page.waitForTimeout(1000);
  await page.getByRole("button", { name: "Now playing" }).or(page.getByRole("link", { name: "Now playing" })).first().click();
  await page.waitForSelector(".home-page canvas.visualizer[data-renderer]", { timeout: 20000 });
  await page.waitForTimeout(1500);
  console.log("home:", (await renderers(page)).join(" "));
  await page.screenshot({ path: path.join(shots, "visualizer-home.png") });
  await page.getByRole("button", { name: "Open fullscreen player" }).first().click();
  await page.waitForSelector(".fs-player canvas.visualizer[data-renderer]", { timeout: 20000 });
  await page.waitForTimeout(2500);
  console.log("full screen:", (await renderers(page)).join(" "));
  await page.screenshot({ path: path.join(shots, "visualizer-fullscreen.png") });
  const mini = await context.newPage();
  await mini.setViewportSize({ width: 420, height: 240 });
  // The artwork face (not the theme deck) with an artwork-pulse look: the halo round the cover.
  await mini.addInitScript(() => localStorage.setItem("qrv2.mini.v2", JSON.stringify({
    visualizer: true, pinned: true, deck: false,
    preset: { name: "Classic pulse", style: "halo", color: "#b494ff", intensity: 1.1, smoothing: 0.3, glow: 0.7,
      halo: { center: "artwork", rim: "rainbow", particles: 0.65, flare: 1 } },
  })));
  await mini.goto(`${origin}/index.html?surface=mini`);
  await mini.waitForSelector("canvas.visualizer[data-renderer]", { timeout: 8000 }).catch(() => console.log("mini: no visualizer canvas painted"));
  await mini.waitForTimeout(1500);
  console.log("mini:", (await renderers(mini)).join(" "));
  await mini.screenshot({ path: path.join(shots, "visualizer-mini.png") });
  // The theme's fluid flow over the interface: stir it with the pointer.
  await page.evaluate(() => {
    const record = {
      source: "artwork", accent: "#b7bcff", surface: "graphite", backdrop: "glass", artworkOpacity: 0.18, blur: 70,
      tint: 0.12, radius: 12, density: "comfortable", flowEnabled: true, flowPlayers: true, flowMode: "fluid", flowStrength: 0.9,
    };
    localStorage.setItem("qrv2.theme.v3", JSON.stringify(record));
  });
  await page.reload();
  await page.waitForTimeout(4000);
  await page.keyboard.press("Escape");
  for (let i = 0; i < 40; i += 1) await page.mouse.move(300 + i * 18, 300 + Math.sin(i / 4) * 120);
  await page.waitForTimeout(300);
  console.log("flow:", await page.evaluate(() => {
    const el = document.querySelector(".liquid-current");
    return el ? `${el.className} fallback=${el.hasAttribute("data-fluid-fallback")} canvas=${el.querySelector("canvas")?.width}` : "none";
  }));
  await page.screenshot({ path: path.join(shots, "visualizer-flow.png") });
  if (errors.length) console.log("page errors:", errors);
} finally {
  await browser.close();
  await server.close();
}
