// Several ceremonies may make the application root inert at once; the root
// gets its earlier value back only when the last one lets go.
const holders = new WeakMap<HTMLElement, { count: number; before: boolean }>();

export function holdInert(element: HTMLElement | null): () => void {
  if (!element) return () => undefined;
  const entry = holders.get(element) ?? { count: 0, before: element.hasAttribute("inert") };
  entry.count += 1;
  holders.set(element, entry);
  element.setAttribute("inert", "");
  let released = false;
  return () => {
    if (released) return;
    released = true;
    entry.count -= 1;
    if (entry.count > 0) return;
    holders.delete(element);
    if (!entry.before) element.removeAttribute("inert");
  };
}
