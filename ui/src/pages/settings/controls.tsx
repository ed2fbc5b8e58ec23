// Small form parts of the settings page: switches, sliders, selects, groups.
import { useId, useRef, type KeyboardEvent, type ReactNode } from "react";
import { formatSlider, snap, type SliderShape } from "./format";

export function SettingsGroup({ title, hint, children, label, id }: {
  title: string; hint?: ReactNode; children: ReactNode; label?: string; id?: string;
}) {
  const heading = useId();
  return (
    <section className="settings-group" role="group" aria-labelledby={label ? undefined : heading}
      aria-label={label} data-group-label={label ?? title} id={id}>
      <h3 id={heading}>{title}</h3>
      {hint && <p className="settings-hint">{hint}</p>}
      {children}
    </section>
  );
}

export function Switch({ label, checked, onChange, disabled, hint, keywords }: {
  label: string; checked: boolean; onChange(on: boolean): void; disabled?: boolean; hint?: ReactNode; keywords?: string;
}) {
  return (
    <div className="settings-row">
      <label className="settings-switch">
        <span className="settings-label">{label}</span>
        <input type="checkbox" role="switch" checked={checked} disabled={disabled} data-keywords={keywords}
          aria-checked={checked} onChange={(e) => onChange(e.currentTarget.checked)} />
        <span className="switch-track" aria-hidden="true" />
      </label>
      {hint && <p className="settings-hint">{hint}</p>}
    </div>
  );
}

export function Slider({ label, value, onChange, disabled, shape, ariaLabel, keywords }: {
  label: string; value: number; onChange(value: number): void; disabled?: boolean; shape: SliderShape;
  ariaLabel?: string; keywords?: string;
}) {
  const id = useId();
  return (
    <div className="settings-row settings-slider">
      <label htmlFor={id} className="settings-label">{label}</label>
      <input id={id} type="range" min={shape.min} max={shape.max} step={shape.step} value={value}
        disabled={disabled} aria-label={ariaLabel} data-keywords={keywords}
        onChange={(e) => onChange(snap(Number(e.currentTarget.value), shape))} />
      <output htmlFor={id}>{formatSlider(value, shape)}</output>
    </div>
  );
}

export function Select<T extends string>({ label, value, options, onChange, disabled, ariaLabel, keywords, hint }: {
  label: string; value: T; options: readonly (readonly [T, string])[]; onChange(value: T): void; disabled?: boolean;
  ariaLabel?: string; keywords?: string; hint?: ReactNode;
}) {
  const id = useId();
  return (
    <div className="settings-row settings-select">
      <label htmlFor={id} className="settings-label">{label}</label>
      <select id={id} value={value} disabled={disabled} aria-label={ariaLabel} data-keywords={keywords}
        onChange={(e) => onChange(e.currentTarget.value as T)}>
        {options.map(([v, text]) => <option key={v} value={v}>{text}</option>)}
      </select>
      {hint && <p className="settings-hint">{hint}</p>}
    </div>
  );
}

/** A labelled radio group of buttons; arrows, Home and End move the choice with focus. */
export function ChoiceGroup<T extends string>({ label, value, options, onChange, disabled }: {
  label: string; value: T; options: readonly (readonly [T, string])[]; onChange(value: T): void; disabled?: boolean;
}) {
  const refs = useRef<(HTMLButtonElement | null)[]>([]);
  const at = Math.max(0, options.findIndex(([v]) => v === value));
  const pick = (i: number) => {
    const n = options.length;
    const next = ((i % n) + n) % n;
    onChange(options[next][0]);
    refs.current[next]?.focus();
  };
  const onKey = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (disabled) return;
    const moves: Record<string, number> = { ArrowRight: at + 1, ArrowDown: at + 1, ArrowLeft: at - 1, ArrowUp: at - 1, Home: 0, End: options.length - 1 };
    if (!(e.key in moves)) return;
    e.preventDefault();
    pick(moves[e.key]);
  };
  return (
    <div className="settings-row settings-choice-group" role="radiogroup" aria-label={label} aria-disabled={disabled || undefined}
      data-group-label={label}>
      <span className="settings-label" aria-hidden="true">{label}</span>
      {options.map(([v, text], i) => (
        <button key={v} ref={(el) => void (refs.current[i] = el)} type="button" role="radio" aria-checked={i === at}
          tabIndex={i === at ? 0 : -1} disabled={disabled} className="settings-choice" onKeyDown={onKey}
          onClick={() => onChange(v)}>{text}</button>
      ))}
    </div>
  );
}
