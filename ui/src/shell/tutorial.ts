// Progress of the guided tutorial. Whether it is offered is decided once, when
// the page starts: only a fresh profile in the main window gets the offer.
import { writeJson } from "./storage";

export const TUTORIAL_KEY = "qrv2.tutorial.v1";
const MAX_STORED_LENGTH = 128;

export const TUTORIAL_STEPS = [
  "theme",
  "playback",
  "mini",
  "hotkeys",
  "appearance",
  "studio",
  "fullscreen",
  "performance",
] as const;
export type TutorialStep = (typeof TUTORIAL_STEPS)[number];

export type TutorialProgress =
  | { status: "completed" }
  | { status: "skipped" }
  | { status: "offered" }
  | { status: "paused"; step: TutorialStep };

export type TutorialScreen = TutorialStep | "welcome" | string;
export type TutorialAction = "resume" | "start" | "skip" | "pause" | "next" | "back" | string;

function isStep(value: unknown): value is TutorialStep {
  return typeof value === "string" && (TUTORIAL_STEPS as readonly string[]).includes(value);
}

export function parseProgress(text: string): TutorialProgress | null | "unusable" {
  if (text.length > MAX_STORED_LENGTH) return "unusable";
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return "unusable";
  }
  if (typeof value !== "object" || value === null || Array.isArray(value) || !("status" in value)) return "unusable";
  const record = value as { status: unknown; step?: unknown };
  if (record.status === "completed" || record.status === "skipped" || record.status === "offered") {
    return { status: record.status };
  }
  if (record.status === "paused" && isStep(record.step)) return { status: "paused", step: record.step };
  return null;
}

/** Decides the offer and the stored progress from the page address and storage. */
export function decideOffer(search: string, area: Storage | null): { offered: boolean; progress: TutorialProgress | null } {
  const none = { offered: false, progress: null };
  try {
    const params = new URLSearchParams(search);
    if (params.has("surface")) return none;
    if (!area) return none;
    const text = area.getItem(TUTORIAL_KEY);
    if (text !== null) {
      const parsed = parseProgress(text);
      return { offered: false, progress: parsed === "unusable" ? null : parsed };
    }
    if (params.has("workspace") || area.getItem("last-intro-scene") !== null) return none;
    for (let i = 0; i < area.length; i++) {
      if (area.key(i)?.startsWith("qrv2.")) return none;
    }
    return { offered: true, progress: null };
  } catch {
    return none;
  }
}

export function firstAvailableStep(step: string, steps: readonly TutorialStep[] = TUTORIAL_STEPS): TutorialStep {
  const from = (TUTORIAL_STEPS as readonly string[]).indexOf(step);
  return steps.find((s) => TUTORIAL_STEPS.indexOf(s) >= from) ?? "performance";
}

export interface TutorialMove {
  screen: TutorialScreen | null;
  progress: TutorialProgress | null;
}

const show = (step: TutorialStep): TutorialMove => ({ screen: step, progress: { status: "paused", step } });

export function nextScreen(
  screen: TutorialScreen | null,
  progress: TutorialProgress | null,
  action: TutorialAction,
  steps: readonly TutorialStep[] = TUTORIAL_STEPS,
): TutorialMove {
  const first = firstAvailableStep(TUTORIAL_STEPS[0], steps);
  if (action === "resume") return show(progress?.status === "paused" ? firstAvailableStep(progress.step, steps) : first);
  if (action === "start") return show(first);
  if (action === "skip" || (action === "pause" && screen === "welcome")) {
    return { screen: null, progress: { status: "skipped" } };
  }
  if (screen === null || screen === "welcome") return { screen, progress };
  if (action === "pause") {
    return { screen: null, progress: isStep(screen) ? { status: "paused", step: screen } : progress };
  }
  const at = steps.indexOf(screen as TutorialStep);
  if (at < 0) return show(firstAvailableStep(screen, steps));
  if (action === "next") {
    if (at + 1 >= steps.length) return { screen: null, progress: { status: "completed" } };
    return show(steps[at + 1]);
  }
  return show(steps[Math.max(0, at - 1)]);
}

function localArea(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

const decided = decideOffer(typeof window !== "undefined" ? window.location.search : "", typeof window !== "undefined" ? localArea() : null);
let progressValue: TutorialProgress | null = decided.progress;
let saved = true;
const listeners = new Set<() => void>();

export const tutorial = {
  offered: decided.offered,
  steps: TUTORIAL_STEPS,
  progress: (): TutorialProgress | null => progressValue,
  progressSaved: (): boolean => saved,
  setProgress(next: TutorialProgress): void {
    progressValue = next;
    saved = writeJson(TUTORIAL_KEY, next);
    for (const listener of [...listeners]) listener();
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  },
  nextScreen,
  firstAvailableStep,
};
