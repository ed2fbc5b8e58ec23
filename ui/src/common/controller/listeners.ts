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
