// The scene of a layout as the full-screen player and Player Studio draw it;
// while editing, the parts can be selected, moved and resized over it.
import { useLayoutEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type PointerEvent } from "react";
import type { SceneRecord } from "../../common/stage";
import {
  clampRect, clampRoomRect, moveRect, nudge, partRect, resizeRect, SCENE_PARTS, type Layout, type Orientation,
  type Rect,
} from "../../common/layouts";
import { startDrag, type Gesture } from "./drag";
import { PlaybackOverlay, type PlaybackEditing } from "./PlaybackOverlay";
import { useSceneOrientation as useOrientation } from "../../common/stage";
import { controller } from "../../common/controller";
import { RoomScene, roomSceneOf } from "./RoomScene";
import { ClassicScene, type SceneProps } from "./Scene";

export const HANDLE_DESCRIPTION = "Arrow keys nudge by 1% · Shift for 5% · Alt bypasses the grid while dragging · Escape cancels";

export interface SceneEditing {
  /** "composition" or a part id. */
  selected: string;
  select(part: string): void;
  /** A finished move or resize of a part in the orientation shown. */
  place(part: string, rect: Rect, orientation: Orientation, fields: string[]): void;
  label(part: string): string;
  locked(part: string): boolean;
  /** The transport's own parts, when the playback layer arranges them. */
  playback?: PlaybackEditing;
}

export interface PlayerSceneProps extends SceneProps {
  editing?: SceneEditing | null;
}

interface Region { part: string; rect: Rect; free: boolean }

const REGION_PART: Record<string, string> = { credits: "type" };

function measuredRegions(host: HTMLElement): Region[] {
  const box = host.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return [];
  return [...host.querySelectorAll<HTMLElement>("[data-player-region]")].map((el) => {
    const r = el.getBoundingClientRect();
    const part = REGION_PART[el.dataset.playerRegion!] ?? el.dataset.playerRegion!;
    return {
      part, free: false,
      rect: {
        x: ((r.left - box.left) / box.width) * 100, y: ((r.top - box.top) / box.height) * 100,
        width: (r.width / box.width) * 100, height: (r.height / box.height) * 100,
      },
    };
  });
}

/** Where each part of a layout sits, for the edit overlay. */
function regionsOf(layout: Layout, room: SceneRecord | null, orientation: Orientation, host: HTMLElement | null): Region[] {
  if (room && layout.arrangement) {
    return room.parts.filter((p) => !p.fixed && layout.arrangement!.layers[p.id]?.hidden !== true)
      .map((p) => ({ part: p.id, rect: partRect(layout.arrangement!, p.id, orientation)!, free: true }));
  }
  if (layout.design.layoutMode === "free") {
    return SCENE_PARTS.map((part) => ({ part, rect: layout.design.positions[orientation][part], free: true }));
  }
  return host ? measuredRegions(host) : [];
}

const place = (r: Rect): CSSProperties => ({ left: `${r.x}%`, top: `${r.y}%`, width: `${r.width}%`, height: `${r.height}%` });

