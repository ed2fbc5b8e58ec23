// "Rendering performance": the render policy's profile, frame-rate cap,
// resolution budget and renderer, with the storage outcome and its retry.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import {
  CAPS, QUALITY_TABLE, budget, changePolicy, frameRate, renderPolicy, usePolicy, usePolicyStatus,
  type Cap, type PolicyStatus, type PolicyStore, type Quality, type RenderPolicy, type Resolution,
} from "../../common/render";
import { DEFAULT_WATER, type WaterReaction } from "../../common/storage/experience";
import { Select, Slider } from "./controls";

export const PROFILES: readonly { id: Quality; name: string; detail: string }[] = [
  { id: "efficient", name: "Lightweight", detail: "Uses fewer frames and simpler scenes to leave more room for playback controls." },
  { id: "balanced", name: "Balanced", detail: "A steady balance of motion and detail for everyday listening." },
  { id: "high", name: "Maximum quality", detail: "Allows smoother motion and more detailed scenes on faster hardware." },
];

/** The frame ceiling of a policy and of the mini player (which runs at the lightweight rate). */
export function ceilings(policy: RenderPolicy): { ceiling: number; mini: number } {
  return {
    ceiling: frameRate(QUALITY_TABLE[policy.quality].fps, policy.cap, false),
    mini: frameRate(QUALITY_TABLE.efficient.fps, policy.cap, false),
  };
}

export function FrameRateSelect({ value, onChange, studio = false, disabled }: {
  value: number | undefined; onChange(cap: Cap): void; studio?: boolean; disabled?: boolean;
}) {
  const options = CAPS.map((c) => [String(c), c === 0 ? (studio ? "Use quality limit" : "Use profile limit") : `${c} fps`] as const);
  return (
    <Select label={studio ? "Frame rate limit" : "Maximum frame rate"} value={String(value ?? 0)} options={options}
      disabled={disabled} onChange={(v) => onChange(Number(v) as Cap)} />
  );
}

const RESOLUTION_OPTIONS: readonly (readonly [Resolution, string])[] = [
  ["auto", "Follow quality"], ["efficient", "Low · 1 million pixels"], ["balanced", "Balanced · 2 million pixels"], ["high", "High · 3 million pixels"],
];

export function resolutionHint(quality: Quality, resolution: Resolution | undefined): string {
  const fixed = resolution !== undefined && resolution !== "auto";
  const millions = budget({ quality, resolution }).pixels / 1_000_000;
  return `${fixed ? "Fixed resolution budget. " : "Follows quality. "}Up to ${millions} million pixels per visualizer. Smaller windows can use less.`;
}

export function ResolutionSelect({ value, quality, onChange, disabled }: {
  value: Resolution | undefined; quality: Quality; onChange(resolution: Resolution): void; disabled?: boolean;
}) {
  return (
    <Select label="Render resolution" value={value ?? "auto"} options={RESOLUTION_OPTIONS} disabled={disabled}
      onChange={onChange} hint={resolutionHint(quality, value)} />
  );
}

export function CeilingLine({ policy }: { policy: RenderPolicy }) {
  const { ceiling, mini } = ceilings(policy);
  return <p className="settings-status rendering-ceiling">Current ceiling is {ceiling} fps. Mini player uses up to {mini} fps.</p>;
}

const NOTICE: Record<Exclude<PolicyStatus, "saved">, string> = {
  unreadable: "Plinkard could not read saved rendering settings. Changes apply to this window only.",
  invalid: "Saved rendering settings are invalid. Changing a control replaces them with the choices shown here.",
  session: "Rendering changes apply to this window only. Retry saving to share them and keep them after restart.",
};

/** The storage outcome with its retry; hidden while saved. onSaved runs when a retry from the notice succeeds. */
export function SaveStatusNotice({ status, store = renderPolicy, onSaved }: {
  status: PolicyStatus; store?: PolicyStore; onSaved?(): void;
}) {
  const [failedFor, setFailedFor] = useState<PolicyStatus | null>(null);
  const focused = useRef(false);
  useEffect(() => {
    if (status !== "saved") return;
    setFailedFor(null);
    const active = document.activeElement;
    if (focused.current && (!active || active === document.body)) onSaved?.();
    focused.current = false;
  }, [status, onSaved]);
  if (status === "saved") return null;
  return (
    <div className="settings-error rendering-notice" role="status"
      onFocus={() => void (focused.current = true)}
      onBlur={(e) => { if (e.relatedTarget) focused.current = false; }}>
      <p>{failedFor === status ? "Still unavailable. " : ""}{NOTICE[status]}</p>
      <button type="button" className="settings-button" onClick={() => { if (!store.retryPolicy()) setFailedFor(store.status()); }}>
        {status === "session" ? "Retry saving rendering settings" : "Check rendering settings again"}
      </button>
    </div>
  );
}

// The page's style sheets have no fieldset rule; these keep it in line with the subgroups.
const FIELDSET = { border: "1px solid var(--line)", borderRadius: 12, padding: "4px 14px 10px", margin: "10px 0 0", minWidth: 0 } as const;
const ACTIONS = { display: "flex", flexWrap: "wrap", gap: 8 } as const;

