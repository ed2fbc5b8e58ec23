// The "Default" theme's editor: the theme appearance record, with a live preview.
import { RotateCcw } from "lucide-react";
import type { CSSProperties } from "react";
import { cssUrl } from "../../common/media";
import { DEFAULT_APPEARANCE, type Appearance } from "../../common/theme";
import { Choices, Select, Slider, Switch, percent, px } from "./controls";
import {
  ACCENT_SWATCHES, ATMOSPHERES, ATMOSPHERE_PALETTES, BACKDROPS, DENSITY_INFO, MATERIALS, SURFACES, capitalise,
} from "./model";
import type { ShownTrack } from "./track";

export type DefaultSection = "Color" | "Surfaces" | "Background" | "Shape";

interface Props {
  section: DefaultSection;
  record: Appearance;
  set(record: Appearance): void;
  message: string;
  palette: readonly string[];
  accent: string;
  track: ShownTrack;
  live: boolean;
}

const times = (v: number) => `${v.toFixed(1)}×`;

const SURFACE_COLOURS: Record<Appearance["surface"], string> = { graphite: "#191a1e", midnight: "#121a2b", artwork: "#111319" };

/** The preview card wears the record: its surface, tint, radius and backdrop. */
function previewStyle(record: Appearance, accent: string, palette: readonly string[], artwork: string): CSSProperties {
  const base = record.surface === "artwork"
    ? `color-mix(in srgb, ${palette[0] ?? "#c7c7c7"} 22%, #111319)` : SURFACE_COLOURS[record.surface];
  return {
    ["--ap-accent" as string]: accent,
    ["--ap-surface" as string]: `color-mix(in srgb, ${accent} ${Math.round(record.tint * 100)}%, ${base})`,
    ["--ap-radius" as string]: `${record.radius}px`,
    ["--ap-artwork" as string]: cssUrl(artwork),
    ["--ap-artwork-opacity" as string]: String(record.artworkOpacity),
    ["--ap-artwork-blur" as string]: `${record.blur / 4}px`,
  };
}

export function DefaultEditor(props: Props) {
  const { section, record, set, message } = props;
  const update = (patch: Partial<Appearance>) => set({ ...record, ...patch });
  return (
    <div className="ap-default">
      <section data-skin-panel="" className="ap-panel ap-editor" aria-labelledby="ap-default-heading">
        <header className="ap-panel-head">
          <h2 id="ap-default-heading">{section}</h2>
          <button type="button" className="ap-secondary" onClick={() => set({ ...DEFAULT_APPEARANCE })}>
            <RotateCcw size={14} aria-hidden="true" /> Reset appearance
          </button>
        </header>
        {section === "Color" && <ColorFields {...props} update={update} />}
        {section === "Surfaces" && <SurfaceFields record={record} update={update} />}
        {section === "Background" && <BackgroundFields record={record} update={update} />}
        {section === "Shape" && (
          <>
            <Slider label="Corner radius" min={0} max={24} value={record.radius} format={px}
              onChange={(radius) => update({ radius })} />
            <Select label="Workspace density" value={record.density}
              options={DENSITY_INFO.map((d) => [d.value, capitalise(d.value)] as const)}
              onChange={(density) => update({ density })} />
          </>
        )}
        {message && <p className="ap-status" role="status">{message}</p>}
      </section>
      <LivePreview {...props} update={update} />
    </div>
  );
}

