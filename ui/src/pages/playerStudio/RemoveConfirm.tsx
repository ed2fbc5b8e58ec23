// "Remove saved layout": asks before the library entry goes. Cancel takes the
// focus; Escape cancels; on closing, focus goes back to the button that asked.
import { useEffect, useRef, type KeyboardEvent } from "react";

export function RemoveConfirm({ name, onCancel, onRemove }: { name: string; onCancel(): void; onRemove(): void }) {
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const opener = document.activeElement as HTMLElement | null;
    cancel.current?.focus();
    return () => {
      // Removing takes the opener away with the saved layout; then there is nothing to go back to.
      if (opener?.isConnected && !opener.closest("[inert]")) opener.focus();
    };
  }, []);
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== "Escape") return;
    e.preventDefault();
    e.stopPropagation();
    onCancel();
  };
  return (
    <div className="ps-confirm" role="alertdialog" aria-label="Remove saved layout" onKeyDown={onKeyDown}>
      <p>Remove {name} from your library? Keep the current draft.</p>
      <div className="ps-buttons">
        <button ref={cancel} type="button" onClick={onCancel}>Cancel</button>
        <button type="button" className="ps-danger" onClick={onRemove}>Remove layout</button>
      </div>
    </div>
  );
}
