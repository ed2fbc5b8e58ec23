// The visualizer file dialog: export the library as an exchange file, or
// import one (pasted, or the controller's original library when live).
import { useEffect, useRef, useState } from "react";
import { X } from "lucide-react";
import { dialogKeys, downloadJson } from "../../common/media/dialog";
import { PRESET_FILE_MAX, exportPresets, importPresets, type Preset } from "../../common/presets";

export const SYNTAX_HINT = "Check the JSON and paste the complete export.";
export const IMPORT_SAVE_FAILED = "Could not save these presets. Your library is unchanged.";
export const EXPORT_FILE_NAME = "spotify-visualizer-presets.json";

export type FileMode = "import" | "export";

export interface FileDialogProps {
  mode: FileMode;
  /** The looks to export: the saved ones, or the draft alone when nothing is saved. */
  exported: readonly Preset[];
  custom: readonly Preset[];
  /** Stores the merged library; answers success. */
  persist(list: readonly Preset[]): boolean;
  onImported(count: number): void;
  onClose(): void;
  /** Reads the controller's original library (live only). */
  readOriginal?: () => Promise<unknown>;
}

const FOCUSABLE = "button:not(:disabled), textarea, a[href], input:not(:disabled), [tabindex]:not([tabindex='-1'])";

export function FileDialog({ mode, exported, custom, persist, onImported, onClose, readOriginal }: FileDialogProps) {
  const root = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLTextAreaElement>(null);
  const [text, setText] = useState("");
  const [status, setStatus] = useState("");
  const [invalid, setInvalid] = useState(false);
  const [reading, setReading] = useState(false);
  const read = useRef(0);
  const exportText = mode === "export" ? exportPresets(exported) : "";

  useEffect(() => {
    (area.current ?? root.current?.querySelector<HTMLElement>(FOCUSABLE))?.focus();
    return () => void (read.current += 1);
  }, []);

  const cancelRead = () => {
    read.current += 1;
    setReading(false);
  };

  const importText = (source: string) => {
    cancelRead();
    const result = importPresets(source, custom);
    if (!result.ok) {
      setInvalid(Boolean(result.syntax));
      setStatus(result.syntax ? SYNTAX_HINT : result.error);
      if (result.syntax) area.current?.focus();
      return;
    }
    if (!persist(result.value)) {
      setStatus(IMPORT_SAVE_FAILED);
      return;
    }
    onImported(result.value.length - custom.length);
  };

  const original = async () => {
    if (!readOriginal || reading) return;
    const mine = ++read.current;
    setReading(true);
    setStatus("Reading your original library…");
    try {
      const answer = await readOriginal();
      if (mine !== read.current) return;
      setReading(false);
      importText(JSON.stringify(answer ?? null));
    } catch (error) {
      if (mine !== read.current) return;
      setReading(false);
      setStatus(typeof error === "string" ? error : error instanceof Error ? error.message : "Could not read the original library.");
    }
  };

  const title = mode === "export" ? "Export visualizer looks" : "Import visualizer looks";
  return (
    <div className="studio-dialog-backdrop">
      <div ref={root} className="studio-dialog" role="dialog" aria-modal="true" aria-labelledby="studio-file-title"
        aria-describedby="studio-file-text" onKeyDown={(e) => dialogKeys(e, onClose)}>
        <header>
          <h2 id="studio-file-title">{title}</h2>
          <button type="button" className="studio-icon-button" aria-label="Close visualizer file dialog" onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </header>
        {mode === "export" ? (
          <>
            <p id="studio-file-text">Copy the JSON or download a file. Your original settings stay unchanged.</p>
            <textarea ref={area} readOnly value={exportText} aria-label="Visualizer preset JSON" spellCheck={false} />
            <footer>
              <button type="button" onClick={onClose}>Cancel</button>
              <button type="button" className="studio-primary" onClick={() => downloadJson(exportText, EXPORT_FILE_NAME)}>Download JSON</button>
            </footer>
          </>
        ) : (
          <>
            <p id="studio-file-text">Paste a Plinkard or earlier export. Matching names get separate copies.</p>
            <textarea ref={area} value={text} aria-label="Visualizer preset JSON" spellCheck={false}
              aria-invalid={invalid || undefined} aria-describedby="studio-file-status"
              onChange={(e) => {
                if (reading) cancelRead();
                setInvalid(false);
                setText(e.currentTarget.value.slice(0, PRESET_FILE_MAX + 1));
              }} />
            <footer>
              <button type="button" onClick={onClose}>Cancel</button>
              {readOriginal && (
                <button type="button" disabled={reading} onClick={() => void original()}>
                  {reading ? "Reading…" : "Import original library"}
                </button>
              )}
              <button type="button" className="studio-primary" onClick={() => importText(text)}>Import presets</button>
            </footer>
          </>
        )}
        <p id="studio-file-status" className="studio-dialog-status" role="status">{status}</p>
      </div>
    </div>
  );
}
