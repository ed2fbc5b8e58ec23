import { describe, expect, it } from "vitest";
import { SKIN_COLOURS, SKIN_FONTS, SKIN_TOKENS, type SkinVariant } from "./tokens";

// The style sheet is what the browser reads; the table is what code and tests read.
// (Vitest hands CSS modules over empty, so the file is read directly.)
const fs = await import(/* @vite-ignore */ ["node", "fs"].join(":"));
const here = decodeURIComponent(new URL(import.meta.url).pathname);
const css: string = fs.readFileSync(here.replace(/[^/]+$/, "skins.css"), "utf8");

function blocks(): Map<string, Map<string, string>> {
  const out = new Map<string, Map<string, string>>();
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  for (const m of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const decls = new Map<string, string>();
    for (const d of m[2].split(";")) {
      const i = d.indexOf(":");
      if (i > 0) decls.set(d.slice(0, i).trim(), d.slice(i + 1).trim().replace(/\s+/g, " "));
    }
    out.set(m[1].trim(), decls);
  }
  return out;
}

const SELECTOR: Record<SkinVariant, string> = {
  ascii: ':root[data-skin="ascii"]', cyberpunk: ':root[data-skin="cyberpunk"]', anime: ':root[data-skin="anime"]',
  retro: ':root[data-skin="retro"]', aero: ':root[data-skin="aero"]', y2k: ':root[data-skin="y2k"]',
  "y2k-amber": ':root[data-skin="y2k"][data-lens="amber"]', myspace: ':root[data-skin="myspace"]',
  xp: ':root[data-skin="xp"]', risograph: ':root[data-skin="risograph"]',
  "risograph-low": ':root[data-skin="risograph"][data-vinyl-low]', orbital: ':root[data-skin="orbital"]',
};

describe("skin style sheet", () => {
  const sheet = blocks();
  it.each(Object.keys(SELECTOR) as SkinVariant[])("%s carries the token values", (variant) => {
    const decls = sheet.get(SELECTOR[variant]);
    expect(decls, SELECTOR[variant]).toBeDefined();
    const c = SKIN_COLOURS[variant];
    const expected: Record<string, string | undefined> = {
      "--sk-bg": c.bg, "--sk-panel": c.panel, "--sk-raised": c.raised, "--sk-line": c.line, "--sk-ink": c.ink,
      "--sk-muted": c.muted, "--sk-accent": c.accent, "--sk-second": c.second, "--sk-on": c.on, "--sk-radius": c.radius,
    };
    for (const [token, value] of Object.entries(expected)) expect(decls!.get(token), token).toBe(value);
    expect(decls!.has("--sk-wall")).toBe(true);
    if (!variant.includes("-")) {
      const fonts = SKIN_FONTS[variant as keyof typeof SKIN_FONTS];
      expect(decls!.get("--sk-font")).toBe(fonts.font);
      expect(decls!.get("--sk-display")).toBe(fonts.display);
      expect(decls!.has("--sk-shadow")).toBe(true);
    }
  });

  it("sets only known skin tokens", () => {
    for (const [selector, decls] of sheet) {
      if (!selector.startsWith(":root[data-skin=")) continue;
      for (const name of decls.keys()) expect(SKIN_TOKENS as readonly string[]).toContain(name);
    }
  });
});
