// A paused window holds still: live (behind a stand-in shell), under every
// theme skin, on home with the skin's room, once playback is paused and the
// motion has settled, no endless animation runs and nothing asks for animation
// frames (software rendering repaints whatever moves). Playing again, the
// decorations move again.
import type { Page } from "@playwright/test";
import { expect, pageErrors } from "../e2e-common/fixtures";
import { test } from "./app";
import { installLiveShell } from "./liveShell";

test.use({ viewport: { width: 1440, height: 900 } });

const SKINS = ["modern", "ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital"];

// Counts every animation frame asked for from the first script on.
const countFrames = () => {
  const ask = window.requestAnimationFrame.bind(window);
  (window as { __frames?: number }).__frames = 0;
  window.requestAnimationFrame = (cb) => {
    (window as unknown as { __frames: number }).__frames += 1;
    return ask(cb);
  };
};

/**
 * What still moves over half a second: endless animations by name and target (running, or held and stepped on by
 * hand), and frames asked for.
 */
function moving(page: Page) {
  return page.evaluate(async () => {
    const w = window as unknown as { __frames: number };
    const before = w.__frames;
    const at = new Map(document.getAnimations().map((a) => [a, Number(a.currentTime)]));
    await new Promise((r) => setTimeout(r, 500));
    const endless = document.getAnimations()
      .filter((a) => a.effect?.getComputedTiming().iterations === Infinity)
      .filter((a) => a.playState === "running" || (at.has(a) && Number(a.currentTime) !== at.get(a)))
      .map((a) => {
        const t = (a.effect as KeyframeEffect | null)?.target as Element | null;
        const name = a instanceof CSSAnimation ? a.animationName : a.id || "script";
        return `${name} on ${t?.tagName.toLowerCase()}.${t?.getAttribute("class") ?? ""}`;
      });
    return { endless, frames: w.__frames - before };
  });
}

async function open(page: Page, origin: string, skin: string) {
  await page.addInitScript(installLiveShell);
  await page.addInitScript(countFrames);
  await page.addInitScript((s) => {
    localStorage.setItem("qrv2.tutorial.v1", JSON.stringify({ status: "skipped" }));
    localStorage.setItem("qrv2.skin.v1", s);
    localStorage.setItem(`qrv2.deck.shared.${s}`, "0");
  }, skin);
  await page.goto(`${origin}/index.html?workspace=home`);
  await page.locator(".launch-intro").click({ timeout: 2000 }).catch(() => undefined);
  await expect(page.locator(".launch-intro")).toHaveCount(0, { timeout: 10_000 });
}

const toggle = (page: Page, to: "Play" | "Pause") => page.getByRole("button", { name: `${to} playback` }).first().click();

for (const skin of SKINS) {
  test(`${skin}: paused, home and its room settle and then hold still`, async ({ page, origin }) => {
    const errors = pageErrors(page);
    await open(page, origin, skin);
    await toggle(page, "Pause");
    // The lights and levels fall back for a few seconds; then nothing may move.
    await expect.poll(() => moving(page), { timeout: 15_000, intervals: [500] }).toEqual({ endless: [], frames: 0 });
    expect(errors, "page errors").toEqual([]);
  });
}

test("playing, the orbital sky and the sidebar strip move again", async ({ page, origin }) => {
  await open(page, origin, "orbital");
  await toggle(page, "Pause");
  await expect.poll(async () => (await moving(page)).endless, { timeout: 15_000 }).toEqual([]);
  await toggle(page, "Play");
  await expect.poll(async () => (await moving(page)).endless.join(" "), { timeout: 5_000 }).toMatch(/cosmos-/);
  // The strip steps its drawing on its canvas.
  await expect.poll(() => page.evaluate(async () => {
    const strip = document.querySelector<HTMLCanvasElement>(".sidebar-strip canvas");
    const before = strip?.toDataURL();
    await new Promise((r) => setTimeout(r, 500));
    return strip !== null && strip.toDataURL() !== before;
  }), { timeout: 5_000 }).toBe(true);
  expect((await moving(page)).frames, "frames asked for while playing").toBeGreaterThan(0);
});

test("retro, playing: the deck turns the cassette's hubs itself, each at its reel's rate, not run at the display rate", async ({ page, origin }) => {
  await open(page, origin, "retro");
  await expect(page.locator(".mc-tape .rf-jacket[data-running='true']")).toHaveCount(1);
  const seen = await page.evaluate(async () => {
    const bay = document.querySelector(".mc-tape .tape-bay")!;
    const spins = Array.from(bay.querySelectorAll<SVGGElement>(".rf-spin"));
    const angles = () => spins.map((s) => Number(/rotate\(([-\d.]+)deg\)/.exec(s.style.transform)?.[1] ?? Number.NaN));
    const before = angles();
    await new Promise((r) => setTimeout(r, 500));
    return {
      running: bay.getAnimations({ subtree: true }).filter((a) => a.playState === "running").length,
      turned: angles().map((a, i) => (((a - before[i]) % 360) + 360) % 360),
      rates: spins.map((s) => Number(s.getAttribute("data-rate"))),
    };
  });
  // Stepped in the display frames the level meters leave free (WebKit would otherwise repaint the box around the
  // hubs and the meters), by the deck rather than by a held CSS spin; the emptier reel turns faster.
  expect(seen.running).toBe(0);
  seen.turned.forEach((deg, i) => {
    expect(deg).toBeGreaterThan(0.6 * 500 * seen.rates[i] * 0.144);
    expect(deg).toBeLessThan(1.3 * 500 * seen.rates[i] * 0.144);
  });
});
