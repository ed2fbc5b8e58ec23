// The mini player's themed devices in the built interface: the device each
// instrument chooses is mounted and drawn, and the looping decorations run
// only while the device is live and never under reduced motion. Screenshots
// go to e2e/screenshots/mini.
import type { Page } from "@playwright/test";
import { expect, flatCanvases, pageErrors } from "../e2e-common/fixtures";
import { shot, test } from "./app";

test.use({ viewport: { width: 480, height: 390 } });

/** Opens the mini player in `skin` with the skin's instrument `index`; returns the page's errors and console errors. */
async function mini(page: Page, origin: string, skin: string, index = 0) {
  const errors = pageErrors(page);
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await page.addInitScript(([s, i]) => {
    localStorage.setItem("qrv2.skin.v1", s);
    localStorage.setItem("last-intro-scene", "done");
    localStorage.setItem(`qrv2.deck.shared.${s}`, i);
  }, [skin, String(index)] as const);
  await page.goto(`${origin}/index.html?surface=mini`);
  await page.getByLabel("Mini player", { exact: true }).waitFor();
  return errors;
}

// The retro skin's two instruments: the cassette deck's walkman and the hi-fi stack.
for (const [index, device, parts] of [[0, "tape", [".p-hatch .p-label", ".p-spool"]], [1, "stack", [".p-amp .p-tuner", ".p-speaker"]]] as const) {
  test(`retro instrument ${index} shows the ${device} device, drawn`, async ({ page, origin }) => {
    const errors = await mini(page, origin, "retro", index);
    const shown = page.locator(`.p-device[data-device='${device}']`);
    await expect(shown).toBeVisible();
    for (const part of parts) await expect(shown.locator(part).first(), part).toBeVisible();
    await expect(shown.locator(".p-title")).toHaveText(/\S/);
    await expect(shown.getByRole("button", { name: /^(Play|Pause) playback$/ })).toBeVisible();
    // The signal display has painted its levels.
    await expect.poll(() => flatCanvases(page, ".p-device .p-signal canvas")).toEqual([]);
    await page.screenshot({ path: shot(`mini/retro-${device}.png`) });
    expect(errors, "page and console errors").toEqual([]);
  });
}

/** Plays or pauses through the mini player's own key, then waits for the device to follow. */
async function setPlaying(page: Page, on: boolean) {
  const key = page.getByRole("button", { name: on ? "Play playback" : "Pause playback" });
  if (await key.count()) await key.click();
  await expect(page.locator(".p-device")).toHaveAttribute("data-live", on ? "true" : "false");
}

/** Each match's animation name, duration, delay and play state. */
const motions = (page: Page, selector: string) => page.locator(selector).evaluateAll((els) => els.map((el) => {
  const s = getComputedStyle(el);
  return { name: s.animationName, duration: s.animationDuration, delay: s.animationDelay, state: s.animationPlayState };
}));

// [skin, decorated element, its animations (name, duration, delay) in document order].
const LOOPS: [string, string, [string, string, string][]][] = [
  ["ascii", ".p-cat-face", [["p-hop", "1.2s", "0s"]]],
  ["retro", ".p-spool", [["p-rotate", "2.8s", "0s"], ["p-rotate", "3.8s", "0s"]]],
  ["risograph", ".p-disc", [["p-rotate", "5.8s", "0s"]]],
  ["aero", ".p-tide", [["p-float", "4.4s", "0s"], ["p-float", "4.4s", "3s"]]],
];

for (const [skin, selector, want] of LOOPS) {
  test(`${skin}: ${selector} runs its loop while playing and holds it while paused`, async ({ page, origin }) => {
    const errors = await mini(page, origin, skin);
    await setPlaying(page, true);
    const expected = (state: string) => want.map(([name, duration, delay]) => ({ name, duration, delay, state }));
    expect(await motions(page, selector)).toEqual(expected("running"));
    await page.screenshot({ path: shot(`mini/${skin}.png`) });
    await setPlaying(page, false);
    expect(await motions(page, selector)).toEqual(expected("paused"));
    expect(errors, "page errors").toEqual([]);
  });
}

test.describe("under reduced motion", () => {
  test.use({ reducedMotion: "reduce" });
  test("no device animates, even while playing", async ({ page, origin }) => {
    await mini(page, origin, "retro");
    await expect(page.getByRole("button", { name: "Pause playback" })).toBeVisible();
    const names = await page.locator(".p-device, .p-device *").evaluateAll((els) =>
      [...new Set(els.map((el) => getComputedStyle(el).animationName))]);
    expect(names).toEqual(["none"]);
  });
});

// The mini player's plain-button reset must not strip a device's own faces.
test("risograph: the seek disc keeps its grooves around the cover label", async ({ page, origin }) => {
  await mini(page, origin, "risograph");
  const disc = page.getByRole("button", { name: "Turn record to seek" });
  await expect(disc).toBeVisible();
  expect(await disc.evaluate((el) => getComputedStyle(el).backgroundImage)).toContain("repeating-radial-gradient");
});
