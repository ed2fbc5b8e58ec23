// The shared editors, the colour mixer, the diagnostics gate and the file
// dialog's read of the original library.
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import type { ColorFlow, Halo, Preset, Scene } from "../../common/presets";
import { freshStorage } from "../../common/storage/testing";
import { click, flush, mount } from "../settings/testing";
import { ColorMixer, COLORS_KEY, withSavedColor } from "./ColorMixer";
import { ColorMotionEditor } from "./editors/ColorMotionEditor";
import { diagnosticsAllowed } from "./editors/Diagnostics";
import { HaloEditor } from "./editors/HaloEditor";
import { SceneEditor } from "./editors/SceneEditor";
import { FileDialog } from "./FileDialog";

let view: ReturnType<typeof mount> | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  freshStorage();
});
const all = <T extends Element = HTMLButtonElement>(sel: string) => [...view!.host.querySelectorAll<T>(sel)];
const byLabel = (label: string) => view!.host.querySelector<HTMLElement>(`[aria-label="${label}"]`);
const byText = (text: string) => all("button").find((b) => b.textContent?.trim() === text);
const key = (el: Element, k: string, shiftKey = false) =>
  act(() => void el.dispatchEvent(new KeyboardEvent("keydown", { key: k, shiftKey, bubbles: true, cancelable: true })));
