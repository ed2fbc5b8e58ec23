#!/usr/bin/env node
// Browser tests of the built interface in Debian's Chromium: each surface
// loads only what it needs under the shell's security policy, and a failed
// chunk load offers a retry that works.
//
// Usage: node e2e/run.mjs [dist folder]   (screenshots go to e2e/screenshots)
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";
import { editAndOpen } from "./playerStudio.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const dist = path.resolve(process.argv[2] ?? path.join(here, "..", "dist"));
const shots = path.join(here, "screenshots");
mkdirSync(shots, { recursive: true });

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error("chromium not found on PATH");
}

// A 1x1 PNG, for the image checks.
const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

function assertEqual(actual, expected, message) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${message}\n  expected ${e}\n  actual   ${a}`);
}

let server;
let browser;
let origin;

/** Opens a page that records its requests and every policy violation. */
async function open(query = "", { route } = {}) {
  const context = await browser.newContext({ viewport: { width: 960, height: 640 } });
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on("request", (r) => requests.push(new URL(r.url()).pathname));
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`),
    );
  });
  if (route) await route(page);
  await page.goto(`${origin}/index.html${query}`);
  return {
    page,
    requests,
    errors,
    violations: () => page.evaluate(() => window.__violations),
    close: () => context.close(),
  };
}

const assetNames = (requests) =>
  requests
    .filter((p) => p.startsWith("/assets/"))
    .map((p) => p.slice("/assets/".length).replace(/-[A-Za-z0-9_-]{8}(\.\w+)$/, "$1"))
    .sort();

test("the main window renders the workspace and fetches none of the other surfaces", async () => {
  const w = await open("");
  await w.page.getByRole("heading", { name: "Plinkard" }).waitFor();
  const names = assetNames(w.requests);
  for (const other of ["DesktopToast", "TrayPanel", "CompactPlayers"]) {
    assert(!names.some((n) => n.startsWith(other)), `main fetched ${other}: ${names}`);
  }
  assert(names.includes("Workspace.css") && names.includes("Workspace.js"), `main chunk missing: ${names}`);
  assertEqual(await w.violations(), [], "policy violations");
  assertEqual(w.errors, [], "page errors");
  assertEqual(await w.page.title(), "Plinkard — Spotify controller", "title");
  await w.page.screenshot({ path: path.join(shots, "main.png") });
  await w.close();
});

test("?surface=toast fetches only its chunk and its files", async () => {
  const w = await open("?surface=toast");
  await w.page.locator(".desktop-toast-content[role=status]").waitFor({ state: "attached" });
  await w.page.waitForLoadState("networkidle");
  // Its own chunk and style sheet, shared code chunks, and no other surface.
  const names = assetNames(w.requests);
  for (const own of ["DesktopToast.css", "DesktopToast.js", "index.js"]) assert(names.includes(own), `toast without ${own}: ${names}`);
  for (const other of ["Workspace", "TrayPanel", "CompactPlayers"]) {
    assert(!names.some((n) => n.startsWith(other)), `toast fetched ${other}: ${names}`);
  }
  assert(
    await w.page.evaluate(() => document.documentElement.classList.contains("desktop-toast-surface")),
    "root class of the toast surface",
  );
  assertEqual(await w.violations(), [], "policy violations");
  await w.page.screenshot({ path: path.join(shots, "toast.png"), omitBackground: true });
  await w.close();
});

test("the tray and the mini player open their own surfaces", async () => {
  for (const [surface, label, chunk] of [
    ["tray", "Quick Controls", "TrayPanel"],
    ["mini", "Mini player", "CompactPlayers"],
  ]) {
    const w = await open(`?surface=${surface}`);
    await w.page.getByLabel(label, { exact: true }).waitFor();
    await w.page.waitForLoadState("networkidle");
    const names = assetNames(w.requests);
    assert(!names.some((n) => n.startsWith("Workspace")), `${surface} fetched the workspace: ${names}`);
    assert(names.includes(`${chunk}.css`), `${surface} without its style sheet: ${names}`);
    assertEqual(await w.violations(), [], `${surface} policy violations`);
    await w.page.screenshot({ path: path.join(shots, `${surface}.png`) });
    await w.close();
  }
});

test("a failing style sheet shows the retry button and the retry succeeds once it is served", async () => {
  let failing = true;
  let sheetRequests = 0;
  const w = await open("?surface=mini", {
    route: (page) =>
      page.route(/\/assets\/CompactPlayers-[^/]+\.css$/, (route) => {
        sheetRequests++;
        return failing ? route.fulfill({ status: 503, body: "busy" }) : route.continue();
      }),
  });
  const retry = w.page.getByRole("button", { name: "Couldn’t open this view. Retry" });
  await retry.waitFor();
  assertEqual(await w.page.getByLabel("Mini player", { exact: true }).count(), 0, "player shown without its style sheet");
  await w.page.screenshot({ path: path.join(shots, "mini-retry.png") });
  failing = false;
  await retry.click();
  await w.page.getByLabel("Mini player", { exact: true }).waitFor();
  assertEqual(sheetRequests, 2, "the style sheet was fetched again");
  const styled = await w.page.evaluate(
    () => getComputedStyle(document.querySelector(".mini-player")).display === "flex",
  );
  assert(styled, "the player is styled after the retry");
  assertEqual(await w.violations(), [], "policy violations");
  await w.close();
});

