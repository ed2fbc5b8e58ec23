import { beforeEach, describe, expect, it } from "vitest";
import { freshStorage } from "../../../common/storage/testing";
import { storageLayer } from "../../../common/storage";
import {
  DEFAULT_ORDER, WINDOWS, clampRect, defaultLayout, desktopKey, dragRect, isCovered, isDesktopLayout, olderLayout, setWindow,
} from "./xpPaper";
import { allHidden, type Shown } from "./windows";

const put = (key: string, value: unknown) => localStorage.setItem(key, typeof value === "string" ? value : JSON.stringify(value));

describe("layout record", () => {
  const base = () => defaultLayout() as unknown as Record<string, unknown>;
  it.each<[string, (l: Record<string, unknown>) => unknown]>([
    ["eight ids in order", (l) => ({ ...l, order: DEFAULT_ORDER.slice(1) })],
    ["an id twice in order", (l) => ({ ...l, order: [...DEFAULT_ORDER.slice(1), "scope"] })],
    ["order lacking memo", (l) => ({ ...l, order: DEFAULT_ORDER.map((id) => (id === "memo" ? "album" : id)) })],
    ["a missing window", (l) => { const c = { ...l }; delete c.game; return c; }],
    ["an unknown front", (l) => ({ ...l, front: "desk" })],
    ["a __proto__ key", (l) => JSON.parse(JSON.stringify(l).replace("{", '{"__proto__":{"x":1},'))],
    ["a stray key", (l) => ({ ...l, extra: 1 })],
    ["a zero width", (l) => ({ ...l, album: { ...(l.album as object), w: 0 } })],
    ["a position outside 0..1", (l) => ({ ...l, album: { ...(l.album as object), x: 1.2 } })],
    ["closed but not hidden", (l) => ({ ...l, wall: { ...(l.wall as object), hidden: false } })],
  ])("refuses %s", (_, damage) => {
    expect(isDesktopLayout(base())).toBe(true);
    expect(isDesktopLayout(damage(base()))).toBe(false);
  });

  it("defaults: album and scope shown, the rest closed, scope in front; the full form hides album and maximises scope", () => {
    const l = defaultLayout();
    expect(WINDOWS.filter((id) => !l[id].hidden)).toEqual(["album", "scope"]);
    expect(WINDOWS.filter((id) => l[id].closed)).toEqual(["pulse", "session", "tap", "wall", "paint", "game", "memo"]);
    expect([l.front, l.order]).toEqual(["scope", DEFAULT_ORDER]);
    const full = defaultLayout(true);
    expect([full.album.hidden, full.scope.maximized]).toEqual([true, true]);
  });

  it("a hidden window goes to the back, any other to the front", () => {
    let l = setWindow(defaultLayout(), "album", { ...defaultLayout().album, hidden: true });
    expect(l.order[0]).toBe("album");
    expect(l.front).toBe("scope");
    l = setWindow(l, "tap", { ...l.tap, hidden: false, closed: undefined });
    expect(l.order.at(-1)).toBe("tap");
    expect(l.front).toBe("tap");
  });
});

describe("older layouts", () => {
  beforeEach(() => freshStorage());
  const old = defaultLayout();
  const five = { album: { ...old.album, x: 0.2 }, scope: old.scope, pulse: { ...old.pulse, hidden: false, closed: undefined }, session: old.session, tap: old.tap };

  it("takes the five windows of v2 and puts the four new ones at the back", () => {
    put("qrv2.desktop.v2.home", { ...JSON.parse(JSON.stringify(five)), order: ["scope", "tap", "session", "album", "pulse"] });
    const l = olderLayout("home");
    expect(isDesktopLayout(l)).toBe(true);
    expect(l.album.x).toBe(0.2);
    expect(l.pulse.hidden).toBe(false);
    expect(l.order).toEqual(["memo", "game", "paint", "wall", "scope", "tap", "session", "album", "pulse"]);
    expect(l.front).toBe("pulse");
    expect(l.wall).toEqual(defaultLayout().wall);
  });

  it("takes album and scope of v1 and brings its front window forward", () => {
    put("qrv2.desktop.v1.full", { album: { ...old.album, y: 0.3 }, scope: old.scope, front: "album" });
    const l = olderLayout("full");
    expect(l.album.y).toBe(0.3);
    expect([l.front, l.order.at(-1)]).toEqual(["album", "album"]);
    // v1 of the other variant is not read.
    expect(olderLayout("home")).toEqual(defaultLayout());
  });

  it("a damaged v2 falls back to v1, an unreadable v1 to the defaults", () => {
    put(desktopKey("home"), { ...defaultLayout(), order: DEFAULT_ORDER.slice(1) });
    put("qrv2.desktop.v2.home", { ...five, order: ["scope", "tap"] });
    put("qrv2.desktop.v1.home", { album: old.album, scope: old.scope, front: "album" });
    expect(olderLayout("home").front).toBe("album");
    put("qrv2.desktop.v1.home", "{not json");
    expect(olderLayout("home")).toEqual(defaultLayout());
    expect(storageLayer().read("qrv2.desktop.v2.home")).not.toBeNull();
  });
});

