import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { mount } from "../../../common/testing/root";
import { jogTrackKey, shortestAngle } from "./jog";
import { TraceStrip, disconnectTrace, displayTrace, latch, latchedTrace, registerPath, resetTraces, tracePath } from "./TraceMemory";

afterEach(() => resetTraces());
const trace = (v: number) => ({ bins: Array(36).fill(v) });

describe("signal trace", () => {
  it("draws 36 strokes at x = 5 + 5i, 3 to 23 units either side of the middle", () => {
    const d = tracePath({ bins: [0, 1, 0.5, ...Array(33).fill(0)] });
    expect(d.startsWith("M5 22V28M10 2V48M15 12V38M20 22V28")).toBe(true);
    expect(d.match(/M/g)).toHaveLength(36);
    expect(tracePath({ bins: [Number.NaN, 7] }).startsWith("M5 22V28M10 2V48")).toBe(true);
  });

  it("redraws every registered path; disconnecting another trace leaves the shown one", () => {
    const a = document.createElementNS("http://www.w3.org/2000/svg", "path");
    const b = document.createElementNS("http://www.w3.org/2000/svg", "path");
    registerPath(a);
    registerPath(b);
    const shown = trace(1);
    displayTrace(shown);
    expect(a.getAttribute("d")).toBe(tracePath(shown));
    expect(b.getAttribute("d")).toBe(a.getAttribute("d"));
    disconnectTrace(trace(1));
    expect(a.getAttribute("d")).toBe(tracePath(shown));
    disconnectTrace(shown);
    expect(a.getAttribute("d")).toBe("");
  });

  it("latch freezes a copy of the live trace and a second latch lets it go", () => {
    const shown = { bins: Array(36).fill(0.4) };
    displayTrace(shown);
    latch();
    (shown.bins as number[])[0] = 1;
    expect(latchedTrace()?.bins[0]).toBe(0.4);
    latch();
    expect(latchedTrace()).toBeNull();
  });

  it("the sidebar strip shows only while a live trace exists", () => {
    const { host, unmount } = mount(<TraceStrip />);
    expect(host.querySelector("svg")).toBeNull();
    act(() => displayTrace(trace(0.5)));
    expect(host.querySelector("svg")?.getAttribute("viewBox")).toBe("0 0 185 50");
    expect(host.querySelector("path")?.getAttribute("d")).toBe(tracePath(trace(0.5)));
    unmount();
  });
});

describe("jog", () => {
  const media = { title: " Tides ", artist: "Mara", mediaAvailable: true } as never;
  it.each<[string, Parameters<typeof jogTrackKey>[0], string | null]>([
    ["ready", { connection: "ready", media }, '["Tides","Mara"]'],
    ["no connection field", { media }, '["Tides","Mara"]'],
    ["reconnecting", { connection: "reconnecting" as never, media }, null],
    ["no media", { connection: "ready" }, null],
    ["media unavailable", { media: { ...(media as object), mediaAvailable: false } as never }, null],
    ["blank artist", { media: { ...(media as object), artist: "  " } as never }, null],
  ])("track key: %s", (_, state, key) => expect(jogTrackKey(state)).toBe(key));

  it("turns the short way round", () => {
    expect(shortestAngle(0.1, -0.1)).toBeCloseTo(-0.2, 9);
    expect(shortestAngle(3, -3)).toBeCloseTo(2 * Math.PI - 6, 9);
    expect(shortestAngle(null, 1)).toBe(0);
  });
});

describe("the trace inside another drawing", () => {
  it("shows the fallback until a live trace exists, then the registered path", async () => {
    const { TraceGroup } = await import("./TraceMemory");
    const { host, unmount } = mount(<svg><TraceGroup x={7} y={35} fallback={<path data-still="" />} /></svg>);
    expect(host.querySelector("[data-still]")).not.toBeNull();
    act(() => displayTrace(trace(1)));
    expect(host.querySelector("[data-still]")).toBeNull();
    expect(host.querySelector("g")?.getAttribute("transform")).toBe("translate(7 35)");
    expect(host.querySelector("g path")?.getAttribute("d")).toBe(tracePath(trace(1)));
    unmount();
  });
});
