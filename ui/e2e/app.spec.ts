// The built interface under the shell's security policy: each surface loads
// only what it needs, and a failed chunk load offers a retry that works.
// Screenshots go to e2e/screenshots.
import type { Page } from "@playwright/test";
import { expect, pageErrors } from "../e2e-common/fixtures";
import { shot, test } from "./app";

declare global {
  interface Window {
    __violations: string[];
    __inline?: boolean;
    __skinAtRender?: string | null;
  }
}

// A 1x1 PNG, for the image checks.
const PIXEL = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

test.use({ viewport: { width: 960, height: 640 } });

/** Opens the page with `query`, recording its requests and every policy violation; `route` runs before it loads. */
async function open(page: Page, origin: string, query = "", route?: (page: Page) => Promise<unknown>) {
  const requests: string[] = [];
  const errors = pageErrors(page);
  page.on("request", (r) => requests.push(new URL(r.url()).pathname));
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`),
    );
  });
  if (route) await route(page);
  await page.goto(`${origin}/index.html${query}`);
  return { requests, errors, violations: () => page.evaluate(() => window.__violations) };
}

const assetNames = (requests: string[]) =>
  requests
    .filter((p) => p.startsWith("/assets/"))
    .map((p) => p.slice("/assets/".length).replace(/-[A-Za-z0-9_-]{8}(\.\w+)$/, "$1"))
    .sort();

test("the main window renders the workspace and fetches none of the other surfaces", async ({ page, origin }) => {
  const w = await open(page, origin);
  await page.getByRole("heading", { name: "Plinkard" }).waitFor();
  const names = assetNames(w.requests);
  for (const other of ["DesktopToast", "TrayPanel", "CompactPlayers"]) {
    expect(names.some((n) => n.startsWith(other)), `main fetched ${other}: ${names}`).toBe(false);
  }
  expect(names, "main chunk").toEqual(expect.arrayContaining(["Workspace.css", "Workspace.js"]));
  expect(await w.violations(), "policy violations").toEqual([]);
  expect(w.errors, "page errors").toEqual([]);
  expect(await page.title(), "title").toBe("Plinkard — Spotify controller");
  await page.screenshot({ path: shot("main.png") });
});

test("?surface=toast fetches only its chunk and its files", async ({ page, origin }) => {
  const w = await open(page, origin, "?surface=toast");
  await page.locator(".desktop-toast-content[role=status]").waitFor({ state: "attached" });
  await page.waitForLoadState("networkidle");
  // Its own chunk and style sheet, shared code chunks, and no other surface.
  const names = assetNames(w.requests);
  expect(names, "the toast's own files").toEqual(expect.arrayContaining(["DesktopToast.css", "DesktopToast.js", "index.js"]));
  for (const other of ["Workspace", "TrayPanel", "CompactPlayers"]) {
    expect(names.some((n) => n.startsWith(other)), `toast fetched ${other}: ${names}`).toBe(false);
  }
  expect(await page.evaluate(() => document.documentElement.classList.contains("desktop-toast-surface")), "root class of the toast surface")
    .toBe(true);
  expect(await w.violations(), "policy violations").toEqual([]);
  await page.screenshot({ path: shot("toast.png"), omitBackground: true });
});

for (const [surface, label, chunk] of [
  ["tray", "Quick Controls", "TrayPanel"],
  ["mini", "Mini player", "CompactPlayers"],
]) {
  test(`?surface=${surface} opens its own surface`, async ({ page, origin }) => {
    const w = await open(page, origin, `?surface=${surface}`);
    await page.getByLabel(label, { exact: true }).waitFor();
    await page.waitForLoadState("networkidle");
    const names = assetNames(w.requests);
    expect(names.some((n) => n.startsWith("Workspace")), `${surface} fetched the workspace: ${names}`).toBe(false);
    expect(names, `${surface}'s style sheet`).toContain(`${chunk}.css`);
    expect(await w.violations(), `${surface} policy violations`).toEqual([]);
    await page.screenshot({ path: shot(`${surface}.png`) });
  });
}

