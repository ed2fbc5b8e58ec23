// Visualizer Studio in the built interface (preview mode): a look edited in the
// studio of one page is followed by the home visualizer of another page of the
// same origin, and a saved look survives a reload.
import type { BrowserContext, Page } from "@playwright/test";
import { expect, pageErrors, screenshots, servedFrom } from "./fixtures";

const test = servedFrom("dist");
const shot = screenshots("e2e/screenshots");
const WAIT = { timeout: 5000 };
// The whole interface loads in each new tab, slowly on a busy machine; loading is not what is tested here.
const LOAD = { timeout: 15_000 };

test.use({ viewport: { width: 1280, height: 860 } });
test.describe.configure({ timeout: 60_000 });

/** Opens the workspace on `name` in a new tab of `context`, past the launch intro. */
async function openWorkspace(context: BrowserContext, origin: string, name: string) {
  const tab = await context.newPage();
  const errors = pageErrors(tab);
  await tab.goto(`${origin}/index.html?workspace=${name}`);
  await tab.waitForSelector(".workspace", LOAD);
  await tab.keyboard.press("Escape");
  await tab.waitForFunction(() => !document.querySelector(".launch-intro") && !document.querySelector(".app[inert]"), null, LOAD);
  return { tab, errors };
}

const stored = (tab: Page) => tab.evaluate(() => JSON.parse(localStorage.getItem("qrv2.studio.active.v1") ?? "null"));

/** The accessible name of the home page's visualizer canvas: the style it draws and its source. */
const homeVisual = (tab: Page) =>
  tab.evaluate(() => document.querySelector(".home-visualizer canvas.visualizer")?.getAttribute("aria-label") ?? null);

test("an edit in the studio of one page is followed by the home visualizer of another", async ({ context, origin }) => {
  const studio = await openWorkspace(context, origin, "studio");
  const home = await openWorkspace(context, origin, "home");
  await home.tab.waitForSelector(".home-visualizer canvas.visualizer", WAIT);
  expect(await homeVisual(home.tab), "home starts on the default look").toBe("Neon wave visualizer using simulated audio");

  await studio.tab.getByRole("button", { name: /^Water ripples/ }).first().click();
  await studio.tab.getByRole("tab", { name: "Shape" }).click();
  await studio.tab.getByLabel("Glow", { exact: true }).fill("0.9");
  await studio.tab.getByLabel("Preset name").fill("Harbour rain");
  await studio.tab.screenshot({ path: shot("studio-edit.png") });

  await home.tab.waitForFunction(
    () => document.querySelector(".home-visualizer canvas.visualizer")?.getAttribute("aria-label") ===
      "Water ripples visualizer using simulated audio",
    null,
    WAIT,
  );
  const look = await stored(home.tab);
  expect([look.style, look.glow], "the other page reads the edited look").toEqual(["water", 0.9]);
  await home.tab.screenshot({ path: shot("studio-home-follows.png") });
  expect([...studio.errors, ...home.errors], "no page errors").toEqual([]);
});

test("a saved look is in the library after a reload, and the notice says so", async ({ context, origin }) => {
  const { tab, errors } = await openWorkspace(context, origin, "studio");
  await tab.getByLabel("Preset name").fill("Kept look");
  await tab.getByRole("button", { name: "Save preset" }).click();
  await tab.getByText("Saved “Kept look” on this device.").waitFor({ timeout: 3000 });
  await tab.getByText("Visualizer preset saved").first().waitFor({ timeout: 3000 });
  await tab.reload();
  await tab.keyboard.press("Escape");
  await tab.getByRole("button", { name: "Saved", exact: true }).click();
  await tab.getByRole("button", { name: "Delete Kept look" }).waitFor({ timeout: 3000 });
  expect(errors, "no page errors").toEqual([]);
});

test("the file dialog refuses a damaged file, keeps focus inside, and closes to its opener", async ({ context, origin }) => {
  const { tab, errors } = await openWorkspace(context, origin, "studio");
  await tab.getByRole("button", { name: "Import looks" }).click();
  const area = tab.getByRole("dialog").getByLabel("Visualizer preset JSON");
  await area.fill('{"format": ');
  await tab.getByRole("button", { name: "Import presets" }).click();
  await tab.getByText("Check the JSON and paste the complete export.").waitFor({ timeout: 3000 });
  await expect(area, "the text area is marked invalid").toHaveAttribute("aria-invalid", "true");
  for (let i = 0; i < 6; i += 1) await tab.keyboard.press("Tab");
  expect(await tab.evaluate(() => Boolean(document.activeElement?.closest("[role=dialog]"))), "Tab stays in the dialog").toBe(true);
  await tab.screenshot({ path: shot("studio-import.png") });
  await tab.keyboard.press("Escape");
  expect(await tab.evaluate(() => document.activeElement?.textContent), "focus returns to the opener").toBe("Import looks");
  expect(errors, "no page errors").toEqual([]);
});
