// The studio's render controls: renderer and quality of the page's render
// policy, the frame-rate and resolution limits, and the local diagnostics.
import { changePolicy, usePolicy, usePolicyStatus, type Quality, type Renderer } from "../../../common/render";
import { CeilingLine, FrameRateSelect, ResolutionSelect, SaveStatusNotice, SingleChoice } from "../../settings/RenderingSection";
import { Diagnostics, diagnosticsAllowed } from "./Diagnostics";
import { EditorSection } from "./Section";

export const RENDER_NOTE = "These settings apply across Studio and player visualizers. Automatic and WebGL2 try the GPU first, then Canvas. Choose Canvas for 2D compatibility.";

export function RenderControls({ inline = false, showDiagnostics = diagnosticsAllowed() }: { inline?: boolean; showDiagnostics?: boolean }) {
  const policy = usePolicy();
  const status = usePolicyStatus();
  return (
    <EditorSection title="Rendering" inline={inline} className="studio-render">
      <SingleChoice<Renderer> label="Visualizer renderer" value={policy.renderer} 
        onChange={(renderer) => changePolicy({ renderer })} choices={[
          { value: "auto", label: "Automatic", hint: "Recommended" },
          { value: "gpu", label: "WebGL2", hint: "Prefer GPU" },
          { value: "canvas", label: "Canvas", hint: "Compatibility" },
        ]} />
      <SingleChoice<Quality> label="Render quality" value={policy.quality} 
        onChange={(quality) => changePolicy({ quality })} choices={[
          { value: "efficient", label: "Efficient", hint: "24 fps" },
          { value: "balanced", label: "Balanced", hint: "30 fps" },
          { value: "high", label: "High", hint: "60 fps" },
        ]} />
      <FrameRateSelect studio value={policy.cap} onChange={(cap) => changePolicy({ cap })} />
      <ResolutionSelect value={policy.resolution} quality={policy.quality} onChange={(resolution) => changePolicy({ resolution })} />
      <CeilingLine policy={policy} />
      <p className="settings-hint">{RENDER_NOTE}</p>
      <SaveStatusNotice status={status} />
      {showDiagnostics && <Diagnostics />}
    </EditorSection>
  );
}
