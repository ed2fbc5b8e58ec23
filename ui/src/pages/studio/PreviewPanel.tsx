// The studio's preview: the visualizer drawing the shown look, its stripe and
// foot, the freeze switch and the A/B panel.
import type { ReactNode } from "react";
import { Pause, Play } from "lucide-react";
import { styleName, type Preset } from "../../common/presets";
import { usePolicy } from "../../common/render";
import { Visualizer } from "../../common/visualizer";
import type { Comparison } from "./comparison";
import { ComparisonPanel } from "./ComparisonPanel";
import { differenceSummary } from "./operations";

const RENDERER_NAMES = { canvas: "Canvas", gpu: "Prefer GPU", auto: "Auto" } as const;
const QUALITY_NAMES = { efficient: "Efficient", balanced: "Balanced", high: "High" } as const;

export function PreviewPanel({ shown, draft, comparison, paused, onPause, suspended, status, tools }: {
  shown: Preset; draft: Preset; comparison: Comparison; paused: boolean; onPause(paused: boolean): void;
  suspended: boolean; status: string; tools?: ReactNode;
}) {
  const policy = usePolicy();
  const summary = comparison.reference ? differenceSummary(comparison.reference, draft) : "";
  const stripe = comparison.comparing ? "A · Reference" : paused ? "Frozen" : "B · Draft";
  return (
    <section className="studio-preview" aria-label="Visualizer preview">
      <div className="studio-stage" data-paused={paused ? "true" : "false"}>
        <Visualizer preset={shown} paused={paused} suspended={suspended} />
        <div className="studio-stripe">
          <span className="studio-stripe-side">{stripe}</span>
          {summary && <span className="studio-stripe-summary">{summary}</span>}
          <span className="studio-stripe-status">{status}</span>
        </div>
        <div className="studio-foot">
          <span>{styleName(shown.style)}</span>
          <span>{RENDERER_NAMES[policy.renderer]} · {QUALITY_NAMES[policy.quality]}</span>
        </div>
      </div>
      <div className="studio-toolbar">
        <button type="button" aria-pressed={paused} onClick={() => onPause(!paused)}>
          {paused ? <Play size={15} aria-hidden="true" /> : <Pause size={15} aria-hidden="true" />}
          <span>{paused ? "Resume preview" : "Freeze preview"}</span>
        </button>
        {tools && <div className="studio-destination" inert={comparison.comparing || undefined}>{tools}</div>}
      </div>
      <ComparisonPanel comparison={comparison} referenceName={summary} disabled={suspended} />
    </section>
  );
}
