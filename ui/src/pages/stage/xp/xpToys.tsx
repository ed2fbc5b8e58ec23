// The desktop's toys: Wallpaper, Icon Paint, Pinwheel and Songbook.
import { Paintbrush, PaintBucket, Pipette, Undo2 } from "lucide-react";
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { begin, cssUrl, useControllerState } from "../../../common/controller";
import { useStoredState } from "../../../common/storage";
import { trackKey } from "../../../common/timeline";
import { SIDE, TOOLS, bucket, lineCells, moveFocus, paint, pushUndo, toGrid, toTile, type Tool } from "./iconPaint";
import type { ToyProps } from "./panes";
import { PUZZLES, SPINDLES, SYMBOLS, solved, spin, startPuzzle, statusText } from "./pinwheel";
import { MAX_PAGES, SONGBOOK_KEY, addPage, findPage, isSongbook, pageName, removePage, setMemo, type SongPage } from "./songbook";
import { BUILT_IN_TILE, PALETTE, PICTURE_MODES, type WallpaperMode } from "./wallpaper";

const MODE_NAMES: readonly [WallpaperMode, string][] = [
  ["meadow", "Meadow"], ["vale", "Rolling green"], ["photo", "Fill"], ["pixel", "Low res"], ["tile", "Tile"], ["stamp", "My icon"],
];

export function Wallpaper({ wallpaper }: ToyProps) {
  const { record, set, message, picture, saving, error, replace } = wallpaper;
  const status = error || message;
  return (
    <div className="xp-wallpaper">
      <div className="xp-monitor" aria-hidden="true">
        <div className="xp-monitor-screen" data-mode={record.mode}
          style={picture && PICTURE_MODES.includes(record.mode) ? { backgroundImage: cssUrl(picture) } : undefined}>
          {record.mode === "meadow" && <span>Meadow</span>}
        </div>
      </div>
      <label className="xp-field">Background picture
        <input type="file" accept="image/jpeg,image/png" disabled={saving}
          onChange={(e) => { const f = e.currentTarget.files?.[0]; e.currentTarget.value = ""; if (f) replace(f); }} />
      </label>
      <div className="xp-row xp-wrap" role="group" aria-label="Wallpaper">
        {MODE_NAMES.map(([mode, name]) => (
          <button key={mode} type="button" aria-pressed={record.mode === mode}
            disabled={PICTURE_MODES.includes(mode) && !picture}
            onClick={() => set({ ...record, mode })}>{name}</button>
        ))}
      </div>
      {picture && <button type="button" disabled={saving} onClick={() => replace(null)}>Remove picture</button>}
      {status && <p className="xp-hint" role="status">{status}</p>}
    </div>
  );
}

export function IconPaint({ wallpaper }: ToyProps) {
  const [grid, setGrid] = useState(() => toGrid(wallpaper.record.tile));
  const [ink, setInk] = useState(4);
  const [tool, setTool] = useState<Tool>("Pencil");
  const [undo, setUndo] = useState<number[][]>([]);
  const [focus, setFocus] = useState(0);
  const [dirty, setDirty] = useState(false);
  const stroke = useRef<{ last: number; pointer: number } | null>(null);
  const cells = useRef<(HTMLButtonElement | null)[]>([]);

  // Unsaved drawing keeps the window busy: it must not be checkpointed away.
  useEffect(() => (dirty ? begin() : undefined), [dirty]);

  const change = (next: number[]) => {
    setUndo((u) => pushUndo(u, grid));
    setGrid(next);
    setDirty(true);
  };
  const apply = (cell: number) => {
    if (tool === "Pick") { setInk(grid[cell]); setTool("Pencil"); return; }
    if (tool === "Bucket") { change(bucket(grid, cell, ink)); return; }
    change(paint(grid, [cell], ink, tool === "Mirror"));
  };
  const cellAt = (e: ReactPointerEvent, el: HTMLElement): number | null => {
    const box = el.getBoundingClientRect();
    const x = Math.floor(((e.clientX - box.left) / box.width) * SIDE);
    const y = Math.floor(((e.clientY - box.top) / box.height) * SIDE);
    return x >= 0 && y >= 0 && x < SIDE && y < SIDE ? y * SIDE + x : null;
  };
  const down = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (e.button !== 0) return;
    const cell = cellAt(e, e.currentTarget);
    if (cell === null) return;
    if (tool !== "Pencil" && tool !== "Mirror") { apply(cell); return; }
    e.currentTarget.setPointerCapture?.(e.pointerId);
    stroke.current = { last: cell, pointer: e.pointerId };
    apply(cell);
  };
  const move = (e: ReactPointerEvent<HTMLDivElement>) => {
    const s = stroke.current;
    if (!s || s.pointer !== e.pointerId) return;
    const samples = (e.nativeEvent as PointerEvent).getCoalescedEvents?.() ?? [e.nativeEvent];
    let g = grid;
    for (const sample of samples) {
      const cell = cellAt(sample as unknown as ReactPointerEvent, e.currentTarget);
      if (cell === null || cell === s.last) continue;
      g = paint(g, lineCells(s.last, cell), ink, tool === "Mirror");
      s.last = cell;
    }
    if (g !== grid) { setGrid(g); setDirty(true); }
  };
  const up = () => { stroke.current = null; };

  return (
    <div className="xp-paint">
      <div className="xp-paint-grid" role="grid" aria-label="Icon pixels"
        onPointerDown={down} onPointerMove={move} onPointerUp={up} onPointerCancel={up}>
        {Array.from({ length: SIDE }, (_, y) => (
          <div role="row" key={y}>
            {grid.slice(y * SIDE, y * SIDE + SIDE).map((v, x) => {
              const n = y * SIDE + x;
              return (
                <button key={n} type="button" role="gridcell" tabIndex={n === focus ? 0 : -1}
                  ref={(el) => { cells.current[n] = el; }}
                  aria-label={`Pixel ${n + 1}, ink ${v + 1}`} style={{ background: PALETTE[v] }}
                  onClick={(e) => { if (e.detail === 0) apply(n); }}
                  onKeyDown={(e) => {
                    const next = moveFocus(n, e.key);
                    if (next === null) return;
                    e.preventDefault();
                    setFocus(next);
                    cells.current[next]?.focus();
                  }} />
              );
            })}
          </div>
        ))}
      </div>
      <div className="xp-paint-tools">
        <div className="xp-row xp-wrap" role="group" aria-label="Inks">
          {PALETTE.map((c, k) => (
            <button key={c} type="button" className="xp-ink" aria-label={`Ink ${k + 1}`} aria-pressed={ink === k}
              style={{ background: c }} onClick={() => setInk(k)} />
          ))}
        </div>
        <label className="xp-field">Drawing tool
          <select value={tool} onChange={(e) => setTool(e.currentTarget.value as Tool)}>
            {TOOLS.map((t) => <option key={t} value={t}>{t}</option>)}
          </select>
        </label>
        <span className="xp-tool-icon" aria-hidden="true">
          {tool === "Bucket" ? <PaintBucket size={14} /> : tool === "Pick" ? <Pipette size={14} /> : <Paintbrush size={14} />}
        </span>
        <div className="xp-row xp-wrap">
          <button type="button" disabled={undo.length === 0}
            onClick={() => { setGrid(undo[undo.length - 1]); setUndo((u) => u.slice(0, -1)); setDirty(true); }}>
            <Undo2 size={13} aria-hidden="true" /> Undo
          </button>
          <button type="button" onClick={() => change(grid.map(() => ink))}>Fill</button>
          <button type="button" onClick={() => change(toGrid(BUILT_IN_TILE))}>Reset icon</button>
          <button type="button" onClick={() => { wallpaper.set({ mode: "stamp", tile: toTile(grid) }); setDirty(false); }}>Tile desktop</button>
        </div>
      </div>
    </div>
  );
}

