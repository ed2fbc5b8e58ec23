// The desktop toast page on a scripted shell: the card shows the notice, takes
// the motion settings of the payload, leaves at its expiry and is gone after it.
import type { Page } from "@playwright/test";
import { expect, pageErrors, screenshots, servedFrom } from "../e2e-common/fixtures";

const test = servedFrom("e2e-toast/dist");
const shot = screenshots("e2e-toast/screenshots");

const START = Date.UTC(2026, 0, 1, 12);
const WAIT = { timeout: 5000 };
const notice = { id: "n1", key: "media", title: "Track changed", detail: "Tides Over Glass — Harbour Lights", category: "media", kind: "info" };
const preferences = { enabled: true, desktop: true, durationMs: 2600, position: "bottom-right", categories: ["media"], motion: true, motionMs: 240, distance: 6.0 };

test.use({ viewport: { width: 420, height: 130 } });

/** The toast page with its clock paused; `ready` is what notification_ready answers. */
async function open(page: Page, origin: string, ready: unknown = null) {
  await page.clock.install({ time: START });
  await page.clock.pauseAt(START + 1000);
  if (ready) await page.addInitScript((answer) => (window.__readyAnswer = answer), ready);
  await page.goto(`${origin}/index.html?surface=toast`);
  await page.waitForFunction(() => window.__toast.listeners("desktop-toast") === 1 && window.__toast.calls.length === 1, null, WAIT);
}

const now = (page: Page) => page.evaluate(() => Date.now());
const emit = (page: Page, payload: unknown) => page.evaluate((p) => window.__toast.emit("desktop-toast", p), payload);
const cards = (page: Page) => page.locator(".toast-card");
const style = (page: Page, selector: string, property: string) =>
  page.evaluate(([s, p]) => getComputedStyle(document.querySelector(s)!).getPropertyValue(p), [selector, property]);

test("the card shows the notice, moves by the payload's settings and is gone after its expiry", async ({ page, origin }) => {
  const errors = pageErrors(page);
  await open(page, origin);
  expect(await page.evaluate(() => window.__toast.calls), "asks once when listening").toEqual([{ command: "notification_ready", args: {} }]);
  const sent = await now(page);
  await emit(page, { notice, expires: sent + 2600, preferences: { ...preferences, motionMs: 320, distance: 12 } });
  const card = cards(page);
  await card.waitFor(WAIT);
  await expect(card.locator("strong"), "title").toHaveText("Track changed");
  await expect(card.locator("p"), "detail").toHaveText("Tides Over Glass — Harbour Lights");
  expect(await style(page, ".toast-card", "animation-name"), "entry animation").toBe("surface-enter");
  expect(await style(page, ".toast-card", "animation-duration"), "motion duration").toBe("0.32s");
  expect(await style(page, "html", "--motion-distance"), "motion distance").toBe("12px");
  expect(await page.evaluate(() => document.documentElement.dataset.motion), "data-motion").toBe("on");
  // Transparent around the card, which takes no pointer input and fills the width.
  expect(await style(page, "html", "background-color"), "transparent page").toBe("rgba(0, 0, 0, 0)");
  expect(await style(page, "body", "background-color"), "transparent body").toBe("rgba(0, 0, 0, 0)");
  expect(await style(page, ".toast-card", "pointer-events"), "click-through card").toBe("none");
  expect(Math.round((await card.boundingBox())!.width), "card width").toBe(420 - 24);
  await page.waitForTimeout(400); // let the entry animation finish for the picture
  await page.screenshot({ path: shot("toast-card.png"), omitBackground: true });

  await page.clock.runFor(2599);
  expect(await card.evaluate((el) => el.classList.contains("toast-leaving")), "still in place before expiry").toBe(false);
  await page.clock.runFor(1);
  await page.waitForSelector(".toast-card.toast-leaving", WAIT);
  expect(await style(page, ".toast-card", "animation-name"), "leaving animation").toBe("dissolve-out");
  await page.clock.runFor(319);
  expect(await cards(page).count(), "still leaving").toBe(1);
  await page.clock.runFor(1);
  await page.waitForFunction(() => !document.querySelector(".toast-card"), null, WAIT);
  expect(await page.evaluate(() => document.documentElement.hasAttribute("data-motion")), "motion attribute removed").toBe(false);
  expect(errors, "page errors").toEqual([]);
});

test("without motion the card does not animate and is gone at its expiry", async ({ page, origin }) => {
  await open(page, origin);
  const sent = await now(page);
  await emit(page, { notice: { ...notice, kind: "error", title: "Spotify is not running" }, expires: sent + 2000, preferences: { ...preferences, motion: false } });
  await cards(page).waitFor(WAIT);
  expect(await style(page, ".toast-card", "animation-name"), "no entry animation").toBe("none");
  expect(await page.locator(".toast-card.toast-error svg.lucide-triangle-alert").count(), "warning triangle").toBe(1);
  await page.clock.runFor(1999);
  expect(await cards(page).count(), "shown until expiry").toBe(1);
  expect(await page.locator(".toast-leaving").count(), "no leaving phase").toBe(0);
  await page.clock.runFor(1);
  await page.waitForFunction(() => !document.querySelector(".toast-card"), null, WAIT);
});

test.describe("under reduced motion", () => {
  test.use({ reducedMotion: "reduce" });
  test("the card does not animate", async ({ page, origin }) => {
    await open(page, origin);
    await emit(page, { notice, expires: (await now(page)) + 2600, preferences });
    await cards(page).waitFor(WAIT);
    expect(await style(page, ".toast-card", "animation-name"), "no entry animation").toBe("none");
  });
});

test("a toast the shell already holds is shown when the page starts after the emit", async ({ page, origin }) => {
  const held = { notice: { ...notice, id: "held", title: "Playback paused" }, expires: START + 1000 + 2600, preferences };
  await open(page, origin, held);
  await cards(page).waitFor(WAIT);
  await expect(cards(page).locator("strong"), "held toast").toHaveText("Playback paused");
});

test("expired, distant and malformed payloads show nothing", async ({ page, origin }) => {
  await open(page, origin);
  const sent = await now(page);
  for (const bad of [
    { notice, expires: sent, preferences },
    { notice, expires: sent + 9001, preferences },
    { notice: { ...notice, title: "t".repeat(81) }, expires: sent + 2600, preferences },
    { notice, expires: sent + 2600, preferences: { ...preferences, motionMs: 50 } },
  ]) {
    await emit(page, bad);
  }
  // Give a wrongly accepted payload the time to render.
  await page.waitForTimeout(100);
  expect(await cards(page).count(), "no card").toBe(0);
});
