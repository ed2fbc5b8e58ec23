// The studio page on real storage: editing, saving, duplicating, removing,
// the exchange file and its refusals, A/B comparison and the checkpoint hooks.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { notices } from "../../common/controller";
import type { Notice } from "../../common/controller/types";
import {
  ACTIVE_PRESET_KEY, FILE_TOO_LARGE, FILE_UNSUPPORTED, LIBRARY_FULL, STUDIO_KEY, exportPresets, resetActivePresetForTests,
  resetVisualizerLibraryForTests, type Preset,
} from "../../common/presets";
import { freshStorage, refuseWrites } from "../../common/storage/testing";
import { layoutStore, resetLayoutStoreForTests } from "../../common/layouts";
import { click, control, flush, mount } from "../settings/testing";
import { SYNTAX_HINT } from "./FileDialog";
import { studioSession } from "./session";
import { StudioGuard } from "./guard";
import { StudioPage } from "./StudioPage";

const workspace = vi.hoisted(() => ({
  flushes: [] as (() => boolean)[],
  previews: [] as unknown[],
  pages: [] as string[],
  blocks: 0,
}));
vi.mock("../workspace/context", () => ({
  useWorkspace: () => ({
    visible: true,
    openPreview: (layout: unknown) => workspace.previews.push(layout),
    navigate: (page: string) => workspace.pages.push(page),
    registerFlush: (f: () => boolean) => {
      workspace.flushes.push(f);
      return () => void workspace.flushes.splice(workspace.flushes.indexOf(f), 1);
    },
    blockCheckpoint: () => {
      workspace.blocks += 1;
      return () => void (workspace.blocks -= 1);
    },
  }),
}));

let view: ReturnType<typeof mount>;
let received: Notice[];
let stopNotices: () => void;

const look = (name: string): Preset => ({ name, style: "spectrum", color: "#123456", intensity: 1, smoothing: 0.4, glow: 0.2 });
const stored = (key: string) => localStorage.getItem(key);
const library = () => JSON.parse(stored(STUDIO_KEY) ?? "[]") as Preset[];
const active = () => JSON.parse(stored(ACTIVE_PRESET_KEY) ?? "null") as Preset | null;
const $ = <T extends HTMLElement = HTMLButtonElement>(label: string) => control<T>(view.host, label);
const byText = (text: string) => [...view.host.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent?.trim() === text)!;
const dialog = () => document.querySelector<HTMLElement>(".studio-dialog");
const footer = () => view.host.querySelector(".studio-library-message")?.textContent;

