// What the studio keeps for the window while the user moves between pages:
// the name field, the freeze switch, the selected saved look and the library's
// storage message. The draft itself is the stored active look.
import { useEffect, useState } from "react";
import { DEFAULT_DRAFT_NAME } from "./operations";

export const LIBRARY_NOTICE = "Could not save the visualizer library. Your current preview is still available.";

export interface SessionState {
  name: string;
  paused: boolean;
  selected: string | null;
  libraryMessage: string;
}

const initial = (): SessionState => ({ name: DEFAULT_DRAFT_NAME, paused: false, selected: null, libraryMessage: "" });

let state = initial();
const listeners = new Set<() => void>();

export const studioSession = {
  get: (): SessionState => state,
  set(patch: Partial<SessionState>): void {
    const next = { ...state, ...patch };
    if ((Object.keys(patch) as (keyof SessionState)[]).every((k) => next[k] === state[k])) return;
    state = next;
    for (const l of [...listeners]) l();
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  },
  /** An open draft: a name of the user's own or a frozen preview is lost if the window is rebuilt. */
  draftOpen: (): boolean => state.name !== DEFAULT_DRAFT_NAME || state.paused,
  resetForTests(): void {
    state = initial();
    for (const l of [...listeners]) l();
  },
};

export function useStudioSession(): SessionState {
  const [, setTick] = useState(0);
  useEffect(() => studioSession.subscribe(() => setTick((n) => n + 1)), []);
  return studioSession.get();
}
