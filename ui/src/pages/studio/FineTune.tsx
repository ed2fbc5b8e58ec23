// The tuner dock: the style browser and the Sound, Shape, Color and Render
// tabs. Every change is merged into the draft.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { ChevronDown, RotateCcw } from "lucide-react";
import {
  STYLES, artworkColoursOnly, isHaloLike, isSceneStyle, styleName, tuningOf, type Preset, type Style, type Tuning,
} from "../../common/presets";
import { Slider } from "../settings/controls";
import { WaterResponseBlock } from "../settings/RenderingSection";
import type { SliderShape } from "../settings/format";
import { ColorMixer } from "./ColorMixer";
import { ColorMotionEditor } from "./editors/ColorMotionEditor";
import { HaloEditor } from "./editors/HaloEditor";
import { RenderControls } from "./editors/RenderControls";
import { SceneEditor } from "./editors/SceneEditor";
import { EditorSection } from "./editors/Section";

export const TABS = ["Sound", "Shape", "Color", "Render"] as const;
export type Tab = (typeof TABS)[number];

const styleHint = (style: Style) => (isSceneStyle(style) ? "Scene" : isHaloLike(style) ? "Artwork focus" : "Artwork-safe");

type TuningRow = [keyof Tuning, string, SliderShape];
const SIGNAL: TuningRow[] = [
  ["gain", "Input gain", { min: 0.2, max: 3, step: 0.05, unit: "×" }],
  ["floor", "Noise floor", { min: 0, max: 0.2, step: 0.005 }],
  ["bass", "Bass emphasis", { min: -0.75, max: 0.75, step: 0.05 }],
  ["treble", "Treble emphasis", { min: -0.75, max: 0.75, step: 0.05 }],
  ["attack", "Attack", { min: 5, max: 300, step: 5, unit: "ms" }],
  ["release", "Release", { min: 30, max: 1200, step: 10, unit: "ms" }],
];
const UNIT: SliderShape = { min: 0, max: 1, step: 0.01 };

interface TabProps { preset: Preset; update(patch: Partial<Preset>): void; setTuning(patch: Partial<Tuning>): void }

function SoundTab({ preset, update, setTuning }: TabProps) {
  const tuning = tuningOf(preset);
  const water = preset.style === "water";
  return (
    <>
      {water && <WaterResponseBlock water={preset.water} onChange={(w) => update({ water: w })} />}
      <EditorSection title="Signal response" open={!water}>
        {SIGNAL.map(([key, label, shape]) => (
          <Slider key={key} label={label} value={tuning[key] as number} onChange={(v) => setTuning({ [key]: v })} shape={shape} />
        ))}
        <Slider label="Smoothing" value={preset.smoothing} onChange={(smoothing) => update({ smoothing })} shape={UNIT} />
        <p className="settings-hint">These controls shape the display, never Spotify volume.{water
          ? " Drop timing uses fresh audio; use Water response for the trigger."
          : " Attack follows new peaks; release lets them settle."}</p>
      </EditorSection>
    </>
  );
}

function ShapeTab({ preset, update, setTuning }: TabProps) {
  const tuning = tuningOf(preset);
  return (
    <>
      {isSceneStyle(preset.style) && <SceneEditor style={preset.style} value={preset.scene} onChange={(scene) => update({ scene })} />}
      {isHaloLike(preset.style) && (
        <HaloEditor value={preset.halo} classic={preset.style === "halo"} onChange={(halo) => update({ halo })} />
      )}
      <EditorSection title="Shape & light">
        <Slider label="Intensity" value={preset.intensity} onChange={(intensity) => update({ intensity })} shape={{ min: 0.6, max: 1.4, step: 0.01 }} />
        <Slider label="Visual scale" value={tuning.scale} onChange={(scale) => setTuning({ scale })} shape={{ min: 0.6, max: 1.3, step: 0.01 }} />
        <Slider label="Line weight" value={tuning.stroke} onChange={(stroke) => setTuning({ stroke })} shape={{ min: 0.5, max: 4, step: 0.1, unit: "×" }} />
        {preset.style === "halo" && (
          <Slider label="Halo rotation" value={tuning.rotation} onChange={(rotation) => setTuning({ rotation })} shape={{ min: 0, max: 360, step: 1, unit: "°" }} />
        )}
        <Slider label="Glow" value={preset.glow} onChange={(glow) => update({ glow })} shape={UNIT} />
        <p className="settings-hint">Scale can crop rectangular styles when enlarged.</p>
      </EditorSection>
    </>
  );
}