function setValue(el: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(el, value);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const slider = (label: string) => [...view.host.querySelectorAll<HTMLInputElement>("input[type=range]")]
  .find((el) => el.labels?.[0]?.textContent === label)!;
function flushAll(): boolean {
  let ok = false;
  act(() => void (ok = workspace.flushes.every((f) => f())));
  return ok;
}
function submit() {
  act(() => view.host.querySelector("form")!.requestSubmit());
}
function saveAs(name: string) {
  setValue($<HTMLInputElement>("Preset name"), name);
  submit();
}
function openImport(text: string) {
  click(byText("Import looks"));
  setValue(document.querySelector<HTMLTextAreaElement>(".studio-dialog textarea")!, text);
  click([...dialog()!.querySelectorAll("button")].find((b) => b.textContent === "Import presets")!);
}

beforeEach(() => {
  freshStorage();
  resetActivePresetForTests();
  resetVisualizerLibraryForTests();
  resetLayoutStoreForTests();
  studioSession.resetForTests();
  received = [];
  stopNotices = notices.onNotice((n) => received.push(n));
  view = mount(<><StudioPage /><StudioGuard /></>);
});
afterEach(() => {
  view.unmount();
  stopNotices();
  document.querySelectorAll(".studio-dialog-backdrop").forEach((el) => el.remove());
});

describe("editing and saving", () => {
  it("stores an edit as the active look at once", () => {
    click(byText("Shape"));
    setValue(slider("Glow"), "0.4");
    expect(active()).toMatchObject({ name: "Neon current", glow: 0.4 });
  });

  it("saves, updates, duplicates and publishes the save", () => {
    saveAs("Night drive");
    expect(library().map((p) => p.name)).toEqual(["Night drive"]);
    expect(footer()).toBe("Saved “Night drive” on this device.");
    expect(received.map((n) => [n.key, n.title, n.detail])).toEqual([["preset", "Visualizer preset saved", "Night drive"]]);
    expect(byText("Update preset")).toBeTruthy();

    click(byText("Shape"));
    setValue(slider("Glow"), "0.1");
    submit();
    expect(library()).toEqual([expect.objectContaining({ name: "Night drive", glow: 0.1 })]);

    saveAs("Night drive copy");
    expect(library().map((p) => p.name)).toEqual(["Night drive copy", "Night drive"]);
    expect(byText("Update preset")).toBeTruthy();
  });

  it("marks a name error on the field and keeps the draft", () => {
    saveAs("signal");
    const field = $<HTMLInputElement>("Preset name");
    expect(view.host.querySelector("#studio-message")?.textContent).toBe("Use a unique name.");
    expect(field.getAttribute("aria-invalid")).toBe("true");
    expect(document.activeElement).toBe(field);
    expect(stored(STUDIO_KEY)).toBeNull();
  });

  it("says so when the device refuses the library, keeps the preview and holds the window", async () => {
    const restore = refuseWrites();
    try {
      saveAs("Kept");
    } finally {
      restore();
    }
    expect(stored(STUDIO_KEY)).toBeNull();
    expect(studioSession.get().libraryMessage).toBe("Could not save the visualizer library. Your current preview is still available.");
    await flush();
    expect(workspace.blocks).toBe(1);
  });
});

describe("removing", () => {
  it("removes the selected look, renames the draft, and undoes at the old place", () => {
    saveAs("Second");
    saveAs("First");
    click($("Delete First"));
    expect(library().map((p) => p.name)).toEqual(["Second"]);
    expect(footer()).toBe("Removed “First”.");
    expect($<HTMLInputElement>("Preset name").value).toBe("Copy of First");
    expect(active()?.name).toBe("Copy of First");
    expect(document.activeElement?.classList.contains("preset-pick")).toBe(true);
    click($("Restore First"));
    expect(library().map((p) => p.name)).toEqual(["First", "Second"]);
    expect(footer()).toBe("Restored “First”.");
  });
});

describe("the exchange file", () => {
  const before = JSON.stringify([look("Existing")]);
  beforeEach(() => {
    localStorage.setItem(STUDIO_KEY, before);
    resetVisualizerLibraryForTests();
    view.unmount();
    view = mount(<StudioPage />);
  });

  it.each([
    ["too large", " ".repeat(262_145), FILE_TOO_LARGE],
    ["not JSON", "{\"format\":", SYNTAX_HINT],
    ["of an unknown version", JSON.stringify({ format: "quorvane/visualizer-presets", version: 11, presets: [look("A")] }), FILE_UNSUPPORTED],
    ["over the limit", exportPresets(Array.from({ length: 30 }, (_, i) => look(`L${i}`))), LIBRARY_FULL],
  ])("refuses a file %s and changes nothing stored", (_, text, error) => {
    openImport(text);
    expect(dialog()?.querySelector("[role=status]")?.textContent).toBe(error);
    expect(stored(STUDIO_KEY)).toBe(before);
    if (error === SYNTAX_HINT) {
      const area = dialog()!.querySelector("textarea")!;
      expect(area.getAttribute("aria-invalid")).toBe("true");
      expect(document.activeElement).toBe(area);
    }
  });

  it("exports the library and imports it back as separate copies", () => {
    click(byText("Export looks"));
    const text = dialog()!.querySelector("textarea")!.value;
    expect(JSON.parse(text)).toMatchObject({ format: "quorvane/visualizer-presets", version: 10, presets: [{ name: "Existing" }] });
    click($("Close visualizer file dialog"));
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(byText("Export looks"));

    openImport(text);
    expect(dialog()).toBeNull();
    expect(library().map((p) => p.name)).toEqual(["Existing", "Existing (1)"]);
    expect(footer()).toBe("Imported 1 look.");
    expect(received.map((n) => [n.key, n.title, n.detail])).toEqual([["presets", "Visualizer looks imported", "1 preset added."]]);
    expect(view.host.querySelector("[aria-label='Visualizer collections'] [aria-pressed=true]")?.textContent).toBe("Saved");
  });

  it("keeps the library when the merged one cannot be stored", () => {
    const restore = refuseWrites();
    try {
      openImport(exportPresets([look("New")]));
    } finally {
      restore();
    }
    expect(stored(STUDIO_KEY)).toBe(before);
  });
});

describe("A/B comparison", () => {
  it("pins the draft, shows the reference read-only, and returns to the draft unchanged", () => {
    const sideA = () => view.host.querySelector<HTMLButtonElement>(".studio-side")!;
    click(sideA());
    expect(view.host.querySelector(".studio-stripe-side")?.textContent).toBe("B · Draft");
    click(byText("Pin B as A"));
    click(byText("Shape"));
    setValue(slider("Glow"), "0.2");
    expect(view.host.querySelector(".studio-stripe-summary")?.textContent).toBe("Changed shape");

    click(sideA());
    expect(view.host.querySelector(".studio-stripe-side")?.textContent).toBe("A · Reference");
    expect(view.host.querySelector(".studio-compare-status")?.textContent).toBe("Read only · select B to edit · Changed shape");
    expect(view.host.querySelector(".studio-dock")?.hasAttribute("inert")).toBe(true);
    expect(view.host.querySelector(".studio-save")?.hasAttribute("inert")).toBe(true);
    expect(active()?.glow).toBe(0.2);

    click(byText("B Draft"));
    expect(view.host.querySelector(".studio-dock")?.hasAttribute("inert")).toBe(false);
    expect(active()?.glow).toBe(0.2);
    click(byText("Clear reference A"));
    click(byText("Remove A"));
    expect(view.host.querySelector(".studio-compare-status")?.textContent).toBe("Pin the draft to compare changes.");
  });
});

describe("the style browser", () => {
  it("opens on the style in use, picks another, and closes with Escape back onto its toggle", () => {
    const toggle = view.host.querySelector<HTMLButtonElement>(".studio-style-toggle")!;
    const list = () => view.host.querySelector(".studio-style-list");
    click(toggle);
    expect(toggle.getAttribute("aria-expanded")).toBe("true");
    const inUse = list()!.querySelector("[aria-pressed='true']");
    expect(inUse?.textContent).toContain(toggle.querySelector("strong")!.textContent!);
    expect(document.activeElement).toBe(inUse);

    const other = list()!.querySelector<HTMLButtonElement>("[aria-pressed='false']")!;
    click(other);
    other.focus();
    expect(other.getAttribute("aria-pressed")).toBe("true");
    act(() => void other.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true })));
    expect(list()).toBeNull();
    expect(document.activeElement).toBe(toggle);
  });
});

