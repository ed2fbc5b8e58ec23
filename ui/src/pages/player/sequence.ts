// The full-screen player's entry and exit, step by step, so the window and the
// scene stay in step: covered until the window has settled and the scene has
// painted, and the window restored before the player goes.
import { errorText } from "../../common/controller/checks";

export type Stage = "covering" | "preparing" | "opening" | "open" | "closing" | "restoring";
export type Readiness = "ready" | "pending" | "failed";

export interface SequenceOptions {
  /** Motion allowed (settings and the system). */
  motion: boolean;
  entrance: string;
  exit: string;
  /** The full-screen duration, ms. */
  duration: number;
  systemFullscreen: boolean;
}

export interface SequenceDeps {
  wait(ms: number): Promise<void>;
  /** One painted frame, at most 100 ms. */
  frame(): Promise<void>;
  /** No resize for 32 ms, at most 300 ms. */
  settle(): Promise<void>;
  /** Images decoded and canvases painted, at most 900 ms. */
  sceneReady(): Promise<Readiness>;
  prepareEnter(): Promise<void>;
  prepareExit(): Promise<void>;
  returning(): void;
  now(): number;
  onStage(stage: Stage): void;
  onEntered(completed: boolean): void;
  onError(text: string): void;
  close(): void;
}

export const ENTER_FAILED = "Could not enter fullscreen: ";
export const RESTORE_FAILED = "Could not restore the window: ";

const isAscii = (style: string) => style.startsWith("ascii-");
export const coverTime = (animated: boolean, duration: number) => (animated ? Math.min(75, 0.2 * duration) : 0);
/** What is left of an ASCII animation once the window work took `elapsed` of it. */
export const asciiRemaining = (duration: number, elapsed: number) =>
  Math.round(Math.max(Math.min(120, 0.5 * duration), duration - elapsed));

export class PlayerSequence {
  stage: Stage;
  entered = false;
  closed = false;
  /** Bumped by every entry or exit, so the older one's steps stop. */
  private run = 0;
  private readonly animatedEntry: boolean;

  constructor(private readonly o: SequenceOptions, private readonly d: SequenceDeps) {
    this.animatedEntry = o.motion && o.entrance !== "off";
    this.stage = this.animatedEntry ? "covering" : "preparing";
  }

  private set(stage: Stage) {
    this.stage = stage;
    this.d.onStage(stage);
  }

  private finish() {
    if (this.closed) return;
    this.closed = true;
    this.d.close();
  }

  private complete() {
    this.entered = true;
    this.d.onEntered(true);
  }

  /** Runs the entry; every step is abandoned when the player is closed or leaving. */
  async open(): Promise<void> {
    const mine = ++this.run;
    const gone = () => this.closed || this.run !== mine;
    const { o, d } = this;
    d.onStage(this.stage);
    await d.wait(coverTime(this.animatedEntry, o.duration));
    if (gone()) return;
    await d.frame();
    if (gone()) return;
    this.set("preparing");
    const started = d.now();
    const ascii = this.animatedEntry && isAscii(o.entrance);
    try {
      if (o.systemFullscreen || ascii) await d.prepareEnter();
      if (gone()) return;
      if (o.systemFullscreen) await d.settle();
      if (gone()) return;
      await d.sceneReady();
      if (gone()) return;
      await d.frame();
      if (gone()) return;
    } catch (e) {
      if (gone()) return;
      d.onError(ENTER_FAILED + errorText(e, "unknown error"));
      this.set("open");
      this.complete();
      return;
    }
    if (!this.animatedEntry) {
      this.set("open");
      this.complete();
      return;
    }
    const reveal = ascii ? asciiRemaining(o.duration, d.now() - started) : o.duration;
    this.set("opening");
    await d.wait(reveal);
    if (gone()) return;
    this.set("open");
    this.complete();
  }

  /** Close button, Escape or the workspace asking. */
  async leave(): Promise<void> {
    const { o, d } = this;
    if (this.closed || this.stage === "closing" || this.stage === "restoring") return;
    if (this.stage === "covering") {
      this.run += 1;
      this.finish();
      return;
    }
    const mine = ++this.run;
    const gone = () => this.closed || this.run !== mine;
    this.set("restoring");
    const exitMotion = o.motion && o.exit !== "off";
    const ascii = exitMotion && isAscii(o.exit);
    const covered = exitMotion && (o.systemFullscreen || ascii) && this.entered;
    const started = d.now();
    try {
      if (covered) {
        await d.wait(coverTime(true, o.duration));
        if (gone()) return;
        await d.frame();
        if (gone()) return;
      }
      await d.prepareExit();
      if (gone()) return;
      if (o.systemFullscreen) await d.settle();
      if (gone()) return;
      d.returning();
      await d.frame();
      if (gone()) return;
    } catch (e) {
      if (gone()) return;
      d.onError(RESTORE_FAILED + errorText(e, "unknown error"));
      this.set("open");
      return;
    }
    if (!exitMotion || !this.entered) {
      this.finish();
      return;
    }
    this.set("closing");
    await d.wait(ascii ? asciiRemaining(o.duration, d.now() - started) : o.duration);
    if (gone()) return;
    this.finish();
  }

  /** The player went away without an exit (the workspace unmounted it). */
  dispose() {
    this.run += 1;
    this.closed = true;
  }
}
