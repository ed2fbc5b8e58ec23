// The orbital instrument's sky tools: the compose controls and the action
// group beside the selected object, talking to the meter canvas through DOM
// events on it.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import { DUST_KEY } from "../../../common/meters/play/orbital/galaxy";
import { isBool, useStoredState } from "../../../common/storage";

export const COMPOSE_STATUS = "Tap open sky to add a star or choose an object";

export interface SkySelection {
  x: number; y: number; radius: number; planet: boolean; moon: boolean; ring: boolean; linked: boolean; removable: boolean;
}

export function isSelection(v: unknown): v is SkySelection {
  if (!v || typeof v !== "object") return false;
  const s = v as Record<string, unknown>;
  return ["x", "y", "radius"].every((k) => typeof s[k] === "number" && Number.isFinite(s[k]))
    && ["planet", "moon", "ring", "linked", "removable"].every((k) => typeof s[k] === "boolean");
}

const send = (canvas: HTMLCanvasElement | null, type: string, detail?: unknown) =>
  canvas?.dispatchEvent(new CustomEvent(type, { detail }));

// The group's half width and the room it needs above and below its anchor.
const SIDE = 132;
const TOP = 146;
const BOTTOM = 211;

/**
 * Where the action group sits in a scope of w by h pixels: beside the object,
 * kept inside the scope. A scope too small for the group's margins shares
 * what room it has in the same proportions, so the group never leaves it.
 */
export function composerPlace(sel: Pick<SkySelection, "x" | "y" | "radius">, w: number, h: number): { left: number; top: number } {
  const side = Math.min(SIDE, w / 2);
  const fit = Math.min(1, h / (TOP + BOTTOM));
  const top = TOP * fit;
  const bottom = BOTTOM * fit;
  const y = sel.y * h;
  const offset = sel.y < 0.36 ? sel.radius + 24 : -(sel.radius + 64);
  return {
    left: Math.min(w - side, Math.max(side, sel.x * w)),
    top: Math.min(h - bottom, Math.max(top, y + offset)),
  };
}

export function SkyControls({ canvas, onDone }: { canvas: () => HTMLCanvasElement | null; onDone(): void }) {
  const [dust, setDust, message] = useStoredState(DUST_KEY, true, isBool);
  return (
    <div className="sky-controls">
      <button type="button" aria-pressed={dust} onClick={() => {
        setDust(!dust);
        send(canvas(), "ring-dust", !dust);
      }}>Ring dust</button>
      <button type="button" onClick={() => send(canvas(), "save-sky")}>Save sky</button>
      <button type="button" onClick={onDone}>Done</button>
      <p className="sky-status" role="status">{COMPOSE_STATUS}</p>
      {message ? <p className="scope-alert" role="alert">{message}</p> : null}
    </div>
  );
}

export function SkyComposer({ scope, clean }: { scope: () => HTMLElement | null; clean: boolean }) {
  const [selection, setSelection] = useState<SkySelection | null>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const group = useRef<HTMLDivElement>(null);
  const focusFirst = useRef(false);
  useEffect(() => {
    const el = scope();
    if (!el) return;
    const onSelection = (e: Event) => {
      const detail = (e as CustomEvent).detail;
      setSelection(isSelection(detail) ? detail : null);
      setSize({ w: el.clientWidth, h: el.clientHeight });
    };
    el.addEventListener("sky-selection", onSelection);
    send(el.querySelector("canvas"), "request-sky-selection");
    return () => el.removeEventListener("sky-selection", onSelection);
  }, [scope]);
  useEffect(() => {
    if (!focusFirst.current) return;
    focusFirst.current = false;
    group.current?.querySelector<HTMLButtonElement>("button")?.focus();
  }, [selection]);
  if (!selection) return null;
  const edit = (what: string) => send(scope()?.querySelector("canvas") ?? null, "sky-edit", what);
  const at = composerPlace(selection, size.w, size.h);
  const style = { left: `${at.left}px`, top: `${at.top}px` } as CSSProperties;
  return (
    <div ref={group} className="sky-composer" role="group" aria-label={selection.planet ? "Planet actions" : "Star actions"}
      inert={clean || undefined} style={style}>
      {selection.planet ? (
        <>
          <button type="button" aria-pressed={selection.moon} onClick={() => edit("moon")}>Moon</button>
          <button type="button" aria-pressed={selection.ring} onClick={() => edit("ring")}>Ring</button>
        </>
      ) : (
        <>
          <button type="button" aria-pressed={selection.linked} onClick={() => edit("star")}>Link</button>
          <button type="button" onClick={() => {
            focusFirst.current = true;
            edit("planet");
          }}>Form planet</button>
        </>
      )}
      {selection.removable ? <button type="button" onClick={() => edit("remove")}>Remove</button> : null}
    </div>
  );
}
