// The property inspector: the settings of the selected layer, positioning,
// the composition's full-screen and background choices, and the library.
import { RotateCcw, X } from "lucide-react";
import { forwardRef } from "react";
import { layoutRoom, sameName, type Design, type Layout, type Orientation, type Rect } from "../../common/layouts";
import { themeInfo } from "../../common/theme/themes";
import {
  anyLocked, arrangementOf, defaultRect, describeLayout, layerHidden, partLabel, placePart, rectOf, setLayerHidden,
  setLayerLocked,
} from "./editor";
import { NumberField, Picker, Range, Section, Toggle } from "./fields";
import { PlaybackSections, TypographySection, VisualSection, type VisualProps } from "./InspectorParts";

export type Apply = (next: Layout, key?: string) => void;

export interface InspectorProps extends VisualProps {
  draft: Layout;
  library: readonly Layout[];
  apply: Apply;
  selected: string;
  orientation: Orientation;
  drawer: boolean;
  onClose(): void;
  /** The layouts the composition select offers (allowed ones). */
  choices: readonly Layout[];
  open(layout: Layout): void;
  source: Layout | null;
  edited: boolean;
  restoreSource(): void;
  previous: Layout | null;
  restorePrevious?: () => void;
  destination?: { value: string; options: { value: string; label: string }[]; set(value: string): void };
  capture(): void;
  nameField: string;
  setNameField(name: string): void;
  primary: string;
  save(): void;
  duplicate(): void;
  saved: boolean;
  askRemove(): void;
  selectedPlayback: string;
  selectPlayback(part: string): void;
}

const SNAP_HINT = "Drag the layer or a handle. Hold Alt for precise movement. Arrow keys move 1%, Shift moves 5%. Escape cancels a drag.";

function Positioning({ draft, apply, selected, orientation, library, capture }: InspectorProps) {
  const room = layoutRoom(draft);
  const free = room !== null || draft.design.layoutMode === "free";
  const locked = anyLocked(draft);
  const design = (d: Partial<Design>, key?: string) => apply({ ...draft, design: { ...draft.design, ...d } }, key);
  const modes = (
    <div className="ps-buttons">
      <button type="button" disabled={draft.design.layoutMode === "flow" || locked} onClick={() => design({ layoutMode: "flow" })}>Responsive</button>
      <button type="button" disabled={draft.design.layoutMode === "free" || locked} onClick={capture}>Free position</button>
    </div>
  );
  if (selected === "composition") {
    return (
      <Section title="Positioning">
        {!room ? (
          <div className="ps-buttons">
            <button type="button" disabled={draft.design.layoutMode === "flow" || locked} onClick={() => design({ layoutMode: "flow" })}>Responsive</button>
            <button type="button" disabled={draft.design.layoutMode === "free" || locked} onClick={capture}>Free position</button>
          </div>
        ) : null}
        <Range label="Safe margin" value={draft.design.padding} min={3} max={12} step={0.5} unit="%"
          onChange={(v) => design({ padding: v }, "padding")} />
      </Section>
    );
  }
  const rect = rectOf(draft, selected, orientation);
  const name = partLabel(draft, selected);
  const min = room?.parts.find((p) => p.id === selected)?.min ?? { width: 8, height: 5 };
  const set = (change: Partial<Rect>, fields: string[]) => {
    if (!rect) return;
    apply(placePart(draft, selected, { ...rect, ...change }, orientation), `position-${orientation}-${selected}-${fields.join("-")}`);
  };
  const reset = defaultRect(draft, selected, orientation, library);
  return (
    <Section title="Positioning" note={free ? <><strong>Move and resize</strong>: {SNAP_HINT}</> : undefined}>
      {!room ? modes : null}
      {free && rect ? (
        <>
          {(["x", "y", "width", "height"] as const).map((field) => {
            const lo = field === "width" ? min.width : field === "height" ? min.height : 0;
            const hi = field === "x" ? 100 - rect.width : field === "y" ? 100 - rect.height : 100;
            return (
              <NumberField key={field} label={`${name} ${field}`} value={rect[field]} min={lo} max={hi} step={0.1} unit="%"
                onChange={(v) => set({ [field]: v }, [field])}
                onReset={reset ? () => set({ [field]: reset[field] }, [field]) : undefined} resetLabel={`Reset ${name} ${field}`} />
            );
          })}
          <div className="ps-buttons ps-align" role="group" aria-label="Align">
            <button type="button" onClick={() => set({ x: 0 }, ["x"])}>Left</button>
            <button type="button" onClick={() => set({ x: (100 - rect.width) / 2 }, ["x"])}>Center</button>
            <button type="button" onClick={() => set({ x: 100 - rect.width }, ["x"])}>Right</button>
            <button type="button" onClick={() => set({ y: 0 }, ["y"])}>Top</button>
            <button type="button" onClick={() => set({ y: (100 - rect.height) / 2 }, ["y"])}>Middle</button>
            <button type="button" onClick={() => set({ y: 100 - rect.height }, ["y"])}>Bottom</button>
          </div>
          {reset ? <button type="button" onClick={() => set(reset, ["x", "y", "width", "height"])}>Reset {orientation} placement</button> : null}
          <Toggle label="Snap to 2% grid" checked={draft.design.snap !== false} onChange={(on) => design({ snap: on })} />
        </>
      ) : null}
    </Section>
  );
}

