// The controller client: a pending seek shared between two pages over the
// broadcast channel, and the preview store playing, pausing and skipping in a
// plain page.
import type { Page } from "@playwright/test";
import { expect, servedFrom } from "./fixtures";

const test = servedFrom("e2e-common/dist");

const text = (page: Page, selector: string) => page.locator(selector).textContent();
const timeline = (page: Page) => page.locator('input[aria-label="Seek playback"]');
const WAIT = { timeout: 5000 };

test("a pending seek is shared between two pages and cleared after confirmation", async ({ context, origin }) => {
  const seeker = await context.newPage();
  const watcher = await context.newPage();
  await seeker.goto(`${origin}/?live&apply=400`);
  await watcher.goto(`${origin}/?live`);
  for (const page of [seeker, watcher]) {
    await page.locator("#connection", { hasText: "ready" }).waitFor(WAIT);
    expect(await text(page, "#mode"), "store mode").toBe("live");
  }
  // fill() sets the value without a pointer or key adjustment: it commits at once.
  await timeline(seeker).fill("150");
  await watcher.waitForSelector('.playback-timeline[data-seeking="true"]', WAIT);
  expect(await timeline(watcher).getAttribute("aria-valuetext"), "the other page's value text").toBe("Seeking 2:30 of 5:00");
  expect(await timeline(watcher).getAttribute("aria-busy"), "the other page is busy").toBe("true");
  // The seeking page's service applies it; both pages then stop showing it as pending.
  await seeker.waitForFunction(
    () => document.querySelector('input[aria-label="Seek playback"]')?.getAttribute("aria-valuetext") === "2:30 of 5:00",
    null,
    WAIT,
  );
  await watcher.waitForFunction(() => !document.querySelector(".playback-timeline[data-seeking]"), null, WAIT);
  // The watcher's own service never moved: it shows its reported position again.
  expect(await timeline(watcher).getAttribute("aria-valuetext"), "the other page after confirmation").toBe("0:10 of 5:00");
});

test("the preview store plays, pauses and skips in a plain page", async ({ page, origin }) => {
  await page.clock.install({ time: new Date("2026-01-01T00:00:00Z") });
  await page.goto(`${origin}/`);
  expect(await text(page, "#mode"), "store mode").toBe("simulation");
  expect(await text(page, "#title"), "first sample track").toBe("Tides Over Glass");
  expect(await text(page, "#playing"), "plays at start").toBe("playing");
  await page.clock.runFor(3000);
  expect(await text(page, "#position"), "position after three seconds").toBe("0:03");
  expect(await timeline(page).getAttribute("aria-valuetext"), "timeline value text").toBe("0:03 of 8:02");

  await page.getByRole("button", { name: "Play or pause" }).click();
  expect(await text(page, "#playing"), "paused").toBe("paused");
  await page.clock.runFor(5000);
  expect(await text(page, "#position"), "position holds while paused").toBe("0:03");

  await page.getByRole("button", { name: "Next" }).click();
  expect(await text(page, "#title"), "next track").toBe("Solstice Engine");
  expect(await text(page, "#position"), "a new track starts at 0").toBe("0:00");
  await page.getByRole("button", { name: "Previous" }).click();
  await page.getByRole("button", { name: "Previous" }).click();
  expect(await text(page, "#title"), "previous wraps to the third track").toBe("Prism Garden");

  await page.getByRole("button", { name: "Play or pause" }).click();
  await page.clock.runFor(2000);
  expect(await text(page, "#position"), "plays again after resume").toBe("0:02");
});
