import { describe, expect, test, vi } from "vitest";
import { SHAPE_FAILED, cornerRadius, shapeSender, type MiniShape } from "./shape";

describe("corner radius", () => {
  test.each<[string, number, number, [number, number]]>([
    ["16px", 480, 390, [16, 16]],
    ["16px 8px", 480, 390, [16, 8]],
    ["10%", 400, 200, [40, 20]],
    ["50% 12px", 300, 100, [150, 12]],
    ["0px", 480, 390, [0, 0]],
  ])("%s of %ix%i", (text, w, h, expected) => {
    expect(cornerRadius(text, w, h)).toEqual(expected);
  });
});

const box = (width: number, height: number): MiniShape => ({ width, height, radii: [[16, 16], [16, 16], [16, 16], [16, 16]] });

function harness() {
  const frames: (() => void)[] = [];
  const sent: MiniShape[] = [];
  const answers: { resolve(): void; reject(e: unknown): void }[] = [];
  const state = { shape: box(480, 390) as MiniShape | null, ratio: 1 };
  const log = vi.fn();
  const sender = shapeSender({
    measure: () => state.shape,
    send: (shape) => {
      sent.push(shape);
      return new Promise<void>((resolve, reject) => answers.push({ resolve, reject }));
    },
    pixelRatio: () => state.ratio,
    frame: (run) => frames.push(run),
    cancelFrame: () => undefined,
    log,
  });
  const runFrame = () => frames.splice(0).forEach((f) => f());
  const settle = async (fail = false) => {
    const a = answers.shift()!;
    if (fail) a.reject("Could not set mini player region");
    else a.resolve();
    for (let i = 0; i < 5; i += 1) await Promise.resolve();
  };
  return { sender, frames, sent, state, log, runFrame, settle };
}

describe("shape sender", () => {
  test("triggers within one frame are measured once and an unchanged shape is not sent again", async () => {
    const h = harness();
    h.sender.trigger();
    h.sender.trigger();
    expect(h.frames).toHaveLength(1);
    h.runFrame();
    await h.settle();
    h.sender.trigger();
    h.runFrame();
    expect(h.sent).toEqual([box(480, 390)]);
  });

  test("a zero height sends nothing; a new pixel ratio re-sends the same shape", async () => {
    const h = harness();
    h.state.shape = box(480, 0);
    h.sender.trigger();
    h.runFrame();
    expect(h.sent).toEqual([]);
    h.state.shape = box(480, 390);
    h.sender.trigger();
    h.runFrame();
    await h.settle();
    h.state.ratio = 1.5;
    h.sender.trigger();
    h.runFrame();
    expect(h.sent).toEqual([box(480, 390), box(480, 390)]);
  });

  test("one send at a time: a change during a send is measured when it ends", async () => {
    const h = harness();
    h.sender.trigger();
    h.runFrame();
    h.state.shape = box(480, 104);
    h.sender.trigger();
    h.runFrame();
    expect(h.sent).toHaveLength(1);
    await h.settle();
    h.runFrame();
    expect(h.sent).toEqual([box(480, 390), box(480, 104)]);
  });

  test("a failed send is logged and forgotten, so the same shape is sent again", async () => {
    const h = harness();
    h.sender.trigger();
    h.runFrame();
    await h.settle(true);
    expect(h.log).toHaveBeenCalledWith(SHAPE_FAILED);
    h.sender.trigger();
    h.runFrame();
    expect(h.sent).toEqual([box(480, 390), box(480, 390)]);
  });

  test("nothing is sent after the player is gone", () => {
    const h = harness();
    h.sender.trigger();
    h.sender.dispose();
    h.runFrame();
    h.sender.trigger();
    expect(h.sent).toEqual([]);
    expect(h.frames).toHaveLength(0);
  });
});
