import { act } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { fakeStore } from "../../common/timeline/testing";
import { resetVolumeDraft } from "../../common/controller/volumeSlider";
import { ReceiverKnob } from "./ReceiverKnob";
import { KNOB_DESCRIPTION } from "./knob";
import { mountTestRoot } from "../../common/testing/root";

beforeEach(() => {
  vi.useFakeTimers();
  resetVolumeDraft();
});
afterEach(() => {
  vi.useRealTimers();
});
const view = mountTestRoot();

const pointer = (el: Element, type: string, x: number, y: number) => act(() => {
  el.dispatchEvent(Object.assign(new MouseEvent(type, { bubbles: true, clientX: x, clientY: y, button: 0 }), { pointerId: 1 }));
});

test("dragging the centre upwards sends the volume and shows it; release confirms", async () => {
  const store = fakeStore("live");
  view.render(<ReceiverKnob store={store} />);
  const input = view.host.querySelector<HTMLInputElement>("input[aria-label='Receiver volume']")!;
  expect(input.getAttribute("aria-valuetext")).toBe("50%");
  expect(input.getAttribute("aria-description")).toBe(KNOB_DESCRIPTION);
  const face = view.host.querySelector<HTMLElement>("[data-knob]")!;
  face.getBoundingClientRect = () => ({ left: 0, top: 100, width: 64, height: 64, right: 64, bottom: 164, x: 0, y: 100, toJSON: () => ({}) });
  pointer(face, "pointerdown", 32, 132);
  pointer(face, "pointermove", 32, 107); // 25 px up: +20
  await act(async () => {
    await vi.advanceTimersByTimeAsync(50);
  });
  expect(view.host.querySelector("output")!.textContent).toBe("70%");
  pointer(face, "pointerup", 32, 107);
  await act(async () => {
    await vi.advanceTimersByTimeAsync(50);
  });
  const sent = store.actions.filter((a) => a.type === "volume");
  expect(sent[0]).toMatchObject({ type: "volume", value: 70, notify: false });
  expect(sent[sent.length - 1]).toMatchObject({ type: "volume", value: 70, notify: true });
  expect((view.host.querySelector(".knob-marker") as HTMLElement).style.transform).toBe(`rotate(${70 * 2.7 - 135}deg)`);
});

test("without a controllable session the knob is off and reads unavailable", () => {
  const store = fakeStore("live");
  store.set({ available: false, volume: null });
  view.render(<ReceiverKnob store={store} />);
  const input = view.host.querySelector<HTMLInputElement>("input[aria-label='Receiver volume']")!;
  expect(input.disabled).toBe(true);
  expect(input.getAttribute("aria-valuetext")).toBe("Unavailable");
  expect(view.host.querySelector("output")!.textContent).toBe("—");
  pointer(view.host.querySelector("[data-knob]")!, "pointerdown", 0, 0);
  expect(store.actions).toEqual([]);
});
