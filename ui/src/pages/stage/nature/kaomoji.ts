// The ASCII room's beat kaomoji: the faces in turn, the beat gap, and the
// placement of a small element at a free spot of the tide shell.
export const KAOMOJI = ["(=^･ω･^=)", "♪(๑ᴖ◡ᴖ๑)♪", "ฅ(•ㅅ•)ฅ", "(ﾉ◕ヮ◕)ﾉ*:･ﾟ✧", "♡(˶ᵔ ᵕ ᵔ˶)", "ヽ(•‿•)ノ♫"] as const;

/** The least time between two pulses for the finish amount. */
export const beatGap = (amount: number) => 2600 - 10 * amount;

export interface Rect { left: number; top: number; right: number; bottom: number }

const overlaps = (a: Rect, b: Rect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

/**
 * A free top-left point for a w by h element inside `area` (already clipped to
 * the window), avoiding `blocked`: up to 36 random tries, each grown by 7 px
 * horizontally and 14 px vertically. Null when none is free.
 */
export function freeSpot(area: Rect, w: number, h: number, blocked: readonly Rect[], random: () => number = Math.random): { x: number; y: number } | null {
  const left = area.left + 8;
  const top = area.top + 14;
  const spanX = area.right - 8 - w - left;
  const spanY = area.bottom - 14 - h - top;
  if (spanX < 0 || spanY < 0) return null;
  for (let k = 0; k < 36; k += 1) {
    const x = left + random() * spanX;
    const y = top + random() * spanY;
    const grown = { left: x - 7, top: y - 14, right: x + w + 7, bottom: y + h + 14 };
    if (!blocked.some((b) => overlaps(grown, b))) return { x, y };
  }
  return null;
}

const BLOCKING = "button, select, input, a, :focus, .tide-line, .scope-label, .scope-tools, .wanderer, .shore-set, .terminal-sky";

const rectOf = (el: Element): Rect => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
};

/** Puts `el` at a random free spot of its nearest tide shell; false when it cannot be placed. */
export function placeInShell(el: HTMLElement, random: () => number = Math.random): boolean {
  const shell = el.closest<HTMLElement>(".tide-shell");
  if (!shell || el.closest("[inert]")) return false;
  const modal = [...document.querySelectorAll("dialog[open], [aria-modal='true']")].some((d) => !d.hasAttribute("data-fullscreen-player"));
  if (modal) return false;
  const size = el.getBoundingClientRect();
  if (size.width <= 0 || size.height <= 0) return false;
  const box = shell.getBoundingClientRect();
  const area = { left: Math.max(0, box.left), top: Math.max(0, box.top), right: Math.min(window.innerWidth, box.right), bottom: Math.min(window.innerHeight, box.bottom) };
  const blocked = [...shell.querySelectorAll(BLOCKING)].filter((b) => b !== el && !el.contains(b)).map(rectOf);
  if (shell.querySelector("[data-choir='true']")) {
    const scope = shell.querySelector(".deck-scope");
    if (scope) {
      const r = rectOf(scope);
      const h = r.bottom - r.top;
      blocked.push({ left: r.left, right: r.right, top: r.top + 0.24 * h, bottom: r.top + 0.93 * h });
    }
  }
  const spot = freeSpot(area, size.width, size.height, blocked, random);
  if (!spot) return false;
  el.style.left = `${spot.x - box.left}px`;
  el.style.top = `${spot.y - box.top}px`;
  return true;
}
