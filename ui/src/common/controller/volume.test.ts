import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createVolumeSender } from "./volume";
import { createTrackedWork } from "./work";
import type { ControllerAction } from "./types";

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

function setup(answer: (action: ControllerAction) => Promise<void> = () => Promise.resolve()) {
  const sent: { at: number; action: ControllerAction }[] = [];
  const errors: string[] = [];
  const work = createTrackedWork();
  const sender = createVolumeSender(
    (action) => {
      sent.push({ at: Date.now(), action });
      return answer(action);
    },
    work,
    (text) => errors.push(text),
  );
  return { sent, errors, work, sender };
}

describe("volume sender", () => {
  test("a drag is paced at 40 ms and only the newest value goes out", async () => {
    const start = Date.now();
    const s = setup();
    for (let v = 0; v <= 20; v++) {
      s.sender.push(v + 0.4);
      await vi.advanceTimersByTimeAsync(5);
    }
    await vi.advanceTimersByTimeAsync(100);
    const gaps = s.sent.slice(1).map((x, i) => x.at - s.sent[i].at);
    expect(gaps.every((g) => g >= 40)).toBe(true);
    expect(s.sent[0].at - start).toBe(40);
    expect(s.sent.at(-1)!.action).toEqual({ type: "volume", value: 20, notify: false });
    expect(s.work.busy()).toBe(false);
  });

  test("a notify push goes out at once, and waits behind a running send", async () => {
    let finish!: () => void;
    const s = setup(() => new Promise<void>((r) => (finish = r)));
    s.sender.push(30, true);
    expect(s.sent).toHaveLength(1);
    s.sender.push(31);
    s.sender.push(32, true);
    expect(s.sent).toHaveLength(1);
    expect(s.work.busy()).toBe(true);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(s.sent.map((x) => x.action)).toEqual([
      { type: "volume", value: 30, notify: true },
      { type: "volume", value: 32, notify: true },
    ]);
    finish();
    await vi.advanceTimersByTimeAsync(0);
    expect(s.work.busy()).toBe(false);
  });

  test("a failed send drops the pending value and reports its text", async () => {
    let fail!: (e: unknown) => void;
    const s = setup(() => new Promise<void>((_r, j) => (fail = j)));
    s.sender.push(10, true);
    s.sender.push(11);
    fail("Invalid volume acknowledgement");
    await vi.advanceTimersByTimeAsync(100);
    expect(s.sent).toHaveLength(1);
    expect(s.errors).toEqual(["Invalid volume acknowledgement"]);
    expect(s.work.busy()).toBe(false);
  });

  test("dispose stops the timer and ends the work", async () => {
    const s = setup();
    s.sender.push(10);
    s.sender.dispose();
    await vi.advanceTimersByTimeAsync(100);
    expect(s.sent).toHaveLength(0);
    expect(s.work.busy()).toBe(false);
  });
});
