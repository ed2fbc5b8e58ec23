// While the playback layer is selected in Player Studio and its parts are
// arranged: each transport part is selectable, and the selected one moves
// and resizes inside the strip's own box.
import { useLayoutEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type PointerEvent } from "react";
import {
  clampPlaybackRect, moveRect, nudge, PLAYBACK_LABELS, PLAYBACK_PARTS, resizeRect, type Layout, type Orientation,
  type PlaybackPart, type Rect,
} from "../../common/layouts";
import { startDrag, type Gesture } from "./drag";

export interface PlaybackEditing {
  selected: string;
  select(part: PlaybackPart): void;
  place(part: PlaybackPart, rect: Rect, orientation: Orientation, field: string): void;
}

const HANDLE_DESCRIPTION = "Arrow keys nudge by 1% · Shift for 5% · Alt bypasses the grid while dragging · Escape cancels";
const place = (r: Rect): CSSProperties => ({ left: `${r.x}%`, top: `${r.y}%`, width: `${r.width}%`, height: `${r.height}%` });

/** The strip's box in percent of the overlay. */
function stripBox(host: HTMLElement | null, overlay: HTMLElement | null): Rect | null {
  const strip = host?.querySelector<HTMLElement>("[data-playback-space]");
  if (!strip || !overlay) return null;
  const o = overlay.getBoundingClientRect();
  const r = strip.getBoundingClientRect();
  if (o.width <= 0 || o.height <= 0 || r.width <= 0) return null;
  return { x: ((r.left - o.left) / o.width) * 100, y: ((r.top - o.top) / o.height) * 100, width: (r.width / o.width) * 100, height: (r.height / o.height) * 100 };
}

export function PlaybackOverlay({ layout, editing, orientation, host, overlay }: {
  layout: Layout; editing: PlaybackEditing; orientation: Orientation; host: HTMLElement | null; overlay: HTMLElement | null;
}) {
  const [box, setBox] = useState<Rect | null>(null);
  const [preview, setPreview] = useState<{ part: PlaybackPart; rect: Rect } | null>(null);
  const space = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => setBox(stripBox(host, overlay)), [host, overlay, layout, orientation]);
  if (!box) return null;
  const positions = layout.design.playback.positions[orientation];
  const snap = layout.design.snap !== false;
  const field = (g: Gesture) => (g === "move" ? "x-y" : "width-height");
  const begin = (e: PointerEvent<HTMLElement>, part: PlaybackPart, rect: Rect, gesture: Gesture) => {
    editing.select(part);
    const stop = startDrag(e.nativeEvent, {
      gesture, start: rect, snap, clamp: clampPlaybackRect, handle: e.currentTarget,
      box: () => space.current?.getBoundingClientRect() ?? null,
      show: (r) => setPreview(r ? { part, rect: r } : null),
      commit: (r) => editing.place(part, r, orientation, field(gesture)),
    });
    if (stop) e.preventDefault();
  };
  const onKey = (e: KeyboardEvent<HTMLElement>, part: PlaybackPart, rect: Rect, gesture: Gesture) => {
    const step = nudge(e.key, e.shiftKey);
    if (!step) return;
    e.preventDefault();
    const next = gesture === "move" ? moveRect(rect, step.dx, step.dy, false, clampPlaybackRect)
      : resizeRect(rect, step.dx, step.dy, false, clampPlaybackRect);
    editing.place(part, next, orientation, field(gesture));
  };
  return (
    <div ref={space} className="edit-playback" style={place(box)} data-edit-space="">
      {PLAYBACK_PARTS.map((part) => {
        const rect = preview?.part === part ? preview.rect : positions[part];
        const name = PLAYBACK_LABELS[part].toLowerCase();
        const selected = editing.selected === part;
        return (
          <div key={part} className="edit-region edit-playback-part" style={place(rect)} data-selected={selected ? "" : undefined}>
            <button type="button" className="edit-region-body" aria-label={`Select ${name}`} aria-pressed={selected}
              onPointerDown={(e) => begin(e, part, rect, "move")} onClick={() => editing.select(part)} />
            {selected ? (
              <>
                <button type="button" className="edit-handle edit-move" aria-label={`Move ${name} layer`} aria-description={HANDLE_DESCRIPTION}
                  onPointerDown={(e) => begin(e, part, rect, "move")} onKeyDown={(e) => onKey(e, part, rect, "move")} />
                <button type="button" className="edit-handle edit-resize" aria-label={`Resize ${name} layer`} aria-description={HANDLE_DESCRIPTION}
                  onPointerDown={(e) => begin(e, part, rect, "resize")} onKeyDown={(e) => onKey(e, part, rect, "resize")} />
              </>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}