describe("geometry", () => {
  const W = 1000;
  const H = 600;
  it.each<[string, Parameters<typeof clampRect>, ReturnType<typeof clampRect>]>([
    ["maximised fills the desktop", ["scope", { x: 0.3, y: 0.3, w: 0.2, h: 0.2, maximized: true }, W, H], { x: 0, y: 0, w: 1, h: 1 }],
    ["album is at least 196 × 178 px", ["album", { x: 0, y: 0, w: 0.01, h: 0.01 }, W, H], { x: 0, y: 0, w: 0.196, h: 178 / 600 }],
    ["tap is at least 206 px wide", ["tap", { x: 0, y: 0, w: 0.1, h: 0.5 }, W, H], { x: 0, y: 0, w: 0.206, h: 0.5 }],
    ["game is at least 246 px tall", ["game", { x: 0, y: 0, w: 0.5, h: 0.1 }, W, H], { x: 0, y: 0, w: 0.5, h: 0.41 }],
    ["minimums are capped at the desktop", ["paint", { x: 0.5, y: 0.5, w: 0.2, h: 0.2 }, 200, 100], { x: 0, y: 0, w: 1, h: 1 }],
    ["kept inside on the right and bottom", ["scope", { x: 0.9, y: 0.95, w: 0.5, h: 0.5 }, W, H], { x: 0.5, y: 0.5, w: 0.5, h: 0.5 }],
  ])("%s", (_, args, rect) => {
    const got = clampRect(...args);
    for (const k of ["x", "y", "w", "h"] as const) expect(got[k]).toBeCloseTo(rect[k], 9);
  });

  it("a move past the edge is clamped back inside; a resize is limited by the right and bottom edges", () => {
    const r = { x: 0.6, y: 0.2, w: 0.3, h: 0.4 };
    expect(dragRect("scope", r, 500, 0, W, H, false)).toEqual({ x: 0.7, y: 0.2, w: 0.3, h: 0.4 });
    const grown = dragRect("scope", r, 900, 900, W, H, true);
    expect(grown.x + grown.w).toBeCloseTo(1, 9);
    expect(grown.y + grown.h).toBeCloseTo(1, 9);
    const shrunk = dragRect("scope", r, -900, -900, W, H, true);
    expect([shrunk.w, shrunk.h]).toEqual([0.258, 158 / 600]);
  });

  it.each<[string, Parameters<typeof isCovered>[1], boolean]>([
    ["one pane over the whole", [{ x: 0, y: 0, w: 1, h: 1 }], true],
    ["nothing in front", [], false],
    ["two halves side by side", [{ x: 0.1, y: 0.1, w: 0.25, h: 0.5 }, { x: 0.35, y: 0.1, w: 0.25, h: 0.5 }], true],
    ["two halves stacked", [{ x: 0.1, y: 0.1, w: 0.5, h: 0.2 }, { x: 0.1, y: 0.3, w: 0.5, h: 0.3 }], true],
    ["a gap between them", [{ x: 0.1, y: 0.1, w: 0.24, h: 0.5 }, { x: 0.35, y: 0.1, w: 0.25, h: 0.5 }], false],
    ["an L with a hole in the corner", [{ x: 0.1, y: 0.1, w: 0.5, h: 0.25 }, { x: 0.1, y: 0.35, w: 0.2, h: 0.25 }], false],
    ["overlapping patchwork", [{ x: 0, y: 0, w: 0.4, h: 1 }, { x: 0.3, y: 0, w: 0.5, h: 0.4 }, { x: 0.3, y: 0.35, w: 0.5, h: 0.65 }], true],
  ])("covering: %s", (_, front, covered) => {
    expect(isCovered({ x: 0.1, y: 0.1, w: 0.5, h: 0.5 }, front)).toBe(covered);
  });
  it.each<[string, { x: number; y: number; w: number; h: number }[], boolean]>([
    ["every mill behind the pane", [{ x: 0.6, y: 0.5, w: 0.03, h: 0.1 }, { x: 0.7, y: 0.4, w: 0.03, h: 0.1 }], true],
    ["one mill peeking out", [{ x: 0.6, y: 0.5, w: 0.03, h: 0.1 }, { x: 0.79, y: 0.4, w: 0.03, h: 0.1 }], false],
    ["nothing measured yet", [], false],
  ])("the mills rest only when the panes hide them all: %s", (_, mills, hidden) => {
    const shown: Shown[] = [{ id: "scope", rect: { x: 0.5, y: 0.2, w: 0.3, h: 0.6 }, z: 1, covered: false }];
    expect(allHidden(mills, shown)).toBe(hidden);
  });
});
