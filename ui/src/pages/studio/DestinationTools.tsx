// The preview's destination controls: pick a layout, preview the look in it
// full screen, or hand the composed layout to Player Studio.
import { Fragment, useState } from "react";
import { Maximize2, LayoutTemplate } from "lucide-react";
import { DRAFT_SWITCH_FAILED, type Layout } from "../../common/layouts";
import type { Preset } from "../../common/presets";
import { composeLayout, destinationGroups } from "./destination";

export function DestinationTools({ preset, profile, layouts, enabled, open, edit, say }: {
  preset: Preset; profile: Layout; layouts: readonly Layout[]; enabled: readonly string[];
  open(layout: Layout): void; edit?: (layout: Layout) => boolean; say(text: string): void;
}) {
  const groups = destinationGroups(profile, layouts, enabled);
  const options = groups.flatMap((g) => g.options).filter((o) => !o.disabled);
  const [chosen, setChosen] = useState("full");
  const target = options.find((o) => o.value === chosen) ?? options[0];
  const compose = () => {
    if (!target) return null;
    const result = composeLayout(target.layout, preset, layouts);
    if (!result.ok) {
      say(result.error);
      return null;
    }
    return result.layout;
  };
  return (
    <>
      <select aria-label="Destination layout" value={target?.value ?? ""} onChange={(e) => setChosen(e.currentTarget.value)}>
        {groups.map((g, i) => {
          const items = g.options.map((o) => <option key={o.value} value={o.value} disabled={o.disabled}>{o.label}</option>);
          return g.label ? <optgroup key={g.label} label={g.label}>{items}</optgroup> : <Fragment key={i}>{items}</Fragment>;
        })}
      </select>
      <button type="button" aria-description="Preview this look and layout in fullscreen without changing your draft."
        onClick={() => { const layout = compose(); if (layout) open(layout); }}>
        <Maximize2 size={15} aria-hidden="true" />
        <span>Expand visualizer</span>
      </button>
      {edit && (
        <button type="button" aria-description="Edit an independent copy. The previous draft can be restored."
          onClick={() => { const layout = compose(); if (layout && !edit(layout)) say(DRAFT_SWITCH_FAILED); }}>
          <LayoutTemplate size={15} aria-hidden="true" />
          <span>Use in Player Studio</span>
        </button>
      )}
    </>
  );
}
