// Visualizer Studio: a live preview of the draft look, the fine-tune dock, the
// library of saved and built-in looks with import and export, and the A/B
// comparison. The draft, its name and the library come from the workspace.
import { useRef, useState, type FormEvent } from "react";
import { publish } from "../../common/controller";
import type { Layout } from "../../common/layouts";
import { styleName, type Preset } from "../../common/presets";
import { DestinationTools } from "./DestinationTools";
import { FileDialog, type FileMode } from "./FileDialog";
import { FineTune } from "./FineTune";
import { LibraryPanel } from "./LibraryPanel";
import {
  TEXT, pickPreset, removePreset, removed, resetTarget, restorePreset, restored, saveDraft, saved, updatesSelected,
  type Card, type Collection,
} from "./operations";
import { PreviewPanel } from "./PreviewPanel";
import { useComparison } from "./comparison";
import "../settings/settings.css";
import "./studio.css";

export interface VisualizerStudioProps {
  preset: Preset;
  setPreset(next: Preset | ((current: Preset) => Preset)): void;
  custom: readonly Preset[];
  persist(list: readonly Preset[]): boolean;
  name: string;
  setName(name: string): void;
  selected: string | null;
  setSelected(name: string | null): void;
  status: string;
  paused: boolean;
  onPause(paused: boolean): void;
  suspended: boolean;
  /** Reads the controller's original library; absent in a preview. */
  readOriginal?: () => Promise<unknown>;
  /** The current player layout and the saved ones, with the themes whose rooms may be shown. */
  profile: Layout;
  layouts: readonly Layout[];
  environments: readonly string[];
  /** Previews a layout full screen. */
  open(layout: Layout): void;
  /** Hands a layout to Player Studio; false when it could not. Absent while Player Studio is off. */
  edit?: (layout: Layout) => boolean;
}

interface Message { text: string; nameError?: boolean }
interface Undo { preset: Preset; index: number }

export function VisualizerStudio(props: VisualizerStudioProps) {
  const { preset, setPreset, custom, persist, name, setName, selected, setSelected, status, paused, onPause, suspended } = props;
  const [message, setMessage] = useState<Message>({ text: "" });
  const [collection, setCollection] = useState<Collection>("all");
  const [search, setSearch] = useState("");
  const [undo, setUndo] = useState<Undo | null>(null);
  const [file, setFile] = useState<{ mode: FileMode; opener: HTMLElement } | null>(null);
  const nameField = useRef<HTMLInputElement>(null);
  const focusAfterRemoval = useRef<number | null>(null);
  const comparison = useComparison(preset, !suspended);
  const comparing = comparison.comparing;
  const shown = comparison.preview;
  const state = { draft: preset, name, selected, custom };
  const say = (text: string, nameError = false) => setMessage({ text, nameError });

  const onSave = (e: FormEvent) => {
    e.preventDefault();
    const outcome = saveDraft(state);
    if (!outcome.ok) {
      say(outcome.error, outcome.nameError);
      if (outcome.nameError) nameField.current?.focus();
      return;
    }
    if (!persist(outcome.library)) {
      say(TEXT.saveFailed);
      return;
    }
    setPreset(outcome.saved);
    setSelected(outcome.saved.name);
    setName(outcome.saved.name);
    setCollection("saved");
    setSearch("");
    say(saved(outcome.saved.name));
    publish({ key: "preset", title: "Visualizer preset saved", detail: outcome.saved.name, category: "system", kind: "success" });
  };

  const onPick = (card: Card) => {
    const picked = pickPreset(preset, card);
    setPreset(picked.draft);
    setName(picked.name);
    setSelected(picked.selected);
    say(picked.message);
  };

  const onDelete = (index: number) => {
    const removal = removePreset(state, index);
    if (!removal || !persist(removal.library)) {
      if (removal) say(TEXT.saveFailed);
      return;
    }
    if (removal.draft !== preset) setPreset(removal.draft);
    setName(removal.name);
    setSelected(removal.selected);
    setUndo({ preset: removal.removed, index: removal.index });
    focusAfterRemoval.current = index;
    say(removed(removal.removed.name));
  };

  const onUndo = () => {
    if (!undo) return;
    const next = restorePreset(custom, undo.preset, undo.index);
    if (!next) {
      say(TEXT.restoreBlocked);
      return;
    }
    if (!persist(next)) {
      say(TEXT.saveFailed);
      return;
    }
    setUndo(null);
    say(restored(undo.preset.name));
  };

  const onReset = () => {
    setPreset(resetTarget(preset, custom, selected));
    say(TEXT.reset);
  };

  const onImported = (count: number) => {
    const opener = file?.opener;
    setFile(null);
    publish({
      key: "presets", title: "Visualizer looks imported", detail: `${count} preset${count === 1 ? "" : "s"} added.`,
      category: "system", kind: "success",
    });
    say(`Imported ${count} ${count === 1 ? "look." : "looks."}`);
    setCollection("saved");
    setSearch("");
    if (opener?.isConnected && !opener.closest("[inert]")) opener.focus();
  };

  const closeFile = () => {
    const opener = file?.opener;
    setFile(null);
    if (opener?.isConnected && !opener.closest("[inert]")) opener.focus();
  };

  const update = (patch: Partial<Preset>) => setPreset((current) => ({ ...current, ...patch }));
  const updating = updatesSelected(state);
  return (
    <div className="studio" data-comparing={comparing || undefined}>
      <form className="studio-save" aria-label="Save visualizer" onSubmit={onSave} inert={comparing || undefined}>
        <span className="studio-dot" style={{ background: shown.color }} aria-hidden="true" />
        <div className="studio-shown">
          <strong>{shown.name}</strong>
          <small>{styleName(shown.style)}</small>
        </div>
        <input ref={nameField} className="studio-name" aria-label="Preset name" placeholder="Preset name" maxLength={48}
          value={name} aria-invalid={message.nameError || undefined} aria-describedby="studio-message"
          onChange={(e) => {
            setName(e.currentTarget.value);
            if (message.nameError) say("");
          }} />
        <button type="submit" className="studio-primary">{updating ? "Update preset" : "Save preset"}</button>
        <p id="studio-message" className="studio-message" role="status" data-name-error={message.nameError || undefined}>{message.nameError ? message.text : ""}</p>
      </form>
      <div className="studio-grid">
        <PreviewPanel shown={shown} draft={preset} comparison={comparison} paused={paused} onPause={onPause}
          suspended={suspended} status={status} tools={(
            <DestinationTools preset={preset} profile={props.profile} layouts={props.layouts} enabled={props.environments}
              open={props.open} edit={props.edit} say={(text) => say(text)} />
          )} />
        <div className="studio-dock" inert={comparing || undefined}>
          <FineTune preset={preset} update={update} onReset={onReset} />
        </div>
        <div className="studio-library-slot" inert={comparing || undefined}>
          <LibraryPanel custom={custom} draft={preset} selected={selected} collection={collection} search={search}
            setCollection={setCollection} setSearch={setSearch} onPick={onPick} onDelete={onDelete}
            message={message.nameError ? "" : message.text}
            undo={undo ? { name: undo.preset.name, run: onUndo } : null}
            onFile={(mode, opener) => setFile({ mode, opener })} focusAfterRemoval={focusAfterRemoval} />
        </div>
      </div>
      {file && (
        <FileDialog mode={file.mode} exported={custom.length > 0 ? custom : [preset]} custom={custom} persist={persist}
          onImported={onImported} onClose={closeFile} readOriginal={props.readOriginal} />
      )}
    </div>
  );
}
