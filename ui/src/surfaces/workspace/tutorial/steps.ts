// The tour's steps, how each finds its control, and where the card goes.
import { OPTIONAL_THEMES, type Choices } from "../../../shell/choices";
import { TUTORIAL_STEPS, type TutorialStep } from "../../../shell/tutorial";
import type { Page } from "../../../pages/workspace/pages";

export interface StepInfo {
  heading: string;
  page: Page | "none";
  entry: string;
  target: string;
  text: string;
}

export const STEP_INFO: Record<TutorialStep, StepInfo> = {
  theme: { heading: "Choose a theme", page: "appearance", entry: "Appearance", target: "Theme picker",
    text: "Open Appearance, then Themes. Select a theme for your Plinkard windows." },
  playback: { heading: "Control your music", page: "home", entry: "Now playing", target: "Playback controls",
    text: "Use Now playing to pause, skip or seek. If Spotify is unavailable, you can keep exploring." },
  mini: { heading: "Open the mini player", page: "home", entry: "Now playing", target: "Mini player button",
    text: "In Now playing, find the mini player button to keep playback controls within reach." },
  hotkeys: { heading: "Set a volume shortcut", page: "hotkeys", entry: "Hotkeys", target: "Shortcut recorder",
    text: "Choose Record on a volume preset, then press your shortcut. Escape cancels recording." },
  appearance: { heading: "Customize your theme", page: "appearance", entry: "Appearance", target: "Appearance sections",
    text: "In Appearance, adjust colors and details. Some themes offer instrument settings under Modifiers." },
  studio: { heading: "Arrange your player", page: "player", entry: "Player Studio", target: "Layout library",
    text: "Choose a layout in Player Studio. Move a layer on the canvas, then save your version with a name." },
  fullscreen: { heading: "Listen in fullscreen", page: "none", entry: "Fullscreen player", target: "Fullscreen button",
    text: "Open Fullscreen player to choose a listening environment. Press Escape to return here." },
  performance: { heading: "Adjust display performance", page: "settings", entry: "Settings", target: "Performance options",
    text: "Open Diagnostics in Settings to adjust the performance profile, resolution and frame rate." },
};

export const WELCOME = {
  heading: "Welcome to Plinkard",
  text: "Try the player, set up shortcuts and pick a theme. Replay this tour in Settings.",
  status: "An optional Plinkard tutorial is available. Choose Start tutorial or Skip.",
};
export const UNAVAILABLE_TEXT = "Tutorial unavailable. Retry in Settings.";
export const SESSION_ONLY_TEXT = "Progress lasts for this window only.";

type Features = Pick<Choices, "mini" | "playerStudio" | "environments" | "disabledThemes">;

/** The steps shown for the user's current feature choices. */
export function sequenceFor(choices: Features): TutorialStep[] {
  const onlyDefault = OPTIONAL_THEMES.every((t) => choices.disabledThemes.includes(t));
  return TUTORIAL_STEPS.filter((s) => !(s === "mini" && !choices.mini)
    && !(s === "studio" && !choices.playerStudio)
    && !(s === "theme" && onlyDefault));
}

export function stepText(step: TutorialStep, steps: readonly TutorialStep[], choices: Pick<Choices, "environments">): string {
  if (step === "fullscreen" && !choices.environments) {
    return "Open Fullscreen player to listen using the current layout. Press Escape to return here.";
  }
  if (step === "appearance" && !steps.includes("theme")) return "Use the sections in Appearance to adjust colors and details.";
  return STEP_INFO[step].text;
}

/** Shown to the user: not under an inert, hidden or aria-hidden ancestor, with a box and visible. */
export function isShown(el: Element): boolean {
  if (el.closest("[inert], [hidden], [aria-hidden='true']")) return false;
  const box = el.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return false;
  return getComputedStyle(el).visibility === "visible";
}

