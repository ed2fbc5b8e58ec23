// The player checks' probes on the real visualizer over a fake WebGL2 context
// whose lose-context extension fires the real events on its canvas.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { CLASSIC_LAYOUTS } from "../../common/layouts";
import { BUILT_IN_PRESETS, type Preset } from "../../common/presets";
import { answeringGl } from "../../common/testing/gl";
import type { CheckEnv } from "./playerChecks";
import { PlayerDiagnostics } from "./PlayerDiagnostics";
import { click, control, fakeStore, mount } from "./testing";

const workspace = vi.hoisted(() => ({ live: true, visible: true, transitionReport: "", checkTransition: () => undefined }));
vi.mock("../workspace/context", () => ({ useWorkspace: () => workspace }));
const captured = vi.hoisted(() => ({ env: null as CheckEnv | null }));
vi.mock("./playerChecks", async (original) => ({
  ...(await original<typeof import("./playerChecks")>()),
  // The test drives the probes one by one; the run stays open meanwhile.
  runPlayerChecks: (env: CheckEnv) => {
    captured.env = env;
    return new Promise<void>(() => undefined);
  },
}));

/** A WebGL2 context per canvas that answers every call; its loss and restore fire the canvas's events. */
function fakeContexts() {
  const made = new WeakMap<HTMLCanvasElement, unknown>();
  const make = (canvas: HTMLCanvasElement) => {
    const fire = (type: string) => setTimeout(() => canvas.dispatchEvent(new Event(type, { cancelable: true })), 0);
    const lose = { loseContext: () => fire("webglcontextlost"), restoreContext: () => fire("webglcontextrestored") };
    return answeringGl({ getExtension: (name: string) => (name === "WEBGL_lose_context" ? lose : null) });
  };
  const ctx2d = new Proxy({}, {
    get: (_t, k) => (k === "createLinearGradient" || k === "createRadialGradient" ? () => ({ addColorStop: () => undefined }) : () => undefined),
    set: () => true,
  });
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement, type: string) {
    if (type !== "webgl2") return ctx2d;
    if (!made.has(this)) made.set(this, make(this));
    return made.get(this);
  } as never);
}

const look = (style: Preset["style"]) => BUILT_IN_PRESETS.find((p) => p.style === style)!;

describe("player check probes", () => {
  let view: ReturnType<typeof mount>;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => setTimeout(() => cb(performance.now()), 16));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => clearTimeout(id));
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(320);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(180);
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 320, 180));
    fakeContexts();
    captured.env = null;
    view = mount(<PlayerDiagnostics store={fakeStore({ playing: true })} />);
    click(control<HTMLButtonElement>(view.host, "Run player checks"));
  });
  afterEach(() => {
    view.unmount();
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  /** Runs a probe to its answer, letting the page render between small steps of the clock. */
  async function settle<T>(probe: Promise<T>): Promise<T> {
    let answer: { value: T } | null = null;
    void probe.then((value) => { answer = { value }; });
    for (let i = 0; i < 400 && !answer; i += 1) await act(async () => { await vi.advanceTimersByTimeAsync(25); });
    if (!answer) throw new Error("the probe never answered");
    return (answer as { value: T }).value;
  }

  test("each recovery starts on a fresh visualizer: neon's sustained loss does not leave water on the canvas", async () => {
    const env = captured.env!;
    // A previous probe is still on the stage when recovery starts, as in a real run.
    expect(await settle(env.pace(look("water"), 60, 400))).toMatchObject({ width: expect.any(Number) });
    expect(await settle(env.recover(look("neon")))).toBe("");
    expect(await settle(env.recover(look("water")))).toBe("");
  });

  test("a style is checked on its own mount: a GPU failure of one style does not carry into the next", async () => {
    const env = captured.env!;
    expect(await settle(env.drawStyle(look("neon"), "gpu", 145, "Neon"))).toBe("");
    const stage = () => view.host.querySelector<HTMLCanvasElement>("canvas.visualizer")!;
    const first = stage();
    await act(async () => { first.dispatchEvent(new Event("webglcontextlost", { cancelable: true })); });
    await settle(new Promise((r) => setTimeout(r, 6000)));
    expect(stage().dataset.renderer).toBe("canvas2d");
    expect(await settle(env.drawStyle(look("spectrum"), "gpu", 145, "Spectrum"))).toBe("");
    expect(stage().dataset.renderer).toBe("webgl2");
  });

  test("a look's failure names the look it drew, not its style", async () => {
    const env = captured.env!;
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 0, 0, 0));
    const aurora = BUILT_IN_PRESETS.find((p) => p.name === "Aurora")!;
    expect(await settle(env.drawStyle(aurora, "gpu", 145, aurora.name))).toBe("Missing surface Aurora");
  });

  const pulse = CLASSIC_LAYOUTS.find((l) => l.name === "Pulse room")!;
  test.each([
    ["a classic layout", CLASSIC_LAYOUTS[0], ""],
    ["a room drawn as a room", pulse, ""],
    // With its artwork shown the room draws as a plain composition: the check must say so.
    ["a room that lost its mark", { ...pulse, showArtwork: true }, "Composition Pulse room"],
  ])("mounting %s", async (_name, layout, answer) => {
    expect(await settle(captured.env!.mountLayout(layout, 160))).toBe(answer);
  });
});
