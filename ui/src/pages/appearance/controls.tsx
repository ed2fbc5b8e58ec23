// The page's small form controls: pressed-state choices, sliders, switches and selects.
import { useId, type ReactNode } from "react";

export interface Choice<T extends string | number> { value: T; label: string; detail?: string; swatch?: string }

/** A group of buttons of which the pressed ones are the current choice. */
export function Choices<T extends string | number>({ label, choices, pressed, onChoose, note, className }: {
  label: string;
  choices: readonly Choice<T>[];
  pressed: (value: T) => boolean;
  onChoose: (value: T) => void;
  note?: ReactNode;
  className?: string;
}) {
  const id = useId();
  return (
    <div className={`ap-field ${className ?? ""}`}>
      <span className="ap-label" id={`${id}-l`}>{label}</span>
      <div className="ap-choices" role="group" aria-labelledby={`${id}-l`}>
        {choices.map((c) => (
          <button key={String(c.value)} type="button" className="ap-choice" aria-pressed={pressed(c.value)}
            onClick={() => onChoose(c.value)}>
            {c.swatch && <span className="ap-dot" style={{ background: c.swatch }} aria-hidden="true" />}
            <span className="ap-choice-text">
              <span>{c.label}</span>
              {c.detail && <small>{c.detail}</small>}
            </span>
          </button>
        ))}
      </div>
      {note && <p className="ap-hint">{note}</p>}
    </div>
  );
}

export function Slider({ label, min, max, step = 1, value, onChange, format, disabled, hint }: {
  label: string;
  min: number;
  max: number;
  step?: number;
  value: number;
  onChange: (value: number) => void;
  format?: (value: number) => string;
  disabled?: boolean;
  hint?: ReactNode;
}) {
  const id = useId();
  const shown = format ? format(value) : String(value);
  return (
    <div className="ap-field ap-slider">
      <label htmlFor={id} className="ap-label">
        <span>{label}</span>
        <output htmlFor={id}>{shown}</output>
      </label>
      <input id={id} type="range" min={min} max={max} step={step} value={value} disabled={disabled}
        aria-valuetext={shown}
        onChange={(e) => {
          const v = Number(e.currentTarget.value);
          if (Number.isFinite(v)) onChange(Math.min(max, Math.max(min, v)));
        }} />
      {hint && <p className="ap-hint">{hint}</p>}
    </div>
  );
}

export function Switch({ label, checked, onChange, disabled }: {
  label: string;
  checked: boolean;
  onChange: (on: boolean) => void;
  disabled?: boolean;
}) {
  return (
    <label className="ap-switch">
      <input type="checkbox" role="switch" checked={checked} disabled={disabled}
        onChange={(e) => onChange(e.currentTarget.checked)} />
      <span>{label}</span>
    </label>
  );
}

export function Select<T extends string>({ label, value, options, onChange, hint }: {
  label: string;
  value: T;
  options: readonly (readonly [T, string])[];
  onChange: (value: T) => void;
  hint?: ReactNode;
}) {
  const id = useId();
  return (
    <div className="ap-field">
      <label htmlFor={id} className="ap-label">{label}</label>
      <select id={id} value={value} onChange={(e) => {
        const v = e.currentTarget.value;
        const known = options.find(([o]) => o === v);
        if (known) onChange(known[0]);
      }}>
        {options.map(([v, name]) => <option key={v} value={v}>{name}</option>)}
      </select>
      {hint && <p className="ap-hint">{hint}</p>}
    </div>
  );
}

export const percent = (v: number) => `${Math.round(v * 100)}%`;
export const px = (v: number) => `${Math.round(v)} px`;
