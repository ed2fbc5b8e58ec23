// The myspace drawer's pixel signature: an 8 × 6 grid painted with bass, mid
// and treble inks by pointer strokes or the keyboard, saved on release, with
// undo, the heart and a blank page.
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import type { ControllerStore } from "../../../common/controller/types";
import type { ThemeId } from "../../../common/theme/themes";
import {
  CELLS, COLUMNS, DEFAULT_HEART, INK_NAMES, ROWS, lineCells, signatureStore, useBandReaction, useSignature, type Ink,
} from "./deckMemory";

export const UNDO_STEPS = 24;
export const SIGNATURE_TEXT = {
  idle: "Paint your mood badge",
  saved: "Saved to my profile",
  session: "Session only · storage unavailable",
} as const;
const INKS: readonly { ink: Ink; name: string }[] = [
  { ink: 0, name: "Erase" }, { ink: 1, name: "Bass" }, { ink: 2, name: "Mid" }, { ink: 3, name: "Treble" },
];
const BLANK: readonly Ink[] = Object.freeze(Array<Ink>(CELLS).fill(0));
const MOVES: Record<string, [number, number]> = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };

type Cell = { row: number; col: number };
const same = (a: readonly Ink[], b: readonly Ink[]) => a.every((v, i) => v === b[i]);

export interface SignatureBenchProps {
  open: boolean;
  /** The band reaction runs while true. */
  reacting: boolean;
  skin: ThemeId;
  store?: ControllerStore;
}

export function SignatureBench({ open, reacting, skin, store }: SignatureBenchProps) {
  const stored = useSignature();
  const [stroke, setStroke] = useState<readonly Ink[] | null>(null);
  const strokeRef = useRef<readonly Ink[] | null>(null);
  const [ink, setInk] = useState<Ink>(1);
  const [focus, setFocus] = useState(0);
  const [status, setStatus] = useState<string>(SIGNATURE_TEXT.idle);
  const [history, setHistory] = useState<readonly (readonly Ink[])[]>([]);
  const drag = useRef<{ pointer: number; last: Cell | null } | null>(null);
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  const [bench, setBench] = useState<HTMLDivElement | null>(null);
  useBandReaction(bench, open && reacting, skin, store);

  const setDraft = (cells: readonly Ink[] | null) => {
    strokeRef.current = cells;
    setStroke(cells);
  };

  // Closing the drawer drops a stroke that was not saved.
  useEffect(() => {
    if (open) return;
    drag.current = null;
    setDraft(null);
  }, [open]);

  const save = (next: readonly Ink[]) => {
    const before = signatureStore().cells();
    setDraft(null);
    if (same(before, next)) return;
    setHistory((h) => [...h, before].slice(-UNDO_STEPS));
    setStatus(signatureStore().set(next) ? SIGNATURE_TEXT.saved : SIGNATURE_TEXT.session);
  };

  const undo = () => {
    const previous = history[history.length - 1];
    if (!previous) return;
    setHistory(history.slice(0, -1));
    setDraft(null);
    setStatus(signatureStore().set(previous) ? SIGNATURE_TEXT.saved : SIGNATURE_TEXT.session);
  };

  const paint = (cells: readonly Ink[], path: readonly Cell[]): readonly Ink[] => {
    const next = [...cells];
    for (const { row, col } of path) next[row * COLUMNS + col] = ink;
    return next;
  };

  const cellAt = (event: PointerEvent<HTMLDivElement>): Cell | null => {
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return null;
    const x = (event.clientX - box.left) / box.width;
    const y = (event.clientY - box.top) / box.height;
    if (x < 0 || x >= 1 || y < 0 || y >= 1) return null;
    return { row: Math.floor(y * ROWS), col: Math.floor(x * COLUMNS) };
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || drag.current) return;
    const cell = cellAt(event);
    if (!cell) return;
    event.preventDefault();
    try {
      event.currentTarget.setPointerCapture?.(event.pointerId);
    } catch {
      // without capture the stroke still ends on pointer up inside the grid
    }
    drag.current = { pointer: event.pointerId, last: cell };
    setFocus(cell.row * COLUMNS + cell.col);
    setDraft(paint(stored, [cell]));
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d || d.pointer !== event.pointerId) return;
    const cell = cellAt(event);
    // Leaving the grid breaks the line: the next cell inside starts afresh.
    if (!cell) return void (d.last = null);
    if (d.last && d.last.row === cell.row && d.last.col === cell.col) return;
    setDraft(paint(strokeRef.current ?? stored, d.last ? lineCells(d.last, cell) : [cell]));
    d.last = cell;
  };
  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d || d.pointer !== event.pointerId) return;
    drag.current = null;
    if (strokeRef.current) save(strokeRef.current);
  };
  const onPointerCancel = (event: PointerEvent<HTMLDivElement>) => {
    if (drag.current?.pointer !== event.pointerId) return;
    drag.current = null;
    setDraft(null);
  };

  const onCellKey = (index: number) => (event: KeyboardEvent<HTMLButtonElement>) => {
    const move = MOVES[event.key];
    if (move) {
      event.preventDefault();
      const row = Math.min(ROWS - 1, Math.max(0, Math.floor(index / COLUMNS) + move[0]));
      const col = Math.min(COLUMNS - 1, Math.max(0, (index % COLUMNS) + move[1]));
      const next = row * COLUMNS + col;
      setFocus(next);
      buttons.current[next]?.focus();
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      if (!event.repeat) save(paint(stored, [{ row: Math.floor(index / COLUMNS), col: index % COLUMNS }]));
    }
  };

  const shown = stroke ?? stored;
  return (
    <div ref={setBench} className="signature-bench">
      <div className="signature-grid" role="group" aria-label="Signature pixels" data-composition="" onPointerDown={onPointerDown}
        onPointerMove={onPointerMove} onPointerUp={onPointerUp} onPointerCancel={onPointerCancel}>
        {shown.map((cell, i) => (
          <button key={i} ref={(el) => void (buttons.current[i] = el)} type="button" className="signature-cell"
            data-ink={INK_NAMES[cell]} tabIndex={i === focus ? 0 : -1} onKeyDown={onCellKey(i)} onFocus={() => setFocus(i)}
            aria-label={`Row ${Math.floor(i / COLUMNS) + 1}, column ${(i % COLUMNS) + 1}, ${INK_NAMES[cell]}`} />
        ))}
      </div>
      <div className="signature-inks" role="group" aria-label="Ink">
        {INKS.map((entry) => (
          <button key={entry.name} type="button" data-ink={INK_NAMES[entry.ink]} aria-pressed={ink === entry.ink}
            onClick={() => setInk(entry.ink)}>{entry.name}</button>
        ))}
      </div>
      <div className="signature-actions">
        <button type="button" disabled={history.length === 0} onClick={undo}>Undo</button>
        <button type="button" onClick={() => save(DEFAULT_HEART)}>Heart</button>
        <button type="button" onClick={() => save(BLANK)}>Blank</button>
      </div>
      <p className="signature-status" role="status">{status}</p>
    </div>
  );
}
