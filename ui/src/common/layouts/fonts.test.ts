import { describe, expect, test } from "vitest";
import { anyUnsaved, resetStorageState } from "../../shell/storage";
import { FONT_FILE_MAX, FONT_TEXT, createFontLibrary, isFontData, type FontPlatform } from "./fonts";

/** A one-store IndexedDB stand-in; `failPut` makes writes answer without the key. */
function fakeDb(records: Record<string, unknown>[] = [], options: { failPut?: boolean; blocked?: boolean } = {}) {
  const rows = new Map(records.map((r) => [r.id as string, r]));
  const request = <T>(result: () => T) => {
    const req = {} as { onsuccess?: () => void; onerror?: () => void; result?: T };
    queueMicrotask(() => {
      req.result = result();
      req.onsuccess?.();
    });
    return req;
  };
  const store = {
    getAll: () => request(() => [...rows.values()]),
    put: (v: Record<string, unknown>) => request(() => {
      if (options.failPut) return undefined;
      rows.set(v.id as string, v);
      return v.id;
    }),
    delete: (id: string) => request(() => void rows.delete(id)),
  };
  const db = { transaction: () => ({ objectStore: () => store }), close: () => undefined };
  const registered: string[] = [];
  const platform: FontPlatform = {
    open: async () => {
      if (options.blocked) throw new Error(FONT_TEXT.busy);
      return db as unknown as IDBDatabase;
    },
    register: async (family, data) => {
      if (new Uint8Array(data)[4] === 0xff) throw new Error("bad tables");
      registered.push(family);
      return { family } as FontFace;
    },
    unregister: (face) => void registered.splice(registered.indexOf(face.family), 1),
  };
  return { rows, platform, registered };
}

const font = (size = 64, tag = "wOFF", fill = 1) => {
  const bytes = new Uint8Array(size).fill(fill);
  bytes.set([...tag].map((c) => c.charCodeAt(0)), 0);
  return bytes;
};
const file = (name: string, bytes: Uint8Array) => ({ name, size: bytes.length, arrayBuffer: async () => bytes.slice().buffer });

describe("font check", () => {
  test.each([
    ["WOFF", font(12, "wOFF"), true],
    ["WOFF2", font(40, "wOF2"), true],
    ["OpenType", font(40, "OTTO"), true],
    ["TrueType by tag", font(40, "true"), true],
    ["TrueType by version", new Uint8Array([0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1]), true],
    ["a PNG", new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 0, 0, 0, 0, 0]), false],
    ["under 12 bytes", font(11), false],
    ["exactly 4 MiB", font(FONT_FILE_MAX), true],
    ["over 4 MiB", font(FONT_FILE_MAX + 1), false],
  ])("%s", (_name, bytes, ok) => {
    expect(isFontData(bytes)).toBe(ok);
  });
});

describe("font library", () => {
  test("importing the same file twice yields one stored entry", async () => {
    const { rows, platform, registered } = fakeDb();
    const library = createFontLibrary(platform);
    const first = await library.importFile(file("Inter Display.woff", font()));
    const second = await library.importFile(file("again.woff", font()));
    expect(typeof first).toBe("object");
    expect(second).toEqual(first);
    expect(first).toMatchObject({ name: "Inter Display", bytes: 64 });
    expect((first as { id: string }).id).toMatch(/^[0-9a-f]{64}$/);
    expect(rows.size).toBe(1);
    expect(registered).toHaveLength(1);
    expect(library.state()).toMatchObject({ ready: true, error: "" });
  });

  test.each([
    ["a renamed PNG", file("photo.ttf", new Uint8Array(64).fill(7)), FONT_TEXT.notFont],
    ["the wrong extension", file("font.txt", font()), FONT_TEXT.type],
    ["an oversized file", file("big.otf", font(FONT_FILE_MAX + 1, "OTTO")), FONT_TEXT.size],
    ["a font that does not decode", file("broken.woff2", font(64, "wOF2", 0xff)), FONT_TEXT.decode],
  ])("refuses %s", async (_name, f, error) => {
    const library = createFontLibrary(fakeDb().platform);
    expect(await library.importFile(f)).toBe(error);
    expect(library.state().fonts).toEqual([]);
  });

  test("a thirteenth font is refused", async () => {
    const library = createFontLibrary(fakeDb().platform);
    for (let i = 0; i < 12; i += 1) expect(typeof await library.importFile(file(`f${i}.woff`, font(64, "wOFF", i + 2)))).toBe("object");
    expect(await library.importFile(file("f12.woff", font(64, "wOFF", 99)))).toBe(FONT_TEXT.full);
  });

  test("a font that cannot be stored stays for the session and counts as unsaved; removing it clears both", async () => {
    resetStorageState();
    const { platform, registered } = fakeDb([], { failPut: true });
    const library = createFontLibrary(platform);
    const entry = await library.importFile(file("Mono.ttf", font(64, "true")));
    expect(entry).toMatchObject({ sessionOnly: true });
    expect(library.state().error).toBe(FONT_TEXT.sessionOnly);
    expect(anyUnsaved()).toBe(true);
    expect(await library.remove((entry as { id: string }).id)).toBe("");
    expect(anyUnsaved()).toBe(false);
    expect(registered).toEqual([]);
  });

  test("stored records that are not fonts are skipped with a message; a blocked database says so", async () => {
    const good = { id: "a".repeat(64), name: "Good", bytes: 64, data: font().buffer };
    const bad = { id: "b".repeat(64), name: "Bad", bytes: 64, data: new Uint8Array(64).buffer };
    const library = createFontLibrary(fakeDb([good, bad]).platform);
    await library.load();
    expect(library.state()).toMatchObject({ ready: true, error: FONT_TEXT.savedBroken, fonts: [{ name: "Good" }] });
    const blocked = createFontLibrary(fakeDb([], { blocked: true }).platform);
    await blocked.load();
    expect(blocked.state()).toMatchObject({ ready: true, error: FONT_TEXT.busy });
  });
});