function EditOverlay({ layout, room, editing, orientation, host }: {
  layout: Layout; room: SceneRecord | null; editing: SceneEditing; orientation: Orientation; host: HTMLElement | null;
}) {
  const [preview, setPreview] = useState<{ part: string; rect: Rect } | null>(null);
  const [, remeasure] = useState(0);
  const space = useRef<HTMLDivElement | null>(null);
  const [overlay, setOverlay] = useState<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    if (!host || typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(() => remeasure((n) => n + 1));
    observer.observe(host);
    return () => observer.disconnect();
  }, [host]);
  const clamp = (part: string) => (r: Rect) => (room ? clampRoomRect(room, part, r) : clampRect(r));
  const snap = layout.design.snap !== false;

  const begin = (e: PointerEvent<HTMLElement>, region: Region, gesture: Gesture) => {
    editing.select(region.part);
    if (!region.free || editing.locked(region.part)) return;
    const stop = startDrag(e.nativeEvent, {
      gesture, start: region.rect, snap, clamp: clamp(region.part), handle: e.currentTarget,
      box: () => space.current?.getBoundingClientRect() ?? null,
      show: (rect) => setPreview(rect ? { part: region.part, rect } : null),
      commit: (rect) => editing.place(region.part, rect, orientation,
        gesture === "move" ? ["x", "y"] : ["width", "height"]),
    });
    if (stop) e.preventDefault();
  };
  const onKey = (e: KeyboardEvent<HTMLElement>, region: Region, gesture: Gesture) => {
    const step = nudge(e.key, e.shiftKey);
    if (!step || !region.free || editing.locked(region.part)) return;
    e.preventDefault();
    const next = gesture === "move" ? moveRect(region.rect, step.dx, step.dy, false, clamp(region.part))
      : resizeRect(region.rect, step.dx, step.dy, false, clamp(region.part));
    editing.place(region.part, next, orientation, gesture === "move" ? ["x", "y"] : ["width", "height"]);
  };

  const arranging = editing.selected === "playback" && layout.design.playback.mode === "free" && editing.playback
    && !editing.locked("playback");
  return (
    <div ref={(el) => {
      space.current = el;
      if (el !== overlay) setOverlay(el);
    }} className="edit-overlay" data-edit-space="" data-arranging={arranging ? "" : undefined}>
      {arranging ? (
        <PlaybackOverlay layout={layout} editing={editing.playback!} orientation={orientation} host={host} overlay={overlay} />
      ) : null}
      {regionsOf(layout, room, orientation, host).map((region) => {
        const name = editing.label(region.part).toLowerCase();
        const shown = preview?.part === region.part ? { ...region, rect: preview.rect } : region;
        const selected = editing.selected === region.part;
        const movable = region.free && !editing.locked(region.part);
        return (
          <div key={region.part} className="edit-region" style={place(shown.rect)} data-selected={selected ? "" : undefined}
            data-locked={editing.locked(region.part) ? "" : undefined}>
            <button type="button" className="edit-region-body" aria-label={`Drag ${name} region`} aria-pressed={selected}
              aria-description={movable ? HANDLE_DESCRIPTION : undefined}
              onPointerDown={(e) => begin(e, region, "move")} onClick={() => editing.select(region.part)}
              onKeyDown={(e) => onKey(e, shown, "move")} />
            {selected && movable ? (
              <>
                <button type="button" className="edit-handle edit-move" aria-label={`Move ${name} layer`}
                  aria-description={HANDLE_DESCRIPTION} onPointerDown={(e) => begin(e, shown, "move")}
                  onKeyDown={(e) => onKey(e, shown, "move")} />
                <button type="button" className="edit-handle edit-resize" aria-label={`Resize ${name} layer`}
                  aria-description={HANDLE_DESCRIPTION} onPointerDown={(e) => begin(e, shown, "resize")}
                  onKeyDown={(e) => onKey(e, shown, "resize")} />
              </>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}

export function PlayerScene({ editing = null, ...scene }: PlayerSceneProps) {
  const host = useRef<HTMLDivElement>(null);
  const room = roomSceneOf(scene.layout);
  const orientation = useOrientation(host);
  const [element, setElement] = useState<HTMLElement | null>(null);
  useLayoutEffect(() => setElement(host.current), []);
  return (
    <div ref={host} className="player-scene-host" data-editing={editing ? "" : undefined}>
      <div className="player-scene-frame" inert={editing ? true : undefined}>
        {room ? (
          <RoomScene key={room.id} layout={scene.layout} scene={room} track={scene.track} state={scene.state} store={scene.store ?? controller}
            preset={scene.preset} index={scene.layout.arrangement?.instrument ?? 0} transport={scene.transport} clean={false}
            suspended={scene.suspended} editing={editing !== null} />
        ) : <ClassicScene {...scene} />}
      </div>
      {editing ? <EditOverlay layout={scene.layout} room={room} editing={editing} orientation={orientation} host={element} /> : null}
    </div>
  );
}