describe("taking the look into a layout", () => {
  it("previews the composed layout full screen and hands it to Player Studio", () => {
    click(byText("Expand visualizer"));
    expect(workspace.previews.at(-1)).toMatchObject({
      name: "Neon current · Pulse room", showVisualizer: true, design: { visualizerPreset: { name: "Neon current" } },
    });
    click(byText("Use in Player Studio"));
    expect(workspace.pages.at(-1)).toBe("player");
    expect(layoutStore().snapshot().draft.name).toBe("Neon current · Pulse room");
  });
});

describe("checkpoints", () => {
  it("flushes the active look and holds the window while a draft is open", async () => {
    await flush();
    expect(workspace.flushes.length).toBeGreaterThan(0);
    expect(workspace.flushes.every((f) => f())).toBe(true);
    expect(workspace.blocks).toBe(0);
    setValue($<HTMLInputElement>("Preset name"), "Typed");
    await flush();
    expect(workspace.blocks).toBe(1);
    setValue($<HTMLInputElement>("Preset name"), "My neon current");
    click(byText("Freeze preview"));
    await flush();
    expect(workspace.blocks).toBe(1);
    click(byText("Resume preview"));
    await flush();
    expect(workspace.blocks).toBe(0);
  });

  it("cannot flush while the device refuses the look", () => {
    const restore = refuseWrites();
    try {
      click(byText("Shape"));
      setValue(slider("Glow"), "0.3");
      expect(flushAll()).toBe(false);
    } finally {
      restore();
    }
    expect(flushAll()).toBe(true);
    expect(active()?.glow).toBe(0.3);
  });
});
