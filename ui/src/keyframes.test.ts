// Every animation the style sheets name is defined by some sheet: a misspelt
// or missing keyframes rule makes an animation silently do nothing.
import { expect, test } from "vitest";

// Read from disk: the test runner hands style sheets to imports as empty text.
// (Node's modules by a computed name: the interface's sources are typed without Node.)
interface Files {
  readdirSync(dir: string, options: { recursive: true }): string[];
  readFileSync(file: string, encoding: "utf8"): string;
}
const fs = (await import(/* @vite-ignore */ ["node", "fs"].join(":"))) as Files;
const here = decodeURIComponent(new URL(import.meta.url).pathname);
const root = here.slice(0, here.lastIndexOf("/") + 1);
const sheets = fs.readdirSync(root, { recursive: true }).filter((f) => f.endsWith(".css"))
  .map((f) => ({ file: f, text: fs.readFileSync(root + f, "utf8").replace(/\/\*[\s\S]*?\*\//g, "") }));

const KEYWORDS = new Set(["none", "infinite", "alternate", "alternate-reverse", "reverse", "normal", "forwards", "backwards",
  "both", "running", "paused", "linear", "ease", "ease-in", "ease-out", "ease-in-out", "step-start", "step-end",
  "initial", "inherit", "unset", "revert"]);

/** The names in one animation declaration's value (functions, times and keywords left out). */
function names(value: string): string[] {
  let bare = value;
  while (/\([^()]*\)/.test(bare)) bare = bare.replace(/[a-z-]*\([^()]*\)/g, " ");
  return bare.split(/[\s,]+/).filter((t) => /^[a-z][a-z0-9-]*$/i.test(t) && !KEYWORDS.has(t));
}

test("every animation named in a sheet has its keyframes", () => {
  const defined = new Set(sheets.flatMap(({ text }) => [...text.matchAll(/@keyframes\s+([\w-]+)/g)].map((m) => m[1])));
  const missing = sheets.flatMap(({ file, text }) => [...text.matchAll(/animation(?:-name)?\s*:\s*([^;}]+)/g)]
    .flatMap((m) => names(m[1])).filter((n) => !defined.has(n)).map((n) => `${file}: ${n}`));
  expect(missing).toEqual([]);
});

// The shore's, the full-screen signals', the decks' and the mini devices' motions: each is defined
// once, in the sheet of the element that makes it, and that sheet puts it to use.
const used = (text: string) => new Set([...text.matchAll(/animation(?:-name)?\s*:\s*([^;}]+)/g)].flatMap((m) => names(m[1])));

test.each([
  ["ascii-stage", "pages/stage/nature/nature.css"],
  ["ascii-set", "pages/stage/nature/nature.css"],
  ["ascii-arrive", "pages/stage/nature/nature.css"],
  ["ascii-streak", "pages/stage/nature/nature.css"],
  ["tide-bob", "pages/stage/nature/nature.css"],
  ["signal-jump", "pages/player/player.css"],
  ["signal-spin", "pages/player/player.css"],
  ["find-orbit", "pages/player/player.css"],
  ["mc-flip", "pages/stage/physical/tape.css"],
  ["cc-retract", "pages/stage/physical/tape.css"],
  ["cc-print", "pages/stage/physical/tape.css"],
  ["cc-unseal", "pages/stage/physical/mechanical.css"],
  ["cc-jack", "pages/stage/physical/mechanical.css"],
  ["cc-shift", "pages/stage/physical/mechanical.css"],
  ["cc-seat", "pages/stage/physical/mechanical.css"],
  ["cc-sweep", "pages/stage/physical/mechanical.css"],
  ["console-enter", "pages/stage/physical/mechanical.css"],
  ["lift-lp", "pages/stage/physical/turntable.css"],
  ["lay-lp", "pages/stage/physical/turntable.css"],
  ["coast-lp", "pages/stage/physical/turntable.css"],
  ["lp-shade", "pages/stage/physical/turntable.css"],
  ["arm-rest", "pages/stage/physical/turntable.css"],
  ["cue-lift", "pages/stage/physical/turntable.css"],
  ["pin-drop", "pages/stage/physical/turntable.css"],
  ["projector-open", "pages/stage/physical/turntable.css"],
  ["slip-cover", "pages/stage/physical/physical.css"],
  ["feed-disc", "pages/stage/deck/popDeck.css"],
  ["withdraw-disc", "pages/stage/deck/popDeck.css"],
  ["clamp-disc", "pages/stage/deck/popDeck.css"],
  ["p-hop", "surfaces/mini/device/device.css"],
  ["p-rotate", "surfaces/mini/device/device.css"],
  ["p-float", "surfaces/mini/device/device.css"],
])("%s is defined once, in %s, and used there", (name, owner) => {
  const defining = sheets.filter(({ text }) => new RegExp(`@keyframes\\s+${name}\\s*\\{`).test(text)).map((s) => s.file);
  expect(defining).toEqual([owner]);
  expect(used(sheets.find((s) => s.file === owner)!.text).has(name)).toBe(true);
});
