// Chord texts: modifiers in a fixed order, then one key, joined by "+".

export interface KeyLike {
  key: string;
  code?: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

const MODIFIER_KEYS = new Set(["Control", "Alt", "Shift", "Meta", "OS", "AltGraph"]);
const ARROWS = new Set(["arrowup", "arrowdown", "arrowleft", "arrowright"]);

/** A press of a modifier alone: the user is still building the chord. */
export function isModifierKey(key: string): boolean {
  return MODIFIER_KEYS.has(key);
}

// The physical key first, so Shift or Alt changing the character does not
// change the chord; the key text when the code says nothing useful.
function keyName(e: KeyLike): string | null {
  const code = e.code ?? "";
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1].toLowerCase();
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1];
  m = /^F([0-9]{1,2})$/.exec(code);
  if (m) return `f${m[1]}`;
  if (code === "Space") return "space";
  if (ARROWS.has(code.toLowerCase())) return code.toLowerCase();
  const key = e.key;
  if (key === " ") return "space";
  const lower = key.toLowerCase();
  if (/^[a-z0-9]$/.test(lower)) return lower;
  if (/^f[0-9]{1,2}$/.test(lower)) return lower;
  if (lower === "space" || ARROWS.has(lower)) return lower;
  return null;
}

/** The chord a key press makes, or null when it makes none. */
export function chordFromKey(e: KeyLike): string | null {
  if (isModifierKey(e.key) || e.key === "Escape") return null;
  if (!e.ctrlKey && !e.altKey && !e.metaKey) return null;
  const key = keyName(e);
  if (!key) return null;
  const parts: string[] = [];
  if (e.ctrlKey) parts.push("ctrl");
  if (e.altKey) parts.push("alt");
  if (e.shiftKey) parts.push("shift");
  if (e.metaKey) parts.push("windows");
  parts.push(key);
  return parts.join("+");
}

/** How chords are compared for uniqueness and matching. */
export function sameChord(a: string, b: string): boolean {
  const x = a.trim().toLowerCase();
  return x !== "" && x === b.trim().toLowerCase();
}
