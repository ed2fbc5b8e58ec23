// The skin rules over the built interface: under every theme skin, the
// workspace frame, its panels, its controls and its dialogs take the skin's
// tokens rather than their own faces. A test per skin; a target missing from
// its page is noted on the test and checked where present. PLINKARD_SHOTS=1
// keeps pictures in e2e/screenshots/skins.
import type { Page } from "@playwright/test";
import { expect, screenshots, servedFrom, wantShots } from "./fixtures";

const test = servedFrom("dist", "app");
const shot = screenshots("e2e/screenshots/skins");

const SKINS = ["ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital"];

// What the skin rules must reach, by page: [name, selector, the properties that must follow the skin].
const PANEL = ["background", "ink", "line"];
type Tokens = Record<"bg" | "panel" | "raised" | "line" | "ink" | "accent" | "on" | "font" | "display", string>;

const TARGETS: Record<string, [name: string, selector: string, checks: string[]][]> = {
  home: [
    ["workspace frame", ".app", ["bg", "ink", "font"]],
    ["sidebar", ".sidebar", PANEL],
    ["top bar", ".topbar", PANEL],
    ["player bar", ".player-bar", PANEL],
    // A room's composition keeps its own styling.
    ["home panel", ".home-page :is(.deck-scope, .deck-song, .home-controls):not([data-composition] *)", PANEL],
    ["page heading", ".workspace h1", ["display"]],
    ["secondary button", ".home-tools button:not([aria-pressed='true'])", ["raised", "ink"]],
    ["select", ".home-tools select", ["raised", "ink"]],
    ["play key", "[data-play-key]", ["accent", "on"]],
  ],
  quick: [
    ["quick navigation", "[role=dialog][aria-label='Quick navigation']", PANEL],
  ],
  settings: [
    ["settings panel", ".settings-group:not(.settings-group .settings-group)", PANEL],
    ["settings input", ".settings-page input[type='search'], .settings-page input[type='text']", ["raised", "ink"]],
  ],
  quit: [
    ["quit card", ".quit-dialog", PANEL],
  ],
};

async function tokens(page: Page): Promise<Tokens> {
  return page.evaluate(() => {
    const probe = document.createElement("div");
    document.body.append(probe);
    const colour = (name: string) => {
      probe.style.color = `var(${name})`;
      return getComputedStyle(probe).color;
    };
    const root = getComputedStyle(document.documentElement);
    const out = {
      bg: colour("--sk-bg"), panel: colour("--sk-panel"), raised: colour("--sk-raised"), line: colour("--sk-line"),
      ink: colour("--sk-ink"), accent: colour("--sk-accent"), on: colour("--sk-on"),
      font: root.getPropertyValue("--sk-font").trim(), display: root.getPropertyValue("--sk-display").trim(),
    };
    probe.remove();
    return out;
  });
}

