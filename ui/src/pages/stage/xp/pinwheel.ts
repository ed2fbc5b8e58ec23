// Pinwheel: a 4 × 4 board of four symbols and nine spindles, each turning a
// 2 × 2 block clockwise. Spindles are numbered 1 to 9 for people; the block
// of spindle n starts at cell k + floor(k / 3) with k = n - 1, so spindle 9
// turns the bottom-right block and never reaches off the board.
export const SYMBOLS = ["◆", "★", "●", "▲"] as const;
export const SPINDLES = 9;

export interface Puzzle { target: string; spindles: readonly number[] }

export const PUZZLES: readonly Puzzle[] = Object.freeze([
  { target: "0000111122223333", spindles: [5, 1] },
  { target: "0123012301230123", spindles: [3, 4, 9, 2] },
  { target: "0000033003300000", spindles: [1, 8, 4, 9, 3, 7] },
  { target: "0123123023013012", spindles: [7, 2, 9, 5, 5, 8, 1] },
]);

/** The four cells of spindle n (1..9): top-left, top-right, bottom-right, bottom-left. */
export function spindleCells(n: number): [number, number, number, number] {
  if (!Number.isInteger(n) || n < 1 || n > SPINDLES) throw new RangeError(`no spindle ${n}`);
  const k = n - 1;
  const tl = k + Math.floor(k / 3);
  return [tl, tl + 1, tl + 5, tl + 4];
}

/** Turns spindle n one step clockwise. */
export function turn(board: string, n: number): string {
  const [a, b, c, d] = spindleCells(n);
  const cells = board.split("");
  const [va, vb, vc, vd] = [cells[a], cells[b], cells[c], cells[d]];
  cells[b] = va;
  cells[c] = vb;
  cells[d] = vc;
  cells[a] = vd;
  return cells.join("");
}

/** The starting board: the target with each scramble spindle applied three times. */
export function scramble(p: Puzzle): string {
  let board = p.target;
  for (const n of p.spindles) for (let k = 0; k < 3; k += 1) board = turn(board, n);
  return board;
}

export interface PinwheelState { puzzle: number; board: string; turns: number }

export const startPuzzle = (puzzle: number): PinwheelState => {
  const at = ((puzzle % PUZZLES.length) + PUZZLES.length) % PUZZLES.length;
  return { puzzle: at, board: scramble(PUZZLES[at]), turns: 0 };
};

export const solved = (s: PinwheelState) => s.board === PUZZLES[s.puzzle].target;

export function spin(s: PinwheelState, n: number): PinwheelState {
  if (solved(s)) return s;
  return { ...s, board: turn(s.board, n), turns: s.turns + 1 };
}

export const statusText = (s: PinwheelState) => (solved(s) ? "You did it!" : `${s.turns} turns`);
