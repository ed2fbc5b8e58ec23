// "Layouts and layers": the list of layouts to open, with blueprints of the
// rooms and diagrams of the classic grids, and the layer stack.
import { ArrowDown, ArrowUp, Eye, EyeOff, Lock, LockOpen, X } from "lucide-react";
import { forwardRef, useMemo, type CSSProperties } from "react";
import { layoutRoom, reorder, sameName, type Layout } from "../../common/layouts";
import {
  arrangementOf, collectionEntries, layerStack, setLayerHidden, setLayerLocked, type Collection, type ListEntry,
} from "./editor";
import type { Apply } from "./Inspector";

export interface LibraryPanelProps {
  draft: Layout;
  library: readonly Layout[];
  environments: boolean;
  allowed(layout: Layout): boolean;
  collection: Collection;
  setCollection(c: Collection): void;
  search: string;
  setSearch(s: string): void;
  open(layout: Layout): void;
  selected: string;
  select(part: string): void;
  apply: Apply;
  drawer: boolean;
  onClose(): void;
  disabled: boolean;
}

const box = (r: { x: number; y: number; width: number; height: number }): CSSProperties =>
  ({ left: `${r.x}%`, top: `${r.y}%`, width: `${r.width}%`, height: `${r.height}%` });

function Thumb({ layout }: { layout: Layout }) {
  const room = layoutRoom(layout);
  if (room) {
    return (
      <span className="ps-thumb ps-blueprint" aria-hidden="true" style={{ "--room-accent": room.accent } as CSSProperties}>
        {room.parts.filter((p) => !p.fixed).map((p) => <i key={p.id} style={box(p.wide)} />)}
      </span>
    );
  }
  return (
    <span className={`ps-thumb ps-diagram ps-diagram-${layout.layout}`} aria-hidden="true">
      {layout.showArtwork ? <i className="d-art" /> : null}
      <i className="d-copy" />
      {layout.showVisualizer ? <i className="d-visual" /> : null}
    </span>
  );
}

export const LibraryPanel = forwardRef<HTMLButtonElement, LibraryPanelProps>(function LibraryPanel(props, closeRef) {
  const { draft, library, environments, allowed, collection, setCollection, search, setSearch, open, selected, select, apply, drawer, onClose, disabled } = props;
  const entries: ListEntry[] = useMemo(() => collectionEntries(library, collection, search, allowed),
    [library, collection, search, allowed]);
  const hiddenSaved = collection === "saved" && library.some((l) => !allowed(l));
  const empty = collection === "saved" && library.length === 0 ? "Save a layout to see it here."
    : hiddenSaved && entries.length === 0 ? "Some layouts need a theme or fullscreen environments enabled in Settings." : "No matching layouts.";
  const stack = layerStack(draft);
  const a = arrangementOf(draft);
  const move = (dir: -1 | 1) => {
    const next = reorder(a, selected, dir);
    if (next) apply({ ...draft, arrangement: next });
  };
  const canMove = (dir: -1 | 1) => selected !== "composition" && reorder(a, selected, dir) !== null;
  return (
    <aside className="ps-library" aria-label="Layouts and layers">
      <header className="ps-library-head">
        <select aria-label="Layout collection" value={collection} onChange={(e) => setCollection(e.currentTarget.value as Collection)}>
          <option value="all">All layouts</option>
          {environments ? <option value="scenes">Environments</option> : null}
          <option value="classic">Classic layouts</option>
          <option value="saved">My layouts</option>
        </select>
        {drawer ? (
          <button ref={closeRef} type="button" className="ps-icon" aria-label="Close layouts" onClick={onClose}><X size={16} aria-hidden="true" /></button>
        ) : <span className="ps-count">{entries.length}</span>}
      </header>
      <input type="search" aria-label="Search layouts" placeholder="Search layouts" value={search} spellCheck={false}
        onChange={(e) => setSearch(e.currentTarget.value)} />
      {entries.length === 0 ? <p className="ps-empty">{empty}</p> : (
        <ul className="ps-layouts">
          {entries.map((e) => (
            <li key={`${e.saved ? "s" : "b"}:${e.layout.name}`}>
              <button type="button" disabled={disabled} aria-current={sameName(e.layout.name, draft.name) ? "true" : undefined}
                onClick={() => open(e.layout)}>
                <Thumb layout={e.layout} />
                <span><strong>{e.layout.name}</strong><small>{e.kind}</small></span>
              </button>
            </li>
          ))}
        </ul>
      )}
      <section className="ps-layers" aria-label="Layer order, front to back">
        <h3>Layer order, front to back</h3>
        <ul>
          <li>
            <button type="button" className="ps-layer" aria-pressed={selected === "composition"} onClick={() => select("composition")}>Composition</button>
          </li>
          {stack.map((layer) => (
            <li key={layer.id} data-hidden={layer.hidden ? "" : undefined}>
              <button type="button" className="ps-layer" aria-pressed={selected === layer.id} onClick={() => select(layer.id)}>{layer.label}</button>
              {!layer.fixed || layer.id === "environment" ? (
                <>
                  <button type="button" className="ps-icon" disabled={disabled} aria-label={`${layer.locked ? "Unlock" : "Lock"} ${layer.label}`}
                    onClick={() => apply(setLayerLocked(draft, layer.id, !layer.locked))}>
                    {layer.locked ? <Lock size={14} aria-hidden="true" /> : <LockOpen size={14} aria-hidden="true" />}
                  </button>
                  <button type="button" className="ps-icon" disabled={disabled || layer.locked} aria-label={`${layer.hidden ? "Show" : "Hide"} ${layer.label}`}
                    onClick={() => apply(setLayerHidden(draft, layer.id, !layer.hidden))}>
                    {layer.hidden ? <EyeOff size={14} aria-hidden="true" /> : <Eye size={14} aria-hidden="true" />}
                  </button>
                </>
              ) : null}
            </li>
          ))}
        </ul>
        <div className="ps-buttons">
          <button type="button" aria-label="Bring selected layer forward" disabled={disabled || !canMove(1)} onClick={() => move(1)}>
            <ArrowUp size={14} aria-hidden="true" />
          </button>
          <button type="button" aria-label="Send selected layer backward" disabled={disabled || !canMove(-1)} onClick={() => move(-1)}>
            <ArrowDown size={14} aria-hidden="true" />
          </button>
        </div>
      </section>
    </aside>
  );
});
