// The stores' way to tell their listeners: a copy of the set is walked, so a
// listener may unsubscribe while it runs, and one that throws is logged
// without keeping the rest from hearing.
export function callEach<A extends unknown[]>(listeners: Iterable<(...args: A) => void>, ...args: A): void {
  for (const listener of [...listeners]) {
    try {
      listener(...args);
    } catch (error) {
      console.error(error);
    }
  }
}

/**
 * A watch that ends at its first firing: the `fire` handed to `subscribe`
 * stops every subscription, then runs `fired`; later calls do nothing. The
 * returned stopper ends the watch without firing.
 */
export function watchOnce(subscribe: (fire: () => void) => (() => void)[], fired: () => void): () => void {
  let active = true;
  const stops: (() => void)[] = [];
  const stop = () => {
    active = false;
    for (const s of stops.splice(0)) s();
  };
  stops.push(...subscribe(() => {
    if (!active) return;
    stop();
    fired();
  }));
  // Fired while subscribing: what came after the firing is stopped too.
  if (!active) stop();
  return stop;
}
