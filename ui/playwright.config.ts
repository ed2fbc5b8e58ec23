// The browser suites, on Debian's Chromium. Each suite is a project
// (npm run e2e -- --project=NAME); the test pages a suite serves are built by
// the setup projects it depends on, the built interface (ui/dist) by npm run
// build beforehand. What a failed test leaves (trace, screenshot) stays in
// test-results/<project> until that project runs again.
import { defineConfig, type Project } from "@playwright/test";
import { findChromium } from "./e2e-common/harness.mjs";

/** The test pages of e2e-common/pages.setup.ts; each is built once per run by its own setup project. */
const PAGES = ["toast", "controller", "theme", "art", "desktop", "meters", "stage"];
const page = (name: string): Project => ({
  name: `page:${name}`, testDir: "e2e-common", testMatch: "pages.setup.ts", grep: new RegExp(` ${name}$`),
  outputDir: `test-results/page-${name}`,
});

/** A suite of the specs in `dir` matching `match`, after the builds of `pages`. */
function suite(name: string, dir: string, match: string, pages: string[] = []): Project {
  return { name, testDir: dir, testMatch: match, dependencies: pages.map((p) => `page:${p}`), outputDir: `test-results/${name}` };
}

export default defineConfig({
  timeout: 30_000,
  expect: { timeout: 5_000 },
  // The machine is shared: a few workers, never one per core.
  workers: Number(process.env.PLINKARD_E2E_WORKERS ?? 4),
  fullyParallel: true,
  forbidOnly: true,
  reporter: [["list"]],
  use: {
    browserName: "chromium",
    launchOptions: { executablePath: findChromium() },
    trace: "retain-on-failure",
    screenshot: "only-on-failure",
  },
  projects: [
    ...PAGES.map(page),
    // Over the built interface.
    suite("app", "e2e", "*.spec.ts"),
    suite("studio", "e2e-common", "studio.spec.ts"),
    suite("skins", "e2e-common", "skins.spec.ts"),
    suite("a11y", "e2e-common", "a11y.spec.ts", ["toast"]),
    suite("keyboard", "e2e-common", "keyboard.spec.ts", ["toast"]),
    suite("zoom", "e2e-common", "zoom.spec.ts"),
    // Over test pages of their own.
    suite("toast", "e2e-toast", "*.spec.ts", ["toast"]),
    suite("controller", "e2e-common", "controller.spec.ts", ["controller"]),
    suite("theme", "e2e-common", "theme.spec.ts", ["theme"]),
    suite("desktop", "e2e-common", "{art,desktop}.spec.ts", ["art", "desktop"]),
    suite("looks", "e2e-common", "{meters,stage}.spec.ts", ["meters", "stage"]),
  ],
});
