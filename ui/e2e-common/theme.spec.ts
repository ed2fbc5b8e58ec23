// The common theme store across windows: two pages of one origin share local
// storage, and a change made in one re-themes the other. The cases run in
// order on the same two pages.
import type { Page } from "@playwright/test";
import { expect, pageErrors, servedFrom } from "./fixtures";

const test = servedFrom("e2e-common/theme/dist");
test.describe.configure({ mode: "serial" });

declare global {
  interface Window {
    plk: (typeof import("./theme/main"))["handle"];
  }
}

const rootAttr = (page: Page, name: string) => page.evaluate((n) => document.documentElement.getAttribute(n), name);
const rootVar = (page: Page, name: string) =>
  page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);
const waitRoot = (page: Page, name: string, value: string) =>
  page.waitForFunction(([n, v]) => document.documentElement.getAttribute(n) === v, [name, value], { timeout: 3000 });

let first: Page;
let second: Page;
const errors: string[][] = [];

test.beforeAll(async ({ browser, origin }) => {
  const context = await browser.newContext();
  const open = async () => {
    const page = await context.newPage();
    errors.push(pageErrors(page));
    await page.goto(`${origin}/index.html`);
    await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
    return page;
  };
  first = await open();
  second = await open();
});

test.afterAll(async () => {
  await first?.context().close();
});

test("a theme chosen in one page re-themes the other", async () => {
  expect(await rootAttr(second, "data-skin"), "starts on the default look").toBeNull();
  expect(await first.evaluate(() => window.plk.selectTheme("retro")), "selecting answers success").toBe("");
  await waitRoot(second, "data-skin", "retro");
  expect(await rootVar(second, "--sk-bg"), "the skin's tokens apply in the other page").toBe("#11191d");
  const ink = await second.evaluate(() => getComputedStyle(document.querySelector(".probe")!).color);
  expect(ink, "a skin surface takes the skin's ink").toBe("rgb(243, 241, 233)");
});

test("a finish saved in one page restyles the other", async () => {
  await first.evaluate(() => window.plk.saveFinish("retro", { variant: "custom", primary: "#ffffff", type: "mono" }));
  await waitRoot(second, "data-variant", "custom");
  expect(await rootAttr(second, "data-heading"), "the heading type follows").toBe("mono");
  expect(await rootVar(second, "--sk-display"), "the type face follows").toBe("Consolas, monospace");
  expect(await rootVar(second, "--sk-accent"), "a dark theme keeps a white custom accent").toBe("#ffffff");
});

test("turning motion off in one page turns it off in the other", async () => {
  expect(await rootAttr(second, "data-motion"), "motion starts on").toBe("on");
  expect(await first.evaluate(() => window.plk.setMotion(false)), "saving answers success").toBe("");
  await waitRoot(second, "data-motion", "off");
  expect(await second.evaluate(() => window.plk.motionEnabled()), "the other page read the record").toBe(false);
});

test("clearing storage returns the other page to its defaults", async () => {
  await first.evaluate(() => window.plk.clear());
  await second.waitForFunction(() => !document.documentElement.hasAttribute("data-skin"), null, { timeout: 3000 });
  await waitRoot(second, "data-motion", "on");
  expect(await rootVar(second, "--sk-bg"), "no skin tokens on the default look").toBe("");
});

test("neither page had an uncaught error", () => {
  expect(errors.flat()).toEqual([]);
});
