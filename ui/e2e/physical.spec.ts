// The mechanical rooms on the home page of the built interface and the
// physical stage in the full-screen player: their gestures on real boxes in
// a real browser. Screenshots go to e2e/screenshots/physical.
import type { Page } from "@playwright/test";
import { expect, pageErrors } from "../e2e-common/fixtures";
import { shot, test } from "./app";

test.use({ viewport: { width: 1280, height: 1000 } });

async function home(page: Page, origin: string, skin: "retro" | "y2k" | "risograph", extra: Record<string, string> = {}) {
  const errors = pageErrors(page);
  await page.addInitScript(([s, more]) => {
    localStorage.setItem("qrv2.skin.v1", s);
    for (const [k, v] of Object.entries(more)) localStorage.setItem(k, v);
  }, [skin, extra] as const);
  await page.goto(`${origin}/index.html`);
  await page.getByRole("button", { name: "Now playing" }).first().click();
  await page.locator(".mc-room").waitFor();
  return errors;
}

/** Seconds of the home timeline (the player bar, when it shows, has its own). */
const seconds = async (page: Page) =>
  Number(await page.getByRole("region", { name: "Now playing" }).getByRole("slider", { name: "Seek playback" }).inputValue());

test("retro: a quarter turn of a hub cues 15 s ahead and the release seeks there; ten-second steps wind the tape", async ({ page, origin }) => {
  const errors = await home(page, origin, "retro");
  const pause = page.getByRole("button", { name: "Pause playback" });
  if (await pause.count()) await pause.first().click();
  // A loaded machine can take a while to stop the clock: the cue is counted from where it stood.
  await expect.poll(async () => {
    const at = await seconds(page);
    await page.waitForTimeout(1100);
    return (await seconds(page)) - at;
  }).toBe(0);
  const before = await seconds(page);
  const hub = (await page.locator(".mc-tape [data-hub='left']").boundingBox())!;
  const cx = hub.x + hub.width / 2;
  const cy = hub.y + hub.height / 2;
  await page.mouse.move(cx + 12, cy);
  await page.mouse.down();
  for (let i = 1; i <= 12; i++) {
    const a = (i / 12) * (Math.PI / 2);
    await page.mouse.move(cx + 12 * Math.cos(a), cy + 12 * Math.sin(a));
  }
  await expect(page.locator(".tape-name")).toHaveText(/^Cue \d+:\d\d$/);
  await expect(page.locator(".tape-bay")).toHaveAttribute("data-dial", "true");
  await page.screenshot({ path: shot("physical/retro-wind.png") });
  await page.mouse.up();
  await expect.poll(() => seconds(page)).toBeGreaterThanOrEqual(before + 14);
  expect(await seconds(page)).toBeLessThanOrEqual(before + 16);
  await expect(page.locator(".tape-name")).toHaveText("Plinkard Cassette");

  const cassette = page.locator(".mc-tape .rf-jacket");
  await page.getByRole("button", { name: "Wind forward ten seconds" }).click();
  await expect(cassette).toHaveAttribute("data-winding", "forward");
  await expect(cassette).not.toHaveAttribute("data-winding", /./);
  await page.getByRole("button", { name: /^Zero tape counter here/ }).click();
  await expect(page.locator(".tape-reading")).toHaveText(/^0:0\d$/);
  expect(errors, "page errors").toEqual([]);
});

test("risograph: Enter on the tonearm lifts the needle; arrows cue a groove and Enter drops it there", async ({ page, origin }) => {
  const errors = await home(page, origin, "risograph");
  const arm = page.getByRole("slider", { name: "Tonearm" });
  if (await page.getByRole("button", { name: "Play playback" }).count()) await page.getByRole("button", { name: "Play playback" }).first().click();
  await arm.focus();
  await page.keyboard.press("Enter");
  await expect(page.locator(".slip-hint")).toHaveText(/^Held · \d+:\d\d$/);
  await expect(page.locator(".slip-status")).toHaveText("Standby");
  const held = await seconds(page);
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await expect(arm).toHaveAttribute("aria-valuetext", /^Cue \d+:\d\d \/ \d+:\d\d$/);
  await page.keyboard.press("Enter");
  await expect(page.locator(".slip-status")).toHaveText("On air");
  expect(Math.abs((await seconds(page)) - (held + 10))).toBeLessThanOrEqual(2);
  await page.screenshot({ path: shot("physical/risograph-arm.png") });
  expect(errors, "page errors").toEqual([]);
});

test("risograph listening room: the shown song files on the shelf, then offers to come off it", async ({ page, origin }) => {
  const errors = await home(page, origin, "risograph", { "qrv2.walnut.room": "true" });
  await page.locator(".studio-pull").click();
  await page.getByRole("button", { name: "Save sleeve" }).click();
  await expect(page.locator(".studio-result")).toHaveText("Filed on the shelf");
  await expect(page.getByRole("button", { name: "Remove from shelf" })).toBeVisible();
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("qrv2.walnut.sleeves") ?? "[]").length);
  expect(stored).toBe(1);
  await page.screenshot({ path: shot("physical/risograph-room.png") });
  await page.keyboard.press("Escape");
  await expect(page.locator(".studio-pull")).toBeFocused();
  expect(errors, "page errors").toEqual([]);
});

