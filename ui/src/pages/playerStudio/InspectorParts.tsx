// Inspector sections for the type, the visualizer and the playback strip,
// with the typeface controls and the layout's own visualizer look.
import { useEffect, useRef, useState } from "react";
import { notices } from "../../common/controller";
import {
  FONT_TEXT, PLAYBACK_LABELS, PLAYBACK_PARTS, fontLibrary, useFontLibrary, type Design, type Layout, type Orientation,
  type PlaybackDesign, type PlaybackPart, type Rect,
} from "../../common/layouts";
import {
  BUILT_IN_PRESETS, STYLE_TABLE, artworkColoursOnly, isHaloLike, isSceneStyle, type Preset, type Style,
} from "../../common/presets";
import { WaterResponseBlock } from "../settings/RenderingSection";
import { ColorMotionEditor } from "../studio/editors/ColorMotionEditor";
import { HaloEditor } from "../studio/editors/HaloEditor";
import { SceneEditor } from "../studio/editors/SceneEditor";
import { placePlaybackPart } from "./editor";
import { NumberField, Picker, Range, Section, Toggle } from "./fields";
import type { Apply } from "./Inspector";

export interface VisualProps {
  activePreset: Preset;
  savedLooks: readonly Preset[];
  visualizerStudio: boolean;
}

interface Base { draft: Layout; apply: Apply; orientation: Orientation }

const copy = <T,>(v: T): T => JSON.parse(JSON.stringify(v)) as T;

export function TypographySection({ draft, apply }: Base) {
  const fonts = useFontLibrary();
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const generation = useRef(0);
  // A switch to another layout makes older results stale.
  useEffect(() => {
    generation.current += 1;
  }, [draft.name]);
  useEffect(() => {
    void fontLibrary().load();
  }, []);
  const d = draft.design;
  const design = (change: Partial<Design>) => apply({ ...draft, design: { ...d, ...change } });
  const own = d.fontId ? fonts.fonts.find((f) => f.id === d.fontId) : undefined;
  const missing = d.fontId !== null && !own;
  const value = d.fontId ? `local:${d.fontId}` : d.font;

  const importFile = async (file: File) => {
    const mine = ++generation.current;
    setBusy(true);
    setMessage("Importing font…");
    const result = await fontLibrary().importFile(file);
    setBusy(false);
    if (mine !== generation.current) return;
    if (typeof result === "string") {
      setMessage(result);
      return;
    }
    design({ fontId: result.id, fontLabel: result.name });
    if (result.sessionOnly) setMessage(FONT_TEXT.sessionOnly);
    else {
      setMessage(`Imported ${result.name}.`);
      notices.publish({ key: "font", title: "Font imported", detail: result.name, category: "system", kind: "success" });
    }
  };
  const remove = async () => {
    if (!d.fontId) return;
    const mine = ++generation.current;
    const error = await fontLibrary().remove(d.fontId);
    if (mine !== generation.current) return;
    if (error) {
      setMessage(error);
      return;
    }
    design({ fontId: null, fontLabel: "" });
    setMessage("Removed the local font copy.");
  };

  return (
    <Section title="Typography" note="Titles wrap inside their own region. Use the long title preview to check fit before fullscreen.">
      <Picker label="Typeface" value={value} onChange={(v) => {
        generation.current += 1;
        setMessage("");
        if (v.startsWith("local:")) {
          const f = fonts.fonts.find((x) => x.id === v.slice(6));
          if (f) design({ fontId: f.id, fontLabel: f.name });
        } else if (v === "sans" || v === "serif" || v === "mono") design({ font: v, fontId: null, fontLabel: "" });
      }} groups={[
        { label: "System fonts", options: [
          { value: "sans", label: "Sans · System" }, { value: "serif", label: "Serif · Editorial" }, { value: "mono", label: "Mono · Technical" },
        ] },
        { label: "Your font files", options: [
          ...fonts.fonts.map((f) => ({ value: `local:${f.id}`, label: f.name })),
          ...(missing ? [{ value: `local:${d.fontId}`, label: `${d.fontLabel || "Custom font"} · missing` }] : []),
        ] },
      ]} />
      <div className="ps-buttons">
        <button type="button" disabled={busy} onClick={() => input.current?.click()}>{busy ? "Importing…" : "Import font file"}</button>
        {own ? <button type="button" onClick={() => void remove()}>Remove local font</button> : null}
        <input ref={input} type="file" hidden aria-label="Import local font file" accept=".ttf,.otf,.woff,.woff2"
          onChange={(e) => {
            const file = e.currentTarget.files?.[0];
            e.currentTarget.value = "";
            if (file) void importFile(file);
          }} />
      </div>
      <p className="ps-note">TTF, OTF, WOFF or WOFF2 · up to 4 MB each. Fonts stay on this device. Layout exports reference fonts without embedding their files.</p>
      {missing && fonts.ready ? <p className="ps-note">Import the same font file to restore this typeface. A system fallback is active.</p> : null}
      {message || fonts.error ? <p className="ps-status" role="status">{message || fonts.error}</p> : null}
      <Range label="Type scale" value={draft.textScale} min={0.8} max={1.3} step={0.01} onChange={(v) => apply({ ...draft, textScale: v }, "text-scale")} />
      <Picker label="Text alignment" value={d.alignment} onChange={(v) => design({ alignment: v })}
        options={[{ value: "left", label: "Left" }, { value: "center", label: "Center" }]} />
      <Toggle label="Show album name" checked={draft.showAlbum} onChange={(on) => apply({ ...draft, showAlbum: on })} />
    </Section>
  );
}

