// The scene record: detail, decorative motion, depth and atmosphere.
import { DEFAULT_SCENE, type Scene, type Style } from "../../../common/presets";
import { Slider } from "../../settings/controls";
import { EditorSection } from "./Section";

export const DETAIL_LABELS: Partial<Record<Style, string>> = {
  "particle-tide": "Surface resolution", "iris-drift": "Iris filaments", "bunny-radio": "Surround detail",
  "signal-observatory": "History depth", "listening-post": "Signal contacts", "tape-lab": "Tape detail",
  afterdeck: "Deck resolution", water: "Water detail", phosphor: "Phosphor trails",
};
const DEPTH_LABELS: Partial<Record<Style, string>> = {
  "particle-tide": "Perspective & relief", "iris-drift": "Filament twist", water: "Ripple relief",
};

const UNIT = { min: 0, max: 1, step: 0.01 };

export function SceneEditor({ style, value, onChange, inline = false }: {
  style: Style; value: Partial<Scene> | undefined; onChange(next: Scene): void; inline?: boolean;
}) {
  const scene: Scene = { ...DEFAULT_SCENE, ...(value ?? {}) };
  const set = (patch: Partial<Scene>) => onChange({ ...scene, ...patch });
  const depth = DEPTH_LABELS[style];
  return (
    <EditorSection title="Scene direction" inline={inline} open={style !== "water"} className="studio-scene">
      <Slider label={DETAIL_LABELS[style] ?? "Scene detail"} value={scene.detail} onChange={(detail) => set({ detail })} shape={UNIT} />
      <Slider label="Decorative motion" value={scene.motion} onChange={(motion) => set({ motion })} shape={UNIT} />
      {depth && <Slider label={depth} value={scene.depth} onChange={(d) => set({ depth: d })} shape={UNIT} />}
      <Slider label={style === "signal-observatory" ? "Instrument presence" : "Atmosphere"} value={scene.atmosphere}
        onChange={(atmosphere) => set({ atmosphere })} shape={UNIT} />
      <p className="settings-hint">Motion controls decorative travel; the music still drives the scene. Signal readouts describe audio, not computer performance. Reduced motion holds travel still.</p>
    </EditorSection>
  );
}