function ColorTab({ preset, update, setTuning }: TabProps) {
  return (
    <>
      <EditorSection title="Color lab">
        <ColorMixer primary={preset.color} mixColor={preset.tuning?.color2} onPrimary={(color) => update({ color })}
          onMix={(color2) => setTuning({ color2 })} />
        <Slider label="Gradient blend" value={tuningOf(preset).gradient} onChange={(gradient) => setTuning({ gradient })} shape={UNIT} />
        <p className="settings-hint">Zero keeps a single color. Blend spreads the mix color across the visualizer.</p>
      </EditorSection>
      <ColorMotionEditor value={preset.colorFlow} artworkOnly={artworkColoursOnly(preset)} onChange={(colorFlow) => update({ colorFlow })} />
    </>
  );
}

export function FineTune({ preset, update, onReset }: { preset: Preset; update(patch: Partial<Preset>): void; onReset(): void }) {
  const [tab, setTab] = useState<Tab>("Sound");
  const [browsing, setBrowsing] = useState(false);
  const tabs = useRef<(HTMLButtonElement | null)[]>([]);
  const toggle = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const id = useId();
  // The list takes focus at the style in use, so arrows and Tab start there.
  useEffect(() => {
    if (browsing) list.current?.querySelector<HTMLButtonElement>("[aria-pressed='true']")?.focus();
  }, [browsing]);
  const onBrowserKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key !== "Escape" || !browsing) return;
    e.preventDefault();
    e.stopPropagation();
    setBrowsing(false);
    toggle.current?.focus();
  };
  const setTuning = (patch: Partial<Tuning>) => update({ tuning: { ...(preset.tuning ?? {}), ...patch } });
  const onTabKey = (e: KeyboardEvent<HTMLButtonElement>) => {
    const at = TABS.indexOf(tab);
    const n = TABS.length;
    const moves: Record<string, number> = { ArrowLeft: (at - 1 + n) % n, ArrowRight: (at + 1) % n, Home: 0, End: n - 1 };
    if (!(e.key in moves)) return;
    e.preventDefault();
    setTab(TABS[moves[e.key]]);
    tabs.current[moves[e.key]]?.focus();
  };
  const props: TabProps = { preset, update, setTuning };
  return (
    <section className="studio-tuner" aria-labelledby={`${id}-title`}>
      <header className="studio-tuner-head">
        <h2 id={`${id}-title`}>Fine-tune</h2>
        <button type="button" className="studio-icon-button" aria-label="Reset preset" aria-description="Restore the selected preset settings"
          title="Reset preset" onClick={onReset}>
          <RotateCcw size={15} aria-hidden="true" />
        </button>
      </header>
      <div className="studio-style-browser" onKeyDown={onBrowserKey}>
        <button ref={toggle} type="button" className="studio-style-toggle" aria-expanded={browsing} aria-controls={`${id}-styles`}
          onClick={() => setBrowsing(!browsing)}>
          <small>VISUAL STYLE</small>
          <strong>{styleName(preset.style)}</strong>
          <ChevronDown size={15} aria-hidden="true" />
        </button>
        {browsing && (
          <ul ref={list} id={`${id}-styles`} className="studio-style-list" aria-label="Choose a visual style">
            {STYLES.map((style) => (
              <li key={style}>
                <button type="button" aria-pressed={preset.style === style} onClick={() => update({ style })}>
                  <span>{styleName(style)}</span>
                  <small>{styleHint(style)}</small>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
      <div className="studio-tabs" role="tablist" aria-label="Fine-tune category">
        {TABS.map((t, i) => (
          <button key={t} ref={(el) => void (tabs.current[i] = el)} type="button" role="tab" id={`${id}-tab-${t}`}
            aria-selected={tab === t} aria-controls={`${id}-panel`} tabIndex={tab === t ? 0 : -1}
            onClick={() => setTab(t)} onKeyDown={onTabKey}>{t}</button>
        ))}
      </div>
      <div className="studio-tab-panel" role="tabpanel" id={`${id}-panel`} aria-labelledby={`${id}-tab-${tab}`}>
        {tab === "Sound" && <SoundTab {...props} />}
        {tab === "Shape" && <ShapeTab {...props} />}
        {tab === "Color" && <ColorTab {...props} />}
        {tab === "Render" && <RenderControls />}
      </div>
    </section>
  );
}
