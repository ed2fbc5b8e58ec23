import { act } from "react";
import { expect, test, vi } from "vitest";
import { lazyView, VIEW_FAILED_TEXT } from "./lazyView";
import { mountTestRoot } from "../common/testing/root";
import { deferred } from "../common/testing/deferred";

const view = mountTestRoot();

const Hello = ({ name }: { name: string }) => <b>hello {name}</b>;

test("two instances share one load and then render with their own props", async () => {
  const pending = deferred<typeof Hello>();
  const load = vi.fn(() => pending.promise);
  const View = lazyView<{ name: string }>(load);
  view.render(<><View name="a" /><View name="b" /></>);
  expect(load).toHaveBeenCalledTimes(1);
  expect(view.host.querySelectorAll("[data-view-pending][hidden][aria-hidden=true]")).toHaveLength(2);
  await act(async () => pending.resolve(Hello));
  expect(view.host.textContent).toBe("hello ahello b");
  // Once loaded, a new instance renders at once without loading again.
  view.render(<View name="c" />);
  expect(view.host.textContent).toBe("hello c");
  expect(load).toHaveBeenCalledTimes(1);
});

test("a failed load offers a retry that loads again", async () => {
  const load = vi.fn<() => Promise<typeof Hello>>()
    .mockRejectedValueOnce(new Error("Unable to preload CSS for /a.css"))
    .mockResolvedValue(Hello);
  const View = lazyView<{ name: string }>(load);
  await act(async () => view.root.render(<View name="x" />));
  const button = view.host.querySelector<HTMLButtonElement>("button[data-view-failed]");
  expect(button?.textContent).toBe(VIEW_FAILED_TEXT);
  await act(async () => button!.click());
  expect(load).toHaveBeenCalledTimes(2);
  expect(view.host.textContent).toBe("hello x");
});

test("the failure can render nothing for chosen props", async () => {
  const View = lazyView<{ name: string; quiet: boolean }>(() => Promise.reject(new Error("x")), (p) => p.quiet);
  await act(async () => view.root.render(<><View name="a" quiet /><i>|</i><View name="b" quiet={false} /></>));
  expect(view.host.querySelectorAll("button")).toHaveLength(1);
  expect(view.host.innerHTML.startsWith("<i>")).toBe(true);
});
