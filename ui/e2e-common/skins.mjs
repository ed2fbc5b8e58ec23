#!/usr/bin/env node
// Browser test of the skin rules over the built interface in Chromium: under
// every theme skin, the workspace frame, its panels, its controls and its
// dialogs take the skin's tokens rather than their own faces.
//
// Usage: node e2e-common/skins.mjs [dist folder] [--shots]
import { mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "../e2e/serve.mjs";
import { findChromium } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const dist = path.resolve(args.find((a) => !a.startsWith("--")) ?? path.join(here, "..", "dist"));
const shots = args.includes("--shots") ? path.join(here, "..", "e2e", "screenshots", "skins") : null;
if (shots) mkdirSync(shots, { recursive: true });

const SKINS = ["ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital"];

// What the skin rules must reach, by page: [name, selector, the properties that must follow the skin].
const PANEL = ["background", "ink", "line"];
const TARGETS = {
  home: [
    ["workspace frame", ".app", ["bg", "ink", "font"]],
    ["sidebar", ".sidebar", PANEL],
    ["top bar", ".topbar", PANEL],
    ["player bar", ".player-bar", PANEL],
    // A room's composition keeps its own styling.
    ["home panel", ".home-page :is(.deck-scope, .deck-song, .home-controls):not([data-composition] *)", PANEL],
    ["page heading", ".workspace h1", ["display"]],
    ["secondary button", ".home-tools button:not([aria-pressed='true'])", ["raised", "ink"]],
    ["select", ".home-tools select", ["raised", "ink"]],
    ["play key", "[data-play-key]", ["accent", "on"]],
  ],
  quick: [
    ["quick navigation", "[role=dialog][aria-label='Quick navigation']", PANEL],
  ],
  settings: [
    ["settings panel", ".settings-group:not(.settings-group .settings-group)", PANEL],
    ["settings input", ".settings-page input[type='search'], .settings-page input[type='text']", ["raised", "ink"]],
  ],
  quit: [
    ["quit card", ".quit-dialog", PANEL],
  ],
};

async function tokens(page) {
  return page.evaluate(() => {
    const probe = document.createElement("div");
    document.body.append(probe);
    const colour = (name) => {
      probe.style.color = `var(${name})`;
      return getComputedStyle(probe).color;
    };
    const root = getComputedStyle(document.documentElement);
    const out = {
      bg: colour("--sk-bg"), panel: colour("--sk-panel"), raised: colour("--sk-raised"), line: colour("--sk-line"),
      ink: colour("--sk-ink"), accent: colour("--sk-accent"), on: colour("--sk-on"),
      font: root.getPropertyValue("--sk-font").trim(), display: root.getPropertyValue("--sk-display").trim(),
    };
    probe.remove();
    return out;
  });
}

/** The properties of the first match of a selector that differ from the skin's tokens. */
async function mismatches(page, selector, checks, want) {
  return page.evaluate(([sel, checks, want]) => {
    const el = document.querySelector(sel);
    if (!el) return null;
    const s = getComputedStyle(el);
    const norm = (f) => f.replace(/\s+/g, " ").replace(/"/g, "'").trim();
    const got = {
      // A wall may be a picture over a transparent colour.
      bg: s.backgroundImage !== "none" ? want.bg : s.backgroundColor, background: s.backgroundColor, panel: s.backgroundColor, raised: s.backgroundColor, accent: s.backgroundColor,
      ink: s.color, on: s.color,
      line: (["Top", "Right", "Bottom", "Left"].map((side) => [s[`border${side}Width`], s[`border${side}Color`]]).find(([w]) => parseFloat(w) > 0) ?? [0, null])[1],
      font: norm(s.fontFamily), display: norm(s.fontFamily),
    };
    const expect = { ...want, background: want.panel, font: norm(want.font), display: norm(want.display) };
    // Panels may be a little see-through over the wall: compare the colour channels only.
    const rgb = (c) => {
      const n = (c.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
      return (c.startsWith("color(") ? n.map((v) => Math.round(v * 255)) : n).join(",");
    };
    // A panel without a border has no line to take.
    return checks.filter((k) => !(k === "line" && got.line === null)).filter((k) => (k === "font" || k === "display" ? got[k] !== expect[k] : rgb(got[k]) !== rgb(expect[k])))
      .map((k) => `${el.className || el.tagName} ${k}: ${got[k]} (want ${expect[k]})`);
  }, [selector, checks, want]);
}

async function open(browser, origin, skin) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 800 }, reducedMotion: "reduce" });
  const page = await context.newPage();
  await page.addInitScript((s) => {
    localStorage.setItem("qrv2.skin.v1", s);
    localStorage.setItem("last-intro-scene", "done");
  }, skin);
  await page.goto(`${origin}/index.html`);
  await page.waitForSelector(".app .sidebar", { timeout: 8000 });
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector(".launch-intro"), null, { timeout: 8000 }).catch(() => undefined);
  return { page, close: () => context.close() };
}

async function goTo(page, name) {
  if (name === "home") await page.getByRole("button", { name: "Now playing" }).first().click();
  else if (name === "settings") await page.getByRole("button", { name: "Settings" }).first().click();
  else if (name === "quit") await page.getByRole("button", { name: "Quit controller" }).first().click();
  else if (name === "quick") await page.keyboard.press("Control+k");
  await page.waitForTimeout(400);
}

const server = await serve(dist);
const origin = `http://127.0.0.1:${server.port}`;
const browser = await chromium.launch({ executablePath: findChromium() });
const failures = [];
const missing = new Set();
try {
  for (const skin of SKINS) {
    const w = await open(browser, origin, skin);
    const want = await tokens(w.page);
    for (const [where, targets] of Object.entries(TARGETS)) {
      await goTo(w.page, where);
      if (shots && (where === "home" || where === "settings")) await w.page.screenshot({ path: path.join(shots, `${skin}-${where}.png`) });
      for (const [name, selector, checks] of targets) {
        const wrong = await mismatches(w.page, selector, checks, want);
        if (wrong === null) { missing.add(name); continue; }
        if (wrong.length) failures.push(`${skin} ${name}: ${wrong.join("; ")}`);
      }
      await w.page.keyboard.press("Escape");
    }
    await w.close();
  }
} finally {
  await browser.close();
  await server.close();
}
if (missing.size) console.log(`not on the page (checked when present): ${[...missing].join(", ")}`);
for (const f of failures) console.log(`FAIL ${f}`);
console.log(`skins: ${SKINS.length} skins, ${failures.length} failures`);
process.exitCode = failures.length ? 1 : 0;
