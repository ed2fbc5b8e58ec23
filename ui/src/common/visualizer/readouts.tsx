// The readout overlay of the instrument scenes: titles, band levels and labels.
import type { Style } from "../presets";

export const READOUT_TEXTS: Partial<Record<Style, readonly [string, string, string]>> = {
  "signal-observatory": ["SIGNAL / OBSERVATORY", "SPECTRAL MEMORY", "TIME DOMAIN"],
  "listening-post": ["MIBBIN / LISTENING POST", "CONTACTS = FREQUENCY BINS", "AUDIO ONLY · NO SURVEILLANCE"],
  "tape-lab": ["TAPE LAB / SIDE A", "SPECTRAL TAPE", "RECENT AUDIO"],
  afterdeck: ["AFTERDECK / SINGLE SIGNAL", "LOW · MID · HIGH", "LIVE WAVEFORM"],
};

export const READOUT_INTERVAL = 180;

export function sourceLabel(live: boolean): string {
  return `${live ? "SPOTIFY SIGNAL" : "SIMULATED SIGNAL"} · DISPLAY ANALYSIS`;
}

export function SceneReadouts({ style, live }: { style: Style; live: boolean }) {
  const texts = READOUT_TEXTS[style];
  if (!texts) return null;
  const [title, history, scope] = texts;
  return (
    <div className="scene-readouts" data-instrument={style} aria-hidden="true">
      <div className="scene-readouts-heading"><strong>{title}</strong><span>AUDIO FIELD · 01</span></div>
      <div className="scene-readouts-bands">
        <span>LOW <b data-band="low">0.00</b></span>
        <span>MID <b data-band="mid">0.00</b></span>
        <span>HIGH <b data-band="high">0.00</b></span>
      </div>
      <span className="scene-readouts-history">{history}</span>
      <span className="scene-readouts-scope">{scope}</span>
      <span className="scene-readouts-source">{sourceLabel(live)}</span>
    </div>
  );
}

/** Writes the ink, the overlay strength and the three band readouts. */
export function updateReadouts(root: ParentNode | null | undefined, ink: string, atmosphere: number,
  levels: { bass: number; mid: number; high: number }): void {
  const el = root?.querySelector?.(".scene-readouts") as HTMLElement | null | undefined;
  if (!el) return;
  el.style.setProperty("--scene-ink", ink);
  el.style.setProperty("--scene-overlay", String(atmosphere));
  const put = (band: string, v: number) => {
    const b = el.querySelector(`[data-band="${band}"]`);
    if (b) b.textContent = (Number.isFinite(v) ? v : 0).toFixed(2);
  };
  put("low", levels.bass);
  put("mid", levels.mid);
  put("high", levels.high);
}