test("a failing chunk script shows the retry button and the retry imports it once it is served", async () => {
  let failing = true;
  let scriptRequests = 0;
  const w = await open("?surface=mini", {
    route: (page) =>
      page.route(/\/assets\/CompactPlayers-[^/]+\.js$/, (route) => {
        scriptRequests++;
        return failing ? route.fulfill({ status: 503, body: "busy" }) : route.continue();
      }),
  });
  const retry = w.page.getByRole("button", { name: "Couldn’t open this view. Retry" });
  await retry.waitFor();
  failing = false;
  await retry.click();
  await w.page.getByLabel("Mini player", { exact: true }).waitFor();
  assert(scriptRequests >= 2, `the script was fetched again (${scriptRequests})`);
  await w.close();
});

test("a surface chunk answered with the page shows the page's failure screen", async () => {
  const w = await open("", {
    route: (page) =>
      page.route(/\/assets\/Workspace-[^/]+\.js$/, async (route) => {
        const page = await route.fetch({ url: `${origin}/not-in-the-table` });
        return route.fulfill({ response: page });
      }),
  });
  const alert = w.page.getByRole("alert");
  await alert.waitFor();
  assertEqual(await alert.locator("p").textContent(), "Couldn’t open Plinkard.", "failure text");
  await alert.getByRole("button", { name: "Retry" }).waitFor();
  await w.page.screenshot({ path: path.join(shots, "main-failed.png") });
  await w.close();
});

test("images: data: addresses show, other origins are blocked, inline scripts never run", async () => {
  const w = await open("", {
    route: (page) =>
      page.route(/\/probe\.png$/, (route) => route.fulfill({ status: 200, contentType: "image/png", body: PIXEL })),
  });
  await w.page.getByRole("heading", { name: "Plinkard" }).waitFor();
  const other = origin.replace("127.0.0.1", "localhost");
  const result = await w.page.evaluate(
    async ({ pixel, other }) => {
      const load = (src) =>
        new Promise((resolve) => {
          const img = new Image();
          img.onload = () => resolve(img.naturalWidth);
          img.onerror = () => resolve("blocked");
          img.src = src;
          document.body.append(img);
        });
      const script = document.createElement("script");
      script.textContent = "window.__inline = true";
      document.body.append(script);
      return {
        data: await load(`data:image/png;base64,${pixel}`),
        same: await load("/probe.png"),
        other: await load(`${other}/probe.png`),
        inline: window.__inline === true,
      };
    },
    { pixel: PIXEL.toString("base64"), other },
  );
  assertEqual(result, { data: 1, same: 1, other: "blocked", inline: false }, "image and script checks");
  const violations = await w.violations();
  assert(violations.some((v) => v.startsWith("img-src") && v.includes("localhost")), `no img-src report: ${violations}`);
  assert(violations.some((v) => v.startsWith("script-src")), `no script-src report: ${violations}`);
  await w.close();
});

test("the stored theme is on the document before the first render, unless the choices disable it", async () => {
  const choices = (disabledThemes) =>
    JSON.stringify({ playerStudio: true, visualizerStudio: true, mini: true, environments: true, disabledThemes });
  for (const [disabled, expected] of [
    [[], "xp"],
    [["xp"], null],
  ]) {
    const w = await open("", {
      route: (page) =>
        page.addInitScript(
          ({ stored }) => {
            localStorage.setItem("qrv2.skin.v1", "xp");
            localStorage.setItem("qrv2.capabilities.v1", stored);
            // Record the skin at the moment the surface first renders.
            new MutationObserver((_records, observer) => {
              const root = document.getElementById("root");
              if (root && root.childElementCount > 0) {
                window.__skinAtRender = document.documentElement.getAttribute("data-skin");
                observer.disconnect();
              }
            }).observe(document, { childList: true, subtree: true });
          },
          { stored: choices(disabled) },
        ),
    });
    await w.page.getByRole("heading", { name: "Plinkard" }).waitFor();
    assertEqual(await w.page.evaluate(() => window.__skinAtRender), expected, `skin with ${disabled} disabled`);
    await w.close();
  }
});

test("a layout edited in Player Studio opens in the full-screen player", () =>
  editAndOpen({ browser, origin, shots, assert, assertEqual }));

async function main() {
  if (!existsSync(path.join(dist, "index.html"))) {
    console.error(`e2e: no built interface in ${dist} (run npm run build first)`);
    process.exit(1);
  }
  server = await serve(dist);
  origin = `http://127.0.0.1:${server.port}`;
  browser = await chromium.launch({ executablePath: findChromium(), args: ["--no-sandbox"] });
  let passed = 0;
  let failed = 0;
  for (const t of tests) {
    try {
      await t.fn();
      passed++;
      console.log(`  ok   ${t.name}`);
    } catch (error) {
      failed++;
      console.log(`  FAIL ${t.name}\n       ${String(error?.stack ?? error).split("\n").join("\n       ")}`);
    }
  }
  await browser.close();
  await server.close();
  console.log(`e2e: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
