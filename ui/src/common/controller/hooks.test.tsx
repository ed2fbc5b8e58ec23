import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { meterLooked } from "../meters/between";
import { WINDOW_HIDDEN_ATTRIBUTE, WINDOW_RESTORED_EVENT } from "../render/hidden";
import { mountTestRoot } from "../testing/root";
import { HeldUpdates, sameFields, useControllerState, useControllerValue } from "./hooks";
import { createPreviewStore } from "./preview";
import type { ControllerStore } from "./types";

// Hooks of this file first: the root is unmounted before the clock goes back.
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => {
  vi.useRealTimers();
  document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE);
});
const root = mountTestRoot();

const memory = () => {
  const data = new Map<string, string>();
  return { read: (k: string) => data.get(k) ?? null, write: (k: string, v: string) => (data.set(k, v), true) };
};

/** A page showing the whole seconds of the position, over the preview store on the fake clock. */
async function setup() {
  const store = createPreviewStore({ storage: memory() });
  await store.initialize();
  const subscribe = vi.spyOn(store, "subscribe");
  let renders = 0;
  function Position({ id }: { id: string }) {
    const state = useControllerState(store);
    renders += 1;
    return <p id={id}>{Math.floor(state.media?.positionSeconds ?? -1)}</p>;
  }
  root.render(
    <>
      <Position id="a" />
      <Position id="b" />
    </>,
  );
  const shown = () => root.host.querySelector("#a")!.textContent;
  const run = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
  const dispatch = (action: Parameters<ControllerStore["dispatch"]>[0]) => act(async () => { await store.dispatch(action); });
  return { store, subscribe, shown, run, dispatch, renders: () => renders };
}

const hide = () => act(() => document.documentElement.setAttribute(WINDOW_HIDDEN_ATTRIBUTE, ""));

describe("the position on the page", () => {
  test("moves on every second, and two seconds after a resume reads two seconds on", async () => {
    const s = await setup();
    await s.run(3000);
    expect(s.shown()).toBe("3");
    await s.dispatch({ type: "playPause" });
    await s.run(600);
    await s.dispatch({ type: "playPause" });
    await s.run(1000);
    expect(s.shown()).toBe("4");
    await s.run(1000);
    expect(s.shown(), "the second tick after the resume").toBe("5");
  });

  test("every hook of the page shares one subscription, kept across renders", async () => {
    const s = await setup();
    await s.run(5000);
    expect(s.shown()).toBe("5");
    expect(s.subscribe).toHaveBeenCalledTimes(1);
  });
});

describe("beside a running theme meter", () => {
  test("the page shows a change in the next display frame without a meter frame, or after 50 ms with the next meter frame", async () => {
    const s = await setup();
    // Late on the clock: the page's meter beat outlives the test, and the later tests' clocks start again at 0.
    await s.run(60_000);
    await s.run(1000);
    expect(s.shown()).toBe("61");
    // The meter paints a frame just before the position moves on.
    await s.run(990);
    await act(() => meterLooked(true));
    await s.run(10);
    expect(s.shown(), "held while the meter may paint").toBe("61");
    await act(() => meterLooked(true));
    expect(s.shown()).toBe("61");
    await act(() => meterLooked(false));
    expect(s.shown(), "in the frame the meter leaves free").toBe("62");
    // A meter that paints every frame leaves none free.
    await s.run(990);
    await act(() => meterLooked(true));
    await s.run(10);
    await act(() => meterLooked(true));
    await s.run(49);
    expect(s.shown()).toBe("62");
    // Once the wait is up, it goes with the next meter frame.
    await s.run(1);
    expect(s.shown()).toBe("62");
    await act(() => meterLooked(true));
    expect(s.shown()).toBe("63");
    // With the meter gone, nothing waits.
    await s.run(1000);
    expect(s.shown()).toBe("64");
  });
});

