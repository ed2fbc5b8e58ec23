// Tracked work: the main window refuses to checkpoint while any runs.
import { callEach } from "./listeners";

export interface TrackedWork {
  begin(): () => void;
  runTracked<T>(task: () => Promise<T> | T): Promise<T>;
  busy(): boolean;
  onWorkStart(listener: () => void): () => void;
}

export function createTrackedWork(): TrackedWork {
  let count = 0;
  const starters = new Set<() => void>();
  const begin = () => {
    count += 1;
    if (count === 1) {
      callEach(starters);
    }
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      count -= 1;
    };
  };
  return {
    begin,
    async runTracked<T>(task: () => Promise<T> | T): Promise<T> {
      const end = begin();
      try {
        return await task();
      } finally {
        end();
      }
    },
    busy: () => count > 0,
    onWorkStart(listener) {
      starters.add(listener);
      return () => void starters.delete(listener);
    },
  };
}

/** The page's one counter. */
export const work = createTrackedWork();
