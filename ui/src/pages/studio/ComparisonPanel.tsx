// The A/B panel: show the pinned reference or the draft, pin, replace or
// clear the reference (the last two after a confirmation).
import { useEffect, useRef, useState } from "react";
import { Lock } from "lucide-react";
import type { Comparison } from "./comparison";

type Confirm = "replace" | "remove" | null;

export function ComparisonPanel({ comparison, referenceName, disabled = false }: {
  comparison: Comparison<unknown>; referenceName?: string; disabled?: boolean;
}) {
  const { pinned, comparing } = comparison;
  const [confirm, setConfirm] = useState<Confirm>(null);
  const draftButton = useRef<HTMLButtonElement>(null);
  const firstConfirm = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (confirm) firstConfirm.current?.focus();
  }, [confirm]);
  const close = () => {
    setConfirm(null);
    draftButton.current?.focus();
  };
  const status = !pinned ? "Pin the draft to compare changes."
    : comparing ? "Read only · select B to edit" : "Editing B · select A to compare";
  return (
    <div className="studio-compare" role="group" aria-label="Compare previews" inert={disabled || undefined}
      onKeyDown={(e) => {
        if (e.key === "Escape" && confirm) {
          e.preventDefault();
          e.stopPropagation();
          close();
        }
      }}>
      <div className="studio-compare-sides">
        <button type="button" className="studio-side" disabled={!pinned} aria-pressed={comparing}
          aria-description={pinned ? "Show locked reference" : "Pin a copy of B first"} onClick={() => comparison.select("A")}>
          <b>A</b> Reference {pinned && <Lock size={12} aria-label="Locked" />}
        </button>
        <button ref={draftButton} type="button" className="studio-side" aria-pressed={!comparing} onClick={() => comparison.select("B")}>
          <b>B</b> Draft
        </button>
      </div>
      <p className="studio-compare-status">{status}{pinned && referenceName ? ` · ${referenceName}` : ""}</p>
      {confirm ? (
        <div className="studio-compare-actions" role="group" aria-label={confirm === "replace" ? "Replace A with B?" : "Remove A?"}>
          <span>{confirm === "replace" ? "Replace A with B?" : "Remove A?"}</span>
          <button ref={firstConfirm} type="button" onClick={close}>Cancel</button>
          <button type="button" className="studio-primary" onClick={() => {
            if (confirm === "replace") comparison.pin();
            else comparison.clear();
            close();
          }}>{confirm === "replace" ? "Replace A" : "Remove A"}</button>
        </div>
      ) : !comparing && (
        <div className="studio-compare-actions">
          {pinned
            ? <button type="button" onClick={() => setConfirm("replace")}>Update A</button>
            : <button type="button" onClick={comparison.pin}>Pin B as A</button>}
          {pinned && <button type="button" onClick={() => setConfirm("remove")}>Clear reference A</button>}
        </div>
      )}
    </div>
  );
}
