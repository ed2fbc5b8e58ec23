import { act } from "react";
import { afterEach, expect, test } from "vitest";
import { WINDOW_HIDDEN_ATTRIBUTE, WINDOW_RESTORED_EVENT } from "../render/hidden";
import { mountTestRoot } from "../testing/root";
import { useControllerState } from "./hooks";
import { createPreviewStore } from "./preview";

const root = mountTestRoot();
const memory = () => { const data = new Map<string, string>(); return { read: (k: string) => data.get(k) ?? null, write: (k: string, v: string) => (data.set(k, v), true) }; };

afterEach(() => document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE));

function setup() {
  // A still clock: the position stays put, so only the toggles change the state.
  const store = createPreviewStore({ storage: memory(), now: () => 0 });
  const seen: boolean[] = [];
  function Probe() {
    const state = useControllerState(store);
    seen.push(state.playing);
    return <p>{state.playing ? "playing" : "paused"}</p>;
  }
  root.render(<Probe />);
  const toggle = () => act(async () => { await store.dispatch({ type: "playPause" }); });
  return { store, seen, toggle };
}

test("a hidden window renders no change of the store; it catches up once, with the newest state, when shown", async () => {
  const { seen, toggle } = setup();
  expect(root.host.textContent).toBe("playing");
  await toggle();
  expect(root.host.textContent).toBe("paused");

  document.documentElement.setAttribute(WINDOW_HIDDEN_ATTRIBUTE, "");
  const before = seen.length;
  await toggle();
  await toggle();
  await toggle();
  expect(seen.length, "renders while hidden").toBe(before);

  await act(async () => {
    document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE);
    document.dispatchEvent(new Event(WINDOW_RESTORED_EVENT));
  });
  expect(root.host.textContent).toBe("playing");
  expect(seen.length - before, "renders on coming back").toBe(1);
});

test("the mark going away is enough to catch up, and nothing is owed when nothing changed", async () => {
  const { seen, toggle } = setup();
  document.documentElement.setAttribute(WINDOW_HIDDEN_ATTRIBUTE, "");
  await act(async () => { document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE); });
  const before = seen.length;
  await act(async () => { document.dispatchEvent(new Event(WINDOW_RESTORED_EVENT)); });
  expect(seen.length, "a restore with nothing held").toBe(before);

  document.documentElement.setAttribute(WINDOW_HIDDEN_ATTRIBUTE, "");
  await toggle();
  await act(async () => { document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE); });
  expect(root.host.textContent).toBe("paused");
});