export function VisualSection({ draft, apply, activePreset, savedLooks, visualizerStudio }: Base & VisualProps) {
  const d = draft.design;
  const look = d.visualizerPreset;
  const design = (change: Partial<Design>, key?: string) => apply({ ...draft, design: { ...d, ...change } }, key);
  const withLook = (preset: Preset, snapshot: boolean, key?: string) => {
    const next: Design = { ...d, visualizerPreset: preset };
    if (snapshot) next.visualizerSnapshot = true;
    delete next.glowOverride;
    apply({ ...draft, visualizerColor: snapshot ? "preset" : draft.visualizerColor, design: next }, key);
  };
  // Editing a linked look first makes a copy of the studio's look the layout's own.
  const editLook = (change: (p: Preset) => Preset, key: string) => {
    const base = look ?? copy(activePreset);
    design({ visualizerPreset: change(base), ...(look ? {} : { visualizerSnapshot: true as const }) }, key);
  };
  const choose = (v: string) => {
    if (v === "own") return;
    if (v === "linked") {
      const next: Design = { ...d, visualizerPreset: null };
      delete next.visualizerSnapshot;
      delete next.glowOverride;
      apply({ ...draft, design: next });
    } else if (v === "active") withLook(copy(activePreset), true);
    else if (v.startsWith("saved:")) {
      const p = savedLooks.find((x) => x.name === v.slice(6));
      if (p) withLook(copy(p), true);
    } else if (v.startsWith("builtin:")) {
      const p = BUILT_IN_PRESETS.find((x) => x.name === v.slice(8));
      if (p) withLook(copy(p), true);
    }
  };
  const target = visualizerStudio ? "Visualizer Studio" : "the current look";
  const style = look?.style ?? activePreset.style;
  const shownLook = look ?? activePreset;
  return (
    <Section title="Audio visualization" note={`This layout can keep its own look or follow ${target}. Artwork takeover uses the Artwork layer for position and size, and removes the separate visualizer strip. With Artwork hidden, it uses the Visualizer layer. Audio capture remains Spotify-specific.`}>
      <Toggle label="Show visualizer" checked={draft.showVisualizer} onChange={(on) => {
        const a = draft.arrangement;
        const layers = a?.layers.visualizer?.hidden ? { ...a.layers, visualizer: { ...a.layers.visualizer, hidden: undefined } } : a?.layers;
        apply({ ...draft, showVisualizer: on, ...(a && layers ? { arrangement: { ...a, layers: JSON.parse(JSON.stringify(layers)) } } : {}) });
      }} />
      <Picker label="Visualizer look" value={look ? "own" : "linked"} onChange={choose} options={[
        ...(look ? [{ value: "own", label: `${look.name} · ${d.visualizerSnapshot ? "Independent copy" : "In layout"}` }] : []),
        { value: "linked", label: visualizerStudio ? "Linked to Visualizer Studio" : "Linked to current look" },
        { value: "active", label: `Copy current look · ${activePreset.name}` },
      ]} groups={[
        { label: "Copy a saved look", options: savedLooks.map((p) => ({ value: `saved:${p.name}`, label: p.name })) },
        { label: "Built-in looks", options: BUILT_IN_PRESETS.map((p) => ({ value: `builtin:${p.name}`, label: p.name })) },
      ]} />
      <Picker label="Color" value={draft.visualizerColor} onChange={(v) => apply({ ...draft, visualizerColor: v })}
        options={[{ value: "theme", label: "Artwork / app theme" }, { value: "preset", label: "Visualizer preset" }]} />
      <Range label="Visualizer opacity" value={d.visualizerOpacity} min={0.1} max={1} step={0.01} onChange={(v) => design({ visualizerOpacity: v }, "vis-opacity")} />
      {look ? (
        <>
          <Picker label="Style" value={look.style} onChange={(v) => editLook((p) => ({ ...p, style: v as Style }), "style")}
            options={STYLE_TABLE.map(([id, name]) => ({ value: id, label: name }))} />
          <Range label="Player visualizer glow" value={look.glow} min={0} max={1} step={0.01}
            onChange={(v) => apply({ ...draft, design: { ...d, glowOverride: true, visualizerPreset: { ...look, glow: v } } }, "glow")} />
        </>
      ) : null}
      <div className="studio ps-look-editors">
        {isSceneStyle(style) ? (
          <SceneEditor inline style={style} value={shownLook.scene} onChange={(scene) => editLook((p) => ({ ...p, scene }), "scene")} />
        ) : null}
        {style === "water" ? (
          <WaterResponseBlock water={shownLook.water} disclosure onChange={(water) => editLook((p) => ({ ...p, water }), "water")} />
        ) : null}
        {isHaloLike(style) ? (
          <HaloEditor inline value={shownLook.halo} classic={style === "halo"} onChange={(halo) => editLook((p) => ({ ...p, halo }), "halo")} />
        ) : null}
        <ColorMotionEditor inline value={shownLook.colorFlow} artworkOnly={artworkColoursOnly(shownLook)}
          onChange={(colorFlow) => editLook((p) => ({ ...p, colorFlow }), "color-flow")} />
      </div>
      {look ? (
        <>
          <Picker label="Renderer" value={look.renderer ?? "auto"} onChange={(renderer) => editLook((p) => ({ ...p, renderer }), "renderer")}
            options={[{ value: "auto", label: "Automatic" }, { value: "gpu", label: "GPU" }, { value: "canvas", label: "Canvas" }]} />
          <Picker label="Quality" value={look.quality ?? "balanced"} onChange={(quality) => editLook((p) => ({ ...p, quality }), "quality")}
            options={[{ value: "efficient", label: "Efficient" }, { value: "balanced", label: "Balanced" }, { value: "high", label: "High" }]} />
        </>
      ) : null}
    </Section>
  );
}

