// "Jump to…": the sidebar trigger, Ctrl+K, and the quick-navigation dialog.
import { ArrowRight, Search, X } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState } from "react";
import { createPortal, flushSync } from "react-dom";
import type { Choices } from "../../shell/choices";
import { entryAllowed, MAX_QUERY, navigationBlocked, search, typingTarget, type Destination } from "./quickNav";

export interface QuickNavProps {
  choices: Choices;
  /** Ctrl+K is not taken by a global binding. */
  shortcutFree: boolean;
  /** A hotkey capture is running. */
  capturing: boolean;
  choose(id: Destination): void;
}

export function QuickNav({ choices, shortcutFree, capturing, choose }: QuickNavProps) {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const free = useRef(shortcutFree);
  free.current = shortcutFree;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key.toLowerCase() !== "k" || !e.ctrlKey || e.altKey || e.shiftKey || e.metaKey) return;
      if (e.isComposing || e.defaultPrevented || e.repeat || !free.current) return;
      if (typingTarget(document.activeElement) || navigationBlocked()) return;
      e.preventDefault();
      setOpen(true);
    };
    const close = () => setOpen(false);
    window.addEventListener("keydown", onKey);
    window.addEventListener("request-quit", close);
    window.addEventListener("preview-intro", close);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("request-quit", close);
      window.removeEventListener("preview-intro", close);
    };
  }, []);

  const finish = (id: Destination | null) => {
    flushSync(() => setOpen(false));
    // The dialog took focus with it: give it back to the trigger before the page changes.
    const active = document.activeElement;
    if (!active || active === document.body) trigger.current?.focus({ preventScroll: true });
    if (id) choose(id);
  };

  return (
    <>
      <button ref={trigger} type="button" className="quick-nav-trigger" disabled={capturing}
        aria-keyshortcuts={shortcutFree ? "Control+K" : undefined}
        onClick={() => { if (!navigationBlocked()) setOpen(true); }}>
        <Search size={15} aria-hidden="true" />
        <span className="quick-nav-label">Jump to…</span>
        {shortcutFree && <kbd className="quick-nav-hint">Ctrl K</kbd>}
      </button>
      {open && createPortal(<JumpDialog choices={choices} onDone={finish} />, document.body)}
    </>
  );
}

function JumpDialog({ choices, onDone }: { choices: Choices; onDone(id: Destination | null): void }) {
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState<Destination | null>("home");
  const input = useRef<HTMLInputElement>(null);
  const listId = useId();
  const results = useMemo(() => search(query, choices), [query, choices]);
  const shown = selected !== null && results.some((r) => r.id === selected) ? selected : null;

  useEffect(() => input.current?.focus(), []);

  const change = (text: string) => {
    setQuery(text);
    setSelected(search(text, choices)[0]?.id ?? null);
  };
  const move = (step: 1 | -1) => {
    if (results.length === 0) return;
    const at = results.findIndex((r) => r.id === shown);
    const next = at < 0 ? (step > 0 ? 0 : results.length - 1) : (at + step + results.length) % results.length;
    setSelected(results[next].id);
  };
  const onKey = (e: React.KeyboardEvent) => {
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      e.preventDefault();
      move(e.key === "ArrowDown" ? 1 : -1);
    } else if (e.key === "Enter") {
      if (shown) {
        e.preventDefault();
        onDone(shown);
      }
    } else if (e.key === "Escape" || (e.key.toLowerCase() === "k" && e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey)) {
      e.preventDefault();
      e.stopPropagation();
      onDone(null);
    }
  };
  // A query that only names a page switched off says so instead of "No matching pages".
  const hidden = results.length === 0 ? search(query, { playerStudio: true, visualizerStudio: true })[0] : undefined;
  const off = hidden !== undefined && !entryAllowed(hidden.id, choices);

  return (
    <div className="jump-backdrop" onMouseDown={(e) => { if (e.target === e.currentTarget) onDone(null); }}>
      <div className="jump-dialog" role="dialog" aria-modal="true" aria-label="Quick navigation" onKeyDown={onKey}>
        <div className="jump-search">
          <Search size={16} aria-hidden="true" />
          <input ref={input} type="search" aria-label="Find a page or feature" placeholder="Find a page or feature"
            maxLength={MAX_QUERY} spellCheck={false} autoComplete="off" value={query}
            role="combobox" aria-expanded="true" aria-controls={listId}
            aria-activedescendant={shown ? `${listId}-${shown}` : undefined}
            onChange={(e) => change(e.currentTarget.value)} />
          <button type="button" className="jump-close" aria-label="Close quick navigation" onClick={() => onDone(null)}>
            <X size={15} aria-hidden="true" />
          </button>
        </div>
        <ul id={listId} className="jump-list" role="listbox" aria-label="Destinations">
          {results.map((r) => (
            <li key={r.id} id={`${listId}-${r.id}`} role="option" aria-selected={r.id === shown}
              onMouseDown={(e) => e.preventDefault()} onClick={() => onDone(r.id)} onMouseMove={() => setSelected(r.id)}>
              <span className="jump-title">{r.title}</span>
              <span className="jump-detail">{r.detail}</span>
              <ArrowRight size={14} aria-hidden="true" />
            </li>
          ))}
        </ul>
        {results.length === 0 ? (
          <div className="jump-empty">
            <p className="jump-empty-title">{off ? "This page is turned off" : "No matching pages"}</p>
            <p>{off ? "Manage optional features in Settings under Diagnostics." : "Try “volume”, “settings” or “hotkeys”."}</p>
            <button type="button" onClick={() => change("")}>Show all pages</button>
          </div>
        ) : (
          <p className="jump-help">
            {shown ? <><span>↑ ↓ Move</span><span>Enter to open</span><span>Esc to close</span></>
              : "Use ↑ or ↓ to choose an available page."}
          </p>
        )}
      </div>
    </div>
  );
}
