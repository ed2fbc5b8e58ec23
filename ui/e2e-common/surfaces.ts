// The surfaces the accessibility suites visit in every skin: the main pages,
// the mini player and the tray panel at their real sizes, and a shown toast.
import type { Page, TestInfo } from "@playwright/test";
import { servedFrom } from "./fixtures";

const app = servedFrom("dist");
const toast = servedFrom("e2e-toast/dist");

export const SKINS = ["modern", "ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital"];
const CHOICES = JSON.stringify({ playerStudio: true, visualizerStudio: true, mini: true, environments: true, disabledThemes: [] });
const PAGES = ["home", "volume", "hotkeys", "studio", "player", "appearance", "settings"];
const notice = { id: "n1", key: "media", title: "Track changed", detail: "Tides Over Glass — Harbour Lights", category: "media", kind: "info" };
const prefs = { enabled: true, desktop: true, durationMs: 2600, position: "bottom-right", categories: ["media"], motion: false, motionMs: 240, distance: 6 };

export interface Surface {
  name: string;
  test: typeof app;
  query: string;
  viewport: { width: number; height: number };
  /** Waits until the surface is drawn. */
  ready: (page: Page) => Promise<unknown>;
}

export const SURFACES: Surface[] = [
  ...PAGES.map((p) => ({
    name: p, test: app, query: `?workspace=${p}`, viewport: { width: 1200, height: 800 },
    ready: (page: Page) => page.waitForSelector(".app .sidebar nav [aria-current='page']", { timeout: 8000 }),
  })),
  {
    name: "mini player", test: app, query: "?surface=mini", viewport: { width: 480, height: 390 },
    ready: (page) => page.getByLabel("Mini player", { exact: true }).waitFor({ timeout: 8000 }),
  },
  {
    name: "tray panel", test: app, query: "?surface=tray", viewport: { width: 380, height: 570 },
    ready: (page) => page.getByLabel("Quick Controls", { exact: true }).waitFor({ timeout: 8000 }),
  },
  {
    name: "toast", test: toast, query: "?surface=toast", viewport: { width: 420, height: 130 },
    ready: async (page) => {
      await page.waitForFunction(() => window.__toast?.listeners("desktop-toast") === 1, null, { timeout: 8000 });
      await page.evaluate(([n, p]) => window.__toast.emit("desktop-toast", { notice: n, expires: Date.now() + 8500, preferences: p }), [notice, prefs]);
      await page.waitForSelector(".toast-card", { timeout: 5000 });
    },
  },
];

/** Opens `surface` in `skin` past the launch intro, with every optional page allowed. */
export async function openSurface(page: Page, origin: string, skin: string, surface: Surface): Promise<void> {
  await page.addInitScript(([s, c]) => {
    localStorage.setItem("qrv2.skin.v1", s);
    localStorage.setItem("last-intro-scene", "done");
    localStorage.setItem("qrv2.capabilities.v1", c);
  }, [skin, CHOICES]);
  await page.goto(`${origin}/index.html${surface.query}`);
  await surface.ready(page);
  await page.waitForTimeout(500);
}

/**
 * One test a skin and surface, named "skin surface", each on a fresh page with
 * the surface open at `viewport` (the surface's own by default) and reduced motion.
 */
export function eachSurface(surfaces: Surface[], body: (page: Page, skin: string, surface: Surface, info: TestInfo) => Promise<void>,
  options: { viewport?: (s: Surface) => { width: number; height: number }; deviceScaleFactor?: number; suffix?: string } = {}): void {
  for (const skin of SKINS) {
    for (const surface of surfaces) {
      const { test } = surface;
      test.describe(() => {
        test.use({ viewport: options.viewport?.(surface) ?? surface.viewport, reducedMotion: "reduce",
          ...(options.deviceScaleFactor ? { deviceScaleFactor: options.deviceScaleFactor } : {}) });
        test(`${skin} ${surface.name}${options.suffix ?? ""}`, async ({ page, origin }, info) => {
          await openSurface(page, origin, skin, surface);
          await body(page, skin, surface, info);
        });
      });
    }
  }
}