const firstShown = (list: Iterable<Element>) => [...list].find(isShown) ?? null;
const all = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)];
const byText = (root: ParentNode, selector: string, text: string) =>
  all(root, selector).filter((el) => el.textContent?.trim() === text || el.getAttribute("aria-label") === text);
/** Controls named by their aria-label or by a label element's text. */
const named = (root: ParentNode, selector: string, name: string) =>
  all(root, selector).filter((el) => el.getAttribute("aria-label") === name
    || [...((el as HTMLSelectElement).labels ?? [])].some((l) => l.textContent?.trim() === name));
const sectionButtons = (root: ParentNode) => all(root, "[aria-label='Appearance sections'] button");

/** Candidate lists tried in order; the first shown element of the first list that has one wins. */
const SELECTORS: Record<TutorialStep, ((root: ParentNode) => Element[])[]> = {
  theme: [
    (r) => all(r, "[aria-label='Controller theme'] [aria-checked='true']"),
    (r) => all(r, "[aria-label='Next theme']"),
    (r) => sectionButtons(r).slice(0, 1),
  ],
  playback: [(r) => all(r, ".home-page [data-play-key]")],
  mini: [(r) => byText(r, ".home-page button", "Open mini player")],
  hotkeys: [(r) => all(r, "button[aria-label^='Record ']").slice(0, 1)],
  appearance: [
    (r) => sectionButtons(r).filter((b) => b.textContent?.trim() === "Modifiers"),
    (r) => sectionButtons(r).slice(1, 2),
  ],
  studio: [
    (r) => all(r, "[aria-label='Layouts and layers']"),
    (r) => all(r, "[aria-label='Search player layouts']"),
    (r) => all(r, "button[aria-label^='Save layout']"),
  ],
  fullscreen: [],
  performance: [
    (r) => named(r, "select", "Performance profile"),
    (r) => byText(r, ".settings-rail-button", "Diagnostics"),
    (r) => all(r, "select[aria-label='Settings section']"),
  ],
};

export interface Found {
  element: Element | null;
  /** The find button's label; null hides the button. */
  action: string | null;
  /** Set when pressing the find button navigates instead of focusing. */
  navigate: Page | null;
}

function sidebarEntry(doc: ParentNode, label: string): Element | null {
  return firstShown(all(doc, ".sidebar nav button").filter((b) => b.getAttribute("aria-label") === label));
}

function showNavigation(doc: ParentNode): Element | null {
  return firstShown(byText(doc, ".home-page button", "Show navigation"));
}

export function findTarget(screen: TutorialStep | "welcome", page: Page, doc: ParentNode = document): Found {
  if (screen === "welcome") return { element: doc.querySelector(".sidebar .brand"), action: null, navigate: null };
  const info = STEP_INFO[screen];
  const workspace = doc.querySelector(".workspace");
  if (info.page === page && workspace) {
    for (const candidates of SELECTORS[screen]) {
      const el = firstShown(candidates(workspace));
      if (el) return { element: el, action: (el as HTMLButtonElement).disabled ? null : info.target, navigate: null };
    }
  }
  const entry = sidebarEntry(doc, info.entry);
  const hiddenSidebar = entry ? null : showNavigation(doc);
  if (screen === "fullscreen") {
    if (entry) return { element: entry, action: info.target, navigate: null };
  } else if (info.page !== "none" && info.page !== page) {
    return { element: entry ?? hiddenSidebar, action: `Open ${info.entry}`, navigate: info.page };
  }
  if (entry) return { element: entry, action: info.entry, navigate: null };
  if (hiddenSidebar) return { element: hiddenSidebar, action: "Show navigation button", navigate: null };
  return { element: null, action: null, navigate: null };
}

export interface Box { left: number; top: number; width: number; height: number }
/** A box the card keeps clear of; a heavier one is covered only when every place covers something as heavy. */
export interface ClearBox extends Box { weight?: number }

const GAP = 18;
const MARGIN = 12;

