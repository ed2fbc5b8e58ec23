import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { lazyView, VIEW_FAILED_TEXT } from "./lazyView";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const Hello = ({ name }: { name: string }) => <b>hello {name}</b>;

test("two instances share one load and then render with their own props", async () => {
  const pending = deferred<typeof Hello>();
  const load = vi.fn(() => pending.promise);
  const View = lazyView<{ name: string }>(load);
  act(() => root.render(<><View name="a" /><View name="b" /></>));
  expect(load).toHaveBeenCalledTimes(1);
  expect(host.querySelectorAll("[data-view-pending][hidden][aria-hidden=true]")).toHaveLength(2);
  await act(async () => pending.resolve(Hello));
  expect(host.textContent).toBe("hello ahello b");
  // Once loaded, a new instance renders at once without loading again.
  act(() => root.render(<View name="c" />));
  expect(host.textContent).toBe("hello c");
  expect(load).toHaveBeenCalledTimes(1);
});

test("a failed load offers a retry that loads again", async () => {
  const load = vi.fn<() => Promise<typeof Hello>>()
    .mockRejectedValueOnce(new Error("Unable to preload CSS for /a.css"))
    .mockResolvedValue(Hello);
  const View = lazyView<{ name: string }>(load);
  await act(async () => root.render(<View name="x" />));
  const button = host.querySelector<HTMLButtonElement>("button[data-view-failed]");
  expect(button?.textContent).toBe(VIEW_FAILED_TEXT);
  await act(async () => button!.click());
  expect(load).toHaveBeenCalledTimes(2);
  expect(host.textContent).toBe("hello x");
});

test("the failure can render nothing for chosen props", async () => {
  const View = lazyView<{ name: string; quiet: boolean }>(() => Promise.reject(new Error("x")), (p) => p.quiet);
  await act(async () => root.render(<><View name="a" quiet /><i>|</i><View name="b" quiet={false} /></>));
  expect(host.querySelectorAll("button")).toHaveLength(1);
  expect(host.innerHTML.startsWith("<i>")).toBe(true);
});
