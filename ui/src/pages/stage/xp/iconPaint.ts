// Icon Paint's drawing model: a 16 × 16 grid of inks 0..5, pencil strokes
// along the pointer path, a mirrored pencil, a 4-connected bucket and undo.
export const SIDE = 16;
export const UNDO_STEPS = 12;
export const TOOLS = ["Pencil", "Bucket", "Pick", "Mirror"] as const;
export type Tool = (typeof TOOLS)[number];

/** An 8 × 8 tile grows to 16 × 16 by doubling each cell. */
export function toGrid(tile: string): number[] {
  const side = Math.sqrt(tile.length);
  const scale = SIDE / side;
  const out = new Array<number>(SIDE * SIDE);
  for (let y = 0; y < SIDE; y += 1) {
    for (let x = 0; x < SIDE; x += 1) out[y * SIDE + x] = Number(tile[Math.floor(y / scale) * side + Math.floor(x / scale)]) || 0;
  }
  return out;
}

export const toTile = (grid: readonly number[]) => grid.join("");

/** Cells on the line between two cells (inclusive), for pointer samples far apart. */
export function lineCells(from: number, to: number): number[] {
  let x0 = from % SIDE;
  let y0 = Math.floor(from / SIDE);
  const x1 = to % SIDE;
  const y1 = Math.floor(to / SIDE);
  const dx = Math.abs(x1 - x0);
  const dy = -Math.abs(y1 - y0);
  const sx = x0 < x1 ? 1 : -1;
  const sy = y0 < y1 ? 1 : -1;
  let err = dx + dy;
  const out: number[] = [];
  for (;;) {
    out.push(y0 * SIDE + x0);
    if (x0 === x1 && y0 === y1) return out;
    const e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

export const mirrorCell = (cell: number) => Math.floor(cell / SIDE) * SIDE + (SIDE - 1 - (cell % SIDE));

/** Paints cells with an ink; with mirror also their reflections across the vertical centre. */
export function paint(grid: readonly number[], cells: readonly number[], ink: number, mirror: boolean): number[] {
  const out = [...grid];
  for (const c of cells) {
    out[c] = ink;
    if (mirror) out[mirrorCell(c)] = ink;
  }
  return out;
}

/** Flood-fills the 4-connected region of the cell's ink. */
export function bucket(grid: readonly number[], cell: number, ink: number): number[] {
  const from = grid[cell];
  if (from === ink) return [...grid];
  const out = [...grid];
  const stack = [cell];
  while (stack.length) {
    const c = stack.pop()!;
    if (out[c] !== from) continue;
    out[c] = ink;
    const x = c % SIDE;
    if (x > 0) stack.push(c - 1);
    if (x < SIDE - 1) stack.push(c + 1);
    if (c >= SIDE) stack.push(c - SIDE);
    if (c < SIDE * (SIDE - 1)) stack.push(c + SIDE);
  }
  return out;
}

/** Roving focus over the grid: arrows move one cell and wrap over the grid. */
export function moveFocus(cell: number, key: string): number | null {
  const n = SIDE * SIDE;
  switch (key) {
    case "ArrowRight": return (cell + 1) % n;
    case "ArrowLeft": return (cell - 1 + n) % n;
    case "ArrowDown": return (cell + SIDE) % n;
    case "ArrowUp": return (cell - SIDE + n) % n;
    case "Home": return 0;
    case "End": return n - 1;
    default: return null;
  }
}

/** Keeps the last twelve grids to undo to. */
export const pushUndo = (stack: readonly number[][], grid: readonly number[]) => [...stack, [...grid]].slice(-UNDO_STEPS);
