// The interactive pieces of the mini devices: the ascii pocket cat and the
// risograph seek disc.
import { useEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type PointerEvent } from "react";
import type { Place } from "../../../common/media/place";
import type { SeekHook } from "../../../common/timeline";
import { Artwork } from "../parts";

// ---- pocket cat ------------------------------------------------------------------

export const PET_FACES = ["( ♥.♥ )", "( ^ω^ )", "( >ᴗ< )"] as const;
export const PET_MS = 1600;

/** The cat's face: a pet face for 1.6 s after the last pet, else awake or asleep. */
export function catFace(pets: number, sinceLastPet: number, playing: boolean): { face: string; aside: string } {
  if (pets > 0 && sinceLastPet < PET_MS) return { face: PET_FACES[(pets - 1) % PET_FACES.length], aside: "♥" };
  return playing ? { face: "( •ᴗ• )", aside: "♪ ♫" } : { face: "( -.- )", aside: "z Z" };
}

const SCENERY: Readonly<Record<Place, string>> = { Glasshouse: "⌂ ✿ ❀", "Clock tower": "▲ ◷ ▲", Coast: "~ ≈ ~" };

export function PocketCat({ playing, place, now = () => Date.now() }: { playing: boolean; place: Place; now?: () => number }) {
  const [pets, setPets] = useState(0);
  const [at, setAt] = useState(0);
  const [, tick] = useState(0);
  useEffect(() => {
    if (pets === 0) return;
    const t = setTimeout(() => {
      setPets(0);
      tick((n) => n + 1);
    }, Math.max(0, PET_MS - (now() - at)));
    return () => clearTimeout(t);
  }, [pets, at, now]);
  const { face, aside } = catFace(pets, now() - at, playing);
  return (
    <button type="button" className="p-cat" aria-label="Pet the pocket cat" data-place={place}
      onClick={() => {
        setPets((n) => n + 1);
        setAt(now());
      }}>
      <span className="p-cat-scene" aria-hidden="true">{SCENERY[place]}</span>
      <span className="p-cat-face">{face}</span>
      <span className="p-cat-aside" aria-hidden="true">{aside}</span>
    </button>
  );
}

// ---- seek disc -------------------------------------------------------------------

/** Seconds the disc previews for an angle swept (radians): one turn is a minute. */
export function discPreview(position: number, swept: number, duration: number): number {
  return Math.min(duration, Math.max(0, position + (swept * 30) / Math.PI));
}

/** Whether a released drag seeks: the preview differs by more than 0.5 s from both the start and now. */
export const discSeeks = (preview: number, start: number, current: number) =>
  Math.abs(preview - start) > 0.5 && Math.abs(preview - current) > 0.5;

/** The tonearm's turn, in degrees, for a position. */
export const armDegrees = (position: number, duration: number) => (duration > 0 ? (Math.min(duration, Math.max(0, position)) / duration) * 22 : 0);

const angleOf = (e: PointerEvent<HTMLElement>, el: HTMLElement) => {
  const r = el.getBoundingClientRect();
  return Math.atan2(e.clientY - (r.top + r.height / 2), e.clientX - (r.left + r.width / 2));
};

interface Drag { id: number; start: number; last: number; swept: number; identity: string }

export interface SeekDiscProps {
  artwork: string;
  duration: number;
  /** The media can seek and is the track shown. */
  usable: boolean;
  /** Changes when the media or its seekability changes: a drag in progress is cancelled. */
  identity: string;
  seek: SeekHook;
}

export function SeekDisc({ artwork, duration, usable, identity, seek }: SeekDiscProps) {
  const [drag, setDrag] = useState<Drag | null>(null);
  const dragRef = useRef<Drag | null>(null);
  dragRef.current = drag;
  const disabled = !usable || !(duration > 0);
  useEffect(() => {
    // A new track or a track that can no longer seek ends the turn.
    if (dragRef.current && dragRef.current.identity !== identity) setDrag(null);
  }, [identity]);
  useEffect(() => {
    if (disabled) setDrag(null);
  }, [disabled]);

  const position = seek.position;
  const preview = drag ? discPreview(drag.start, drag.swept, duration) : position;
  const turn = drag ? (preview - position) * 6 : 0;
  const go = (seconds: number) => void seek.seek(Math.min(duration, Math.max(0, seconds)));

  const onKeyDown = (e: KeyboardEvent<HTMLButtonElement>) => {
    if (disabled) return;
    if (e.key === "Escape" && drag) {
      e.preventDefault();
      setDrag(null);
      return;
    }
    if ((e.key === "ArrowLeft" || e.key === "ArrowRight") && !e.repeat && !drag) {
      e.preventDefault();
      go(position + (e.key === "ArrowLeft" ? -5 : 5));
    }
  };
  return (
    <button type="button" className="p-disc" aria-label="Turn record to seek"
      aria-description="Turn to seek · one turn moves a minute · arrow keys move five seconds"
      aria-busy={seek.pending || undefined} disabled={disabled} data-dragging={drag ? "" : undefined}
      style={{ "--disc-turn": `${turn}deg` } as CSSProperties}
      onPointerDown={(e) => {
        if (disabled || e.button !== 0) return;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        const a = angleOf(e, e.currentTarget);
        setDrag({ id: e.pointerId, start: position, last: a, swept: 0, identity });
      }}
      onPointerMove={(e) => {
        const d = dragRef.current;
        if (!d || d.id !== e.pointerId) return;
        const a = angleOf(e, e.currentTarget);
        let delta = a - d.last;
        if (delta > Math.PI) delta -= 2 * Math.PI;
        if (delta < -Math.PI) delta += 2 * Math.PI;
        setDrag({ ...d, last: a, swept: d.swept + delta });
      }}
      onPointerUp={(e) => {
        const d = dragRef.current;
        if (!d || d.id !== e.pointerId) return;
        setDrag(null);
        const target = discPreview(d.start, d.swept, duration);
        if (discSeeks(target, d.start, seek.position)) go(target);
      }}
      onPointerCancel={() => setDrag(null)}
      onKeyDown={onKeyDown}
      onClick={(e) => {
        // A click with no pointer behind it is a keyboard activation: five seconds on.
        if (e.detail === 0 && !disabled && !drag) go(position + 5);
      }}>
      <Artwork src={artwork} className="p-disc-label" />
    </button>
  );
}
