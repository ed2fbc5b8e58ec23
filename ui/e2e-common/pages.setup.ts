// Builds the test pages the browser suites serve; each suite's setup project
// picks the pages it needs by name.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { test as setup } from "@playwright/test";
import { buildLookPage, buildPicturedPage } from "./harness.mjs";

const ui = path.join(path.dirname(fileURLToPath(import.meta.url)), "..");
const page = (...dir: string[]) => () => buildLookPage(path.join(ui, ...dir));

const PAGES: Record<string, () => Promise<void>> = {
  toast: page("e2e-toast"),
  controller: page("e2e-common"),
  theme: page("e2e-common", "theme"),
  art: page("e2e-common", "art"),
  desktop: page("e2e-common", "desktop"),
  meters: () => buildPicturedPage(path.join(ui, "e2e-common", "meters")),
  stage: () => buildPicturedPage(path.join(ui, "e2e-common", "stage")),
};

setup.describe.configure({ timeout: 120_000 });
for (const [name, make] of Object.entries(PAGES)) setup(name, make);
