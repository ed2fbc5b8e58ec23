// Small form parts of the settings page: switches, sliders, selects, groups.
import { useId, type ReactNode } from "react";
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
