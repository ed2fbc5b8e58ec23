// A view that arrives in its own chunk. All instances share one load; a
// failed load offers a retry instead of leaving a hole in the page.
import { useEffect, useState, type ComponentType } from "react";

type Loader<P> = () => Promise<ComponentType<P>>;

export const VIEW_FAILED_TEXT = "Couldn’t open this view. Retry";

/**
 * `hideFailure` (a value, or a predicate on the props) renders nothing instead
 * of the retry button when true.
 */
export function lazyView<P extends object>(
  load: Loader<P>,
  hideFailure: boolean | ((props: P) => boolean) = false,
): ComponentType<P> {
  let loaded: ComponentType<P> | null = null;
  let inFlight: Promise<ComponentType<P>> | null = null;
  const waiting = new Set<(outcome: "loaded" | "failed") => void>();

  function start(): void {
    if (inFlight) return;
    const attempt = load();
    inFlight = attempt;
    attempt.then(
      (view) => {
        loaded = view;
        inFlight = null;
        for (const tell of [...waiting]) tell("loaded");
      },
      () => {
        // Forget the failed load so the next attempt starts afresh.
        if (inFlight === attempt) inFlight = null;
        for (const tell of [...waiting]) tell("failed");
      },
    );
  }

  function LazyView(props: P) {
    const [, setLoaded] = useState(0);
    const [failed, setFailed] = useState(false);

    useEffect(() => {
      if (loaded) return;
      const tell = (outcome: "loaded" | "failed") => {
        if (outcome === "loaded") setLoaded((n) => n + 1);
        else setFailed(true);
      };
      waiting.add(tell);
      if (!failed) start();
      return () => void waiting.delete(tell);
    }, [failed]);

    const View = loaded;
    if (View) return <View {...props} />;
    if (failed) {
      const hide = typeof hideFailure === "function" ? hideFailure(props) : hideFailure;
      if (hide) return null;
      return (
        <button type="button" data-view-failed="" onClick={() => setFailed(false)}>
          {VIEW_FAILED_TEXT}
        </button>
      );
    }
    return <span hidden aria-hidden="true" data-view-pending="" />;
  }
  return LazyView;
}