function overlap(a: Box, b: Box): number {
  const w = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
  const h = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

/**
 * Where the card goes: beside the target, else a corner (without a target the
 * corners, nearest the top-right one first), avoiding the focused control and,
 * when given, boxes to keep clear (the page titles and controls under the welcome).
 */
export function placeCard(card: { width: number; height: number }, target: Box | null,
  view: { width: number; height: number }, focused: Box | null, keepClear: readonly ClearBox[] = []): { left: number; top: number } {
  const clamp = (left: number, top: number) => ({
    left: Math.max(MARGIN, Math.min(left, view.width - MARGIN - card.width)),
    top: Math.max(MARGIN, Math.min(top, view.height - MARGIN - card.height)),
  });
  const right = view.width - MARGIN - card.width;
  const bottom = view.height - MARGIN - card.height;
  const corners = [clamp(MARGIN, MARGIN), clamp(right, MARGIN), clamp(MARGIN, bottom), clamp(right, bottom)];
  const topRight = corners[1];
  const cx = target ? target.left + target.width / 2 : topRight.left + card.width / 2;
  const cy = target ? target.top + target.height / 2 : topRight.top + card.height / 2;
  const candidates = target ? [
    clamp(target.left + target.width + GAP, cy - card.height / 2),
    clamp(target.left - GAP - card.width, cy - card.height / 2),
    clamp(cx - card.width / 2, target.top + target.height + GAP),
    clamp(cx - card.width / 2, target.top - GAP - card.height),
    ...corners,
  ] : [topRight, ...corners];
  const targetRight = target ? target.left + target.width : 0;
  const hugsLeft = target !== null && target.left <= view.width * 0.18 && view.width - targetRight >= card.width + GAP + MARGIN;
  let best = candidates[0];
  let bestScore = Infinity;
  for (const c of candidates) {
    const box = { ...c, ...card };
    let score = 0;
    if (focused && overlap(box, focused) > 0) score += 1_000_000_000;
    for (const clear of keepClear) if (overlap(box, clear) > 0) score += (clear.weight ?? 1) * 1_000_000 + overlap(box, clear);
    const covered = target ? overlap(box, target) : 0;
    if (covered > 0) score += 1_000_000 + covered;
    if (hugsLeft && c.left < targetRight) score += 10_000;
    score += Math.hypot(c.left + card.width / 2 - cx, c.top + card.height / 2 - cy);
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

/** The outline box: the target clipped to its region, or null when 2 px or less remain. */
export function outlineBox(target: Box, region: Box | null): Box | null {
  const r = region ?? target;
  const left = Math.max(target.left, r.left);
  const top = Math.max(target.top, r.top);
  const width = Math.min(target.left + target.width, r.left + r.width) - left;
  const height = Math.min(target.top + target.height, r.top + r.height) - top;
  return width > 2 && height > 2 ? { left, top, width, height } : null;
}

const BLOCKERS = [
  ".app[inert]", ".launch-intro", "[data-fullscreen-player]", ".farewell", "[data-hotkey-listening='true']",
  "[data-editor-expanded='true']",
].join(", ");
const DIALOGS = "dialog[open], [role='dialog'], [role='alertdialog']";

/** Whether something else owns the screen, so the card steps aside. */
export function cardBlocked(doc: Document, card: Element | null): boolean {
  if (doc.hidden || doc.querySelector(BLOCKERS)) return true;
  return [...doc.querySelectorAll(DIALOGS)].some((d) => !card?.contains(d) && !d.closest("[hidden]")
    && (d.tagName !== "DIALOG" || (d as HTMLDialogElement).open));
}

const TYPING = "input, select, textarea, [contenteditable=''], [contenteditable='true'], [role='slider'], [role='application'], [aria-expanded='true'], [data-player-editor]";

/** Escape pauses the tour unless focus is in a control that uses the key itself. */
export function escapeOwnedElsewhere(active: Element | null, card: Element | null): boolean {
  if (!active || (card && card.contains(active))) return false;
  return active.closest(TYPING) !== null || (active as HTMLElement).isContentEditable === true;
}
