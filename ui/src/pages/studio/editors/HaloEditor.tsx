// The halo record: what sits in the centre, the rim's colours, flare and particles.
import { DEFAULT_HALO, type Halo } from "../../../common/presets";
import { Slider } from "../../settings/controls";
import { SingleChoice } from "../../settings/RenderingSection";
import { EditorSection } from "./Section";

type CenterChoice = "artwork" | "bunny" | "palette";

export const HALO_HINT = "Artwork takeover replaces the player cover instead of repeating it. Album colors keeps the cover and uses a transparent center with artwork-colored rims; Color motion controls the rhythm and fade. Mibbin remains available as a signature center.";

export function HaloEditor({ value, onChange, inline = false, classic = true }: {
  value: Partial<Halo> | undefined; onChange(next: Halo): void; inline?: boolean; classic?: boolean;
}) {
  const halo: Halo = { ...DEFAULT_HALO, ...(value ?? {}) };
  const hollow = halo.center === "palette" || halo.center === "none";
  const set = (patch: Partial<Halo>) => onChange({ ...halo, ...patch });
  const center: CenterChoice = halo.center === "none" ? "palette" : halo.center;
  return (
    <EditorSection title={classic ? "Classic pulse design" : "Centerpiece design"} inline={inline} className="studio-halo">
      <SingleChoice<CenterChoice> label="Pulse center disc" value={center} onChange={(c) => set({ center: c })} choices={[
        { value: "artwork", label: "Artwork", hint: "Replace cover" },
        { value: "bunny", label: "Mibbin", hint: "Signature" },
        { value: "palette", label: "Album colors", hint: "Keep cover" },
      ]} />
      {classic && (
        <SingleChoice label="Pulse rim colors" value={hollow ? "palette" : halo.rim} disabled={hollow}
          onChange={(rim) => set({ rim })}
          choices={[{ value: "palette", label: "Follow colors" }, { value: "rainbow", label: "Rainbow layers" }]} />
      )}
      <Slider label="Spectrum flare" value={halo.flare} onChange={(flare) => set({ flare })} shape={{ min: 0, max: 1.5, step: 0.05, unit: "×" }} />
      <Slider label="Particle density" value={halo.particles} onChange={(particles) => set({ particles })} shape={{ min: 0, max: 1, step: 0.01 }} />
      <p className="settings-hint">{HALO_HINT}</p>
    </EditorSection>
  );
}
