// The colour-flow record: where colours come from (the look, a sequence of the
// user's own, the artwork) and how they move (still, timed, on beats).
import { useEffect, useRef, useState } from "react";
import { DEFAULT_COLOR_FLOW, type ColorFlow } from "../../../common/presets";
import { isHexColour } from "../../../common/storage";
import { Slider } from "../../settings/controls";
import { SingleChoice } from "../../settings/RenderingSection";
import { EditorSection } from "./Section";

export const SEQUENCE_MAX = 6;
export const SEQUENCE_ADD = "#cab2ed";
const BEAT_HINT = "Adaptive bass and spectral onsets can retrigger above sustained bass. Lower the threshold for subtle percussion; shorten the spacing to follow faster beats. This is onset detection, not BPM or drop recognition.";
const ARTWORK_HINT = "Album colors treatment keeps the rims in the artwork palette. Choose Artwork takeover or Mibbin to use other color sources. ";
const CLOSING_HINT = "Saved with this visualizer preset. Artwork mode follows the current cover; monochrome artwork stays neutral. Reduced motion keeps colors still. Gradient blend controls the second color within each frame.";

/** A hex field that applies a valid colour at once and reverts an invalid one on blur, Enter or Escape. */
export function HexField({ label, value, onChange, description, fieldRef }: {
  label: string; value: string; onChange(colour: string): void; description: string;
  fieldRef?: (el: HTMLInputElement | null) => void;
}) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  const valid = isHexColour(text);
  const revert = () => setText(value);
  return (
    <input ref={fieldRef} className="studio-hex" aria-label={label} aria-description={description} maxLength={7}
      spellCheck={false} value={text} aria-invalid={!valid || undefined}
      onChange={(e) => {
        const next = e.currentTarget.value;
        setText(next);
        if (isHexColour(next)) onChange(next.toLowerCase());
      }}
      onBlur={() => { if (!valid) revert(); }}
      onKeyDown={(e) => {
        if ((e.key === "Enter" || e.key === "Escape") && !valid) {
          e.preventDefault();
          revert();
        }
      }} />
  );
}

function Sequence({ colors, onChange }: { colors: string[]; onChange(colors: string[]): void }) {
  const hexes = useRef<(HTMLInputElement | null)[]>([]);
  const focusRow = useRef<number | null>(null);
  useEffect(() => {
    if (focusRow.current === null) return;
    hexes.current[Math.min(focusRow.current, colors.length - 1)]?.focus();
    focusRow.current = null;
  });
  const put = (i: number, colour: string) => onChange(colors.map((c, j) => (j === i ? colour : c)));
  return (
    <div className="studio-sequence">
      <div className="studio-sequence-strip" role="img" aria-label={`Sequence from ${colors.join(" to ")}`}
        style={{ background: `linear-gradient(90deg, ${colors.join(", ")})` }} />
      {colors.map((colour, i) => (
        <div key={i} className="studio-sequence-row">
          <input type="color" aria-label={`Sequence color ${i + 1}`} value={colour} onChange={(e) => put(i, e.currentTarget.value)} />
          <HexField label={`Sequence color ${i + 1} hex`} value={colour} onChange={(c) => put(i, c)}
            description="Hex color, for example #ee8844" fieldRef={(el) => void (hexes.current[i] = el)} />
          {colors.length > 2 && (
            <button type="button" aria-label={`Remove sequence color ${i + 1}`} onClick={() => {
              focusRow.current = i;
              onChange(colors.filter((_, j) => j !== i));
            }}>×</button>
          )}
        </div>
      ))}
      <button type="button" disabled={colors.length >= SEQUENCE_MAX}
        onClick={() => onChange([...colors, SEQUENCE_ADD])}>+ Color</button>
    </div>
  );
}

export function ColorMotionEditor({ value, onChange, artworkOnly = false, inline = false }: {
  value: Partial<ColorFlow> | undefined; onChange(next: ColorFlow): void; artworkOnly?: boolean; inline?: boolean;
}) {
  const stored: ColorFlow = { ...DEFAULT_COLOR_FLOW, ...(value ?? {}), colors: [...(value?.colors ?? DEFAULT_COLOR_FLOW.colors)] };
  const shown: ColorFlow = artworkOnly ? { ...stored, source: "artwork", burst: "off" } : stored;
  const set = (patch: Partial<ColorFlow>) => onChange({ ...stored, ...patch });
  const seconds = (min: number, max: number, step: number) => ({ min, max, step, unit: "s" });
  return (
    <EditorSection title="Color motion" inline={inline} className="studio-color-motion">
      <SingleChoice label="Visualizer color source" value={shown.source} disabled={artworkOnly}
        onChange={(source) => set({ source })} choices={[
          { value: "preset", label: "Preset" }, { value: "custom", label: "My sequence" }, { value: "artwork", label: "Artwork" },
        ]} />
      {shown.source === "custom" && <Sequence colors={shown.colors} onChange={(colors) => set({ colors })} />}
      <SingleChoice label="Visualizer color movement" value={shown.mode} onChange={(mode) => set({ mode })} choices={[
        { value: "static", label: "Still" }, { value: "timed", label: "Timed fade" }, { value: "bass", label: "Musical beats" },
      ]} />
      {shown.mode === "timed" && (
        <Slider label="Time between colors" value={shown.interval} onChange={(interval) => set({ interval })} shape={seconds(2, 60, 1)} />
      )}
      {shown.mode !== "static" && (
        <Slider label="Color fade duration" value={shown.fade} onChange={(fade) => set({ fade })} shape={seconds(0.2, 8, 0.2)} />
      )}
      {shown.mode === "bass" && (
        <>
          <Slider label="Beat novelty threshold" value={shown.threshold} onChange={(threshold) => set({ threshold })}
            shape={{ min: 0.1, max: 0.9, step: 0.05 }} />
          <Slider label="Minimum time between changes" value={shown.cooldown} onChange={(cooldown) => set({ cooldown })}
            shape={seconds(0.2, 12, 0.05)} />
          <SingleChoice label="Bass color effect" value={shown.burst} disabled={artworkOnly} onChange={(burst) => set({ burst })}
            choices={[{ value: "off", label: "Next palette color" }, { value: "rainbow", label: "Rainbow sweep" }]} />
          {shown.burst === "rainbow" && (
            <Slider label="Rainbow sweep duration" value={shown.burstSeconds} onChange={(burstSeconds) => set({ burstSeconds })}
              shape={seconds(1, 8, 0.5)} />
          )}
          <p className="settings-hint">{BEAT_HINT}</p>
        </>
      )}
      <p className="settings-hint">{artworkOnly ? ARTWORK_HINT : ""}{CLOSING_HINT}</p>
    </EditorSection>
  );
}
