// "Edit in Player Studio" from the full-screen player: the layout becomes the
// draft and the studio opens, or an alert says the draft stayed as it was.
import { useCallback, useRef, useState } from "react";
import { DRAFT_SWITCH_FAILED, layoutStore, type Layout } from "../../common/layouts";

export function useEditInStudio(openStudio: () => void) {
  const [failed, setFailed] = useState(false);
  const focus = useRef<HTMLElement | null>(null);
  const edit = useCallback((layout: Layout) => {
    if (layoutStore().editFrom(layout)) {
      setFailed(false);
      openStudio();
      return;
    }
    focus.current = document.activeElement as HTMLElement | null;
    setFailed(true);
  }, [openStudio]);
  const dismiss = useCallback(() => {
    setFailed(false);
    if (focus.current?.isConnected) focus.current.focus();
  }, []);
  return { edit, failed, dismiss };
}

export function DraftAlert({ shown, onDismiss }: { shown: boolean; onDismiss(): void }) {
  if (!shown) return null;
  return (
    <div className="draft-alert" role="alert">
      <span>{DRAFT_SWITCH_FAILED}</span>
      <button type="button" onClick={onDismiss}>Dismiss</button>
    </div>
  );
}
