// The listening actions, their features, and the buffer that carries the
// features' parameters to the service.
import { controller, errorText, work as pageWork } from "../../common/controller";
import type { ControllerStore, Extras, ListeningAction } from "../../common/controller/types";
import type { TrackedWork } from "../../common/controller/work";

export interface ActionInfo { id: ListeningAction; label: string; description: string; slot: number }

export const ACTIONS: readonly ActionInfo[] = [
  { id: "mute", label: "Mute / restore", description: "Toggle Spotify between silence and its previous volume." },
  { id: "stepUp", label: "Volume up", description: "Increase by the configured step." },
  { id: "stepDown", label: "Volume down", description: "Decrease by the configured step." },
  { id: "duck", label: "Temporary duck", description: "Lower volume briefly; repeat to extend the timer." },
  { id: "cycleBack", label: "Previous cycle step", description: "Move backward through the four cycle levels." },
  { id: "cycleReset", label: "Reset cycle position", description: "Make the next cycle press begin at step one." },
  { id: "ab", label: "Switch A/B level", description: "If the current volume is A, apply B; otherwise apply A. Your cycle position stays unchanged." },
  { id: "fade", label: "Start gradual fade", description: "Gradually move to the target volume. Repeat to restart from the current level." },
  { id: "fadeCancel", label: "Stop fade", description: "Stop at the current level without jumping back." },
].map((a, i) => ({ ...a, id: a.id as ListeningAction, slot: 5 + i }));

export type ParameterKey = Exclude<keyof Extras, "bindings">;

export interface ParameterInfo { key: ParameterKey; label: string; min: number; max: number; unit: string }

export type FeatureId = "mute" | "step" | "duck" | "cycle" | "ab" | "fade";

export interface FeatureInfo {
  id: FeatureId;
  label: string;
  description: string;
  actions: ListeningAction[];
  parameters: ParameterInfo[];
  policy?: string;
}

const percent = (key: ParameterKey, label: string, min = 0, max = 100): ParameterInfo => ({ key, label, min, max, unit: "%" });
const seconds = (key: ParameterKey, label: string): ParameterInfo => ({ key, label, min: 1, max: 300, unit: "s" });

export const FEATURES: readonly FeatureInfo[] = [
  { id: "mute", label: "Mute & restore", description: "A simple toggle for interruptions.", actions: ["mute"], parameters: [] },
  { id: "step", label: "Volume steps", description: "Fine adjustments without changing your presets.",
    actions: ["stepUp", "stepDown"], parameters: [percent("step", "Volume step", 1, 25)] },
  { id: "duck", label: "Temporary duck", description: "A short, quieter interval with automatic restoration.",
    actions: ["duck"], parameters: [percent("duckPercent", "Duck volume"), seconds("duckSeconds", "Duck duration")],
    policy: "A manual volume change cancels restoration. Ducking only lowers the current volume." },
  { id: "cycle", label: "Cycle tools", description: "Navigate your existing listening levels.", actions: ["cycleBack", "cycleReset"], parameters: [] },
  { id: "ab", label: "A/B volume", description: "Compare two listening levels with one shortcut.",
    actions: ["ab"], parameters: [percent("abA", "Level A"), percent("abB", "Level B")] },
  { id: "fade", label: "Gradual fade", description: "Ease Spotify into a quieter or louder level.",
    actions: ["fade", "fadeCancel"], parameters: [percent("fadePercent", "Fade target"), seconds("fadeSeconds", "Fade duration")],
    policy: "Manual volume changes cancel a fade. Closing normally stops it at its current level. This changes Spotify volume, not playback or the Windows master volume." },
];

export const actionInfo = (id: ListeningAction) => ACTIONS.find((a) => a.id === id)!;

type Parameters = Partial<Record<ParameterKey, number>>;

/**
 * Parameter changes wait here and go to the service as one patch at a time;
 * the panels show them over the state's values until the state carries them.
 */
export class ParameterBuffer {
  private pending: Parameters = {};
  private shown: Parameters = {};
  private lastError = "";
  private sending: Promise<void> | null = null;
  private listeners = new Set<() => void>();
  private version = 0;

  constructor(private readonly store: ControllerStore, private readonly work: TrackedWork) {}

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  /** Changes with every overlay or error change (for useSyncExternalStore). */
  revision(): number {
    return this.version;
  }

  overlay(): Readonly<Parameters> {
    return this.shown;
  }

  error(): string {
    return this.lastError;
  }

  change(key: ParameterKey, value: number): Promise<void> {
    this.pending = { ...this.pending, [key]: value };
    this.shown = { ...this.shown, [key]: value };
    this.lastError = "";
    this.emit();
    return this.flush();
  }

  /** Resolves once nothing is pending or being sent; never rejects. */
  async flush(): Promise<void> {
    for (;;) {
      while (this.sending) await this.sending;
      if (Object.keys(this.pending).length === 0) return;
      const patch = this.pending;
      this.pending = {};
      this.sending = this.send(patch).finally(() => {
        this.sending = null;
      });
    }
  }

  private async send(patch: Parameters): Promise<void> {
    try {
      await this.work.runTracked(() => this.store.dispatch({ type: "extraParameters", patch: { ...patch } }));
      const shown = { ...this.shown };
      for (const key of Object.keys(patch) as ParameterKey[]) {
        if (shown[key] === patch[key] && !(key in this.pending)) delete shown[key];
      }
      this.shown = shown;
    } catch (error) {
      this.lastError = errorText(error);
      const shown: Parameters = {};
      for (const key of Object.keys(this.pending) as ParameterKey[]) shown[key] = this.pending[key];
      this.shown = shown;
    }
    this.emit();
  }

  private emit(): void {
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }
}

const buffers = new WeakMap<ControllerStore, ParameterBuffer>();

/** The one buffer of a store for this page load. */
export function parameterBuffer(store: ControllerStore = controller, work: TrackedWork = pageWork): ParameterBuffer {
  let buffer = buffers.get(store);
  if (!buffer) {
    buffer = new ParameterBuffer(store, work);
    buffers.set(store, buffer);
  }
  return buffer;
}