export function PlaybackSections({ draft, apply, orientation, selectedPlayback, selectPlayback }: Base & {
  selectedPlayback: string; selectPlayback(part: string): void;
}) {
  const d = draft.design;
  const p = d.playback;
  const playback = (change: Partial<PlaybackDesign>, key?: string) => apply({ ...draft, design: { ...d, playback: { ...p, ...change } } }, key);
  const part = (PLAYBACK_PARTS as readonly string[]).includes(selectedPlayback) ? selectedPlayback as PlaybackPart : "timeline";
  const rect = p.positions[orientation][part];
  const set = (change: Partial<Rect>, field: string) =>
    apply(placePlaybackPart(draft, part, { ...rect, ...change }, orientation), `playback-${orientation}-${part}-${field}`);
  return (
    <>
      <Section title="Playback composition" note="Select elapsed time, progress, duration, previous, play/pause, next or volume independently. Editing selects controls; Open player lets you use them.">
        <div className="ps-buttons">
          <button type="button" aria-pressed={p.mode === "flow"} onClick={() => playback({ mode: "flow" })}>Responsive</button>
          <button type="button" aria-pressed={p.mode === "free"} onClick={() => playback({ mode: "free" })}>Arrange parts</button>
        </div>
        {p.mode === "free" ? (
          <>
            <Picker label="Playback element" value={part} onChange={selectPlayback}
              options={PLAYBACK_PARTS.map((id) => ({ value: id, label: PLAYBACK_LABELS[id] }))} />
            {(["x", "y", "width", "height"] as const).map((field) => (
              <NumberField key={`${part}-${field}`} label={`Playback ${field}`} value={rect[field]} min={0} max={100} step={1} places={1} unit="%"
                onChange={(v) => set({ [field]: v }, field)} />
            ))}
            <div className="ps-buttons ps-align" role="group" aria-label="Align playback element">
              <button type="button" onClick={() => set({ x: 0 }, "x")}>Left</button>
              <button type="button" onClick={() => set({ x: (100 - rect.width) / 2 }, "x")}>Center</button>
              <button type="button" onClick={() => set({ x: 100 - rect.width }, "x")}>Right</button>
              <button type="button" onClick={() => set({ y: 0 }, "y")}>Top</button>
              <button type="button" onClick={() => set({ y: (100 - rect.height) / 2 }, "y")}>Middle</button>
              <button type="button" onClick={() => set({ y: 100 - rect.height }, "y")}>Bottom</button>
            </div>
          </>
        ) : null}
        <Picker label="Progress bar length" value={p.widthMode} onChange={(v) => playback({ widthMode: v })} options={[
          { value: "fill", label: "Fill available space" }, { value: "fixed", label: "Fixed length" }, { value: "duration", label: "Follow track duration" },
        ]} />
        {p.widthMode !== "fill" ? (
          <Range label="Progress bar width" value={p.width} min={20} max={100} step={1} unit="%" onChange={(v) => playback({ width: v }, "pb-width")} />
        ) : null}
        {p.widthMode === "duration" ? (
          <>
            <Range label="Reference track duration" value={p.referenceSeconds} min={60} max={1800} step={30} unit=" s"
              onChange={(v) => playback({ referenceSeconds: v }, "pb-reference")} />
            <p className="ps-note">Shorter tracks get a shorter bar; longer tracks expand it up to the available space. The bar never shrinks below 20%. Unknown duration uses the configured width.</p>
          </>
        ) : null}
        {p.widthMode === "fixed" ? <p className="ps-note">This length stays the same between tracks. In Arrange parts, it is a percentage of the progress element’s box.</p> : null}
      </Section>
      <Section title="Playback" note="Seeking applies on release. Playback buttons follow Spotify's available capabilities.">
        <Toggle label="Show player controls" checked={draft.showControls} onChange={(on) => apply({ ...draft, showControls: on })} />
        <Toggle label="Show progress bar" checked={d.showProgress} onChange={(on) => apply({ ...draft, design: { ...d, showProgress: on } })} />
        <Toggle label="Show volume control" checked={d.showVolume} onChange={(on) => apply({ ...draft, design: { ...d, showVolume: on } })} />
      </Section>
    </>
  );
}
