#!/usr/bin/env node
// Browser test of the common theme store across windows: two pages of one
// origin share local storage, and a change made in one re-themes the other.
//
// Usage: node e2e-common/theme.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { chromium } from "playwright-core";
import { assertEqual, findChromium, originOf, runTests, serveFolder } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.join(here, "theme");
const dist = path.join(pageDir, "dist");

const tests = [];
const test = (name, fn) => tests.push({ name, fn });


const rootAttr = (page, name) => page.evaluate((n) => document.documentElement.getAttribute(n), name);
const rootVar = (page, name) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
const waitRoot = (page, name, value) =>
  page.waitForFunction(([n, v]) => document.documentElement.getAttribute(n) === v, [name, value], { timeout: 3000 });

let first;
let second;

test("a theme chosen in one page re-themes the other", async () => {
  assertEqual(await rootAttr(second, "data-skin"), null, "starts on the default look");
  assertEqual(await first.evaluate(() => window.plk.selectTheme("retro")), "", "selecting answers success");
  await waitRoot(second, "data-skin", "retro");
  assertEqual(await rootVar(second, "--sk-bg"), "#11191d", "the skin's tokens apply in the other page");
  const ink = await second.evaluate(() => getComputedStyle(document.querySelector(".probe")).color);
  assertEqual(ink, "rgb(243, 241, 233)", "a skin surface takes the skin's ink");
});

test("a finish saved in one page restyles the other", async () => {
  await first.evaluate(() => window.plk.saveFinish("retro", { variant: "custom", primary: "#ffffff", type: "mono" }));
  await waitRoot(second, "data-variant", "custom");
  assertEqual(await rootAttr(second, "data-heading"), "mono", "the heading type follows");
  assertEqual(await rootVar(second, "--sk-display"), "Consolas, monospace", "the type face follows");
  assertEqual(await rootVar(second, "--sk-accent"), "#ffffff", "a dark theme keeps a white custom accent");
});

test("turning motion off in one page turns it off in the other", async () => {
  assertEqual(await rootAttr(second, "data-motion"), "on", "motion starts on");
  assertEqual(await first.evaluate(() => window.plk.setMotion(false)), "", "saving answers success");
  await waitRoot(second, "data-motion", "off");
  assertEqual(await second.evaluate(() => window.plk.motionEnabled()), false, "the other page read the record");
});

test("clearing storage returns the other page to its defaults", async () => {
  await first.evaluate(() => window.plk.clear());
  await second.waitForFunction(() => !document.documentElement.hasAttribute("data-skin"), null, { timeout: 3000 });
  await waitRoot(second, "data-motion", "on");
  assertEqual(await rootVar(second, "--sk-bg"), "", "no skin tokens on the default look");
});

async function main() {
  await build({ configFile: path.join(pageDir, "vite.config.mjs") });
  const server = await serveFolder(dist);
  const origin = originOf(server);
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true });
  let failed = 0;
  let passed = 0;
  try {
    const context = await browser.newContext();
    const errors = [];
    const open = async () => {
      const page = await context.newPage();
      page.on("pageerror", (e) => errors.push(String(e)));
      await page.goto(`${origin}/index.html`);
      await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
      return page;
    };
    first = await open();
    second = await open();
    ({ passed, failed } = await runTests(tests));
    if (errors.length) {
      failed += 1;
      console.log(`FAIL page errors\n     ${errors.join("\n     ")}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
