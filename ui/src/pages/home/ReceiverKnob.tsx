// The Hi-fi stack's volume: a knob that turns by its rim or slides from its centre.
import { useRef, type PointerEvent as ReactPointerEvent } from "react";
import { controller, useVolumeSlider } from "../../common/controller";
import type { ControllerStore } from "../../common/controller/types";
import { KNOB_DESCRIPTION, markerAngle, moveDrag, startDrag, type KnobBox, type KnobDrag } from "./knob";

export function ReceiverKnob({ store = controller }: { store?: ControllerStore }) {
  const { value, disabled, change, bind, error } = useVolumeSlider(store);
  const drag = useRef<KnobDrag | null>(null);
  const box = (el: Element): KnobBox => {
    const r = el.getBoundingClientRect();
    return { cx: r.left + r.width / 2, cy: r.top + r.height / 2, radius: Math.max(1, r.width / 2), viewportHeight: window.innerHeight };
  };
  const end = () => {
    if (!drag.current) return;
    drag.current = null;
    bind.onPointerUp();
  };
  const down = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (disabled || e.button !== 0) return;
    bind.onPointerDown(e);
    drag.current = startDrag(box(e.currentTarget), e.clientX, e.clientY, value ?? 0);
  };
  const move = (e: ReactPointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    const [next, level] = moveDrag(box(e.currentTarget), drag.current, e.clientX, e.clientY);
    drag.current = next;
    if (level !== null && level !== value) change(level);
  };
  return (
    <div className="receiver-knob" role="group" aria-label="Volume" data-disabled={disabled ? "" : undefined}>
      <label className="visually-hidden">
        Receiver volume
        <input {...bind} aria-label="Receiver volume" aria-valuetext={value === null ? "Unavailable" : `${value}%`}
          aria-description={KNOB_DESCRIPTION} />
      </label>
      <div className="knob-face" aria-hidden="true" data-knob="" onPointerDown={down} onPointerMove={move} onPointerUp={end}
        onPointerCancel={end} onLostPointerCapture={end}>
        <span className="knob-marker" style={{ transform: `rotate(${markerAngle(value ?? 0)}deg)` }} />
      </div>
      <output>{value === null ? "—" : `${value}%`}</output>
      {error ? <small role="alert">{error}</small> : null}
    </div>
  );
}