/** The properties of the first match of a selector that differ from the skin's tokens. */
async function mismatches(page: Page, selector: string, checks: string[], want: Tokens): Promise<string[] | null> {
  return page.evaluate(([sel, checks, want]) => {
    const el = document.querySelector(sel);
    if (!el) return null;
    // A box pictured once under its room has its own background off while the picture shows: read the rule's.
    const pictured = el.hasAttribute("data-still-boxes");
    if (pictured) el.removeAttribute("data-still-boxes");
    const s = getComputedStyle(el);
    const norm = (f: string) => f.replace(/\s+/g, " ").replace(/"/g, "'").trim();
    const side = (name: string) => s.getPropertyValue(name);
    const got: Record<string, string | null> = {
      // A wall may be a picture over a transparent colour, or pictured once on a canvas under the frame.
      bg: s.backgroundImage !== "none" || el.hasAttribute("data-still-background") ? want.bg : s.backgroundColor, background: s.backgroundColor, panel: s.backgroundColor, raised: s.backgroundColor, accent: s.backgroundColor,
      ink: s.color, on: s.color,
      line: (["top", "right", "bottom", "left"].map((at) => [side(`border-${at}-width`), side(`border-${at}-color`)]).find(([w]) => parseFloat(w) > 0) ?? ["0", null])[1],
      font: norm(s.fontFamily), display: norm(s.fontFamily),
    };
    if (pictured) el.setAttribute("data-still-boxes", "");
    const wanted: Record<string, string> = { ...want, background: want.panel, font: norm(want.font), display: norm(want.display) };
    // Panels may be a little see-through over the wall: compare the colour channels only.
    const rgb = (c: string | null) => {
      if (c === null) return "";
      const n = (c.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
      return (c.startsWith("color(") ? n.map((v) => Math.round(v * 255)) : n).join(",");
    };
    // A panel without a border has no line to take.
    return checks.filter((k) => !(k === "line" && got.line === null)).filter((k) => (k === "font" || k === "display" ? got[k] !== wanted[k] : rgb(got[k]) !== rgb(wanted[k])))
      .map((k) => `${el.className || el.tagName} ${k}: ${got[k]} (want ${wanted[k]})`);
  }, [selector, checks, want] as const);
}

/** Opens the workspace in `skin`, past the launch intro. */
async function open(page: Page, origin: string, skin: string) {
  await page.addInitScript((s) => {
    localStorage.setItem("qrv2.skin.v1", s);
    localStorage.setItem("last-intro-scene", "done");
  }, skin);
  await page.goto(`${origin}/index.html`);
  await page.waitForSelector(".app .sidebar", { timeout: 8000 });
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector(".launch-intro"), null, { timeout: 8000 }).catch(() => undefined);
}

async function goTo(page: Page, name: string) {
  if (name === "home") await page.getByRole("button", { name: "Now playing" }).first().click();
  else if (name === "settings") await page.getByRole("button", { name: "Settings" }).first().click();
  else if (name === "quit") await page.getByRole("button", { name: "Quit controller" }).first().click();
  else if (name === "quick") await page.keyboard.press("Control+k");
  await page.waitForTimeout(400);
}

test.use({ viewport: { width: 1200, height: 800 }, reducedMotion: "reduce" });

for (const skin of SKINS) {
  test(`the ${skin} skin reaches the frame, panels, controls and dialogs`, async ({ page, origin }) => {
    await open(page, origin, skin);
    const want = await tokens(page);
    const failures: string[] = [];
    const missing: string[] = [];
    for (const [where, targets] of Object.entries(TARGETS)) {
      await goTo(page, where);
      if (wantShots && (where === "home" || where === "settings")) await page.screenshot({ path: shot(`${skin}-${where}.png`) });
      for (const [name, selector, checks] of targets) {
        const wrong = await mismatches(page, selector, checks, want);
        if (wrong === null) missing.push(name);
        else failures.push(...wrong.map((w) => `${name}: ${w}`));
      }
      await page.keyboard.press("Escape");
    }
    if (missing.length) test.info().annotations.push({ type: "not on the page", description: missing.join(", ") });
    expect(failures, "properties that do not follow the skin").toEqual([]);
  });
}

// Controls that draw their own face over a room's scenery: the skin's button face must not reach them.
const OWN_FACES: [skin: string, name: string, selector: string][] = [
  ["ascii", "shore's residents", ".shore .resident"],
];

for (const [skin, name, selector] of OWN_FACES) {
  test(`the ${skin} skin leaves the ${name} their own face`, async ({ page, origin }) => {
    await open(page, origin, skin);
    await goTo(page, "home");
    const faces = await page.locator(selector).evaluateAll((all) => all.map((e) => getComputedStyle(e).backgroundColor));
    expect(faces.length).toBeGreaterThan(0);
    expect(faces.filter((c) => c !== "rgba(0, 0, 0, 0)")).toEqual([]);
  });
}

// Every control of a skin's home room can be reached by the pointer: none lies under another part of the room
// (the xp desktop's windows cover its icons by design).
for (const skin of ["modern", ...SKINS]) {
  test(`the ${skin} home room covers none of its controls`, async ({ page, origin }) => {
    await open(page, origin, skin);
    await goTo(page, "home");
    await page.evaluate(() => document.querySelector(".theme-deck, .home-deck")?.scrollIntoView({ block: "start" }));
    await page.waitForTimeout(600);
    const covered = await page.evaluate(() => {
      // What the page's scroll box shows, below the top bar.
      const bar = document.querySelector(".topbar")?.getBoundingClientRect().bottom ?? 0;
      const foot = Math.min(innerHeight, document.querySelector(".workspace main, main")?.getBoundingClientRect().bottom ?? innerHeight);
      return [...document.querySelectorAll(".home-page :is(button, input, select, [role=slider])")].flatMap((el) => {
        const r = el.getBoundingClientRect();
        if (r.width < 2 || r.height < 2 || r.top < bar || r.bottom > foot || el.closest("[inert], [hidden]")) return [];
        if (getComputedStyle(el).visibility === "hidden") return [];
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        if (!hit || el.contains(hit) || hit.contains(el) || el.closest("label")?.contains(hit)) return [];
        if (hit.closest(".xp-pane") && !el.closest(".xp-pane")) return [];
        return [`${el.getAttribute("aria-label") ?? el.textContent?.trim()} under ${hit.tagName.toLowerCase()}.${hit.className}`];
      });
    });
    expect(covered).toEqual([]);
  });
}

// The wall and the backdrop over it are pictured once on a canvas under the frame, at the frame's size, and
// pictured anew for a new size or skin.
test("the frame pictures its wall and backdrop at its size, anew for a new size or skin", async ({ page, origin }) => {
  await open(page, origin, "y2k");
  const still = () => page.evaluate(() => {
    const app = document.querySelector<HTMLElement>(".app")!;
    const canvas = app.querySelector<HTMLCanvasElement>(":scope > .still-background")!;
    return {
      pictured: app.getAttribute("data-still-background"), shown: getComputedStyle(canvas).display !== "none",
      wall: getComputedStyle(app).backgroundImage, backdrop: getComputedStyle(app, "::before").display,
      fits: canvas.width === app.clientWidth && canvas.height === app.clientHeight,
    };
  });
  const pictured = { pictured: "before", shown: true, wall: "none", backdrop: "none", fits: true };
  await expect.poll(still).toEqual(pictured);
  await page.setViewportSize({ width: 1000, height: 700 });
  await expect.poll(still).toEqual(pictured);
  const wall = () => page.evaluate(() => {
    const app = document.querySelector(".app")!;
    const shown = app.getAttribute("data-still-background");
    app.removeAttribute("data-still-background");
    const wall = getComputedStyle(app).backgroundImage;
    if (shown !== null) app.setAttribute("data-still-background", shown);
    return wall;
  });
  expect(await wall()).toContain("repeating-radial-gradient");
  await page.evaluate(() => {
    localStorage.setItem("qrv2.skin.v1", "xp");
    window.dispatchEvent(new StorageEvent("storage", { key: "qrv2.skin.v1", storageArea: localStorage }));
  });
  await expect.poll(wall).toContain("radial-gradient(90% 40% at 40% 100%");
  await expect.poll(still).toEqual(pictured);
});
