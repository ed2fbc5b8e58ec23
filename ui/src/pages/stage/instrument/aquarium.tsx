// The aero instrument's aquarium editor: add, identify and remove fish, or
// restore the default school; every change goes to the lagoon's roster.
import { useEffect, useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import {
  DEFAULT_ROSTER, KINDS, ROSTER_LIMIT, readRoster, saveRoster, type FishKind, type RosterRow,
} from "../../../common/lagoon/roster";

export const SESSION_FISH = "Fish saved for this session only.";
const KIND_ORDER: readonly FishKind[] = ["copper", "swallow", "veil"];

export interface AquariumProps {
  /** A fresh id for a new fish (a random UUID by default). */
  newId?: () => string;
}

export function Aquarium({ newId = () => crypto.randomUUID() }: AquariumProps) {
  const [open, setOpen] = useState(false);
  const [rows, setRows] = useState<RosterRow[]>(readRoster);
  const [chosen, setChosen] = useState<string>("");
  const [alert, setAlert] = useState("");
  const toggle = useRef<HTMLButtonElement>(null);
  const stock = useRef<HTMLElement>(null);
  // Opening hands focus to the first control that works (the select once the tank is full).
  useEffect(() => {
    if (open) stock.current?.querySelector<HTMLElement>("button:not(:disabled), select")?.focus();
  }, [open]);

  const commit = (next: RosterRow[], identify: string | null) => {
    setRows(next);
    setChosen(identify ?? "");
    setAlert(saveRoster(next, identify) ? "" : SESSION_FISH);
  };
  const close = (refocus: boolean) => {
    setOpen(false);
    saveRoster(rows, null, false);
    if (refocus) toggle.current?.focus();
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key !== "Escape") return;
    e.preventDefault();
    e.stopPropagation();
    close(true);
  };
  const onBlur = (e: FocusEvent<HTMLElement>) => {
    if (e.relatedTarget instanceof Node && e.currentTarget.contains(e.relatedTarget)) return;
    if (e.relatedTarget === toggle.current) return;
    close(false);
  };
  const full = rows.length >= ROSTER_LIMIT;
  return (
    <div className="aquarium">
      <button ref={toggle} type="button" aria-expanded={open} onClick={() => (open ? close(false) : setOpen(true))}>Fish</button>
      {open ? (
        <section ref={stock} className="aquarium-stock" aria-label="Aquarium stock" onKeyDown={onKeyDown} onBlur={onBlur}>
          <p aria-live="polite">{`Aquarium · ${rows.length} / ${ROSTER_LIMIT}`}</p>
          <div className="aquarium-add">
            {KIND_ORDER.map((kind) => (
              <button key={kind} type="button" disabled={full} onClick={() => {
                const id = newId();
                commit([...rows, { id, kind }], id);
              }}>
                <img src={KINDS[kind].picture} alt="" width={50} height={25} />
                {`+ ${KINDS[kind].name}`}
              </button>
            ))}
          </div>
          <select aria-label="Identify fish" value={chosen} onChange={(e) => {
            const id = e.currentTarget.value;
            setChosen(id);
            saveRoster(rows, id || null, false);
          }}>
            <option value="">Choose a fish</option>
            {rows.map((row, i) => <option key={row.id} value={row.id}>{`${i + 1} · ${KINDS[row.kind].name}`}</option>)}
          </select>
          <button type="button" disabled={!chosen} onClick={() => commit(rows.filter((r) => r.id !== chosen), null)}>Remove</button>
          <button type="button" onClick={() => commit(DEFAULT_ROSTER.map((r) => ({ ...r })), null)}>Restore defaults</button>
          {alert ? <p className="scope-alert" role="alert">{alert}</p> : null}
        </section>
      ) : null}
    </div>
  );
}
