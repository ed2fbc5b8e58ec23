import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { canCheckpoint, watchCheckpoint } from "./checkpoint";
import { createNoticeBus } from "./notices";
import { createPreviewStore, type PreviewStore } from "./preview";
import type { ControllerState, ControllerStore } from "./types";
import { resetVolumeDraft, SETTLE_MS, VolumeSliderView } from "./volumeSlider";
import { createTrackedWork } from "./work";
import { setInputValue } from "../testing/events";
import { mountTestRoot } from "../testing/root";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  resetVolumeDraft();
  vi.useRealTimers();
});
const view = mountTestRoot();

function previewWithSpy() {
  const store = createPreviewStore({ storage: { read: () => null, write: () => true }, notices: createNoticeBus() });
  const sent: unknown[] = [];
  const dispatch = store.dispatch.bind(store);
  store.dispatch = (action) => {
    sent.push(action);
    return dispatch(action);
  };
  return { store, sent };
}

function render(store: ControllerStore, work = createTrackedWork()) {
  view.render(<VolumeSliderView store={store} work={work} />);
  return view.host.querySelector("input")!;
}

describe("volume slider", () => {
  test("a keyboard adjustment sends paced values, then one notify on release", async () => {
    const { store, sent } = previewWithSpy();
    const input = render(store);
    expect(input.getAttribute("aria-label")).toBe("Spotify volume");
    expect(view.host.querySelector("output")!.textContent).toBe("50%");
    await act(async () => {
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));
      setInputValue(input, 51);
      setInputValue(input, 52);
    });
    expect(view.host.querySelector("output")!.textContent).toBe("52%");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(40);
      input.dispatchEvent(new KeyboardEvent("keyup", { key: "ArrowRight", bubbles: true }));
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(sent).toEqual([
      { type: "volume", value: 52, notify: false },
      { type: "volume", value: 52, notify: true },
    ]);
    expect(store.snapshot().volume).toBe(52);
  });

  test("a live store that is not ready disables the slider", () => {
    const state = { volume: 40, available: false, connection: "ready" } as ControllerState;
    const store: ControllerStore = {
      mode: "live",
      snapshot: () => state,
      subscribe: () => () => undefined,
      initialize: async () => undefined,
      dispatch: async () => undefined,
      frame: () => ({ source: "spotify", timestamp: 0, bands: [], waveform: [] }),
    };
    const input = render(store);
    expect(input.disabled).toBe(true);
  });

  test("a failed send shows its text and drops the draft", async () => {
    const { store } = previewWithSpy();
    store.dispatch = () => Promise.reject(new Error("Spotify playback is unavailable"));
    const input = render(store);
    await act(async () => {
      setInputValue(input, 80);
      await vi.advanceTimersByTimeAsync(SETTLE_MS);
    });
    expect(view.host.querySelector("[role=alert]")!.textContent).toBe("Spotify playback is unavailable");
    expect(view.host.querySelector("output")!.textContent).toBe("50%");
  });
});

describe("checkpoint guard", () => {
  test("preview never checkpoints; a live store invalidates once on work start", () => {
    const work = createTrackedWork();
    const preview: PreviewStore = createPreviewStore({ storage: { read: () => null, write: () => true } });
    expect(canCheckpoint(preview, work)).toBe(false);
    const live: ControllerStore = {
      mode: "live",
      snapshot: () => preview.snapshot(),
      subscribe: () => () => undefined,
      initialize: async () => undefined,
      dispatch: async () => undefined,
      frame: (now) => preview.frame(now),
      checkpointReady: () => true,
    };
    expect(canCheckpoint(live, work)).toBe(true);
    const invalidate = vi.fn(() => {
      throw new Error("boom");
    });
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    watchCheckpoint(live, work, invalidate);
    const end = work.begin();
    work.begin()();
    end();
    work.begin()();
    expect(invalidate).toHaveBeenCalledTimes(1);
    expect(log).toHaveBeenCalledWith("Controller checkpoint invalidation failed.");
    log.mockRestore();
  });
});