function CompositionSections(props: InspectorProps) {
  const { draft, apply, choices, open, source, edited, restoreSource, previous, restorePrevious, destination, library } = props;
  const a = arrangementOf(draft);
  const arrangement = (change: Partial<typeof a>) => apply({ ...draft, arrangement: { ...a, ...change } });
  const listed = choices.some((l) => sameName(l.name, draft.name));
  const saved = library.some((l) => sameName(l.name, draft.name));
  return (
    <>
      <Section title="Fullscreen">
        {destination ? (
          <Picker label="Open from navigation" value={destination.value} options={destination.options} onChange={destination.set} />
        ) : null}
        <Picker label="Controls" value={a.presentation ?? "inherit"} onChange={(v) => arrangement({ presentation: v })} options={[
          { value: "inherit", label: "Follow settings" }, { value: "interactive", label: "Interactive · stay visible" },
          { value: "ambient", label: "Ambient · auto-hide" },
        ]} />
        <Picker label="Entrance and exit" value={a.transition ?? "inherit"} onChange={(v) => arrangement({ transition: v })} options={[
          { value: "inherit", label: "Follow settings" }, { value: "fade", label: "Fade" }, { value: "zoom", label: "Zoom" },
          { value: "artwork", label: "Artwork" }, { value: "off", label: "Off" },
        ]} />
      </Section>
      <Section title="Layout">
        <Picker label="Composition" value={`l:${draft.name.toLowerCase()}`} onChange={(v) => {
          const found = choices.find((l) => `l:${l.name.toLowerCase()}` === v);
          if (found) open(found);
        }} options={[
          ...(listed ? [] : [{ value: `l:${draft.name.toLowerCase()}`, label: `${draft.name} (draft)` }]),
          ...choices.map((l) => ({ value: `l:${l.name.toLowerCase()}`, label: l.name })),
        ]} />
        <p className="ps-note">{describeLayout(draft)}</p>
        <button type="button" disabled={!source || !edited} onClick={restoreSource}>{saved ? "Revert to saved layout" : "Reset composition"}</button>
        {previous && restorePrevious ? <button type="button" onClick={restorePrevious}>Restore previous draft</button> : null}
      </Section>
    </>
  );
}

function EnvironmentSections({ draft, apply, selected }: InspectorProps) {
  const room = layoutRoom(draft);
  const a = arrangementOf(draft);
  const design = (d: Partial<Design>, key?: string) => apply({ ...draft, design: { ...draft.design, ...d } }, key);
  const envLocked = room !== null && a.layers.environment?.locked === true;
  const instrumentLocked = envLocked || a.layers.instrument?.locked === true;
  const typeLocked = a.layers.type?.locked === true;
  const showRoom = room && ["composition", "instrument", "environment", "detail"].includes(selected);
  const showBackground = selected === "composition" || selected === "environment";
  return (
    <>
      {showRoom ? (
        <Section title={themeInfo(room.skin).name}>
          {(room.instruments?.length ?? 0) > 1 ? (
            <Picker label="Instrument" value={String(a.instrument ?? 0)} disabled={instrumentLocked}
              options={room.instruments!.map((name, i) => ({ value: String(i), label: name }))}
              onChange={(v) => apply({ ...draft, arrangement: { ...a, instrument: Number(v) } })} />
          ) : null}
          <Range label={room.skin === "modern" ? "Album light" : "Scene intensity"} value={a.intensity ?? 0.75} min={0} max={1} step={0.05}
            disabled={instrumentLocked} onChange={(v) => apply({ ...draft, arrangement: { ...a, intensity: v } }, "intensity")} />
        </Section>
      ) : null}
      {showBackground ? (
        <>
          <Section title="Background">
            <Picker label="Atmosphere" value={draft.design.atmosphere} disabled={envLocked} onChange={(v) => design({ atmosphere: v })} options={[
              { value: "inherit", label: "Follow player lighting" }, { value: "water", label: "Water room" }, { value: "off", label: "No reactive background" },
            ]} />
            <Picker label="Treatment" value={draft.design.background} disabled={envLocked} onChange={(v) => design({ background: v })} options={[
              { value: "solid", label: "Studio black" }, { value: "artwork", label: "Blurred artwork" }, { value: "wash", label: "Artwork color wash" },
            ]} />
            {draft.design.background === "artwork" ? (
              <>
                <Range label="Background artwork" value={draft.design.backgroundOpacity} min={0} max={0.65} step={0.01} disabled={envLocked}
                  onChange={(v) => design({ backgroundOpacity: v }, "bg-opacity")} />
                <Range label="Background blur" value={draft.design.backgroundBlur} min={0} max={100} step={1} unit=" px" disabled={envLocked}
                  onChange={(v) => design({ backgroundBlur: v }, "bg-blur")} />
                <Range label="Background shade" value={draft.design.shade} min={0} max={0.9} step={0.01} disabled={envLocked}
                  onChange={(v) => design({ shade: v }, "bg-shade")} />
              </>
            ) : null}
          </Section>
          <Section title="Display">
            <Toggle label="Show playback status" checked={draft.design.showStatus} disabled={typeLocked} onChange={(on) => design({ showStatus: on })} />
            <Toggle label="Show clock" checked={draft.design.showClock} onChange={(on) => design({ showClock: on })} />
          </Section>
        </>
      ) : null}
    </>
  );
}

