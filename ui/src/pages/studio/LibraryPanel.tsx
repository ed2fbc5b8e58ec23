// The studio's library: search, collections, the cards of saved and built-in
// looks, removal with undo, and the footer with import and export.
import { useEffect, useRef, type RefObject } from "react";
import { Check, Trash2 } from "lucide-react";
import type { Preset } from "../../common/presets";
import { LookStamp } from "./LookStamp";
import { COLLECTIONS, cardDetail, describeStyle, libraryCards, type Card, type Collection } from "./operations";

export interface LibraryPanelProps {
  custom: readonly Preset[];
  draft: Preset;
  selected: string | null;
  collection: Collection;
  search: string;
  setCollection(c: Collection): void;
  setSearch(text: string): void;
  onPick(card: Card): void;
  onDelete(index: number): void;
  message: string;
  undo: { name: string; run(): void } | null;
  onFile(mode: "import" | "export", opener: HTMLElement): void;
  /** Where focus goes after a removal: the card index, or -1 for the empty state's button. */
  focusAfterRemoval: RefObject<number | null>;
}

const same = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

export function LibraryPanel(props: LibraryPanelProps) {
  const { custom, draft, selected, collection, search, setCollection, setSearch, onPick, onDelete, message, undo, onFile } = props;
  const list = useRef<HTMLDivElement>(null);
  const cards = libraryCards(custom, collection, search);
  const choose = (c: Collection) => {
    setCollection(c);
    list.current?.scrollTo?.({ top: 0 });
  };

  useEffect(() => {
    const at = props.focusAfterRemoval.current;
    if (at === null) return;
    props.focusAfterRemoval.current = null;
    const picks = list.current?.querySelectorAll<HTMLElement>(".preset-pick");
    const target = picks && picks.length > 0 ? picks[Math.min(at, picks.length - 1)] : list.current?.querySelector<HTMLElement>(".studio-empty button");
    target?.focus();
  });

  const count = cards.length;
  return (
    <section className="studio-library" aria-label="Visualizer presets">
      <div className="studio-library-head">
        <input type="search" className="studio-search" aria-label="Find a visualizer" placeholder="Search looks" value={search}
          onChange={(e) => setSearch(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === "Escape" && search) {
              e.preventDefault();
              setSearch("");
            }
          }} />
        <div className="studio-collections" role="group" aria-label="Visualizer collections">
          {COLLECTIONS.map((c) => (
            <button key={c.id} type="button" aria-pressed={collection === c.id} onClick={() => choose(c.id)}>{c.name}</button>
          ))}
        </div>
        <select className="studio-collection-select" aria-label="Visualizer collection" value={collection}
          onChange={(e) => choose(e.currentTarget.value as Collection)}>
          {COLLECTIONS.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}
        </select>
      </div>
      <div ref={list} className="studio-cards">
        {cards.length === 0 ? (
          <div className="studio-empty">
            <p>{collection === "saved" && custom.length === 0 ? "Save a preset to keep it here." : "No matching presets."}</p>
            <button type="button" onClick={() => { setSearch(""); choose("all"); }}>All presets</button>
          </div>
        ) : cards.map((card) => {
          const { preset, saved } = card;
          const isSelected = saved ? selected !== null && same(selected, preset.name) : preset.name === draft.name;
          const index = saved ? custom.indexOf(preset) : -1;
          const described = `look-${saved ? "s" : "b"}-${preset.name.replace(/\W+/g, "-")}`;
          return (
            <div key={`${saved ? "saved" : "built"}:${preset.name}`} className="studio-card" data-selected={isSelected || undefined}>
              <button type="button" className="preset-pick" aria-pressed={isSelected} aria-describedby={described}
                onClick={() => onPick(card)}>
                <LookStamp preset={preset} />
                <span className="studio-card-name">{preset.name}</span>
                <small>{cardDetail(card)}</small>
                {isSelected && <Check className="studio-card-mark" size={14} aria-hidden="true" />}
              </button>
              <span id={described} hidden>{describeStyle(preset.style)}</span>
              {saved && (
                <button type="button" className="studio-card-delete" aria-label={`Delete ${preset.name}`} onClick={() => onDelete(index)}>
                  <Trash2 size={14} aria-hidden="true" />
                </button>
              )}
            </div>
          );
        })}
      </div>
      <footer className="studio-library-foot">
        <span className="studio-library-message" role="status">{message || `${count} look${count === 1 ? "" : "s"} · Universal layouts only`}</span>
        {undo && <button type="button" aria-label={`Restore ${undo.name}`} onClick={undo.run}>Undo</button>}
        <button type="button" onClick={(e) => onFile("import", e.currentTarget)}>Import looks</button>
        <button type="button" onClick={(e) => onFile("export", e.currentTarget)}>Export looks</button>
      </footer>
    </section>
  );
}