test("a failing style sheet shows the retry button and the retry succeeds once it is served", async ({ page, origin }) => {
  let failing = true;
  let sheetRequests = 0;
  const w = await open(page, origin, "?surface=mini", (p) =>
    p.route(/\/assets\/CompactPlayers-[^/]+\.css$/, (route) => {
      sheetRequests++;
      return failing ? route.fulfill({ status: 503, body: "busy" }) : route.continue();
    }),
  );
  const retry = page.getByRole("button", { name: "Couldn’t open this view. Retry" });
  await retry.waitFor();
  expect(await page.getByLabel("Mini player", { exact: true }).count(), "player shown without its style sheet").toBe(0);
  await page.screenshot({ path: shot("mini-retry.png") });
  failing = false;
  await retry.click();
  await page.getByLabel("Mini player", { exact: true }).waitFor();
  expect(sheetRequests, "the style sheet was fetched again").toBe(2);
  await expect(page.locator(".mini-player"), "the player is styled after the retry").toHaveCSS("display", "flex");
  expect(await w.violations(), "policy violations").toEqual([]);
});

test("a failing chunk script shows the retry button and the retry imports it once it is served", async ({ page, origin }) => {
  let failing = true;
  let scriptRequests = 0;
  await open(page, origin, "?surface=mini", (p) =>
    p.route(/\/assets\/CompactPlayers-[^/]+\.js$/, (route) => {
      scriptRequests++;
      return failing ? route.fulfill({ status: 503, body: "busy" }) : route.continue();
    }),
  );
  const retry = page.getByRole("button", { name: "Couldn’t open this view. Retry" });
  await retry.waitFor();
  failing = false;
  await retry.click();
  await page.getByLabel("Mini player", { exact: true }).waitFor();
  expect(scriptRequests, "the script was fetched again").toBeGreaterThanOrEqual(2);
});

test("a surface chunk answered with the page shows the page's failure screen", async ({ page, origin }) => {
  await open(page, origin, "", (p) =>
    p.route(/\/assets\/Workspace-[^/]+\.js$/, async (route) => {
      const answer = await route.fetch({ url: `${origin}/not-in-the-table` });
      return route.fulfill({ response: answer });
    }),
  );
  const alert = page.getByRole("alert");
  await alert.waitFor();
  await expect(alert.locator("p"), "failure text").toHaveText("Couldn’t open Plinkard.");
  await alert.getByRole("button", { name: "Retry" }).waitFor();
  await page.screenshot({ path: shot("main-failed.png") });
});

test("images: data: addresses show, other origins are blocked, inline scripts never run", async ({ page, origin }) => {
  const w = await open(page, origin, "", (p) =>
    p.route(/\/probe\.png$/, (route) => route.fulfill({ status: 200, contentType: "image/png", body: PIXEL })),
  );
  await page.getByRole("heading", { name: "Plinkard" }).waitFor();
  const other = origin.replace("127.0.0.1", "localhost");
  const result = await page.evaluate(
    async ({ pixel, other }) => {
      const load = (src: string) =>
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
  expect(result, "image and script checks").toEqual({ data: 1, same: 1, other: "blocked", inline: false });
  const violations = await w.violations();
  expect(violations.some((v) => v.startsWith("img-src") && v.includes("localhost")), `no img-src report: ${violations}`).toBe(true);
  expect(violations.some((v) => v.startsWith("script-src")), `no script-src report: ${violations}`).toBe(true);
});

for (const [disabled, expected] of [
  [[], "xp"],
  [["xp"], null],
] as const) {
  test(`the stored theme is on the document before the first render (disabled: ${disabled.join(",") || "none"})`, async ({ page, origin }) => {
    const stored = JSON.stringify({ playerStudio: true, visualizerStudio: true, mini: true, environments: true, disabledThemes: disabled });
    await open(page, origin, "", (p) =>
      p.addInitScript(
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
        { stored },
      ),
    );
    await page.getByRole("heading", { name: "Plinkard" }).waitFor();
    expect(await page.evaluate(() => window.__skinAtRender), `skin with ${disabled} disabled`).toBe(expected);
  });
}