export function RenderingSection() {
  const policy = usePolicy();
  const status = usePolicyStatus();
  const panel = useRef<HTMLElement>(null);
  const advanced = useRef<HTMLFieldSetElement>(null);
  const profile = PROFILES.find((p) => p.id === policy.quality) ?? PROFILES[1];
  const limited = (policy.cap ?? 0) > 0 || (policy.resolution !== undefined && policy.resolution !== "auto");
  const focusFirst = (root: HTMLElement | null) => root?.querySelector<HTMLElement>("select, [role=radio][aria-checked=true]")?.focus();
  return (
    <section ref={panel} className="settings-subgroup settings-rendering" role="group" aria-label="Rendering performance"
      data-group-label="Rendering performance">
      <h4>Rendering performance</h4>
      <Select label="Performance profile" value={policy.quality} options={PROFILES.map((p) => [p.id, p.name] as const)}
        onChange={(quality) => changePolicy({ quality })}
        hint={`${profile.detail} Supports up to ${QUALITY_TABLE[profile.id].fps} fps in Studio and player visualizers.`} />
      <CeilingLine policy={policy} />
      <SaveStatusNotice status={status} onSaved={() => focusFirst(panel.current)} />
      <fieldset ref={advanced} className="settings-fieldset rendering-advanced" style={FIELDSET}>
        <legend>Advanced controls</legend>
        <p className="settings-hint">Frame and resolution limits stay in place when you switch profiles. The lower frame limit wins. Reduced motion and individual effects can lower the rate further.</p>
        <FrameRateSelect value={policy.cap} onChange={(cap) => changePolicy({ cap })} />
        <ResolutionSelect value={policy.resolution} quality={policy.quality} onChange={(resolution) => changePolicy({ resolution })} />
        <div className="settings-row rendering-actions" style={ACTIONS}>
          <button type="button" className="settings-button"
            onClick={() => changePolicy({ quality: "high", resolution: "efficient", cap: 60 })}>60 fps · lower resolution</button>
          <button type="button" className="settings-button" disabled={!limited} onClick={() => {
            changePolicy({ cap: 0, resolution: "auto" });
            focusFirst(advanced.current);
          }}>Follow profile limits</button>
        </div>
        <Select label="Visualizer renderer" value={policy.renderer === "canvas" ? "canvas" : "auto"}
          options={[["auto", "Automatic"], ["canvas", "Canvas"]] as const} onChange={(renderer) => changePolicy({ renderer })}
          hint="Automatic tries WebGL2 first and falls back to Canvas. Choose Canvas for 2D compatibility. The liquid cursor effect uses WebGL2 separately." />
      </fieldset>
    </section>
  );
}

export interface Choice<T extends string> { value: T; label: string; hint?: string }

/** A labelled radio group of buttons: only the chosen one is tabbable; arrows wrap, Home and End jump. */
export function SingleChoice<T extends string>({ label, value, choices, onChange, commit, disabled }: {
  label: string; value: T; choices: readonly Choice<T>[]; onChange(value: T): void; commit?(value: T): void; disabled?: boolean;
}) {
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const labelId = useId();
  const at = Math.max(0, choices.findIndex((c) => c.value === value));
  const onKey = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (disabled) return;
    const n = choices.length;
    const moves: Record<string, number> = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1, Home: 0, End: n - 1 };
    if (!(e.key in moves)) return;
    e.preventDefault();
    const next = ((moves[e.key] % n) + n) % n;
    onChange(choices[next].value);
    refs.current[next]?.focus();
  };
  return (
    <div className="settings-row settings-choice-group" role="radiogroup" aria-labelledby={labelId}
      aria-disabled={disabled || undefined} data-group-label={label}>
      <span id={labelId} className="settings-label">{label}</span>
      {choices.map((c, i) => (
        <button key={c.value} ref={(el) => void (refs.current[i] = el)} type="button" role="radio" aria-checked={i === at}
          tabIndex={i === at ? 0 : -1} disabled={disabled} className="settings-choice" onKeyDown={onKey}
          onClick={() => { onChange(c.value); commit?.(c.value); }}>
          <span>{c.label}</span>
          {c.hint && <small className="settings-hint">{c.hint}</small>}
        </button>
      ))}
    </div>
  );
}

const WATER_SLIDERS: readonly [keyof Omit<WaterReaction, "focus">, string, number, number, number, string][] = [
  ["sensitivity", "Water onset sensitivity", 0.5, 2.5, 0.05, "×"],
  ["impact", "Drop impact", 0.3, 1.5, 0.05, "×"],
  ["decay", "Ripple lifespan", 0.8, 4, 0.1, "s"],
  ["spread", "Ripple travel", 0.5, 1.8, 0.05, "×"],
];

/** The water ripple parameters, inline or as a disclosure; a missing record edits from the defaults, each change writes it whole. */
export function WaterResponseBlock({ water, onChange, disclosure = false }: {
  water: WaterReaction | undefined; onChange(next: WaterReaction): void; disclosure?: boolean;
}) {
  const current = water ?? DEFAULT_WATER;
  const set = (patch: Partial<WaterReaction>) => onChange({ ...current, ...patch });
  const body = (
    <>
      <SingleChoice label="Listen for" value={current.focus} onChange={(focus) => set({ focus })}
        choices={[{ value: "bass", label: "Bass impacts" }, { value: "all", label: "All percussion" }]} />
      {WATER_SLIDERS.map(([key, label, min, max, step, unit]) => (
        <Slider key={key} label={label} value={current[key]} onChange={(v) => set({ [key]: v })} shape={{ min, max, step, unit }} />
      ))}
      <p className="settings-hint">Drops require both a sudden energy rise and spectral novelty. Small harmonic shifts are ignored; bright percussion produces gentler impacts. Sensitivity changes which accents count; impact changes their size. Travel and lifespan never delay the initial hit. Decorative motion only moves the resting surface.</p>
    </>
  );
  return disclosure
    ? <details className="settings-subgroup settings-water" data-group-label="Water response"><summary>Water response</summary>{body}</details>
    : <section className="settings-subgroup settings-water" role="group" aria-label="Water response" data-group-label="Water response"><h4>Water response</h4>{body}</section>;
}
