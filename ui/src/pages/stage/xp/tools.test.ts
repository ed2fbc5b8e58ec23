import { describe, expect, it } from "vitest";
import { bucket, lineCells, mirrorCell, moveFocus, paint, pushUndo, toGrid, toTile } from "./iconPaint";
import { PUZZLES, scramble, solved, spin, spindleCells, startPuzzle, statusText, turn } from "./pinwheel";
import { addPage, findPage, isSongbook, pageName, setMemo } from "./songbook";
import { beatLight, bpm, tap, type Taps } from "./tempo";
import { BUILT_IN_TILE, isWallpaper } from "./wallpaper";

describe("tap tempo", () => {
  const taps = (times: number[]) => times.reduce<Taps>((t, now) => tap(t, now), []);
  it.each<[string, number[], number | null, number]>([
    ["four taps 500 ms apart", [0, 500, 1000, 1500], 120, 3],
    ["a tap 3 s later starts over", [0, 500, 1000, 1500, 4500], null, 0],
    ["a bounce under 155 ms is ignored", [0, 100, 500, 1000], 120, 2],
    ["the median ignores one stray gap", [0, 400, 800, 1600, 2000, 2400], 150, 1],
    ["one tap shows no tempo", [0], null, 0],
  ])("%s", (_, times, tempo, light) => {
    const t = taps(times);
    expect(bpm(t)).toBe(tempo);
    expect(beatLight(t)).toBe(light);
  });
  it("keeps at most nine taps", () => {
    expect(taps(Array.from({ length: 20 }, (_, k) => k * 300))).toHaveLength(9);
  });
});

describe("pinwheel", () => {
  it("spindles 1 to 9 turn the nine 2 × 2 blocks, the ninth in the bottom-right corner", () => {
    expect(Array.from({ length: 9 }, (_, k) => spindleCells(k + 1)[0])).toEqual([0, 1, 2, 4, 5, 6, 8, 9, 10]);
    expect(spindleCells(9)).toEqual([10, 11, 15, 14]);
    expect(() => spindleCells(0)).toThrow(RangeError);
    expect(() => spindleCells(10)).toThrow(RangeError);
  });

  it("a turn moves the block clockwise and four turns change nothing", () => {
    const board = "0123012301230123";
    expect(turn(board, 1).slice(0, 2) + turn(board, 1).slice(4, 6)).toBe("0011");
    let b = board;
    for (let k = 0; k < 4; k += 1) b = turn(b, 9);
    expect(b).toBe(board);
    expect(turn(board, 9)).toHaveLength(16);
  });

  it.each(PUZZLES.map((p, k) => [k + 1, p] as const))("puzzle %i is scrambled and solved by undoing its spindles", (_, p) => {
    let s = { puzzle: PUZZLES.indexOf(p), board: scramble(p), turns: 0 };
    expect(solved(s)).toBe(false);
    for (const n of [...p.spindles].reverse()) s = spin(s, n);
    expect(solved(s)).toBe(true);
    expect(statusText(s)).toBe("You did it!");
    // Solved: the spindles no longer turn.
    expect(spin(s, 1)).toBe(s);
  });

  it("counts turns and the next puzzle after the fourth is the first", () => {
    const s = spin(startPuzzle(0), 2);
    expect(statusText(s)).toBe("1 turns");
    expect(startPuzzle(4).puzzle).toBe(0);
  });
});

describe("icon paint", () => {
  it("an 8 × 8 tile doubles to the 16 × 16 grid", () => {
    const grid = toGrid(BUILT_IN_TILE);
    expect(grid).toHaveLength(256);
    // Tile cell (1, 1) becomes the four grid cells (2..3, 2..3).
    expect([grid[34], grid[35], grid[50], grid[51]]).toEqual(Array(4).fill(Number(BUILT_IN_TILE[9])));
    expect(grid[36]).toBe(Number(BUILT_IN_TILE[10]));
    expect(toGrid(toTile(grid))).toEqual(grid);
  });

  it("a stroke fills the cells between far samples; the mirror paints the reflection too", () => {
    expect(lineCells(0, 3)).toEqual([0, 1, 2, 3]);
    expect(lineCells(0, 16 * 3 + 3)).toEqual([0, 17, 34, 51]);
    const g = paint(new Array(256).fill(0), [16 * 2 + 1], 3, true);
    expect([g[33], g[mirrorCell(33)], mirrorCell(33)]).toEqual([3, 3, 46]);
  });

  it("the bucket fills only the 4-connected region of the same ink", () => {
    const g = new Array(256).fill(0);
    for (let y = 0; y < 16; y += 1) g[y * 16 + 8] = 1; // a wall down the middle
    g[7 * 16 + 9] = 0;
    const filled = bucket(g, 0, 2);
    expect(filled[7]).toBe(2);
    expect(filled[9]).toBe(0);
    expect(filled[8]).toBe(1);
  });

  it("arrow focus wraps over the grid; undo keeps twelve steps", () => {
    expect(moveFocus(255, "ArrowRight")).toBe(0);
    expect(moveFocus(0, "ArrowUp")).toBe(240);
    expect(moveFocus(3, "x")).toBeNull();
    let stack: number[][] = [];
    for (let k = 0; k < 20; k += 1) stack = pushUndo(stack, [k]);
    expect(stack).toHaveLength(12);
    expect(stack[0]).toEqual([8]);
  });
});

describe("songbook and wallpaper records", () => {
  it("names a page title / artist / album / m:ss, leaving out what is missing", () => {
    expect(pageName({ title: "Tides", artist: "Mara", album: "Low", durationSeconds: 201 })).toBe("Tides / Mara / Low / 3:21");
    expect(pageName({ title: "Tides", artist: " ", album: "" })).toBe("Tides");
    expect(pageName({ title: "x".repeat(200) })).toHaveLength(160);
  });

  it("adds newest first, refuses a full book, finds a page by its key", () => {
    let book = addPage([], "A", "[1]")!;
    book = addPage(book, "B", "[2]")!;
    expect(book.map((p) => p.name)).toEqual(["B", "A"]);
    expect(findPage(book, "[1]", "other")).toBe(1);
    const full = Array.from({ length: 24 }, (_, k) => ({ name: `p${k}`, memo: "" }));
    expect(addPage(full, "new", null)).toBeNull();
    expect(setMemo(book, 0, "m".repeat(400))[0].memo).toHaveLength(300);
  });

  it.each<[string, unknown, boolean]>([
    ["a good book", [{ name: "A", memo: "" }, { name: "B", key: "[1]", memo: "x" }], true],
    ["25 pages", Array.from({ length: 25 }, () => ({ name: "A", memo: "" })), false],
    ["a long memo", [{ name: "A", memo: "m".repeat(301) }], false],
    ["a __proto__ page key", [JSON.parse('{"name":"A","memo":"","__proto__":{}}')], false],
  ])("songbook check: %s", (_, v, ok) => expect(isSongbook(v)).toBe(ok));

  it.each<[string, unknown, boolean]>([
    ["the default", { mode: "meadow", tile: BUILT_IN_TILE }, true],
    ["a 16 × 16 tile", { mode: "stamp", tile: "5".repeat(256) }, true],
    ["an ink outside the palette", { mode: "stamp", tile: "6".repeat(64) }, false],
    ["a 10 × 10 tile", { mode: "stamp", tile: "1".repeat(100) }, false],
    ["an unknown mode", { mode: "sky", tile: BUILT_IN_TILE }, false],
  ])("wallpaper check: %s", (_, v, ok) => expect(isWallpaper(v)).toBe(ok));
});
