// The Audio Lab's sampling and relay, and the player checks' storage step and guard.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { BUILT_IN_PRESETS, STYLES, styleName } from "../../common/presets";
import { freshStorage } from "../../common/storage/testing";
import { CLASSIC_LAYOUTS } from "../../common/layouts";
import { memoryBackedLayer, type StorageLayer } from "../../common/storage/layer";
import { AudioLab } from "./AudioLab";
import { binLevels, relay, relayStatus, takeSample } from "./audioLab";
import { KEEP_CONNECTED, layoutStorage, pacingLine, runPlayerChecks, type Line } from "./playerChecks";
import { control, fakeStore, mount, type FakeStore } from "./testing";

describe("sampling", () => {
  test.each<[string, number[], number[]]>([
    // 48 bands fold two into each bin; the larger wins; √ curve, capped at 100.
    ["two bands a bin", [0.25, 0.01, ...new Array(46).fill(0)], [50, ...new Array(23).fill(0)]],
    ["24 bands map one to one", Array.from({ length: 24 }, (_, i) => (i === 23 ? 1 : 0)), [...new Array(23).fill(0), 100]],
    ["negative and non-finite read as silence", [-1, Number.NaN, 4], [0, ...new Array(15).fill(0), 100, ...new Array(7).fill(0)]],
  ])("%s", (_name, bands, levels) => {
    expect(binLevels(bands)).toEqual(levels);
  });

  test("the relay holds the highest peak at or above the threshold", () => {
    const at = (peak: number) => ({ levels: [peak], time: 0, peak });
    let held = relay(null, at(60), 72);
    expect(held).toBeNull();
    held = relay(held, at(72), 72);
    held = relay(held, at(90), 72);
    held = relay(held, at(80), 72);
    expect(held).toBe(90);
    expect(relayStatus(held, false, true)).toBe("Held peak 90%");
    expect(relayStatus(null, true, false)).toBe("Frozen");
    expect(relayStatus(null, false, true)).toBe("Armed");
    expect(relayStatus(null, false, false)).toBe("Waiting");
    expect(takeSample([0.81], 5)).toEqual({ levels: [90, ...new Array(23).fill(0)], time: 5, peak: 90 });
  });
});