describe("a hidden window", () => {
  // Each way the page learns it is back in sight.
  const comeBack = {
    "the mark goes": async () => {
      document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE);
      await Promise.resolve(); // the observer's microtask
    },
    "the mark goes and the restored event follows": async () => {
      document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE);
      document.dispatchEvent(new Event(WINDOW_RESTORED_EVENT));
    },
  };

  test.each(Object.entries(comeBack))("renders nothing while hidden; once %s it shows the newest position at once, then every tick", async (_, back) => {
    const s = await setup();
    await s.run(2000);
    expect(s.shown()).toBe("2");
    await hide();
    const before = s.renders();
    await s.run(5000);
    expect(s.renders(), "renders while hidden").toBe(before);

    await act(back);
    expect(s.shown(), "at once on coming back").toBe("7");
    expect(s.renders() - before, "one render of each hook").toBe(2);
    await s.run(1000);
    expect(s.shown(), "the next tick").toBe("8");
    await s.run(1000);
    expect(s.shown()).toBe("9");
  });

  test("a hidden document holds as the mark does, and coming back with nothing missed renders nothing", async () => {
    const s = await setup();
    await s.dispatch({ type: "playPause" });
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    await s.dispatch({ type: "playPause" });
    await s.run(3000);
    const before = s.renders();
    visibility.mockReturnValue("visible");
    await act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(s.shown()).toBe("3");
    expect(s.renders() - before).toBe(2);

    // Hidden and back with the store still: nothing is owed.
    await s.dispatch({ type: "playPause" });
    await hide();
    const still = s.renders();
    await act(async () => {
      document.documentElement.removeAttribute(WINDOW_HIDDEN_ATTRIBUTE);
      document.dispatchEvent(new Event(WINDOW_RESTORED_EVENT));
      await Promise.resolve();
    });
    expect(s.renders()).toBe(still);
    visibility.mockRestore();
  });
});

describe("a part held out of sight", () => {
  test("keeps what it showed and renders nothing while held, then shows the newest state at once", async () => {
    const store = createPreviewStore({ storage: memory() });
    await store.initialize();
    let renders = 0;
    function Bar() {
      const state = useControllerState(store);
      const playing = useControllerValue(store, (s) => s.playing);
      renders += 1;
      return <p id="bar">{`${Math.floor(state.media?.positionSeconds ?? -1)} ${playing}`}</p>;
    }
    const show = (held: boolean) => root.render(<HeldUpdates.Provider value={held}><Bar /></HeldUpdates.Provider>);
    const run = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
    const shown = () => root.host.querySelector("#bar")!.textContent;
    await act(() => show(false));
    await run(2000);
    expect(shown()).toBe("2 true");

    await act(() => show(true));
    expect(shown(), "holding shows what was shown").toBe("2 true");
    const before = renders;
    await run(4000);
    await act(async () => { await store.dispatch({ type: "playPause" }); });
    expect(renders, "renders while held").toBe(before);
    expect(shown()).toBe("2 true");

    await act(() => show(false));
    expect(shown(), "the newest state once shown").toBe("6 false");
  });
});

describe("one value of the state", () => {
  test("renders when the value changes, not at each second's state; a made record stays the same object", async () => {
    const store = createPreviewStore({ storage: memory() });
    await store.initialize();
    const seen: { playing: boolean; song: { title: string; playing: boolean } }[] = [];
    function Song() {
      const playing = useControllerValue(store, (s) => s.playing);
      const song = useControllerValue(store, (s) => ({ title: s.media?.title ?? "", playing: s.playing }), sameFields);
      seen.push({ playing, song });
      return null;
    }
    root.render(<Song />);
    const run = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
    await run(0);
    const first = seen.length;
    await run(4000);
    expect(seen.length, "the position moved four times").toBe(first);

    await act(async () => { await store.dispatch({ type: "playPause" }); });
    const last = seen[seen.length - 1];
    expect(last.playing).toBe(!seen[0].playing);
    expect(last.song).not.toBe(seen[0].song);
    expect(last.song).toEqual({ title: seen[0].song.title, playing: last.playing });
    const renders = seen.length;
    await run(3000);
    expect(seen.length).toBe(renders);
  });

  test.each([
    [{ a: 1, b: "x" }, { a: 1, b: "x" }, true],
    [{ a: 1, b: "x" }, { a: 1, b: "y" }, false],
    [{ a: 1 }, { a: 1, b: undefined }, false],
    [{ a: NaN }, { a: NaN }, true],
  ])("sameFields(%o, %o) is %s", (a, b, same) => {
    expect(sameFields<object>(a, b)).toBe(same);
    expect(sameFields<object>(b, a)).toBe(same);
  });
});
