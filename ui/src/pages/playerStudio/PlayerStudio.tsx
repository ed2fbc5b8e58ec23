// Player Studio: design the full-screen player. A library of layouts and the
// layer stack, a live preview to arrange parts on, and the inspector.
import { Download, Gauge, PanelLeft, PanelRight, Redo2, Save, Undo2, Upload } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import {
  BUILT_IN_LAYOUTS, arrangementParts, effectivePreset, emptyHistory, exportLayouts, importLayouts, normalise, record, redo,
  sameLayout, undo, type Destination, type History, type Layout, type PlaybackPart, type Rect, type ScenePart,
} from "../../common/layouts";
import type { Preset } from "../../common/presets";
import { aspectOrientation, Canvas, type Aspect, type Sample, type Zoom } from "./Canvas";
import {
  arrangementOf, capturePositions, describeLayout, documentState, downloadName, duplicateName, exportForm, isEdited, nameFieldFor,
  partLabel, placePart, placePlaybackPart, primaryLabel, removeLayout, saveLayout, sourceOf, type Collection,
} from "./editor";
import { ExchangeDialog } from "./ExchangeDialog";
import { Inspector } from "./Inspector";
import { LibraryPanel } from "./LibraryPanel";
import { RemoveConfirm } from "./RemoveConfirm";
import type { ShownTrack } from "../player/Scene";
import { useComparison } from "../studio/comparison";
import { ComparisonPanel } from "../studio/ComparisonPanel";
import "../settings/settings.css";
import "../studio/studio.css";
import "./playerStudio.css";

export const LIBRARY_DRAWER_BELOW = 1090;
export const INSPECTOR_DRAWER_BELOW = 810;

export interface PlayerStudioProps {
  draft: Layout;
  /** Replaces the draft; answers the failure text. */
  onChange(next: Layout): string;
  /** Opens another layout as the draft, keeping the current one as the previous draft. */
  onOpen(layout: Layout): boolean;
  library: readonly Layout[];
  onCustomChange(next: readonly Layout[]): string;
  track: ShownTrack;
  state: ControllerState;
  store: ControllerStore;
  activePreset: Preset;
  savedLooks: readonly Preset[];
  visualizerStudio: boolean;
  environments: boolean;
  /** Why a layout cannot be shown here; empty when it can. */
  reason(layout: Layout): string;
  onExpanded(on: boolean): void;
  openPlayer(): void;
  storageMessage: string;
  suspended: boolean;
  destination?: { value: Destination; set(d: Destination): void; options: { value: string; label: string }[]; of(value: string): Destination | null; valueOf(d: Destination): string };
  previous: Layout | null;
  restorePrevious?: () => boolean;
}

const SAMPLES: Record<Exclude<Sample, "current" | "missing">, Pick<ShownTrack, "title" | "artist" | "album">> = {
  long: {
    title: "An Extraordinarily Long Song Title That Keeps Going Past Every Reasonable Line Length (Extended Live Session Version)",
    artist: "The Orchestra of Very Long Names and Their Friends from Across the Valley",
    album: "Collected Recordings, Outtakes and Rarities From the Late Night Sessions, Volume Seventeen",
  },
  multilingual: { title: "夜の散歩 · رحلة الليل · Ночная прогулка", artist: "Zoë Åkesson & 坂本 · Ярослава", album: "Café Éternité · 東京 · القاهرة" },
};

