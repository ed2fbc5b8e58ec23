import { beforeEach, describe, expect, test } from "vitest";
import { memoryBackedLayer, type StorageLayer } from "../storage/layer";
import { DOCUMENT_CHANGED } from "../storage/validated";
import {
  BACKUP_KEY, CLASSIC_LAYOUTS, DRAFT_KEY, GALLERY, LIBRARY_KEY, TEXT, UNSUPPORTED_COMPOSITION, createLayoutStore,
  isArrangement, isLayout, normalise, readStored, type Layout,
} from ".";

const mine = (name: string, over: Partial<Layout> = {}): Layout => ({ ...GALLERY, name, ...over });

/** A window's storage: a real local area behind the page writer's memory fallback. */
function windowLayer(): { layer: StorageLayer; area: Storage } {
  return { layer: memoryBackedLayer(() => localStorage), area: localStorage };
}

beforeEach(() => localStorage.clear());

describe("layout record", () => {
  test.each([
    ["a classic arrangement", { id: "layout", layers: { artwork: { wide: { x: 0, y: 0, width: 50, height: 50 }, locked: true } } }, true],
    ["an extra key at the top", { id: "layout", layers: {}, extra: 1 }, false],
    ["an extra key in a layer", { id: "layout", layers: { type: { hidden: true, colour: "red" } } }, false],
    ["a part the composition lacks", { id: "layout", layers: { environment: {} } }, false],
    ["a rectangle below the minimum", { id: "layout", layers: { type: { wide: { x: 0, y: 0, width: 7, height: 20 } } } }, false],
    ["a rectangle past the edge", { id: "layout", layers: { type: { wide: { x: 95, y: 0, width: 10, height: 20 } } } }, false],
    ["an order that is not a permutation", { id: "layout", layers: {}, order: ["artwork", "artwork", "type", "visualizer"] }, false],
    ["an unknown room", { id: "nowhere", layers: {} }, false],
    ["an instrument on the classic grid", { id: "layout", layers: {}, instrument: 0 }, false],
    ["intensity above 1", { id: "layout", layers: {}, intensity: 1.5 }, false],
  ])("%s", (_name, arrangement, valid) => {
    expect(isArrangement(arrangement)).toBe(valid);
  });

  test("normalising with a bad arrangement raises; a good layout gets every design field in order", () => {
    expect(() => normalise({ ...GALLERY, arrangement: { id: "layout", layers: {}, extra: true } as never }))
      .toThrow(UNSUPPORTED_COMPOSITION);
    const old = { name: "  Old one ", layout: "cinema", textScale: 1, artworkScale: 1, showArtwork: true, showAlbum: true,
      showControls: true, showVisualizer: true, visualizerColor: "theme", design: { font: "mono", stale: 3 } };
    expect(isLayout(old)).toBe(true);
    const n = normalise(old as unknown as Layout);
    expect(n.name).toBe("Old one");
    expect(Object.keys(n.design)).toEqual([
      "room", "atmosphere", "background", "backgroundOpacity", "backgroundBlur", "shade", "padding", "artworkRadius",
      "artworkShadow", "font", "alignment", "showProgress", "showClock", "showStatus", "showVolume", "visualizerOpacity",
      "visualizerPreset", "playback", "fontId", "fontLabel", "layoutMode", "positions", "snap",
    ]);
    expect(n.design.font).toBe("mono");
    // A layout named like a built-in pulse room is a room composition.
    expect(normalise({ ...GALLERY, name: "pulse ROOM" }).design.room).toBe(true);
  });

  test("a snapshot without a look and a bad font id are refused", () => {
    expect(isLayout(mine("A", { design: { ...GALLERY.design, visualizerSnapshot: true } }))).toBe(false);
    expect(isLayout(mine("A", { design: { ...GALLERY.design, fontId: "ABC" } }))).toBe(false);
    expect(isLayout(mine("A", { design: { ...GALLERY.design, fontId: "a".repeat(64), fontLabel: "Inter" } }))).toBe(true);
  });
});