function ColorFields({ record, update, live }: Props & { update(p: Partial<Appearance>): void }) {
  return (
    <>
      <Choices label="Accent source" className="ap-cards"
        choices={[
          { value: "artwork", label: "From the artwork", detail: `Changes with every ${live ? "Spotify" : "demo"} track` },
          { value: "custom", label: "Your own color", detail: "Keep a consistent atmosphere" },
        ] as const}
        pressed={(v) => record.source === v} onChoose={(source) => update({ source })} />
      <div className="ap-field">
        <span className="ap-label">Accent</span>
        <div className="ap-swatches">
          {ACCENT_SWATCHES.map((c) => (
            <button key={c} type="button" className="ap-swatch" style={{ background: c }}
              aria-label={`App accent ${c}`} aria-pressed={record.source === "custom" && record.accent.toLowerCase() === c}
              onClick={() => update({ accent: c, source: "custom" })} />
          ))}
          <label className="ap-custom-colour">
            <input type="color" aria-label="App accent color" value={record.accent.toLowerCase()}
              onChange={(e) => {
                const accent = e.currentTarget.value;
                if (/^#[0-9a-f]{6}$/i.test(accent)) update({ accent, source: "custom" });
              }} />
            <span>Custom</span>
          </label>
        </div>
      </div>
    </>
  );
}

function SurfaceFields({ record, update }: { record: Appearance; update(p: Partial<Appearance>): void }) {
  const material = record.material ?? "solid";
  return (
    <>
      <Choices label="Base surface" choices={SURFACES.map(([value, label]) => ({ value, label }))}
        pressed={(v) => record.surface === v} onChoose={(surface) => update({ surface })}
        note="Artwork surfaces follow the song independently of your accent color." />
      <Choices label="Interface material" choices={MATERIALS.map(([value, label]) => ({ value, label }))}
        pressed={(v) => material === v} onChoose={(m) => update({ material: m })} />
      {material !== "solid" && (
        <div className="ap-group">
          <Slider label="Glass opacity" min={0.35} max={0.95} step={0.01} value={record.glassOpacity ?? 0.72}
            format={percent} onChange={(glassOpacity) => update({ glassOpacity })} />
          <Slider label="Glass blur" min={8} max={60} value={record.glassBlur ?? 28} format={px}
            onChange={(glassBlur) => update({ glassBlur })} />
          <Slider label="Glass saturation" min={1} max={2.5} step={0.05} value={record.glassSaturation ?? 1.5}
            format={times} onChange={(glassSaturation) => update({ glassSaturation })} />
          {material === "liquid" && (
            <Switch label="Slow liquid motion" checked={record.glassMotion ?? false}
              onChange={(glassMotion) => update({ glassMotion })} />
          )}
          <p className="ap-hint">Applied to navigation, panels, Studio chrome and player bar. Controls retain a dark backing for legibility. Reduced-motion preferences stop liquid animation.</p>
        </div>
      )}
      <Slider label="Surface highlights" min={0} max={0.35} step={0.01} value={record.surfaceHighlight ?? 0.12}
        format={percent} onChange={(surfaceHighlight) => update({ surfaceHighlight })} />
      <Slider label="Surface shadows" min={0} max={0.6} step={0.01} value={record.surfaceShadow ?? 0.25}
        format={percent} onChange={(surfaceShadow) => update({ surfaceShadow })} />
      <Slider label="Surface tint" min={0} max={0.3} step={0.01} value={record.tint} format={percent}
        onChange={(tint) => update({ tint })} />
    </>
  );
}

function BackgroundFields({ record, update }: { record: Appearance; update(p: Partial<Appearance>): void }) {
  const mode = record.flowMode ?? "light";
  return (
    <>
      <Choices label="Background treatment" choices={BACKDROPS.map(([value, label]) => ({ value, label }))}
        pressed={(v) => record.backdrop === v} onChoose={(backdrop) => update({ backdrop })} />
      <fieldset className="ap-group">
        <legend>Pointer atmosphere</legend>
        <Choices label="Effect"
          choices={[{ value: "light", label: "Light · soft color trails" }, { value: "fluid", label: "Fluid · water wake" }] as const}
          pressed={(v) => mode === v} onChoose={(flowMode) => update({ flowMode })}
          note={mode === "fluid"
            ? "Move the pointer to leave ripples and refracted artwork wakes. Music gently stirs the surface."
            : "Soft artwork colors follow the pointer and swell with music."} />
        <Switch label="Cursor liquid in the interface" checked={record.flowEnabled ?? false}
          onChange={(flowEnabled) => update({ flowEnabled })} />
        <Switch label="Liquid in Now Playing and fullscreen" checked={record.flowPlayers ?? false}
          onChange={(flowPlayers) => update({ flowPlayers })} />
        <Switch label="Let music move the liquid" checked={record.flowAudio ?? true}
          onChange={(flowAudio) => update({ flowAudio })} />
        <Slider label="Liquid intensity" min={0} max={1} step={0.05} value={record.flowStrength ?? 0.5}
          format={percent} onChange={(flowStrength) => update({ flowStrength })} />
        <Slider label="Liquid response speed" min={0.2} max={2} step={0.1} value={record.flowSpeed ?? 0.7}
          format={times} onChange={(flowSpeed) => update({ flowSpeed })} />
        <p className="ap-hint">The current settles when your pointer leaves. Reduced motion keeps a still color wash.</p>
      </fieldset>
      <Slider label="Artwork visibility" min={0} max={0.5} step={0.01} value={record.artworkOpacity} format={percent}
        onChange={(artworkOpacity) => update({ artworkOpacity })} />
      <Slider label="Artwork blur" min={0} max={100} value={record.blur} format={px} onChange={(blur) => update({ blur })} />
    </>
  );
}

function LivePreview({ record, update, palette, accent, track, live }: Props & { update(p: Partial<Appearance>): void }) {
  const atmosphere = record.atmosphere ?? "still";
  const density = DENSITY_INFO.find((d) => d.value === record.density) ?? DENSITY_INFO[0];
  return (
    <aside data-skin-panel="" className={`ap-panel ap-preview ap-backdrop-${record.backdrop}`} aria-label="Live preview"
      style={previewStyle(record, accent, palette, track.artwork)}>
      <div className="ap-preview-atmosphere" aria-hidden="true" />
      <p className="ap-eyebrow">LIVE PREVIEW</p>
      <img className="ap-cover" src={track.artwork} alt="Current album artwork"
        onError={(e) => {
          const img = e.currentTarget;
          // A failing fallback is not retried: the tile stays plain.
          if (!img.src.endsWith("/artwork/empty.svg")) img.src = "/artwork/empty.svg";
          else img.style.visibility = "hidden";
        }} />
      <p className="ap-track-title">{track.title}</p>
      <p className="ap-track-artist">{track.artist}</p>
      <p className="ap-accent-line">
        <span className="ap-dot" style={{ background: accent }} aria-hidden="true" />
        <strong>{accent.toUpperCase()}</strong>
        <span>{record.source === "artwork" ? "Sampled from artwork" : "Custom accent"}</span>
      </p>
      <p className="ap-hint">{live ? "Artwork and surfaces update with your Spotify track." : "Skip a demo track below to try a new palette."}</p>
      <div className="ap-group" role="group" aria-label="Atmosphere editor">
        <p className="ap-label">Atmosphere editor</p>
        <div className="ap-swatches">
          {palette.slice(0, 3).map((c, i) => (
            <button key={`${c}-${i}`} type="button" className="ap-swatch" style={{ background: c }}
              aria-label={`Use artwork color ${c}`} onClick={() => update({ accent: c, source: "custom" })} />
          ))}
        </div>
        <Select label="Atmosphere motion" value={atmosphere} options={ATMOSPHERES}
          onChange={(v) => update({ atmosphere: v })} />
        <Select label="Atmosphere palette" value={record.atmospherePalette ?? "artwork"} options={ATMOSPHERE_PALETTES}
          onChange={(v) => update({ atmospherePalette: v })} />
        {atmosphere !== "still" && (
          <>
            <Slider label="Audio reactivity" min={0} max={1} step={0.05} value={record.reactivity ?? 0.4}
              format={percent} onChange={(reactivity) => update({ reactivity })} />
            <Slider label="Atmosphere drift" min={0.2} max={2} step={0.1} value={record.atmosphereSpeed ?? 0.7}
              format={times} onChange={(atmosphereSpeed) => update({ atmosphereSpeed })} />
            <p className="ap-hint">Low, mid and high frequencies shape the background only. Silence settles the glow. Motion off and reduced-motion preferences stop the reaction.</p>
          </>
        )}
        <Select label="Workspace density" value={record.density}
          options={DENSITY_INFO.map((d) => [d.value, d.name] as const)}
          onChange={(v) => update({ density: v })} hint={density.description} />
      </div>
    </aside>
  );
}