function type(el: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("colour motion editor", () => {
  const sequence = (colors: string[]) => {
    const changes: ColorFlow[] = [];
    view = mount(<ColorMotionEditor value={{ source: "custom", colors }} onChange={(f) => changes.push(f)} />);
    return changes;
  };

  it("offers no remove buttons for two colours, and no more colours after six", () => {
    sequence(["#111111", "#222222"]);
    expect(all("button").filter((b) => b.getAttribute("aria-label")?.startsWith("Remove sequence color"))).toEqual([]);
    view!.unmount();
    const changes = sequence(["#111111", "#222222", "#333333", "#444444", "#555555", "#666666"]);
    expect(byText("+ Color")!.disabled).toBe(true);
    click(byLabel("Remove sequence color 3")!);
    expect(changes.at(-1)!.colors).toEqual(["#111111", "#222222", "#444444", "#555555", "#666666"]);
  });

  it("applies a valid hex at once and reverts an invalid one", () => {
    const changes = sequence(["#111111", "#222222"]);
    const hex = byLabel("Sequence color 2 hex") as HTMLInputElement;
    type(hex, "#AbCdEf");
    expect(changes.at(-1)!.colors).toEqual(["#111111", "#abcdef"]);
    type(hex, "#12");
    expect(hex.getAttribute("aria-invalid")).toBe("true");
    key(hex, "Escape");
    expect(hex.value).toBe("#222222");
  });

  it("limits a hollow centre to artwork colours, while changes keep the stored choices", () => {
    const changes: ColorFlow[] = [];
    view = mount(<ColorMotionEditor artworkOnly value={{ source: "preset", mode: "bass", burst: "rainbow" }} onChange={(f) => changes.push(f)} />);
    const checked = all("[role=radio][aria-checked=true]").map((b) => b.textContent);
    expect(checked).toEqual(["Artwork", "Musical beats", "Next palette color"]);
    click(all("[role=radio]").find((b) => b.textContent === "Timed fade")!);
    expect(changes.at(-1)).toMatchObject({ source: "preset", mode: "timed", burst: "rainbow" });
  });
});

describe("halo and scene editors", () => {
  it("shows a hollow centre's rim as following colours and disables it", () => {
    const changes: Halo[] = [];
    view = mount(<HaloEditor value={{ center: "none", rim: "rainbow" }} onChange={(h) => changes.push(h)} />);
    const radios = all("[role=radio]");
    expect(radios.filter((b) => b.getAttribute("aria-checked") === "true").map((b) => b.textContent)).toEqual(["Album colorsKeep cover", "Follow colors"]);
    expect(radios.find((b) => b.textContent === "Rainbow layers")!.disabled).toBe(true);
    click(radios.find((b) => b.textContent?.startsWith("Mibbin"))!);
    expect(changes.at(-1)).toEqual({ center: "bunny", rim: "rainbow", particles: 0.45, flare: 1 });
  });

  it.each([
    ["water", ["Water detail", "Decorative motion", "Ripple relief", "Atmosphere"], false],
    ["signal-observatory", ["History depth", "Decorative motion", "Instrument presence"], true],
    ["tape-lab", ["Tape detail", "Decorative motion", "Atmosphere"], true],
  ] as const)("labels the %s scene's controls", (style, labels, open) => {
    view = mount(<SceneEditor style={style as Preset["style"]} value={undefined} onChange={(_: Scene) => undefined} />);
    expect(all<HTMLLabelElement>("label").map((l) => l.textContent)).toEqual(labels);
    expect(view.host.querySelector("details")!.open).toBe(open);
  });
});

describe("colour mixer", () => {
  it("moves the hue with the arrow keys, ten at a time with Shift", () => {
    const colours: string[] = [];
    view = mount(<ColorMixer primary="#ff0000" mixColor={undefined} onPrimary={(c) => colours.push(c)} onMix={() => undefined} />);
    const wheel = byLabel("Color wheel hue")!;
    expect(wheel.getAttribute("aria-valuetext")).toBe("0 degrees, 100 percent saturation");
    key(wheel, "ArrowRight", true);
    expect(colours.at(-1)).toBe("#ff2a00");
    key(wheel, "End");
    expect(colours.at(-1)).toBe("#ff0004");
  });

  it("reverts an invalid hex with its hint, and saves colours to the palette, the last twelve kept", () => {
    view = mount(<ColorMixer primary="#64d9ff" mixColor="#b494ff" onPrimary={() => undefined} onMix={() => undefined} />);
    const hex = byLabel("Visualizer hex color") as HTMLInputElement;
    type(hex, "nope");
    key(hex, "Enter");
    expect(hex.value).toBe("#64d9ff");
    expect(view.host.querySelector(".studio-mixer-status")!.textContent).toBe("Use a six-digit hex color, for example #64d9ff.");
    click(byText("+ Save color")!);
    expect(JSON.parse(localStorage.getItem(COLORS_KEY)!)).toEqual(["#64d9ff"]);
    expect(view.host.querySelector(".studio-mixer-status")!.textContent).toBe("Color added to your palette.");
    const many = Array.from({ length: 12 }, (_, i) => `#0000${String(i).padStart(2, "0")}`);
    expect(withSavedColor(many, "#000003")).toEqual([...many.filter((c) => c !== "#000003"), "#000003"]);
    expect(withSavedColor(many, "#ffffff")).toEqual([...many.slice(1), "#ffffff"]);
  });
});

describe("diagnostics gate", () => {
  it.each([
    [{ protocol: "http:", hostname: "localhost", search: "?diagnostics=1" }, true, false, true],
    [{ protocol: "http:", hostname: "127.0.0.1", search: "?workspace=studio&diagnostics=1" }, true, false, true],
    [{ protocol: "http:", hostname: "localhost", search: "" }, true, false, false],
    [{ protocol: "http:", hostname: "localhost", search: "?diagnostics=1" }, false, false, false],
    [{ protocol: "plinkard:", hostname: "localhost", search: "?diagnostics=1" }, true, false, false],
    [{ protocol: "http:", hostname: "localhost", search: "?diagnostics=1" }, true, true, false],
    [{ protocol: "http:", hostname: "example.com", search: "?diagnostics=1" }, true, false, false],
  ])("%j dev=%s shell=%s → %s", (loc, dev, shell, allowed) => {
    expect(diagnosticsAllowed(loc, dev, shell)).toBe(allowed);
  });
});

describe("reading the original library", () => {
  const original = { format: "quorvane/visualizer-presets", version: 10, _sessionId: "s1", presets: [
    { name: "Original glow", style: "neon", color: "#8fe3ff", intensity: 1, smoothing: 0.55, glow: 0.6 },
  ] };

  it("imports the controller's answer, and ignores an answer that arrives after the text was edited", async () => {
    const persisted: Preset[][] = [];
    const imported: number[] = [];
    let answer!: (v: unknown) => void;
    const read = vi.fn(() => new Promise((resolve) => { answer = resolve; }));
    const props = { mode: "import" as const, exported: [], custom: [], persist: (l: readonly Preset[]) => { persisted.push([...l]); return true; },
      onImported: (n: number) => void imported.push(n), onClose: () => undefined, readOriginal: read };
    view = mount(<FileDialog {...props} />);
    click(byText("Import original library")!);
    expect(byText("Reading…")!.disabled).toBe(true);
    expect(document.querySelector(".studio-dialog-status")!.textContent).toBe("Reading your original library…");
    type(document.querySelector("textarea")!, "{");
    await act(async () => answer(original));
    await flush();
    expect(persisted).toEqual([]);

    click(byText("Import original library")!);
    await act(async () => answer(original));
    await flush();
    expect(persisted.map((l) => l.map((p) => p.name))).toEqual([["Original glow"]]);
    expect(imported).toEqual([1]);
  });
});
