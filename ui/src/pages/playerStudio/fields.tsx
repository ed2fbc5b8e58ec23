// The inspector's form parts: sections, switches, sliders, selects and the
// committed number field.
import { useEffect, useId, useState, type ReactNode } from "react";

export function Section({ title, children, note }: { title: string; children: ReactNode; note?: ReactNode }) {
  const id = useId();
  return (
    <section className="ps-section" aria-labelledby={id}>
      <h3 id={id}>{title}</h3>
      {children}
      {note ? <p className="ps-note">{note}</p> : null}
    </section>
  );
}

export function Toggle({ label, checked, onChange, disabled }: {
  label: string; checked: boolean; onChange(on: boolean): void; disabled?: boolean;
}) {
  return (
    <label className="ps-toggle">
      <span>{label}</span>
      <input type="checkbox" role="switch" checked={checked} disabled={disabled} onChange={(e) => onChange(e.currentTarget.checked)} />
    </label>
  );
}

const decimals = (step: number) => (step >= 1 ? 0 : step >= 0.1 ? 1 : 2);

export function Range({ label, value, min, max, step, onChange, disabled, unit = "" }: {
  label: string; value: number; min: number; max: number; step: number; onChange(v: number): void; disabled?: boolean; unit?: string;
}) {
  const id = useId();
  return (
    <div className="ps-range">
      <label htmlFor={id}>{label}</label>
      <input id={id} type="range" min={min} max={max} step={step} value={value} disabled={disabled}
        onChange={(e) => onChange(Number(e.currentTarget.value))} />
      <output htmlFor={id}>{value.toFixed(decimals(step))}{unit}</output>
    </div>
  );
}

export interface Choice<T extends string> { value: T; label: string }

export function Picker<T extends string>({ label, value, options, onChange, disabled, groups }: {
  label: string; value: T; options?: readonly Choice<T>[]; onChange(v: T): void; disabled?: boolean;
  groups?: readonly { label: string; options: readonly Choice<T>[] }[];
}) {
  const id = useId();
  return (
    <div className="ps-picker">
      <label htmlFor={id}>{label}</label>
      <select id={id} value={value} disabled={disabled} onChange={(e) => onChange(e.currentTarget.value as T)}>
        {(options ?? []).map((o) => <option key={o.value} value={o.value}>{o.label}</option>)}
        {(groups ?? []).map((g) => g.options.length ? (
          <optgroup key={g.label} label={g.label}>
            {g.options.map((o) => <option key={o.value} value={o.value}>{o.label}</option>)}
          </optgroup>
        ) : null)}
      </select>
    </div>
  );
}

const shown = (v: number, places: number) => String(Number(v.toFixed(places)));

/**
 * A number typed inside the range applies at once; blur or Enter commits the
 * text clamped to the range, and an empty or invalid text keeps the value.
 */
export function NumberField({ label, value, min, max, step, onChange, disabled, unit, places = 2, onReset, resetLabel }: {
  label: string; value: number; min: number; max: number; step: number; onChange(v: number, committed: boolean): void;
  disabled?: boolean; unit?: string; places?: number; onReset?(): void; resetLabel?: string;
}) {
  const id = useId();
  const [text, setText] = useState(shown(value, places));
  const [editing, setEditing] = useState(false);
  useEffect(() => {
    if (!editing) setText(shown(value, places));
  }, [value, editing, places]);
  const commit = () => {
    setEditing(false);
    const n = Number(text);
    if (text.trim() === "" || !Number.isFinite(n)) {
      setText(shown(value, places));
      return;
    }
    const clamped = Math.min(max, Math.max(min, n));
    setText(shown(clamped, places));
    onChange(clamped, true);
  };
  return (
    <div className="ps-number">
      <label htmlFor={id}>{label}</label>
      <input id={id} type="number" inputMode="decimal" min={min} max={max} step={step} value={text} disabled={disabled}
        onFocus={() => setEditing(true)} onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === "Enter") commit();
        }}
        onChange={(e) => {
          const t = e.currentTarget.value;
          setText(t);
          const n = Number(t);
          if (t.trim() !== "" && Number.isFinite(n) && n >= min && n <= max) onChange(n, false);
        }} />
      {unit ? <span className="ps-unit">{unit}</span> : null}
      {onReset ? <button type="button" className="ps-mini" aria-label={resetLabel} disabled={disabled} onClick={onReset}>↺</button> : null}
    </div>
  );
}
