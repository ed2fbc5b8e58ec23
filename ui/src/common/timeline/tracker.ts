// The pending-seek tracker: the position a window asked for, shown at once and
// shared with the other windows until the service's reports confirm it.
import type { ControllerStore } from "../controller/types";
import { seekable, trackKey } from "./trackKey";
import { callEach } from "../controller/listeners";

export const PENDING_SEEK_CHANNEL = "qrv2.pending-seek";
export const PENDING_LIFETIME_MS = 13_000;
export const CONFIRM_LINGER_MS = 650;
const MAX_PREVIOUS = 8;

export interface PendingTarget {
  id: string;
  track: string;
  seconds: number;
  started: number;
}

export interface ChannelLike {
  postMessage(message: unknown): void;
  close(): void;
  onmessage: ((event: { data: unknown }) => void) | null;
}

export type ChannelFactory = (name: string) => ChannelLike;

export interface TrackerOptions {
  /** null: this tracker shares nothing (the preview store). */
  channel?: ChannelFactory | null;
  now?: () => number;
}

const EVENTS = new Set(["pending", "confirmed", "cancelled"]);

function readTarget(value: unknown): PendingTarget | null {
  if (typeof value !== "object" || value === null) return null;
  const { id, track, seconds, started } = value as Record<string, unknown>;
  if (typeof id !== "string" || typeof track !== "string") return null;
  if (typeof seconds !== "number" || !Number.isFinite(seconds)) return null;
  if (typeof started !== "number" || !Number.isFinite(started)) return null;
  return { id, track, seconds, started };
}

export class SeekTracker {
  private active: PendingTarget | null = null;
  private last: PendingTarget | null = null;
  private previous: number[] = [];
  private listeners = new Set<() => void>();
  private channel: ChannelLike | null = null;
  private timeout: ReturnType<typeof setTimeout> | null = null;
  private running = 0;
  private ended = new WeakSet<PendingTarget>();
  private serial = 0;
  private readonly tag = Math.random().toString(36).slice(2, 10) || "w";
  private readonly now: () => number;
  private readonly openChannel: ChannelFactory | null;

  constructor(private readonly store: ControllerStore, options: TrackerOptions = {}) {
    this.now = options.now ?? (() => Date.now());
    this.openChannel = options.channel === undefined ? defaultChannel() : options.channel;
  }

  current(): PendingTarget | null {
    return this.active;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    this.ensureChannel();
    return () => {
      this.listeners.delete(listener);
      this.maybeClose();
    };
  }

  start(track: string, seconds: number): PendingTarget {
    this.serial += 1;
    const target = { id: `${this.tag}-${this.serial}`, track, seconds, started: this.now() };
    this.running += 1;
    this.ensureChannel();
    this.show(target);
    this.post("pending", target);
    return target;
  }

  /** Every start is ended exactly once, confirmed or not. */
  end(target: PendingTarget, confirmed: boolean): void {
    if (this.ended.has(target)) return;
    this.ended.add(target);
    if (this.active?.id === target.id) {
      this.post(confirmed ? "confirmed" : "cancelled", target);
      this.clear();
    }
    this.running = Math.max(0, this.running - 1);
    this.maybeClose();
  }

  /** Whether a reported position sits near an earlier target of this track. */
  late(position: number, tolerance: number): boolean {
    return this.previous.some((p) => Math.abs(position - p) <= tolerance);
  }

  private show(target: PendingTarget): void {
    if (this.timeout) clearTimeout(this.timeout);
    this.timeout = null;
    if (this.last && this.last.track === target.track) {
      this.previous = [this.last.seconds, ...this.previous.slice(0, MAX_PREVIOUS - 1)];
    } else {
      this.previous = [];
    }
    this.last = target;
    this.active = target;
    this.emit();
  }

  private clear(): void {
    if (this.timeout) clearTimeout(this.timeout);
    this.timeout = null;
    if (!this.active) return;
    this.active = null;
    this.emit();
    this.maybeClose();
  }

  private emit(): void {
    callEach(this.listeners);
  }

  private post(event: string, target: PendingTarget): void {
    try {
      this.channel?.postMessage({ event, target: { ...target } });
    } catch {
      // another window missing one message only shows a pending seek longer
    }
  }

  private ensureChannel(): void {
    if (this.channel || !this.openChannel) return;
    try {
      this.channel = this.openChannel(PENDING_SEEK_CHANNEL);
      this.channel.onmessage = (event) => this.receive(event.data);
    } catch {
      this.channel = null;
    }
  }

  private maybeClose(): void {
    if (!this.channel || this.active || this.running > 0 || this.listeners.size > 0) return;
    const channel = this.channel;
    this.channel = null;
    channel.onmessage = null;
    channel.close();
  }

  private receive(message: unknown): void {
    if (typeof message !== "object" || message === null) return;
    const { event, target: raw } = message as { event?: unknown; target?: unknown };
    if (typeof event !== "string" || !EVENTS.has(event)) return;
    const target = readTarget(raw);
    if (!target) return;
    const state = this.store.snapshot();
    if (!seekable(state) || target.track !== trackKey(state)) return;
    const duration = state.media!.durationSeconds;
    if (target.seconds < 0 || target.seconds > duration) return;

    if (event === "pending") {
      const age = this.now() - target.started;
      if (age < 0 || age >= PENDING_LIFETIME_MS) return;
      const a = this.active;
      if (a && (a.started > target.started || (a.started === target.started && a.id >= target.id))) return;
      this.show(target);
      this.timeout = setTimeout(() => {
        this.timeout = null;
        if (this.active?.id === target.id) this.clear();
      }, PENDING_LIFETIME_MS - age);
      return;
    }
    if (this.active?.id !== target.id) return;
    if (event === "cancelled") {
      this.clear();
      return;
    }
    const position = state.media!.positionSeconds;
    if (Math.abs(position - target.seconds) <= 1) {
      this.clear();
      return;
    }
    if (this.timeout) clearTimeout(this.timeout);
    this.timeout = setTimeout(() => {
      this.timeout = null;
      if (this.active?.id === target.id) this.clear();
    }, CONFIRM_LINGER_MS);
  }
}

function defaultChannel(): ChannelFactory | null {
  if (typeof BroadcastChannel === "undefined") return null;
  return (name) => new BroadcastChannel(name) as unknown as ChannelLike;
}

const trackers = new WeakMap<ControllerStore, SeekTracker>();

/** One tracker per store; only the live store shares it with other windows. */
export function trackerFor(store: ControllerStore, options?: TrackerOptions): SeekTracker {
  let tracker = trackers.get(store);
  if (!tracker) {
    tracker = new SeekTracker(store, options ?? (store.mode === "live" ? {} : { channel: null }));
    trackers.set(store, tracker);
  }
  return tracker;
}