export function Pinwheel(_: ToyProps) {
  const [state, setState] = useState(() => startPuzzle(0));
  const done = solved(state);
  const target = PUZZLES[state.puzzle].target;
  const board = (cells: string, label: string) => (
    <div className="xp-pin-board" role="img" aria-label={label}>
      {cells.split("").map((c, k) => <span key={k} data-symbol={c}>{SYMBOLS[Number(c)]}</span>)}
    </div>
  );
  return (
    <div className="xp-pinwheel">
      <div className="xp-pin-play">
        {board(state.board, "Board")}
        <div className="xp-pin-spindles">
          {Array.from({ length: SPINDLES }, (_, k) => (
            <button key={k} type="button" aria-label={`Turn spindle ${k + 1}`} disabled={done}
              style={{ gridArea: `${Math.floor(k / 3) + 1} / ${(k % 3) + 1}` }}
              onClick={() => setState((s) => spin(s, k + 1))}>↻</button>
          ))}
        </div>
      </div>
      <div className="xp-pin-side">
        <p>Match this</p>
        {board(target, "Target pattern")}
        <p role="status" className="xp-pin-status">{statusText(state)}</p>
        {done
          ? <button type="button" onClick={() => setState(startPuzzle(state.puzzle + 1))}>Next puzzle</button>
          : <button type="button" onClick={() => setState(startPuzzle(state.puzzle))}>Start over</button>}
      </div>
    </div>
  );
}

export function Songbook({ store }: ToyProps) {
  const state = useControllerState(store);
  const [book, setBook, message] = useStoredState<SongPage[]>(SONGBOOK_KEY, [], isSongbook);
  const [at, setAt] = useState(0);
  const media = state.media;
  const playing = !!media && media.mediaAvailable !== false && !!media.title?.trim();
  const name = playing ? pageName(media!) : "";
  // The key leaves out the session, so a page is found again after a restart.
  const key = playing ? trackKey({ ...state, _sessionId: undefined }) : null;
  const found = playing ? findPage(book, key, name) : -1;
  const shown = Math.min(at, Math.max(0, book.length - 1));
  const page = book[shown];
  const add = () => {
    if (found >= 0) { setAt(found); return; }
    const next = addPage(book, name, key);
    if (next) { setBook(next); setAt(0); }
  };
  return (
    <div className="xp-songbook">
      <div className="xp-row xp-row-split">
        <button type="button" disabled={!playing || (found < 0 && book.length >= MAX_PAGES)} onClick={add}>
          {found >= 0 ? "Find playing song" : "Add playing song"}
        </button>
        <span>{book.length} / {MAX_PAGES}</span>
      </div>
      {book.length === 0
        ? <p className="xp-hint">Add a song to keep a private listening diary on this computer.</p>
        : (
          <>
            <label className="xp-field">Saved notes
              <select value={shown} onChange={(e) => setAt(Number(e.currentTarget.value))}>
                {book.map((p, k) => <option key={k} value={k}>{p.name}</option>)}
              </select>
            </label>
            <label className="xp-field">Listening notes
              <textarea maxLength={300} placeholder="Where did this song take you?" value={page?.memo ?? ""}
                onChange={(e) => setBook(setMemo(book, shown, e.currentTarget.value))} />
            </label>
            <button type="button" onClick={() => { setBook(removePage(book, shown)); setAt(Math.max(0, shown - 1)); }}>Remove this page</button>
          </>
        )}
      {message && <p className="xp-hint" role="status">{message}</p>}
    </div>
  );
}
