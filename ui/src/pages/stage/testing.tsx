// Test aid for the stage tests: a fresh root in the document per test.
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach } from "vitest";
import { freshStorage } from "../../common/storage/testing";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** Registers per-test mounting; `view.host` is the container, `view.render` draws into it. */
export function mountTestRoot(): { host: HTMLElement; render(node: ReactNode): void } {
  let root: Root;
  const view = {
    host: document.createElement("div"),
    render(node: ReactNode) { act(() => root.render(node)); },
  };
  beforeEach(() => {
    freshStorage();
    view.host = document.createElement("div");
    document.body.append(view.host);
    root = createRoot(view.host);
  });
  afterEach(() => {
    act(() => root.unmount());
    view.host.remove();
  });
  return view;
}
