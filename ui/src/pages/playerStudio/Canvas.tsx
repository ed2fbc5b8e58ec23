// The preview canvas: its toolbar, the scene at the chosen aspect and zoom,
// the safe-area guides and the line that says what is being inspected.
import { Expand, Pause, Play, Shield } from "lucide-react";
import { forwardRef, useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import type { ControllerState, ControllerStore } from "../../common/controller/types";
import { layoutRoom, type Layout, type Orientation } from "../../common/layouts";
import type { Preset } from "../../common/presets";
import { PlayerScene, type SceneEditing } from "../player/PlayerScene";
import type { ShownTrack } from "../player/Scene";

export type Aspect = "16:9" | "16:10" | "4:3" | "9:16";
export type Zoom = "fit" | "125" | "150" | "200";
export type Sample = "current" | "long" | "multilingual" | "missing";

export const aspectOrientation = (a: Aspect): Orientation => (a === "9:16" ? "portrait" : "wide");
const RATIO: Record<Aspect, number> = { "16:9": 16 / 9, "16:10": 16 / 10, "4:3": 4 / 3, "9:16": 9 / 16 };

export interface CanvasProps {
  draft: Layout;
  track: ShownTrack;
  state: ControllerState;
  preset: Preset;
  store: ControllerStore;
  editing: SceneEditing | null;
  aspect: Aspect;
  setAspect(a: Aspect): void;
  zoom: Zoom;
  setZoom(z: Zoom): void;
  guides: boolean;
  setGuides(on: boolean): void;
  frozen: boolean;
  setFrozen(on: boolean): void;
  sample: Sample;
  setSample(s: Sample): void;
  expanded: boolean;
  toggleExpanded(): void;
  suspended: boolean;
  /** Why the layout cannot be previewed; empty when it can. */
  blocked: string;
  inspect(): void;
  selectedLabel: string;
  /** The A/B reference is shown: editing waits. */
  comparing?: boolean;
  compare?: ReactNode;
}

export const Canvas = forwardRef<HTMLButtonElement, CanvasProps>(function Canvas(props, expandRef) {
  const { draft, track, state, preset, store, editing, aspect, setAspect, zoom, setZoom, guides, setGuides, frozen, setFrozen,
    sample, setSample, expanded, toggleExpanded, suspended, blocked, inspect, selectedLabel, comparing = false, compare } = props;
  const frame = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const el = frame.current;
    if (!el || typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(() => setWidth(el.getBoundingClientRect().width));
    observer.observe(el);
    setWidth(el.getBoundingClientRect().width);
    return () => observer.disconnect();
  }, []);
  const orientation = aspectOrientation(aspect);
  const environment = layoutRoom(draft) !== null;
  const virtual = orientation === "portrait" ? 900 : 1440;
  const scale = width > 0 ? width / virtual : 1;
  const frameStyle = {
    aspectRatio: String(RATIO[aspect]),
    ...(zoom === "fit" ? {} : { width: `${zoom}%` }),
  } as CSSProperties;
  // The scene is laid out at the player's own size and scaled to the frame.
  const sceneStyle = {
    width: `${virtual}px`, height: `${virtual / RATIO[aspect]}px`, transform: `scale(${scale})`, transformOrigin: "0 0",
    "--view-scale": scale, "--grip-scale": Math.min(4, Math.max(1, 1 / scale)),
  } as CSSProperties;
  const audio = frozen ? "Frozen" : sample === "current" ? (store.mode === "live" ? "Spotify" : "Demo audio") : "Sample metadata";
  const free = environment || draft.design.layoutMode === "free";
  return (
    <section className="ps-canvas" aria-label="Player preview">
      <div className="ps-toolbar" role="toolbar" aria-label="Canvas tools">
        <select aria-label="Preview aspect ratio" value={aspect} onChange={(e) => setAspect(e.currentTarget.value as Aspect)}>
          {(["16:9", "16:10", "4:3", "9:16"] as const).map((a) => <option key={a} value={a}>{a}</option>)}
        </select>
        <select aria-label="Preview metadata" value={sample} onChange={(e) => setSample(e.currentTarget.value as Sample)}>
          <option value="current">Current track</option>
          <option value="long">Long title</option>
          <option value="multilingual">Multilingual</option>
          <option value="missing">Missing artwork</option>
        </select>
        <button type="button" className="ps-icon" aria-label="Show safe area guides" aria-pressed={guides} title="Show safe area guides"
          onClick={() => setGuides(!guides)}><Shield size={15} aria-hidden="true" /></button>
        <button type="button" className="ps-icon" aria-label={frozen ? "Resume player preview" : "Freeze player preview"}
          title={frozen ? "Resume player preview" : "Freeze player preview"} onClick={() => setFrozen(!frozen)}>
          {frozen ? <Play size={15} aria-hidden="true" /> : <Pause size={15} aria-hidden="true" />}
        </button>
        <button ref={expandRef} type="button" className="ps-icon" aria-label="Expand editor" aria-pressed={expanded}
          aria-description="Larger canvas with the inspector kept open · Escape exits" title="Expand editor" onClick={toggleExpanded}>
          <Expand size={15} aria-hidden="true" />
        </button>
        <select aria-label="Canvas zoom" value={zoom} onChange={(e) => setZoom(e.currentTarget.value as Zoom)}>
          <option value="fit">Fit</option>
          <option value="125">125%</option>
          <option value="150">150%</option>
          <option value="200">200%</option>
        </select>
      </div>
      <div className="ps-stage">
        <div ref={frame} className="ps-frame" style={frameStyle} data-orientation={orientation}>
          {blocked ? (
            <div className="ps-blocked">
              <strong>{draft.name}</strong>
              <p>Enable {blocked} in Settings to see this layout. Your work is still here.</p>
              <p>{comparing ? "Switch to Draft to continue editing." : "Choose another layout to preview it."}</p>
            </div>
          ) : (
            <div className="ps-scene" style={sceneStyle}>
              <PlayerScene layout={draft} track={track} state={state} preset={preset} store={store} transport
                suspended={suspended || frozen} editing={editing} />
            </div>
          )}
          {guides ? (
            <div className="ps-safe" aria-hidden="true" style={{ inset: `${draft.design.padding}%` }}><span>SAFE AREA</span></div>
          ) : null}
        </div>
      </div>
      <p className="ps-context">
        <button type="button" className="ps-link" aria-label={`Inspect selected layer: ${selectedLabel}`} onClick={inspect}>{selectedLabel}</button>
        <span>{orientation === "portrait" ? "Portrait" : "Landscape"} · {free ? "Free position" : "Responsive"}</span>
        <span>{audio}</span>
      </p>
      {compare}
    </section>
  );
});
