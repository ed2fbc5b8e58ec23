import { act } from "react";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { fakeStore } from "../../common/timeline/testing";
import { freshStorage } from "../../common/storage/testing";
import { memoryBackedLayer } from "../../common/storage/layer";
import {
  DRAFT_KEY, GALLERY, LIBRARY_KEY, createLayoutStore, normalise, useLayouts, type Layout, type LayoutStore,
} from "../../common/layouts";
import { BUILT_IN_PRESETS } from "../../common/presets";
import { PlayerStudio } from "./PlayerStudio";
import { mountTestRoot } from "../../common/testing/root";

let layouts: LayoutStore;
const track = { title: "Song", artist: "Band", album: "Disc", artwork: "/artwork/empty.svg", unavailable: false };

function Harness() {
  const { draft, library, message, previous } = useLayouts(layouts);
  const store = fakeStore("simulation");
  return (
    <PlayerStudio draft={draft} onChange={layouts.setDraft} onOpen={layouts.editFrom} library={library}
      onCustomChange={layouts.setLibrary} track={track} state={store.state} store={store} activePreset={BUILT_IN_PRESETS[0]}
      savedLooks={[]} visualizerStudio environments reason={() => ""} onExpanded={() => undefined} openPlayer={() => undefined}
      storageMessage={message} suspended={false} previous={previous} restorePrevious={layouts.restorePrevious} />
  );
}

function mount(draft?: Layout) {
  if (draft) localStorage.setItem(DRAFT_KEY, JSON.stringify(normalise(draft)));
  layouts = createLayoutStore(memoryBackedLayer(() => localStorage));
  view.render(<Harness />);
}

const button = (name: string) => [...view.host.querySelectorAll<HTMLButtonElement>("button")]
  .find((b) => b.getAttribute("aria-label") === name || b.getAttribute("aria-label")?.startsWith(`${name}: `) || b.textContent?.trim() === name)!;
const field = (label: string) => [...view.host.querySelectorAll<HTMLInputElement | HTMLTextAreaElement>("input, textarea")]
  .find((el) => el.getAttribute("aria-label") === label || view.host.querySelector(`label[for="${el.id}"]`)?.textContent === label)!;
const type = (el: HTMLInputElement | HTMLTextAreaElement, value: string) => act(() => {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value")!.set!;
  setter.call(el, value);
  el.dispatchEvent(new Event("input", { bubbles: true }));
});
const press = (el: Element, key: string, init: KeyboardEventInit = {}) =>
  act(() => void el.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init })));
const status = () => view.host.querySelector(".ps-statusline span")!.textContent;
const state = () => view.host.querySelector("[data-document-state]")!.textContent;

beforeEach(() => {
  freshStorage();
});
afterEach(() => {
  layouts.dispose();
});
const view = mountTestRoot();

