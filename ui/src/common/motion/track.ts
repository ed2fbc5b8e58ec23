// The two-phase track change of players: the old track goes out, the new one
// comes in, each over half the transition time.
import { useEffect, useRef, useState } from "react";
import { useMotion } from "./allowed";

export type TrackPhase = "idle" | "out" | "in";

export interface TrackLike {
  title?: string;
  artist?: string;
  album?: string;
}

export const sameTrack = (a: TrackLike, b: TrackLike) =>
  (a.title ?? "") === (b.title ?? "") && (a.artist ?? "") === (b.artist ?? "") && (a.album ?? "") === (b.album ?? "");

export interface TrackTransitionView<T> {
  track: T;
  phase: TrackPhase;
}

/** The state machine behind the hook; timers are the page's (fake in tests). */
export class TrackTransition<T extends TrackLike> {
  private current: T;
  private next: T | null = null;
  private phase: TrackPhase = "idle";
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(track: T, private readonly changed: () => void = () => undefined) {
    this.current = track;
  }

  view(): TrackTransitionView<T> {
    return { track: this.current, phase: this.phase };
  }

  update(track: T, active: boolean, half: number): void {
    if (!active) {
      this.cancel();
      this.next = null;
      this.set(track, "idle");
      return;
    }
    if (this.phase === "out" && !sameTrack(track, this.current)) {
      this.next = track;
      return;
    }
    if (sameTrack(track, this.current)) {
      if (this.phase === "out") {
        this.cancel();
        this.next = null;
        this.set(track, "in");
        this.after(half, () => this.set(this.current, "idle"));
      } else if (track !== this.current) {
        this.set(track, this.phase);
      }
      return;
    }
    this.cancel();
    this.next = track;
    this.set(this.current, "out");
    this.after(half, () => {
      const arriving = this.next ?? this.current;
      this.next = null;
      this.set(arriving, "in");
      this.after(half, () => this.set(this.current, "idle"));
    });
  }

  dispose(): void {
    this.cancel();
  }

  private set(track: T, phase: TrackPhase) {
    if (track === this.current && phase === this.phase) return;
    this.current = track;
    this.phase = phase;
    this.changed();
  }

  private after(ms: number, run: () => void) {
    this.timer = setTimeout(() => {
      this.timer = null;
      run();
    }, Math.max(0, ms));
  }

  private cancel() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}

const trackKey = (t: TrackLike) => JSON.stringify([t.title ?? "", t.artist ?? "", t.album ?? "",
  (t as { artwork?: unknown }).artwork ?? ""]);

/** {track to draw now, phase, style, duration}. */
export function useTrackTransition<T extends TrackLike>(track: T, enabled = true) {
  const { settings, allowed } = useMotion();
  const active = enabled && allowed && settings.track !== "off";
  const half = settings.trackMs / 2;
  const [, setTick] = useState(0);
  const machine = useRef<TrackTransition<T> | null>(null);
  if (!machine.current) machine.current = new TrackTransition(track, () => setTick((n) => n + 1));
  const latest = useRef(track);
  latest.current = track;
  const key = trackKey(track);
  useEffect(() => {
    machine.current!.update(latest.current, active, half);
  }, [key, active, half]);
  useEffect(() => () => machine.current?.dispose(), []);
  const view = active ? machine.current.view() : { track, phase: "idle" as TrackPhase };
  return { track: view.track, phase: view.phase, style: settings.track, duration: settings.trackMs };
}