test("the full-screen player draws the tape monitor's cassette deck and the optical orbit's portable", async ({ page, origin }) => {
  // Two whole interfaces load in one test.
  test.slow();
  for (const [skin, room] of [["retro", ".mc-tape"], ["y2k", ".mc-portable"]] as const) {
    const errors = await home(page, origin, skin);
    await page.getByRole("button", { name: "Open fullscreen player" }).click();
    const part = page.locator(`.listening-scene[data-environment='${skin}'] .physical-part[data-part='instrument']`);
    await expect(part.locator(room)).toBeVisible();
    await expect(page.locator(`.listening-scene[data-environment='${skin}'] .physical-part[data-part='environment']`)).toHaveCount(1);
    await page.waitForTimeout(600);
    await page.screenshot({ path: shot(`physical/player-${skin}.png`) });
    expect(errors, "page errors").toEqual([]);
  }
});

/**
 * Records the name of every CSS animation that starts on the page and, the
 * moment a deck marks an exchange, every animation its style gives a part of
 * the deck (a loaded page can add and drop a short exchange between two frames).
 */
async function recordAnimations(page: Page) {
  await page.addInitScript(() => {
    const seen: string[] = [];
    (window as unknown as { seenAnimations: string[] }).seenAnimations = seen;
    document.addEventListener("animationstart", (e) => seen.push(e.animationName), true);
    new MutationObserver((changes) => {
      for (const c of changes) {
        const deck = (c.target as Element).closest(".mc-room");
        if (!deck || !(c.target as Element).hasAttribute(c.attributeName!)) continue;
        for (const el of deck.querySelectorAll("*")) {
          for (const pseudo of [null, "::after"]) seen.push(...getComputedStyle(el, pseudo).animationName.split(/,\s*/));
        }
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-swapping", "data-exchanging"] });
  });
  return async () => page.evaluate(() => (window as unknown as { seenAnimations: string[] }).seenAnimations);
}

const MOTIONS = {
  retro: ["mc-flip", "cc-retract", "cc-print", "cc-unseal", "cc-jack", "cc-shift", "cc-seat", "cc-sweep"],
  risograph: ["lift-lp", "lay-lp", "coast-lp", "lp-shade", "arm-rest", "cue-lift"],
  y2k: ["feed-disc", "withdraw-disc", "clamp-disc"],
} as const;

for (const skin of ["retro", "risograph", "y2k"] as const) {
  test(`${skin}: the next track sets the deck's exchange going, and not with reduced motion`, async ({ page, origin }) => {
    const seen = await recordAnimations(page);
    const errors = await home(page, origin, skin);
    await page.waitForLoadState("networkidle");
    await page.locator(".mc-room").getByRole("button", { name: "Next track" }).click();
    await expect.poll(async () => { const s = await seen(); return MOTIONS[skin].filter((n) => !s.includes(n)); }).toEqual([]);

    await page.emulateMedia({ reducedMotion: "reduce" });
    await page.evaluate(() => { (window as unknown as { seenAnimations: string[] }).seenAnimations.length = 0; });
    await page.locator(".mc-room").getByRole("button", { name: "Next track" }).click();
    await page.waitForTimeout(1200);
    expect((await seen()).filter((n) => (MOTIONS[skin] as readonly string[]).includes(n))).toEqual([]);
    expect(errors, "page errors").toEqual([]);
  });
}

test("risograph: the stylus light opens, the lowered needle lands and the console's riders come back in", async ({ page, origin }) => {
  const seen = await recordAnimations(page);
  const errors = await home(page, origin, "risograph");
  await page.waitForLoadState("networkidle");
  await page.getByRole("button", { name: "Raise stylus light and illuminate current groove" }).click();
  const arm = page.getByRole("slider", { name: "Tonearm" });
  await arm.focus();
  await page.keyboard.press("Enter");
  await expect(page.locator(".slip-status")).toHaveText("Standby");
  await page.keyboard.press("Enter");
  await expect(page.locator(".slip-status")).toHaveText("On air");
  await page.getByRole("switch", { name: /^Listening room/ }).click();
  await expect(page.locator(".listening-studio")).toHaveAttribute("data-room", "true");
  await page.getByRole("switch", { name: /^Listening room/ }).click();
  await expect(page.locator(".listening-studio")).toHaveAttribute("data-enter", "console");
  await expect.poll(async () => { const s = await seen(); return ["projector-open", "pin-drop", "console-enter"].filter((n) => !s.includes(n)); }).toEqual([]);
  expect(errors, "page errors").toEqual([]);
});

test("y2k: a transport key other than play flashes the disc's hub, not the whole wheel", async ({ page, origin }) => {
  await page.addInitScript(() => {
    const flashes: string[] = [];
    (window as unknown as { flashes: string[] }).flashes = flashes;
    const animate = Element.prototype.animate;
    Element.prototype.animate = function (frames, options) {
      if (Array.isArray(frames) && frames.some((f) => "filter" in f)) flashes.push(this.className);
      return animate.call(this, frames, options);
    };
  });
  const errors = await home(page, origin, "y2k");
  const flashes = () => page.evaluate(() => (window as unknown as { flashes: string[] }).flashes);
  const room = page.locator(".mc-portable");
  await room.getByRole("button", { name: /^(Play|Pause) playback$/ }).click();
  expect(await flashes(), "the play key").toEqual([]);
  await room.getByRole("button", { name: "Next track" }).click();
  expect(await flashes()).toEqual(["jewel-hub"]);
  expect(errors, "page errors").toEqual([]);
});