describe("reading stored layouts", () => {
  const put = (key: string, value: unknown) => localStorage.setItem(key, typeof value === "string" ? value : JSON.stringify(value));

  test("an unusable current version falls back to an older one and is kept as a recovery copy on the next save", () => {
    put(LIBRARY_KEY, "{not json");
    put("qrv2.player.library.v7", [mine("Night")]);
    const { layer } = windowLayer();
    const store = createLayoutStore(layer);
    expect(store.snapshot().library.map((l) => l.name)).toEqual(["Night"]);
    expect(store.snapshot().message).toBe(TEXT.awaitingRepair);
    expect(store.setLibrary([mine("Night"), mine("Day")])).toBe("");
    expect(localStorage.getItem(`${LIBRARY_KEY}.recovery`)).toBe("{not json");
    expect(JSON.parse(localStorage.getItem(LIBRARY_KEY)!).map((l: Layout) => l.name)).toEqual(["Night", "Day"]);
    expect(store.snapshot().message).toBe("");
    store.dispose();
  });

  test("salvage keeps the valid layouts, first of a name, at most 30, and renames built-in names", () => {
    const list = [mine("Gallery"), mine("gallery"), { name: "broken" }, ...Array.from({ length: 31 }, (_, i) => mine(`L${i}`))];
    put(LIBRARY_KEY, list);
    const read = readStored(windowLayer().layer);
    expect(read.library).toHaveLength(30);
    expect(read.library.slice(0, 2).map((l) => l.name)).toEqual(["Gallery (saved)", "L0"]);
    expect(read.libraryRead.repair).toBe(true);
  });

  test("a second collision counts up, and the draft follows its library's renames", () => {
    put(LIBRARY_KEY, [mine("Cinema"), mine("Cinema (saved)")]);
    put(DRAFT_KEY, mine("cinema", { textScale: 1.2 }));
    const read = readStored(windowLayer().layer);
    expect(read.library.map((l) => l.name)).toEqual(["Cinema (saved 2)", "Cinema (saved)"]);
    // The saved "Cinema (saved)" is a real layout of that name: the renamed one had to go further.
    expect(read.draft.name).toBe("Cinema (saved 2)");
  });

  test("a draft written beside an older library maps through that library", () => {
    put(LIBRARY_KEY, [mine("Other")]);
    put("qrv2.player.library.v9", [mine("Quiet")]);
    put("qrv2.player.active.v9", mine("Quiet", { textScale: 0.9 }));
    expect(readStored(windowLayer().layer).draft).toMatchObject({ name: "Quiet (saved)", textScale: 0.9 });
  });

  test("no draft anywhere is Gallery; an oversized or prototype-carrying draft is skipped", () => {
    expect(readStored(windowLayer().layer).draft).toEqual(GALLERY);
    put(DRAFT_KEY, `{"__proto__":{"x":1},"name":"Evil"}`);
    put("qrv2.player.active.v10", mine("Kept"));
    const read = readStored(windowLayer().layer);
    expect(read.draft.name).toBe("Kept");
    expect(read.draftRead.repair).toBe(true);
  });
});

describe("writing stored layouts", () => {
  test("a write over another window's change is refused and the stored text stays", () => {
    const { layer } = windowLayer();
    const store = createLayoutStore(layer);
    localStorage.setItem(LIBRARY_KEY, JSON.stringify([mine("Theirs")]));
    expect(store.setLibrary([mine("Ours")])).toBe(DOCUMENT_CHANGED);
    expect(JSON.parse(localStorage.getItem(LIBRARY_KEY)!)[0].name).toBe("Theirs");
    store.dispose();
  });

  test("refused storage keeps the value for this window and says so", () => {
    let refuse = true;
    const area = new Proxy(localStorage, {
      get(target, prop) {
        if (prop === "setItem") return (k: string, v: string) => { if (refuse) throw new Error("full"); target.setItem(k, v); };
        const v = Reflect.get(target, prop);
        return typeof v === "function" ? v.bind(target) : v;
      },
    });
    const store = createLayoutStore(memoryBackedLayer(() => area));
    expect(store.setDraft(mine("Draft one"))).toBe("");
    expect(store.snapshot()).toMatchObject({ draft: { name: "Draft one" }, message: TEXT.sessionOnly });
    refuse = false;
    store.dispose();
  });

  test("invalid documents are refused with their texts", () => {
    const store = createLayoutStore(windowLayer().layer);
    expect(store.setLibrary([mine("Twin"), mine("twin")])).toBe(TEXT.invalidLibrary);
    expect(store.setDraft(mine(""))).toBe(TEXT.invalidDraft);
    expect(store.snapshot().draft).toEqual(GALLERY);
    store.dispose();
  });

  test("an unreadable key refuses writes", () => {
    const layer: StorageLayer = { read: () => { throw new Error("denied"); }, held: () => false, write: () => false };
    const store = createLayoutStore(layer);
    expect(store.snapshot().message).toBe(TEXT.backupUnreadable);
    store.setLibrary([mine("A")]);
    expect(store.snapshot().message).toBe(TEXT.readFailed);
    store.dispose();
  });
});

describe("editing the draft from another layout", () => {
  test("the current draft is backed up, and restoring brings it back renamed when a saved layout differs", () => {
    const store = createLayoutStore(windowLayer().layer);
    store.setLibrary([mine("Night", { textScale: 1.3 })]);
    store.setDraft(mine("Night", { textScale: 0.8 }));
    expect(store.editFrom(CLASSIC_LAYOUTS[5])).toBe(true);
    expect(store.snapshot()).toMatchObject({ draft: { name: "Cinema" }, previous: { name: "Night", textScale: 0.8 } });
    expect(JSON.parse(localStorage.getItem(BACKUP_KEY)!).textScale).toBe(0.8);
    expect(store.restorePrevious()).toBe(true);
    expect(store.snapshot().draft).toMatchObject({ name: "Night (restored)", textScale: 0.8 });
    store.dispose();
  });

  test("the edit stops when the draft changed in another window", () => {
    const store = createLayoutStore(windowLayer().layer);
    store.setDraft(mine("Mine"));
    localStorage.setItem(DRAFT_KEY, JSON.stringify(mine("Theirs")));
    expect(store.editFrom(CLASSIC_LAYOUTS[2])).toBe(false);
    expect(store.snapshot()).toMatchObject({ draft: { name: "Mine" }, message: TEXT.backupFailed });
    expect(localStorage.getItem(BACKUP_KEY)).toBeNull();
    store.dispose();
  });

  test("editing to the same layout writes nothing", () => {
    const store = createLayoutStore(windowLayer().layer);
    expect(store.editFrom(GALLERY)).toBe(true);
    expect(localStorage.getItem(BACKUP_KEY)).toBeNull();
    store.dispose();
  });
});
