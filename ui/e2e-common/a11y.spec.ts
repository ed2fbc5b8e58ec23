// Accessibility: axe-core (WCAG 2.0/2.1, A and AA) over the main pages, the
// mini player, the tray panel and a shown toast, in every skin. One table of
// surfaces x skins, a test each; any violation fails it. `--grep xp` runs one
// skin; PLINKARD_SHOTS=1 keeps a picture of each in e2e/screenshots/a11y.
import { createRequire } from "node:module";
import type { AxeResults } from "axe-core";
import { expect, screenshots, wantShots } from "./fixtures";
import { eachSurface, SURFACES } from "./surfaces";

declare global {
  interface Window {
    axe: { run: (context: Document, options: object) => Promise<AxeResults> };
  }
}

const shot = screenshots("e2e/screenshots/a11y");
const axeSource = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
const TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

type Violation = AxeResults["violations"][number];
const summary = (v: Violation) =>
  `${v.id} (${v.impact}): ${v.nodes.slice(0, 4).map((n) => `${n.target.join(" ")}${n.any[0]?.message ? ` [${n.any[0].message}]` : ""}`).join("; ")}` +
  (v.nodes.length > 4 ? ` and ${v.nodes.length - 4} more` : "");

eachSurface(SURFACES, async (page, skin, { name }) => {
  if (wantShots) await page.screenshot({ path: shot(`${skin}-${name.replace(/ /g, "-")}.png`) });
  await page.addScriptTag({ path: axeSource });
  const violations = await page.evaluate((tags) => window.axe.run(document, { runOnly: { type: "tag", values: tags } }).then((r) => r.violations), TAGS);
  expect(violations.map(summary), "axe violations").toEqual([]);
});