function useWidth(ref: React.RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(1400);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setWidth(el.getBoundingClientRect().width || 1400);
    measure();
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

const typing = (el: Element | null) => !!el && (el.matches("input, textarea, select, [contenteditable=''], [contenteditable='true']"));

export function PlayerStudio(props: PlayerStudioProps) {
  const { draft, onChange, onOpen, library, onCustomChange, activePreset, environments, reason, onExpanded, openPlayer,
    storageMessage, suspended, previous, restorePrevious } = props;
  const [nameField, setNameField] = useState(() => nameFieldFor(draft));
  const [status, setStatus] = useState("");
  const [search, setSearch] = useState("");
  const [collection, setCollection] = useState<Collection>("all");
  const [selectedRaw, setSelected] = useState("composition");
  const [aspect, setAspect] = useState<Aspect>("16:9");
  const [zoom, setZoom] = useState<Zoom>("fit");
  const [selectedPlayback, setSelectedPlayback] = useState("timeline");
  const [guides, setGuides] = useState(false);
  const [frozen, setFrozen] = useState(false);
  const [sample, setSample] = useState<Sample>("current");
  const [panels, setPanels] = useState({ library: true, inspector: true });
  const [drawer, setDrawer] = useState<"" | "library" | "inspector">("");
  const [expanded, setExpanded] = useState(false);
  const [dialog, setDialog] = useState<"" | "import" | "export">("");
  const [dialogText, setDialogText] = useState("");
  const [dialogStatus, setDialogStatus] = useState("");
  const [confirmRemove, setConfirmRemove] = useState(false);
  const history = useRef<History<Layout>>(emptyHistory());
  const comparison = useComparison<Layout>(draft);
  const comparing = comparison.comparing;
  const [, bump] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const expandButton = useRef<HTMLButtonElement>(null);
  const inspectorHeading = useRef<HTMLHeadingElement>(null);
  const drawerOpener = useRef<HTMLElement | null>(null);
  const libraryClose = useRef<HTMLButtonElement>(null);
  const width = useWidth(root);
  const libraryDrawer = width < LIBRARY_DRAWER_BELOW && !expanded;
  const inspectorDrawer = width < INSPECTOR_DRAWER_BELOW && !expanded;
  const orientation = aspectOrientation(aspect);
  const parts = arrangementParts(arrangementOf(draft).id) ?? [];
  const selected = parts.includes(selectedRaw) ? selectedRaw : "composition";
  const shownLayout = comparison.preview;
  const blockedReason = reason(shownLayout);
  const preset = effectivePreset(shownLayout, activePreset);
  const allowed = useCallback((l: Layout) => reason(l) === "", [reason]);

  const shownTrack: ShownTrack = useMemo(() => {
    if (sample === "current") return props.track;
    if (sample === "missing") return { ...props.track, artwork: "/artwork/empty.svg" };
    return { ...props.track, ...SAMPLES[sample] };
  }, [sample, props.track]);

  /** Every change: recorded in the history, then the normalised draft replaces the current one. */
  const apply = useCallback((next: Layout, key = "") => {
    if (comparing) return;
    let n: Layout;
    try {
      n = normalise(next);
    } catch (e) {
      setStatus(e instanceof Error ? e.message : "Could not apply this composition.");
      return;
    }
    const error = onChange(n);
    if (error) {
      setStatus(error);
      return;
    }
    history.current = record(history.current, draft, n, sameLayout, key);
    bump((x) => x + 1);
  }, [draft, onChange, comparing]);

  const open = useCallback((layout: Layout) => {
    setStatus("");
    setConfirmRemove(false);
    const before = draft;
    if (!onOpen(layout)) return;
    history.current = record(history.current, before, normalise(layout), sameLayout);
    bump((x) => x + 1);
    setNameField(nameFieldFor(layout));
    setSelected("composition");
    setDrawer("");
  }, [draft, onOpen]);

  const step = (back: boolean) => {
    const result = back ? undo(history.current, draft) : redo(history.current, draft);
    if (!result) return;
    if (onChange(result.state)) return;
    history.current = result.history;
    setStatus("");
    setNameField(nameFieldFor(result.state));
    bump((x) => x + 1);
  };

  const save = (name = nameField) => {
    const result = saveLayout(draft, name, library, activePreset);
    if (!result.ok) {
      setStatus(result.error);
      return;
    }
    const error = onCustomChange(result.library);
    if (error) {
      setStatus(error);
      return;
    }
    const saved = result.library[result.library.length - 1];
    onChange(saved);
    setNameField(result.name);
    setConfirmRemove(false);
    setStatus(`Saved ${result.name}.`);
  };
  const duplicate = () => save(duplicateName(nameField.trim() || draft.name, library));
  const remove = () => {
    const name = draft.name;
    const error = onCustomChange(removeLayout(library, name));
    setConfirmRemove(false);
    if (error) {
      setStatus(error);
      return;
    }
    history.current = emptyHistory();
    setStatus(`Removed ${name} from the library. Your current draft is retained.`);
  };

  const source = sourceOf(draft, library);
  const edited = isEdited(draft, library);
  const restoreSource = () => {
    if (source && edited) open(source);
  };

  const capture = () => {
    if (comparing) {
      setStatus("Show draft B to capture its layer positions.");
      return;
    }
    const scene = root.current?.querySelector<HTMLElement>(".ps-scene .player-scene");
    if (!scene) return;
    const box = scene.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return;
    const measured: Partial<Record<ScenePart, Rect>> = {};
    for (const el of scene.querySelectorAll<HTMLElement>("[data-player-region]")) {
      const part = (el.dataset.playerRegion === "credits" ? "type" : el.dataset.playerRegion) as ScenePart;
      const r = el.getBoundingClientRect();
      measured[part] = { x: ((r.left - box.left) / box.width) * 100, y: ((r.top - box.top) / box.height) * 100,
        width: (r.width / box.width) * 100, height: (r.height / box.height) * 100 };
    }
    apply(capturePositions(draft, measured, orientation));
    setStatus("Free positioning enabled. Select a layer to move or resize it.");
  };

  /** Selecting a layer brings up its properties; from the layer stack the inspector also takes focus. */
  const select = (part: string, focusInspector = false) => {
    setSelected(part);
    if (inspectorDrawer) {
      drawerOpener.current = document.activeElement as HTMLElement | null;
      setDrawer("inspector");
    } else if (!panels.inspector) setPanels((p) => ({ ...p, inspector: true }));
    else if (focusInspector) requestAnimationFrame(() => inspectorHeading.current?.focus());
  };

  const editing = suspended || dialog !== "" || comparing ? null : {
    selected,
    select,
    place: (part: string, rect: Rect, o: typeof orientation, fields: string[]) =>
      apply(placePart(draft, part, rect, o), `position-${o}-${part}-${fields.join("-")}`),
    label: (part: string) => partLabel(draft, part),
    locked: (part: string) => arrangementOf(draft).layers[part]?.locked === true,
    playback: {
      selected: selectedPlayback,
      select: setSelectedPlayback,
      place: (part: PlaybackPart, rect: Rect, o: typeof orientation, field: string) =>
        apply(placePlaybackPart(draft, part, rect, o), `playback-${o}-${part}-${field}`),
    },
  };

  const openDialog = (mode: "import" | "export") => {
    setDialogStatus("");
    if (mode === "export") {
      const out = exportLayouts([exportForm(draft, activePreset)]);
      setDialogText(out.ok ? out.value : "");
      setDialogStatus(out.ok ? "" : out.error);
    } else setDialogText("");
    setDialog(mode);
  };
  const doImport = () => {
    const result = importLayouts(dialogText, library);
    if (!result.ok) {
      setDialogStatus(result.error);
      return;
    }
    const error = onCustomChange(result.value.library);
    if (error) {
      setDialogStatus(error);
      return;
    }
    const n = result.value.added.length;
    setDialog("");
    open(result.value.added[n - 1]);
    setStatus(`Imported ${n} layout${n === 1 ? "" : "s"}.`);
  };

  // Keyboard: undo, redo and save, unless something else owns the keys.
  const keys = useRef({ step, save, suspended, dialog, comparing });
  keys.current = { step, save, suspended, dialog, comparing };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.defaultPrevented || e.altKey) return;
      const k = keys.current;
      if (k.suspended || k.dialog || k.comparing || document.querySelector("[data-fullscreen-player], dialog[open], .farewell")) return;
      if (typing(document.activeElement) || (e.target instanceof Element && typing(e.target))) return;
      const key = e.key;
      if (key === "z" && !e.shiftKey) k.step(true);
      else if ((key === "Z" || key === "z") && e.shiftKey) k.step(false);
      else if (key === "y") k.step(false);
      else if (key === "s") k.save();
      else return;
      e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // Expanded mode: a modal dialog over the whole window.
  const expandedHook = useRef(onExpanded);
  expandedHook.current = onExpanded;
  useEffect(() => {
    if (!expanded) return;
    expandedHook.current(true);
    const body = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    expandButton.current?.focus();
    return () => {
      document.body.style.overflow = body;
      expandedHook.current(false);
    };
  }, [expanded]);

  // A drawer that opens takes focus: the library's close button or the inspector's heading.
  useEffect(() => {
    if (!drawer || dialog || suspended) return;
    if (drawer === "library") libraryClose.current?.focus();
    else inspectorHeading.current?.focus();
  }, [drawer, dialog, suspended]);

  const closeDrawer = () => {
    setDrawer("");
    drawerOpener.current?.focus();
  };
  const onRootKey = (e: React.KeyboardEvent<HTMLDivElement>) => {
    if (e.key === "Escape" && !e.defaultPrevented && !dialog) {
      if (drawer) {
        e.preventDefault();
        closeDrawer();
      } else if (expanded) {
        e.preventDefault();
        setExpanded(false);
        requestAnimationFrame(() => expandButton.current?.focus());
      }
    }
    if (e.key === "Tab" && expanded && root.current) {
      const list = [...root.current.querySelectorAll<HTMLElement>("button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea")]
        .filter((el) => !el.closest("[inert]") && el.getClientRects().length > 0);
      if (list.length === 0) return;
      const at = list.indexOf(document.activeElement as HTMLElement);
      if (!e.shiftKey && at === list.length - 1) {
        e.preventDefault();
        list[0].focus();
      } else if (e.shiftKey && at === 0) {
        e.preventDefault();
        list[list.length - 1].focus();
      }
    }
  };

  const state = documentState(draft, library, storageMessage);
  const savedHere = library.some((l) => l.name.trim().toLowerCase() === draft.name.trim().toLowerCase());
  const line = storageMessage || status || (edited ? "Draft saved on this device" : describeLayout(draft));
  const destination = props.destination;
  const showLibrary = libraryDrawer ? drawer === "library" : panels.library;
  const showInspector = expanded || (inspectorDrawer ? drawer === "inspector" : panels.inspector);
  const choices = useMemo(() => [...BUILT_IN_LAYOUTS, ...library].filter(allowed), [library, allowed]);

  const inspector = (
    <Inspector ref={inspectorHeading} draft={draft} library={library} apply={apply} selected={selected} orientation={orientation}
      drawer={inspectorDrawer && drawer === "inspector"} onClose={closeDrawer}
      choices={choices} open={open} source={source} edited={edited}
      restoreSource={restoreSource} previous={previous} restorePrevious={restorePrevious ? () => void restorePrevious() : undefined}
      destination={destination ? { value: destination.valueOf(destination.value), options: destination.options,
        set: (v) => { const d = destination.of(v); if (d) destination.set(d); } } : undefined}
      capture={capture} nameField={nameField} setNameField={setNameField} primary={primaryLabel(draft, nameField, library)}
      save={() => save()} duplicate={duplicate} saved={savedHere} askRemove={() => setConfirmRemove(true)}
      selectedPlayback={selectedPlayback} selectPlayback={setSelectedPlayback}
      activePreset={activePreset} savedLooks={props.savedLooks} visualizerStudio={props.visualizerStudio} />
  );

  const body: ReactNode = (
    <div ref={root} className="player-studio" data-expanded={expanded ? "" : undefined} onKeyDown={onRootKey}
      role={expanded ? "dialog" : undefined} aria-modal={expanded ? true : undefined} aria-label={expanded ? "Expanded Player Studio" : "Player Studio"}>
      <div className="ps-command" role="toolbar" aria-label="Player Studio commands">
        <button type="button" className="ps-icon" aria-label="Layouts and layers" aria-pressed={showLibrary}
          onClick={() => {
            if (libraryDrawer) {
              drawerOpener.current = document.activeElement as HTMLElement | null;
              setDrawer(drawer === "library" ? "" : "library");
            } else setPanels((p) => ({ ...p, library: !p.library }));
          }}><PanelLeft size={16} aria-hidden="true" /></button>
        <div className="ps-document">
          <strong>{draft.name}</strong>
          <span data-document-state="">{state}</span>
        </div>
        <button type="button" className="ps-icon" aria-label="Undo layout change" title="Undo (Ctrl+Z)" disabled={history.current.past.length === 0}
          onClick={() => step(true)}><Undo2 size={16} aria-hidden="true" /></button>
        <button type="button" className="ps-icon" aria-label="Redo layout change" title="Redo (Ctrl+Shift+Z)" disabled={history.current.future.length === 0}
          onClick={() => step(false)}><Redo2 size={16} aria-hidden="true" /></button>
        <button type="button" onClick={() => openDialog("import")}><Upload size={15} aria-hidden="true" /> Import</button>
        <button type="button" onClick={() => openDialog("export")}><Download size={15} aria-hidden="true" /> Export</button>
        <button type="button" className="ps-primary" aria-label={`Save layout: ${primaryLabel(draft, nameField, library)}`} onClick={() => save()}><Save size={15} aria-hidden="true" /> {primaryLabel(draft, nameField, library)}</button>
        <button type="button" disabled={blockedReason !== ""} onClick={() => {
          setExpanded(false);
          openPlayer();
        }}><Gauge size={15} aria-hidden="true" /> Open player</button>
        <button type="button" className="ps-icon" aria-label="Layer properties" aria-pressed={showInspector}
          onClick={() => {
            if (inspectorDrawer) {
              drawerOpener.current = document.activeElement as HTMLElement | null;
              setDrawer(drawer === "inspector" ? "" : "inspector");
            } else setPanels((p) => ({ ...p, inspector: !p.inspector }));
          }}><PanelRight size={16} aria-hidden="true" /></button>
      </div>
      <div className="ps-body" data-library={showLibrary ? (libraryDrawer ? "drawer" : "panel") : undefined}
        data-inspector={showInspector ? (inspectorDrawer && !expanded ? "drawer" : "panel") : undefined}>
        {showLibrary ? (
          <LibraryPanel ref={libraryClose} draft={draft} library={library} environments={environments} allowed={allowed} collection={collection}
            setCollection={setCollection} search={search} setSearch={setSearch} open={open} selected={selected} select={(part) => select(part, true)}
            apply={apply} drawer={libraryDrawer} onClose={closeDrawer} disabled={comparing} />
        ) : null}
        <Canvas ref={expandButton} draft={shownLayout} comparing={comparing}
          compare={<ComparisonPanel comparison={comparison} referenceName={comparison.reference?.name} disabled={suspended} />} track={shownTrack} state={props.state} preset={preset} store={props.store}
          editing={editing} aspect={aspect} setAspect={setAspect} zoom={zoom} setZoom={setZoom} guides={guides} setGuides={setGuides}
          frozen={frozen} setFrozen={setFrozen} sample={sample} setSample={setSample} expanded={expanded}
          toggleExpanded={() => setExpanded((x) => !x)} suspended={suspended} blocked={blockedReason}
          inspect={() => select(selected, true)} selectedLabel={selected === "composition" ? "Composition" : partLabel(draft, selected)} />
        {showInspector ? <div className="ps-inspector-slot" inert={comparing || undefined}>{inspector}</div> : null}
        {drawer ? <button type="button" className="ps-scrim" aria-label="Close side panel" onClick={closeDrawer} /> : null}
      </div>
      <p className="ps-statusline" role="status">
        <span>{line}</span>
        <span>{library.length} / 30 saved</span>
      </p>
      {confirmRemove ? <RemoveConfirm name={draft.name} onCancel={() => setConfirmRemove(false)} onRemove={remove} /> : null}
      {dialog ? (
        <ExchangeDialog mode={dialog} text={dialogText} fileName={downloadName(draft.name)} status={dialogStatus}
          onText={setDialogText} onImport={doImport} onClose={() => setDialog("")} onStatus={setDialogStatus} />
      ) : null}
    </div>
  );
  if (!expanded) return body;
  const host = document.querySelector(".app") ?? document.body;
  return createPortal(<div className="ps-expanded">{body}</div>, host);
}