describe("the Audio Lab", () => {
  let store: FakeStore;
  let view: ReturnType<typeof mount>;
  let frame: { bands: number[]; timestamp: number };
  beforeEach(() => {
    vi.useFakeTimers();
    freshStorage();
    frame = { bands: new Array(24).fill(0.81), timestamp: 1 };
    store = fakeStore({ capture: { enabled: true, status: "Capturing", active: true, capturing: true } });
    store.frame = () => ({ source: "spotify", waveform: [], ...frame });
  });
  afterEach(() => {
    view.unmount();
    vi.useRealTimers();
  });
  const text = () => view.host.textContent ?? "";
  const tick = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

  test("live samples fill the chart and raise the held peak; moving the threshold clears it; freezing stops sampling", () => {
    view = mount(<AudioLab active store={store} />);
    tick(120);
    expect(text()).toContain("Live");
    expect(text()).toContain("Band 1 · 90%");
    expect(text()).toContain("Held peak 90%");
    const threshold = control<HTMLInputElement>(view.host, "Peak threshold");
    act(() => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(threshold, "95");
      threshold.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(text()).toContain("Peak relay · 95%");
    expect(text()).toContain("Armed");
    const freeze = [...view.host.querySelectorAll("button")].find((b) => b.textContent === "Freeze display")!;
    act(() => freeze.click());
    frame = { bands: new Array(24).fill(0), timestamp: 2 };
    tick(1000);
    expect(text()).toMatch(/Frozen · 1\.\ds back/);
    expect(text()).toContain("Band 1 · 90%");
  });

  test("a live frame without a time stamp empties the history; without capture it waits", () => {
    view = mount(<AudioLab active store={store} />);
    tick(120);
    expect(text()).toContain("Band 1 · 90%");
    frame = { bands: new Array(24).fill(0.81), timestamp: 0 };
    tick(120);
    expect(text()).toContain("Waiting for audio");
    expect(text()).toContain("Band 1 · 0%");
    act(() => store.set({ capture: { enabled: false, status: "Capture paused" } }));
    tick(500);
    expect(text()).toContain("Capture paused");
  });
});

describe("player checks", () => {
  test.each<[number[], string]>([
    [[0, 33, 66, 100, 133], "30 cap, 30.1 draws/s, p95 34.0 ms, 10 x 5"],
    [[0, 20, 40, 140], "30 cap, 21.4 draws/s, p95 100.0 ms, 10 x 5"],
    [[5], "30 cap, 0.0 draws/s, p95 0.0 ms, 10 x 5"],
  ])("pacing of %j", (times, line) => {
    expect(pacingLine(30, times, 10, 5)).toBe(line);
  });

  test("every built-in look bound to every classic layout survives storage, export and import; the scratch key is removed", () => {
    const layer = memoryBackedLayer();
    const result = layoutStorage(layer, "qrv2.check.test");
    expect(result.failures).toEqual([]);
    const rooms = CLASSIC_LAYOUTS.filter((l) => l.design.visualizerPreset).length;
    expect(result.line).toBe(`${rooms * BUILT_IN_PRESETS.length} room and look pairs, ${CLASSIC_LAYOUTS.length * BUILT_IN_PRESETS.length} layout round trips`);
    expect(layer.read("qrv2.check.test")).toBeNull();
  });

  test.each<[string, (layer: StorageLayer) => StorageLayer]>([
    ["a store that keeps nothing", (layer) => ({ ...layer, read: () => null })],
    ["a store that refuses to write", (layer) => ({
      ...layer,
      write: (key, text) => {
        if (text !== null) throw new Error("full");
        return layer.write(key, null);
      },
    })],
  ])("%s fails layout storage once, and the scratch key is still removed", (_name, wrap) => {
    const layer = memoryBackedLayer();
    layer.write("qrv2.check.test", "left over");
    const result = layoutStorage(wrap(layer), "qrv2.check.test");
    expect(result.failures).toEqual(["Layout storage"]);
    expect(layer.read("qrv2.check.test")).toBeNull();
  });

  test("the checks refuse to run while the controller is not connected or the window is hidden", async () => {
    const lines: Line[] = [];
    const mountLayout = vi.fn(async () => "");
    await runPlayerChecks({ ready: () => false, aborted: () => false, mountLayout, drawStyle: async () => "", pace: async () => "x", recover: async () => "" },
      (l) => lines.push(l));
    expect(lines).toEqual([{ text: `Stopped — ${KEEP_CONNECTED}`, failed: true }]);
    expect(mountLayout).not.toHaveBeenCalled();
  });

  describe("the drawing pass", () => {
    const run = async (drawStyle: (look: unknown, renderer: "canvas" | "gpu", ms: number, name: string) => Promise<string>) => {
      const lines: Line[] = [];
      await runPlayerChecks({
        ready: () => true, aborted: () => false, layer: memoryBackedLayer(), uuid: () => "u",
        mountLayout: async () => "", drawStyle, pace: async () => "paced", recover: async () => "",
      }, (l) => lines.push(l));
      return lines.map((l) => l.text);
    };

    test("canvas draws every style; the GPU draws every style and then every built-in look, each by its name", async () => {
      const drawn: Record<string, string[]> = { canvas: [], gpu: [] };
      const lines = await run(async (_look, renderer, _ms, name) => {
        drawn[renderer].push(name);
        return "";
      });
      const styles = STYLES.map(styleName);
      expect(drawn.canvas).toEqual(styles);
      expect(drawn.gpu).toEqual([...styles, ...BUILT_IN_PRESETS.map((p) => p.name)]);
      expect(lines).toContain(`canvas draws verified for ${STYLES.length} styles`);
      expect(lines).toContain(`gpu draws verified for ${STYLES.length} styles and ${BUILT_IN_PRESETS.length} looks`);
    });

    test("a look that fails on the GPU is named and withholds only the GPU line", async () => {
      const broken = BUILT_IN_PRESETS.at(-1)!.name;
      const lines = await run(async (_look, renderer, _ms, name) => (renderer === "gpu" && name === broken ? `Missing surface ${name}` : ""));
      expect(lines).toContain(`Failed — Missing surface ${broken}`);
      expect(lines).toContain(`canvas draws verified for ${STYLES.length} styles`);
      expect(lines.some((l) => l.startsWith("gpu draws verified"))).toBe(false);
    });
  });

  test("a failing mount is reported and counted", async () => {
    const lines: Line[] = [];
    let first = true;
    await runPlayerChecks({
      ready: () => true, aborted: () => false, layer: memoryBackedLayer(), uuid: () => "u",
      mountLayout: async (layout) => (first ? ((first = false), `Layout ${layout.name}`) : ""),
      drawStyle: async () => "",
      pace: async () => ({ times: [0, 40, 80, 120], width: 480, height: 270 }),
      recover: async (look) => (look.style === "water" ? "Recovery failed" : ""),
    }, (l) => lines.push(l));
    expect(lines.filter((l) => l.failed).map((l) => l.text))
      .toEqual([expect.stringMatching(/^Failed — Layout /), "Failed — Recovery failed", "2 failed checks"]);
    expect(lines.map((l) => l.text)).toContain("neon restored WebGL and resumed on Canvas after sustained loss");
    expect(lines.map((l) => l.text)).toContain("30 cap, 25.0 draws/s, p95 40.0 ms, 480 x 270");
  });
});
