// The keyboard alone, on every surface in every skin: Tab reaches every
// control in document order and each stop shows a focus ring of at least 2 px;
// Escape closes what a surface's openers open and hands focus back to the opener.
// `--grep xp` runs one skin.
import type { Page } from "@playwright/test";
import { expect } from "./fixtures";
import { eachSurface, SURFACES } from "./surfaces";

declare global {
  interface Window {
    kw: { tag: () => number; stop: () => { index: number; name: string; ring: string | null } | null };
  }
}

/**
 * One step towards what Escape closes: the control pressed with Enter, what it
 * shows, and, when not the control itself, where Escape hands focus back
 * (`back`). A step that `stays` is only a way in (a notice to read, a layout
 * to save first) and is left as it is.
 */
type Step = [opener: string, shows: string, how?: { back?: string; stays?: true }];
/** Steps taken in turn (a menu inside a dialog), in every skin or in the `skins` named. */
type Opening = Step | { steps: Step[]; skins?: string[] };

const FULLSCREEN: Step = [".page-heading .open-player", "[role='dialog'][aria-label='Fullscreen player']"];
const QUICK_NAV: Step = [".quick-nav-trigger", "[aria-label='Quick navigation']"];

/** What each surface opens from a control and Escape closes. */
const OPENERS: Record<string, Opening[]> = {
  home: [
    QUICK_NAV,
    FULLSCREEN,
    { steps: [FULLSCREEN, [".fs-tool[aria-haspopup='dialog']", "[role='dialog'][aria-label='Choose player layout']"]] },
    [".quit-button", ".quit-dialog[role='dialog']"],
    { skins: ["aero"], steps: [["button:text-is('Fish')", "[aria-label='Aquarium stock']"]] },
    { skins: ["y2k", "myspace"], steps: [[".deck-extra-trigger", ".deck-extra-panel:not([hidden])"]] },
    // The aquarium inside the full-screen player too: Escape closes the fish list, not the player.
    { skins: ["aero"], steps: [FULLSCREEN, [`${FULLSCREEN[1]} button:text-is('Fish')`, `${FULLSCREEN[1]} [aria-label='Aquarium stock']`]] },
    // Last: the room stays switched on.
    { skins: ["risograph"], steps: [[".studio-mode[aria-checked='false']", ".studio-pull", { stays: true }],
      [".studio-pull", "[aria-label='Sleeves in this room']"]] },
  ],
  settings: [
    QUICK_NAV,
    ["button[data-tutorial-launch]", ".tutorial-card:not([hidden])"],
    { steps: [[".settings-rail-button:has-text('Notifications')", "button:text-is('Test notification')", { stays: true }],
      ["button:text-is('Test notification')", ".toast-region .toast-card", { stays: true }],
      [".toast-region .toast-icon", ".notice-reader[role='dialog']"]] },
  ],
  appearance: [[".ap-guide-box > summary", ".ap-guide-box[open]"]],
  studio: [
    ["button:text-is('Import looks')", ".studio-dialog[role='dialog']"],
    ["button:text-is('Export looks')", ".studio-dialog[role='dialog']"],
    [".studio-style-toggle", ".studio-style-list"],
    { steps: [["button:text-is('Pin B as A')", "button:text-is('Update A')", { stays: true }],
      ["button:text-is('Update A')", "[role='group'][aria-label='Replace A with B?']", { back: "button.studio-side:has-text('Draft')" }]] },
  ],
  player: [
    ["button:text-is('Import')", ".ps-dialog[role='dialog']"],
    ["button:text-is('Export')", ".ps-dialog[role='dialog']"],
    ["button[aria-label='Expand editor']", "[role='dialog'][aria-label='Expanded Player Studio']"],
    { steps: [["button.ps-primary", "button:text-is('Remove saved layout')", { stays: true }],
      ["button:text-is('Remove saved layout')", "[role='alertdialog'][aria-label='Remove saved layout']"]] },
  ],
  "mini player": [["button[aria-expanded]", ".mini-sheet[role='dialog']"]],
};

/** The steps of `opening` that apply in `skin`. */
function stepsOf(opening: Opening, skin: string): Step[] {
  if (Array.isArray(opening)) return [opening];
  return !opening.skins || opening.skins.includes(skin) ? opening.steps : [];
}

/**
 * Opens each step with Enter (what shows takes the focus), then Escape closes
 * them from the last back to the first step that stays, each handing focus
 * back to its opener.
 */
async function escapeThrough(page: Page, steps: Step[]): Promise<void> {
  for (const [opener, shown, how] of steps) {
    await page.locator(opener).first().focus();
    await page.keyboard.press("Enter");
    await expect(page.locator(shown).first(), `${opener} opens ${shown}`).toBeVisible();
    await page.waitForTimeout(400); // what opened takes the focus
    if (how?.stays) continue;
    const inside = await page.locator(shown).first().evaluate((el) => el.contains(document.activeElement));
    expect(inside, `${shown} takes the focus`).toBe(true);
  }
  const closing = steps.slice(steps.findLastIndex(([, , how]) => how?.stays) + 1).reverse();
  for (const [opener, shown, how] of closing) {
    await page.keyboard.press("Escape");
    await expect(page.locator(shown), `Escape closes ${shown}`).toHaveCount(0);
    await expect(page.locator(how?.back ?? opener).first(), `focus returns to ${how?.back ?? opener}`).toBeFocused();
  }
}

