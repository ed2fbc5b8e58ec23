// The decks' seek slider: the shared adjustment of the seek sliders, where a
// held (repeating) key cancels the change, so nothing seeks until a fresh press
// and release.
import { MovingRange } from "../../../common/render";
import { seekValueText, useSeekSlider } from "../../../common/timeline";

export interface DeckSeekProps {
  label: string;
  className?: string;
  duration: number;
  position: number;
  pending: boolean;
  /** Seekable now. */
  enabled: boolean;
  /** The media identity; a change discards what is in progress. */
  identity: string;
  /** The value being dragged or keyed, null when none. */
  onDraft(value: number | null): void;
  /** Seek to the value; `identity` is the one the change began on. */
  onSeek(value: number, identity: string): void;
}

export function DeckSeek({ label, className, duration, position, pending, enabled, identity, onDraft, onSeek }: DeckSeekProps) {
  const { draft, handlers } = useSeekSlider({ identity, enabled, heldKey: "cancel", onDraft, onCommit: onSeek });
  const max = duration > 0 ? duration : 1;
  const shown = Math.min(max, Math.max(0, draft ?? position));
  return (
    <MovingRange
      className={className}
      aria-label={label}
      min={0}
      max={max}
      step={0.1}
      value={shown}
      disabled={!enabled || duration <= 0}
      aria-busy={pending}
      valueText={seekValueText(shown, duration, pending)}
      {...handlers}
    />
  );
}
