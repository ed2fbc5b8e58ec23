// Import and export of player layouts as versioned JSON.
import { useEffect, useRef, useState } from "react";
import { LAYOUT_FILE_MAX } from "../../common/layouts";
import { dialogKeys, downloadJson } from "../../common/media/dialog";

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

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      onStatus("Copied layout JSON.");
    } catch {
      onStatus("Select and copy the JSON text above.");
      area.current?.select();
    }
  };
  const title = mode === "import" ? "Import player layouts" : "Export player layout";
  return (
    <div className="ps-dialog-backdrop">
      <div ref={root} className="ps-dialog" role="dialog" aria-modal="true" aria-label={title} onKeyDown={(e) => dialogKeys(e, onClose)}>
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
              <button type="button" className="ps-primary" onClick={() => downloadJson(text, fileName)}>Download JSON</button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
