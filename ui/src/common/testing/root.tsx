// Test aid of every layer: React roots in the document, made and taken down
// inside act().
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach } from "vitest";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface Mounted {
  readonly host: HTMLElement;
  readonly root: Root;
  unmount(): void;
}

/** A root in a fresh container; the node, when given, is rendered at once. */
export function mount(node?: ReactNode): Mounted {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  if (node !== undefined) act(() => root.render(node));
  return { host, root, unmount: () => { act(() => root.unmount()); host.remove(); } };
}

export interface TestRoot {
  readonly host: HTMLElement;
  readonly root: Root;
  render(node: ReactNode): void;
  /** Takes this test's root down and makes a fresh one in the same container. */
  remount(): void;
}

/**
 * A fresh root for each test, unmounted after it. Hooks run in the order they
 * are registered and are undone in reverse, so a file registers its own set-up
 * first and this after it.
 */
export function mountTestRoot(): TestRoot {
  let current: Mounted | null = null;
  const live = () => {
    if (!current) throw new Error("No test root outside a test");
    return current;
  };
  beforeEach(() => { current = mount(); });
  afterEach(() => {
    current?.unmount();
    current = null;
  });
  return {
    get host() { return live().host; },
    get root() { return live().root; },
    render(node) { act(() => live().root.render(node)); },
    remount() {
      const { host, root } = live();
      act(() => root.unmount());
      const next = createRoot(host);
      current = { host, root: next, unmount: () => { act(() => next.unmount()); host.remove(); } };
    },
  };
}
