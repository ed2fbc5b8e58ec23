// "Browse layouts": a popover that lists the layouts the player can show and
// sets the destination without touching the workspace.
import { LayoutGrid, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { safeArtwork } from "../../common/controller/checks";
import { MASCOT_PICTURE as mibbin } from "../../common/media/pictures";
import { EMPTY_ARTWORK, inDocumentOrder, onArtworkError } from "./parts";
import {
  entryDestination, filterEntries, pickerEntries, sameName, type Destination, type Layout, type PickerCategory,
} from "../../common/layouts";

export const PICKER_EMPTY = "No layouts here yet. Try another search or save one in Player Studio.";

const CATEGORIES: { id: PickerCategory; label: string; environments?: boolean }[] = [
  { id: "all", label: "All" },
  { id: "themes", label: "Themes", environments: true },
  { id: "rooms", label: "Rooms" },
  { id: "layouts", label: "Layouts" },
  { id: "saved", label: "Saved" },
];

export interface LayoutPickerProps {
  current: Layout;
  library: readonly Layout[];
  /** The themes whose rooms may be shown. */
  enabled: readonly string[];
  artwork: string;
  environments: boolean;
  choose(destination: Destination): void;
  onOpenChange?(open: boolean): void;
}

export function LayoutPicker({ current, library, enabled, artwork, environments, choose, onOpenChange }: LayoutPickerProps) {
  const [open, setOpenState] = useState(false);
  const [category, setCategory] = useState<PickerCategory>("all");
  const [search, setSearch] = useState("");
  const trigger = useRef<HTMLButtonElement>(null);
  const pop = useRef<HTMLDivElement>(null);
  const searchBox = useRef<HTMLInputElement>(null);
  const entries = useMemo(() => filterEntries(pickerEntries(library, enabled), category, search), [library, enabled, category, search]);

  const setOpen = (next: boolean, refocus = false) => {
    setOpenState(next);
    onOpenChange?.(next);
    if (!next && refocus) trigger.current?.focus();
  };

  useEffect(() => {
    if (!open) return;
    searchBox.current?.focus();
    const outside = (e: PointerEvent) => {
      const target = e.target as Node | null;
      if (target && (pop.current?.contains(target) || trigger.current?.contains(target))) return;
      setOpenState(false);
      onOpenChange?.(false);
    };
    document.addEventListener("pointerdown", outside, true);
    return () => document.removeEventListener("pointerdown", outside, true);
  }, [open, onOpenChange]);

  const items = () => [...(pop.current?.querySelectorAll<HTMLButtonElement>("[data-layout-entry]") ?? [])];
  const focusables = () => inDocumentOrder([...(pop.current?.querySelectorAll<HTMLElement>("button, input") ?? [])])
    .filter((el) => !(el as HTMLButtonElement).disabled);

  const onKeyDown = (e: ReactKeyboardEvent<HTMLDivElement>) => {
    const active = document.activeElement as HTMLElement | null;
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      setOpen(false, true);
      return;
    }
    if (e.key === "Tab") {
      const list = focusables();
      if (list.length === 0) return;
      const i = list.indexOf(active as HTMLElement);
      const next = e.shiftKey ? (i <= 0 ? list.length - 1 : i - 1) : (i === list.length - 1 ? 0 : i + 1);
      e.preventDefault();
      e.stopPropagation();
      list[next].focus();
      return;
    }
    const list = items();
    if (active === searchBox.current) {
      if (e.key === "ArrowDown" && list.length > 0) {
        e.preventDefault();
        list[0].focus();
      }
      return;
    }
    const at = list.indexOf(active as HTMLButtonElement);
    if (at < 0) return;
    const to = e.key === "ArrowDown" || e.key === "ArrowRight" ? Math.min(list.length - 1, at + 1)
      : e.key === "ArrowUp" || e.key === "ArrowLeft" ? Math.max(0, at - 1)
        : e.key === "Home" ? 0 : e.key === "End" ? list.length - 1 : -1;
    if (to < 0) return;
    e.preventDefault();
    list[to].focus();
  };

  const same = (l: Layout) => sameName(l.name, current.name);
  return (
    <div className="layout-picker">
      <button ref={trigger} type="button" className="fs-tool" aria-haspopup="dialog" aria-expanded={open}
        aria-label={`Player layouts: ${current.name}`} title="Browse layouts" onClick={() => setOpen(!open)}>
        <LayoutGrid size={16} aria-hidden="true" />
        <span>Browse layouts</span>
      </button>
      {open ? (
        <div ref={pop} className="layout-popover" role="dialog" aria-label="Choose player layout" onKeyDown={onKeyDown}>
          <header>
            <div>
              <h2>Listening layouts</h2>
              <p>Choose a composition without changing your workspace.</p>
            </div>
            <button type="button" className="fs-tool icon-only" aria-label="Close layout picker" onClick={() => setOpen(false, true)}>
              <X size={16} aria-hidden="true" />
            </button>
          </header>
          <input ref={searchBox} type="search" aria-label="Search fullscreen layouts" placeholder="Search layouts or visualizers"
            value={search} spellCheck={false} onChange={(e) => setSearch(e.currentTarget.value)} />
          <div className="layout-categories" role="group" aria-label="Layout categories">
            {CATEGORIES.filter((c) => !c.environments || environments).map((c) => (
              <button key={c.id} type="button" aria-pressed={category === c.id} onClick={() => setCategory(c.id)}>{c.label}</button>
            ))}
          </div>
          {entries.length === 0 ? <p className="layout-empty">{PICKER_EMPTY}</p> : (
            <ul className="layout-entries">
              {entries.map((entry) => {
                const mascot = entry.layout.design.visualizerPreset?.halo?.center === "bunny";
                return (
                  <li key={`${entry.category}:${entry.layout.name}`}>
                    <button type="button" data-layout-entry="" aria-pressed={same(entry.layout)}
                      onClick={() => {
                        choose(entryDestination(entry));
                        setOpen(false, true);
                      }}>
                      <img src={mascot ? mibbin : safeArtwork(artwork) || EMPTY_ARTWORK} alt="" onError={onArtworkError} />
                      <span><strong>{entry.layout.name}</strong><small>{entry.subtitle}</small></span>
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
          <footer>{entries.length} layouts · Your saved edits stay in Player Studio.</footer>
        </div>
      ) : null}
    </div>
  );
}
