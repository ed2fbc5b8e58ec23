// The myspace profile room on the home page and the personal stage in the
// full-screen player (myspace and xp) of the built interface.
// Screenshots go to e2e/screenshots/profile.
import type { Page } from "@playwright/test";
import { expect, pageErrors } from "../e2e-common/fixtures";
import { shot, test } from "./app";

test.use({ viewport: { width: 1280, height: 900 } });

async function open(page: Page, origin: string, skin: "myspace" | "xp", where: "Now playing" | "Fullscreen player") {
  const errors = pageErrors(page);
  await page.addInitScript((s) => {
    localStorage.setItem("qrv2.skin.v1", s);
    localStorage.setItem("last-intro-scene", "done");
  }, skin);
  await page.goto(`${origin}/index.html`);
  await page.getByRole("button", { name: where }).first().click();
  return errors;
}

test("myspace home: the profile room edits its heading, takes the playing song as favorite and onto the tape", async ({ page, origin }) => {
  const errors = await open(page, origin, "myspace", "Now playing");
  const room = page.locator(".page-press.club");
  await expect(room.locator(".profile-jacket")).toBeVisible();

  await room.getByRole("button", { name: "Edit profile" }).click();
  await room.getByLabel("Page heading").fill("tape club");
  await expect(room.locator(".club-heading")).toHaveText("tape club");
  await room.getByRole("button", { name: "Done" }).click();

  await room.getByRole("button", { name: "Use playing song" }).click();
  await expect(room.locator(".club-favorite strong")).toHaveText("Tides Over Glass");
  await room.getByRole("button", { name: "Add this song to my list (0/8)" }).click();
  await expect(room.getByRole("button", { name: "On tape (1/8)" })).toBeDisabled();
  const stored = await page.evaluate(() => [localStorage.getItem("qrv2.profile.v2"), localStorage.getItem("qrv2.profile.sections.v1")]);
  expect(JSON.parse(stored[0]!)).toMatchObject({ heading: "tape club", favorite: "Tides Over Glass · Mara Vell" });
  expect(JSON.parse(stored[1]!).tape).toEqual(["Tides Over Glass · Mara Vell · Low Harbour"]);

  await room.getByRole("button", { name: "Change wallpaper, Love letters" }).click();
  await expect(room).toHaveAttribute("data-paper", "1");
  await room.screenshot({ path: shot("profile/myspace-room.png") });
  expect(errors, "page errors").toEqual([]);
});

test("myspace player: the Mixtape wall steps its wallpaper locally and reads the profile's notes", async ({ page, origin }) => {
  const errors = await open(page, origin, "myspace", "Fullscreen player");
  const change = page.getByRole("button", { name: "Change room wallpaper" });
  await expect(change).toHaveText("Love letters »");
  await change.click();
  await expect(page.locator(".wall-paper")).toHaveAttribute("data-print", "1");
  await expect(page.locator(".wall-book .wall-note-label")).toHaveText("About me");
  const stored = await page.evaluate(() => localStorage.getItem("qrv2.profile-paper.v1"));
  expect(stored, "a scene choice is not stored").toBeNull();
  await page.screenshot({ path: shot("profile/myspace-scene.png") });
  expect(errors, "page errors").toEqual([]);
});

test("xp player: Hillside radio turns to dusk and names its signal tool and mode", async ({ page, origin }) => {
  const errors = await open(page, origin, "xp", "Fullscreen player");
  await expect(page.locator(".radio-signal .xp-signal-bar")).toHaveText(/^Wave Garden(Valley|Tunnel|Prism)$/);
  await page.getByRole("button", { name: "Tunnel" }).click();
  await page.getByRole("button", { name: "Hold" }).click();
  await expect(page.locator(".radio-signal .xp-signal-bar")).toHaveText("Wave GardenTunnel · Held");
  await page.getByRole("button", { name: "Dusk" }).click();
  await expect(page.locator(".radio-hills")).toHaveAttribute("data-dusk", "true");
  await page.getByRole("button", { name: "Tap to the beat" }).click();
  await page.screenshot({ path: shot("profile/xp-scene.png") });
  expect(errors, "page errors").toEqual([]);
});
