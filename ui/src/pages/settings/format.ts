// How settings sliders show their value.

export interface SliderShape {
  min: number;
  max: number;
  step: number;
  unit?: string;
}

/** The value as the slider's output shows it. */
export function formatSlider(value: number, { max, step, unit }: SliderShape): string {
  if (unit) {
    const digits = step < 1 ? 2 : 0;
    const joiner = unit === "×" ? "" : " ";
    return `${value.toFixed(digits)}${joiner}${unit}`;
  }
  if (max === 100) return `${Math.round(value)}%`;
  if (max === 1 || step < 1) return value.toFixed(2);
  return String(Math.round(value));
}

/** Snaps a slider value onto its range and step. */
export function snap(value: number, { min, max, step }: SliderShape): number {
  if (!Number.isFinite(value)) return min;
  const clamped = Math.min(max, Math.max(min, value));
  const steps = Math.round((clamped - min) / step);
  const snapped = min + steps * step;
  return Number(Math.min(max, snapped).toFixed(6));
}
