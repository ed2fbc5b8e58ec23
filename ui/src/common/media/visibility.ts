// Window visibility from two sources, events and status requests: every one
// takes a revision, and an answer is applied only when nothing newer happened.

export const VISIBILITY_UNAVAILABLE = "Window visibility unavailable.";

export interface VisibilitySynchroniser {
  event(visible: boolean): void;
  synchronize(fetch: () => Promise<unknown>, fallback?: boolean): Promise<void>;
  dispose(): void;
}

export function visibilitySynchroniser(apply: (visible: boolean) => void): VisibilitySynchroniser {
  let revision = 0;
  let disposed = false;
  return {
    event(visible) {
      revision += 1;
      if (!disposed) apply(visible);
    },
    async synchronize(fetch, fallback) {
      const mine = ++revision;
      let visible: boolean;
      try {
        const answer = await fetch();
        const v = typeof answer === "object" && answer !== null ? (answer as { visible?: unknown }).visible : undefined;
        if (typeof v !== "boolean") throw new Error(VISIBILITY_UNAVAILABLE);
        visible = v;
      } catch (error) {
        if (fallback === undefined) throw error;
        visible = fallback;
      }
      if (mine === revision && !disposed) apply(visible);
    },
    dispose() {
      disposed = true;
    },
  };
}