function ArtworkSection({ draft, apply }: InspectorProps) {
  const design = (d: Partial<Design>, key?: string) => apply({ ...draft, design: { ...draft.design, ...d } }, key);
  return (
    <Section title="Artwork" note="Artwork always keeps its original proportions. ">
      <Toggle label="Show artwork" checked={draft.showArtwork} onChange={(on) => apply({ ...draft, showArtwork: on })} />
      <Range label="Artwork scale" value={draft.artworkScale} min={0.6} max={1.1} step={0.01} onChange={(v) => apply({ ...draft, artworkScale: v }, "art-scale")} />
      <Range label="Artwork corner radius" value={draft.design.artworkRadius} min={0} max={32} step={1} unit=" px"
        onChange={(v) => design({ artworkRadius: v }, "art-radius")} />
      <Range label="Artwork shadow" value={draft.design.artworkShadow} min={0} max={1} step={0.01} onChange={(v) => design({ artworkShadow: v }, "art-shadow")} />
    </Section>
  );
}

function LibrarySection({ nameField, setNameField, save, primary, duplicate, saved, askRemove }: InspectorProps) {
  return (
    <Section title="Library">
      <div className="ps-name">
        <label htmlFor="ps-layout-name">Layout name</label>
        <input id="ps-layout-name" type="text" maxLength={48} value={nameField} onChange={(e) => setNameField(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              save();
            }
          }} />
      </div>
      <div className="ps-buttons">
        <button type="button" className="ps-primary" onClick={save}>{primary}</button>
        <button type="button" onClick={duplicate}>Duplicate</button>
        {saved ? <button type="button" className="ps-danger" onClick={askRemove}>Remove saved layout</button> : null}
      </div>
    </Section>
  );
}

export const Inspector = forwardRef<HTMLHeadingElement, InspectorProps>(function Inspector(props, heading) {
  const { draft, apply, selected, drawer, onClose, source, edited, restoreSource } = props;
  const room = layoutRoom(draft);
  const a = arrangementOf(draft);
  const name = selected === "composition" ? "Composition" : partLabel(draft, selected);
  const locked = selected !== "composition" && a.layers[selected]?.locked === true;
  const fixed = room?.parts.find((p) => p.id === selected)?.fixed === true;
  const hidden = selected !== "composition" && selected !== "artwork" && selected !== "visualizer" && layerHidden(draft, selected);
  return (
    <aside className="ps-inspector" aria-label="Layer properties">
      <header className="ps-inspector-head">
        <h2 ref={heading} tabIndex={-1}>{name} properties</h2>
        {drawer ? (
          <button type="button" className="ps-icon" aria-label="Close properties" onClick={onClose}><X size={16} aria-hidden="true" /></button>
        ) : (
          <button type="button" className="ps-icon" aria-label="Restore original composition" title="Restore original composition"
            disabled={!source || !edited} onClick={restoreSource}><RotateCcw size={16} aria-hidden="true" /></button>
        )}
      </header>
      {locked ? (
        <Section title="Locked">
          <button type="button" onClick={() => apply(setLayerLocked(draft, selected, false))}>Unlock layer</button>
          <p className="ps-note">This layer is locked. Its position and settings are protected.</p>
        </Section>
      ) : (
        <>
          {hidden ? <Section title="Hidden"><button type="button" onClick={() => apply(setLayerHidden(draft, selected, false))}>Show layer</button></Section> : null}
          {!fixed ? <Positioning {...props} /> : null}
          {selected === "composition" ? <CompositionSections {...props} /> : null}
          <EnvironmentSections {...props} />
          {selected === "artwork" ? <ArtworkSection {...props} /> : null}
          {selected === "type" ? <TypographySection {...props} /> : null}
          {selected === "visualizer" ? <VisualSection {...props} /> : null}
          {selected === "playback" ? <PlaybackSections {...props} /> : null}
        </>
      )}
      <LibrarySection {...props} />
    </aside>
  );
});