/**
 * Installs the walk's helpers: `tag` numbers the controls Tab should reach in
 * document order (one radio per group) and notes how each control and its near
 * relatives look unfocused; `stop` names the focused control and the ring it
 * shows (an outline or a spread shadow of 2 px or more that was not there before).
 */
async function install(page: Page): Promise<void> {
  await page.evaluate(() => {
    const SEL = "a[href], button, input, select, textarea, summary, iframe, [tabindex], [contenteditable='true'], [contenteditable='']";
    const near = (el: Element) => [el, el.nextElementSibling, el.parentElement, el.parentElement?.parentElement]
      .filter((e): e is Element => e instanceof Element);
    const look = (e: Element) => {
      const s = getComputedStyle(e);
      return `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor}|${s.boxShadow}`;
    };
    const clear = (c: string) => /rgba\([^)]*,\s*0\)|transparent/.test(c);
    const before = new Map<Element, string>();
    const ringOf = (e: Element): string | null => {
      const s = getComputedStyle(e);
      const width = parseFloat(s.outlineWidth);
      if (s.outlineStyle !== "none" && width >= 2 && !clear(s.outlineColor)) return `outline ${width}px`;
      for (const shadow of s.boxShadow === "none" ? [] : s.boxShadow.split(/,(?![^(]*\))/)) {
        const lengths = shadow.match(/-?[\d.]+px/g) ?? [];
        const spread = parseFloat(lengths[3] ?? "0");
        const colour = shadow.match(/rgba?\([^)]*\)/)?.[0] ?? "";
        if (spread >= 2 && !clear(colour)) return `shadow ${spread}px`;
      }
      return null;
    };
    const reachable = (el: HTMLElement | SVGElement) => {
      if (el.tabIndex < 0 || el.matches(":disabled") || el.closest("[inert]")) return false;
      if (el instanceof HTMLInputElement && el.type === "hidden") return false;
      if (!el.checkVisibility({ visibilityProperty: true, opacityProperty: false })) return false;
      const details = el.parentElement?.closest("details");
      if (details && !details.open && !(el.tagName === "SUMMARY" && el.parentElement === details)) return false;
      if (el instanceof HTMLInputElement && el.type === "radio" && el.name) {
        const group = [...document.querySelectorAll<HTMLInputElement>(`input[type=radio][name="${CSS.escape(el.name)}"]`)]
          .filter((r) => r.form === el.form && !r.disabled);
        return el === (group.find((r) => r.checked) ?? group[0]);
      }
      return true;
    };
    const name = (el: Element) => {
      const label = el.getAttribute("aria-label") ?? (el as HTMLElement).innerText?.trim().slice(0, 30) ?? "";
      return `${el.tagName.toLowerCase()}${el.id ? `#${el.id}` : ""}.${[...el.classList].join(".")} "${label}"`;
    };
    window.kw = {
      tag: () => {
        const all = [...document.querySelectorAll<HTMLElement | SVGElement>(SEL)].filter(reachable);
        all.forEach((el, i) => {
          el.dataset.kw = String(i);
          for (const e of near(el)) before.set(e, look(e));
        });
        return all.length;
      },
      stop: () => {
        const el = document.activeElement;
        if (!el || el === document.body) return null;
        let ring = ringOf(el);
        for (const e of near(el).slice(1)) if (!ring && look(e) !== before.get(e)) ring = ringOf(e);
        const index = (el as HTMLElement | SVGElement).dataset?.kw;
        return { index: index ? Number(index) : -1, name: name(el), ring };
      },
    };
  });
}

/** Tabs from the top of the page until focus leaves the page or comes round again. */
async function walk(page: Page, count: number) {
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  const stops: { index: number; name: string; ring: string | null }[] = [];
  for (let i = 0; i < count + 20; i += 1) {
    await page.keyboard.press("Tab");
    const stop = await page.evaluate(() => window.kw.stop());
    if (!stop || (stop.index >= 0 && stops.some((s) => s.index === stop.index))) break;
    stops.push(stop);
  }
  return stops;
}

eachSurface(SURFACES, async (page, skin, { name }, info) => {
  info.setTimeout(120_000); // the studios have a few hundred stops
  await install(page);
  const count = await page.evaluate(() => window.kw.tag());
  // The desktop toast's window never takes focus: its card has no controls.
  if (name !== "toast") expect(count, "the surface has controls").toBeGreaterThan(0);
  const stops = await walk(page, count);
  const reached = new Set(stops.map((s) => s.index));
  const missed = await page.evaluate((seen) => [...document.querySelectorAll<HTMLElement | SVGElement>("[data-kw]")]
    .filter((el) => !seen.includes(Number(el.dataset.kw))).map((el) => el.outerHTML.slice(0, 120)), [...reached]);
  expect(missed, "controls Tab never reached").toEqual([]);
  const known = stops.filter((s) => s.index >= 0).map((s) => s.index);
  const outOfOrder = known.filter((index, i) => i > 0 && index < known[i - 1]);
  expect(outOfOrder.map((i) => stops.find((s) => s.index === i)?.name), "stops out of document order").toEqual([]);
  expect(stops.filter((s) => !s.ring).map((s) => s.name), "stops without a visible 2 px ring").toEqual([]);

  for (const opening of OPENERS[name] ?? []) await escapeThrough(page, stepsOf(opening, skin));
});
