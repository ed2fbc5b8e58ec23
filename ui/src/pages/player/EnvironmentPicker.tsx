// "Listening environment": follow the theme, the draft, a room, a saved or a
// classic layout, as the full-screen player's destination.
import { destinationOf, environmentPicker, type Destination, type EnvironmentInput } from "../../common/layouts";

export interface EnvironmentPickerProps extends EnvironmentInput {
  choose(destination: Destination): void;
}

export function EnvironmentPicker({ choose, ...input }: EnvironmentPickerProps) {
  const picker = environmentPicker(input);
  return (
    <label className="fs-environment">
      <span className="visually-hidden">Listening environment</span>
      <select aria-label="Listening environment" value={picker.value}
        onChange={(e) => {
          const next = destinationOf(e.currentTarget.value);
          if (next) choose(next);
        }}>
        {picker.head.map((o) => <option key={o.value} value={o.value} disabled={o.disabled}>{o.label}</option>)}
        {picker.groups.map((g) => (
          <optgroup key={g.label} label={g.label}>
            {g.options.map((o) => <option key={o.value} value={o.value}>{o.label}</option>)}
          </optgroup>
        ))}
      </select>
    </label>
  );
}