describe("Player Studio", () => {
  test("opening another layout is undone back to the previous draft, and redone", () => {
    mount();
    act(() => [...view.host.querySelectorAll<HTMLButtonElement>(".ps-layouts button")]
      .find((b) => b.querySelector("strong")?.textContent === "Cinema")!.click());
    expect(layouts.snapshot().draft.name).toBe("Cinema");
    expect((field("Layout name") as HTMLInputElement).value).toBe("My Cinema");
    act(() => button("Undo layout change").click());
    expect(layouts.snapshot().draft.name).toBe("Gallery");
    act(() => button("Redo layout change").click());
    expect(layouts.snapshot().draft.name).toBe("Cinema");
  });

  test("Control+S in the name field does not save; Enter there does, and the state reads Saved layout", () => {
    mount();
    const name = field("Layout name") as HTMLInputElement;
    type(name, "Late night");
    press(name, "s", { ctrlKey: true });
    expect(localStorage.getItem(LIBRARY_KEY)).toBeNull();
    press(name, "Enter");
    expect(status()).toBe("Saved Late night.");
    expect(JSON.parse(localStorage.getItem(LIBRARY_KEY)!).map((l: Layout) => l.name)).toEqual(["Late night"]);
    expect(state()).toBe("Saved layout");
    expect(button("Update")).toBeTruthy();
  });

  test("saving under a built-in name is refused and the draft stays", () => {
    mount();
    type(field("Layout name") as HTMLInputElement, "cinema");
    act(() => button("Save layout").click());
    expect(status()).toBe("Use a unique custom layout name of 1–48 characters.");
    expect(localStorage.getItem(LIBRARY_KEY)).toBeNull();
  });

  test("a typed x past the edge commits clamped to 100 minus the width", () => {
    const free = normalise({ ...GALLERY, name: "Free", design: { ...GALLERY.design, layoutMode: "free",
      positions: { ...GALLERY.design.positions, wide: { ...GALLERY.design.positions.wide, artwork: { x: 5, y: 5, width: 30, height: 40 } } } } });
    mount(free);
    act(() => button("Drag artwork region").click());
    const x = field("Artwork x") as HTMLInputElement;
    act(() => x.focus());
    type(x, "150");
    act(() => x.blur());
    expect(layouts.snapshot().draft.design.positions.wide.artwork).toEqual({ x: 70, y: 5, width: 30, height: 40 });
    expect(x.value).toBe("70");
  });

  test("import adds the file's layouts, opens the last, and refusals stay in the dialog", () => {
    mount();
    act(() => button("Import").click());
    const area = field("Layout JSON") as HTMLTextAreaElement;
    type(area, "{nope");
    act(() => button("Import layouts").click());
    expect(view.host.querySelector(".ps-dialog .ps-status")!.textContent).toBe("This is not valid JSON.");
    type(area, JSON.stringify({ format: "quorvane/player-layouts", version: 11, layouts: [{ ...GALLERY, name: "Cinema" }] }));
    act(() => button("Import layouts").click());
    expect(view.host.querySelector(".ps-dialog")).toBeNull();
    expect(status()).toBe("Imported 1 layout.");
    expect(layouts.snapshot().library.map((l) => l.name)).toEqual(["Cinema (1)"]);
    expect(layouts.snapshot().draft.name).toBe("Cinema (1)");
  });

  test("removing a saved layout asks first and keeps the draft; Escape cancels back onto the asking button", () => {
    mount();
    type(field("Layout name") as HTMLInputElement, "Keep me");
    act(() => button("Save layout").click());
    const ask = button("Remove saved layout");
    ask.focus();
    act(() => ask.click());
    const confirm = () => view.host.querySelector("[role='alertdialog']");
    expect(confirm()!.textContent).toContain("Remove Keep me from your library? Keep the current draft.");
    expect(document.activeElement).toBe(button("Cancel"));
    press(button("Cancel"), "Escape");
    expect(confirm()).toBeNull();
    expect(document.activeElement).toBe(ask);
    expect(layouts.snapshot().library.map((l) => l.name)).toEqual(["Keep me"]);

    act(() => ask.click());
    act(() => button("Remove layout").click());
    expect(layouts.snapshot().library).toEqual([]);
    expect(layouts.snapshot().draft.name).toBe("Keep me");
    expect(status()).toBe("Removed Keep me from the library. Your current draft is retained.");
  });

  test("comparing shows the pinned reference and holds editing until the draft is shown again", () => {
    mount();
    act(() => button("Pin B as A").click());
    act(() => [...view.host.querySelectorAll<HTMLButtonElement>(".ps-layouts button")]
      .find((b) => b.querySelector("strong")?.textContent === "Cinema")!.click());
    const scene = () => view.host.querySelector(".ps-scene .player-scene")!;
    expect(scene().classList.contains("scene-cinema")).toBe(true);
    act(() => button("A Reference").click());
    expect(scene().classList.contains("scene-gallery")).toBe(true);
    expect(view.host.querySelector(".edit-overlay")).toBeNull();
    expect(view.host.querySelector<HTMLButtonElement>(".ps-layouts button")!.disabled).toBe(true);
    act(() => button("B Draft").click());
    expect(scene().classList.contains("scene-cinema")).toBe(true);
    expect(layouts.snapshot().draft.name).toBe("Cinema");
  });
});
