// Import and export of player layouts as versioned JSON.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { LAYOUT_FILE_MAX } from "../../common/layouts";

export const DIALOG_TEXT_MAX = LAYOUT_FILE_MAX + 1;

export interface ExchangeDialogProps {
  mode: "import" | "export";
  text: string;
  fileName: string;
  status: string;
  onText(text: string): void;
  onImport(): void;
  onClose(): void;
  onStatus(status: string): void;
}

export function ExchangeDialog({ mode, text, fileName, status, onText, onImport, onClose, onStatus }: ExchangeDialogProps) {
  const root = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLTextAreaElement>(null);
  const [opener] = useState(() => document.activeElement as HTMLElement | null);
  useEffect(() => {
    area.current?.focus();
    return () => {
      if (opener?.isConnected) opener.focus();
    };
  }, [opener]);

  const onKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      onClose();
      return;
    }
    if (e.key !== "Tab") return;
    const list = [...(root.current?.querySelectorAll<HTMLElement>("textarea, button:not(:disabled)") ?? [])];
    if (list.length === 0) return;
    const at = list.indexOf(document.activeElement as HTMLElement);
    const next = e.shiftKey ? (at <= 0 ? list.length - 1 : at - 1) : (at === list.length - 1 ? 0 : at + 1);
    e.preventDefault();
    list[next].focus();
  };

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      onStatus("Copied layout JSON.");
    } catch {
      onStatus("Select and copy the JSON text above.");
      area.current?.select();
    }
  };
  const download = () => {
    const url = URL.createObjectURL(new Blob([text], { type: "application/json" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = fileName;
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  };

  const title = mode === "import" ? "Import player layouts" : "Export player layout";
  return (
    <div className="ps-dialog-backdrop">
      <div ref={root} className="ps-dialog" role="dialog" aria-modal="true" aria-label={title} onKeyDown={onKey}>
        <h2>{title}</h2>
        <p className="ps-note">Versioned JSON · appearance only · no controller settings</p>
        <textarea ref={area} aria-label="Layout JSON" value={text} readOnly={mode === "export"} spellCheck={false}
          placeholder="Paste a Plinkard player layout file…"
          onChange={(e) => onText(e.currentTarget.value.slice(0, DIALOG_TEXT_MAX))} />
        <p className="ps-status" role="status">{status}</p>
        <div className="ps-buttons">
          <button type="button" onClick={onClose}>Cancel</button>
          {mode === "import" ? (
            <button type="button" className="ps-primary" onClick={onImport}>Import layouts</button>
          ) : (
            <>
              <button type="button" onClick={() => void copy()}>Copy JSON</button>
              <button type="button" className="ps-primary" onClick={download}>Download JSON</button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
