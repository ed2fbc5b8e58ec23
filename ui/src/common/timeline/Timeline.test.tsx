import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createTrackedWork } from "../controller/work";
import { fakeStore, media, type FakeStore } from "./testing";
import { useControllerState } from "../controller/hooks";
import { PlaybackTimelineView, SceneVolumeView, SEEK_UNCONFIRMED } from "./Timeline";
import { keyOn, setInputValue } from "../testing/events";
import { mountTestRoot } from "../testing/root";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => {
  vi.useRealTimers();
});
const view = mountTestRoot();

function render(store: FakeStore) {
  view.render(<PlaybackTimelineView store={store} work={createTrackedWork()} />);
  return view.host.querySelector<HTMLInputElement>("input[aria-label='Seek playback']")!;
}


const seeks = (store: FakeStore) => store.actions.filter((a) => a.type === "seek");

describe("timeline control", () => {
  test("shows times and the value text", () => {
    const input = render(fakeStore());
    expect(input.max).toBe("200");
    expect(input.getAttribute("aria-valuetext")).toBe("0:10 of 3:20");
    expect([...view.host.querySelectorAll(".timeline-time")].map((e) => e.textContent)).toEqual(["0:10", "3:20"]);
  });

  test("holding an arrow key commits once, on key release", async () => {
    const store = fakeStore();
    const input = render(store);
    await act(async () => {
      keyOn(input, "keydown", "ArrowRight");
      setInputValue(input, 11);
      keyOn(input, "keydown", "ArrowRight", true);
      setInputValue(input, 12);
      keyOn(input, "keydown", "ArrowRight", true);
      setInputValue(input, 13);
    });
    expect(seeks(store)).toEqual([]);
    expect(input.getAttribute("aria-valuetext")).toBe("0:13 of 3:20");
    await act(async () => {
      keyOn(input, "keyup", "ArrowRight");
    });
    expect(seeks(store)).toEqual([{ type: "seek", seconds: 13 }]);
    expect(view.host.querySelector(".playback-timeline")!.getAttribute("data-seeking")).toBe("true");
    expect(input.getAttribute("aria-valuetext")).toBe("Seeking 0:13 of 3:20");
  });

  test("Escape cancels the adjustment and blocks the next change until focus", async () => {
    const store = fakeStore();
    const input = render(store);
    await act(async () => {
      keyOn(input, "keydown", "ArrowRight");
      setInputValue(input, 40);
      const escape = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
      input.dispatchEvent(escape);
      expect(escape.defaultPrevented).toBe(true);
      keyOn(input, "keyup", "ArrowRight");
      setInputValue(input, 41);
    });
    expect(seeks(store)).toEqual([]);
    expect(input.getAttribute("aria-valuetext")).toBe("0:10 of 3:20");
    await act(async () => {
      input.dispatchEvent(new FocusEvent("focusin", { bubbles: true }));
      input.dispatchEvent(new FocusEvent("focus"));
      setInputValue(input, 42);
    });
    expect(seeks(store)).toEqual([{ type: "seek", seconds: 42 }]);
  });

  test("a change from assistive tools commits at once", async () => {
    const store = fakeStore();
    const input = render(store);
    await act(async () => setInputValue(input, 100));
    expect(seeks(store)).toEqual([{ type: "seek", seconds: 100 }]);
  });

  test("a failed seek shows Seek unconfirmed; a new track clears it", async () => {
    const store = fakeStore();
    store.onDispatch = () => Promise.reject(new Error("Spotify rejected the seek"));
    const input = render(store);
    await act(async () => {
      setInputValue(input, 100);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(view.host.querySelector("[role=alert]")!.textContent).toBe(SEEK_UNCONFIRMED);
    await act(async () => store.set({ track: 1, media: media({ title: "Next" }) }));
    expect(view.host.querySelector("[role=alert]")).toBeNull();
  });

  test("a new position writes the seek slider's value and its text, and nothing on the volume slider", async () => {
    const store = fakeStore();
    const work = createTrackedWork();
    // As the players do: the row renders with every state.
    function Controls() {
      useControllerState(store);
      return <><PlaybackTimelineView store={store} work={work} /><SceneVolumeView store={store} work={work} /></>;
    }
    view.render(<Controls />);
    const seen: string[] = [];
    const observer = new MutationObserver((records) => {
      for (const r of records) seen.push(`${(r.target as Element).getAttribute("aria-label")} ${r.attributeName}`);
    });
    for (const input of view.host.querySelectorAll("input")) observer.observe(input, { attributes: true });
    await act(async () => store.setPosition(75));
    seen.push(...observer.takeRecords().map((r) => `${(r.target as Element).getAttribute("aria-label")} ${r.attributeName}`));
    observer.disconnect();
    expect(seen.sort()).toEqual(["Seek playback aria-valuetext", "Seek playback value"]);
    const seek = view.host.querySelector<HTMLInputElement>("input[aria-label='Seek playback']")!;
    expect([seek.value, seek.getAttribute("aria-valuetext")]).toEqual(["75", "1:15 of 3:20"]);
  });

  test("disabled without a seekable track; the preview's duration stands in", () => {
    const store = fakeStore("simulation");
    store.state = { ...store.state, connection: undefined, media: undefined };
    const input = render(store);
    expect(input.disabled).toBe(true);
    expect(input.max).toBe("482");
  });
});
