// The local typeface library: font files the user imported, kept in
// IndexedDB, registered with the page and named by layouts through fontId.
import { useSyncExternalStore } from "react";
import { markUnsaved } from "../../shell/storage";
import { work } from "../controller/work";

export const FONT_DB = "quorvane-fonts";
export const FONT_STORE = "fonts";
export const FONT_LIMIT = 12;
export const FONT_FILE_MAX = 4 * 1024 * 1024;
export const FONT_TOTAL_MAX = 32 * 1024 * 1024;
export const FONT_NAME_MAX = 80;

export const FONT_TEXT = {
  busy: "Font storage is busy. Close other controller windows and retry.",
  savedBroken: "A saved font could not be loaded. Its layouts will use a system fallback.",
  unavailable: "Local font storage is unavailable. Imports can still work for this session.",
  size: "Choose a font smaller than 4 MB.",
  type: "Supported fonts: TTF, OTF, WOFF and WOFF2.",
  notFont: "This file does not contain a supported font.",
  full: "The font library holds 12 fonts or 32 MB. Remove a font before importing another.",
  decode: "The font could not be decoded. Your current font has not changed.",
  sessionOnly: "Font loaded for this session only. Re-import it to retry saving.",
} as const;

export interface FontEntry { id: string; name: string; bytes: number; sessionOnly?: boolean }
export interface FontLibraryState { fonts: readonly FontEntry[]; error: string; ready: boolean }

/** Recognised by the first four bytes: WOFF, WOFF2, OpenType or TrueType; 12 bytes to 4 MiB. */
export function isFontData(bytes: Uint8Array): boolean {
  if (bytes.length < 12 || bytes.length > FONT_FILE_MAX) return false;
  const tag = String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]);
  if (tag === "wOFF" || tag === "wOF2" || tag === "OTTO" || tag === "true") return true;
  return bytes[0] === 0 && bytes[1] === 1 && bytes[2] === 0 && bytes[3] === 0;
}

export const fontFamily = (id: string) => `QRFont_${id}`;
const FONT_FILE = /\.(ttf|otf|woff2?)$/i;
const ID = /^[0-9a-f]{64}$/;

export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", bytes as unknown as ArrayBuffer);
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
}

interface StoredFont { id: string; name: string; bytes: number; data: ArrayBuffer | Uint8Array | Blob }

/** The parts of the platform the library uses; tests put their own in. */
export interface FontPlatform {
  open(): Promise<IDBDatabase>;
  register(family: string, data: ArrayBuffer): Promise<FontFace | null>;
  unregister(face: FontFace): void;
}

export const browserFonts: FontPlatform = {
  open: () => new Promise((resolve, reject) => {
    if (typeof indexedDB === "undefined") {
      reject(new Error(FONT_TEXT.unavailable));
      return;
    }
    const request = indexedDB.open(FONT_DB, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(FONT_STORE)) request.result.createObjectStore(FONT_STORE, { keyPath: "id" });
    };
    request.onblocked = () => reject(new Error(FONT_TEXT.busy));
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error(FONT_TEXT.unavailable));
  }),
  async register(family, data) {
    if (typeof FontFace !== "function") return null;
    const face = new FontFace(family, data, { display: "swap" });
    await face.load();
    document.fonts.add(face);
    return face;
  },
  unregister(face) {
    document.fonts.delete(face);
  },
};

const requestDone = <T>(request: IDBRequest<T>) => new Promise<T>((resolve, reject) => {
  request.onsuccess = () => resolve(request.result);
  request.onerror = () => reject(request.error ?? new Error("IndexedDB request failed"));
});

async function bytesOf(data: StoredFont["data"]): Promise<Uint8Array> {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  return new Uint8Array(await (data as Blob).arrayBuffer());
}

export interface FontLibrary {
  state(): FontLibraryState;
  subscribe(listener: () => void): () => void;
  load(): Promise<void>;
  /** The stored or new entry, or the failure text. */
  importFile(file: { name: string; size: number; arrayBuffer(): Promise<ArrayBuffer> }): Promise<FontEntry | string>;
  remove(id: string): Promise<string>;
}

export function createFontLibrary(platform: FontPlatform = browserFonts): FontLibrary {
  let state: FontLibraryState = { fonts: [], error: "", ready: false };
  const faces = new Map<string, FontFace | null>();
  const sizes = new Map<string, number>();
  const listeners = new Set<() => void>();
  let loading: Promise<void> | null = null;
  let chain: Promise<unknown> = Promise.resolve();
  const set = (next: Partial<FontLibraryState>) => {
    state = { ...state, ...next };
    for (const l of [...listeners]) l();
  };
  const db = () => platform.open();

  const load = () => {
    loading ??= (async () => {
      const fonts: FontEntry[] = [];
      let error = "";
      try {
        const database = await db();
        const records = await requestDone(database.transaction(FONT_STORE, "readonly").objectStore(FONT_STORE).getAll()) as StoredFont[];
        database.close();
        for (const record of records.slice(0, FONT_LIMIT)) {
          try {
            if (!ID.test(record.id) || typeof record.name !== "string" || record.name.length > FONT_NAME_MAX) throw new Error("bad record");
            const bytes = await bytesOf(record.data);
            if (!isFontData(bytes)) throw new Error("not a font");
            faces.set(record.id, await platform.register(fontFamily(record.id), bytes.slice().buffer));
            sizes.set(record.id, bytes.length);
            fonts.push({ id: record.id, name: record.name, bytes: bytes.length });
          } catch {
            error = FONT_TEXT.savedBroken;
          }
        }
      } catch (e) {
        error = e instanceof Error && e.message === FONT_TEXT.busy ? FONT_TEXT.busy : FONT_TEXT.unavailable;
      }
      set({ fonts, error, ready: true });
    })();
    return loading;
  };

  const serial = <T>(task: () => Promise<T>): Promise<T> => {
    const next = chain.then(() => work.runTracked(task));
    chain = next.catch(() => undefined);
    return next;
  };

  return {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    load,
    importFile: (file) => serial(async () => {
      await load();
      if (file.size < 12 || file.size > FONT_FILE_MAX) return FONT_TEXT.size;
      if (!FONT_FILE.test(file.name)) return FONT_TEXT.type;
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (!isFontData(bytes)) return FONT_TEXT.notFont;
      const id = await sha256Hex(bytes);
      const known = state.fonts.find((f) => f.id === id);
      if (known && !known.sessionOnly) return known;
      if (!known) {
        const total = [...sizes.values()].reduce((a, b) => a + b, 0);
        if (state.fonts.length >= FONT_LIMIT || total + bytes.length > FONT_TOTAL_MAX) return FONT_TEXT.full;
      }
      const name = file.name.replace(FONT_FILE, "").slice(0, FONT_NAME_MAX) || "Font";
      if (!faces.has(id)) {
        try {
          faces.set(id, await platform.register(fontFamily(id), bytes.slice().buffer));
        } catch {
          return FONT_TEXT.decode;
        }
      }
      let stored = false;
      try {
        const database = await db();
        const key = await requestDone(database.transaction(FONT_STORE, "readwrite").objectStore(FONT_STORE)
          .put({ id, name, bytes: bytes.length, data: bytes.slice().buffer }));
        database.close();
        stored = key === id;
      } catch {
        stored = false;
      }
      markUnsaved(`font:${id}`, !stored);
      sizes.set(id, bytes.length);
      const entry: FontEntry = stored ? { id, name, bytes: bytes.length } : { id, name, bytes: bytes.length, sessionOnly: true };
      set({ fonts: [...state.fonts.filter((f) => f.id !== id), entry], error: stored ? "" : FONT_TEXT.sessionOnly });
      return entry;
    }),
    remove: (id) => serial(async () => {
      try {
        const database = await db();
        await requestDone(database.transaction(FONT_STORE, "readwrite").objectStore(FONT_STORE).delete(id));
        database.close();
      } catch (e) {
        if (e instanceof Error && e.message === FONT_TEXT.busy) return FONT_TEXT.busy;
      }
      markUnsaved(`font:${id}`, false);
      const face = faces.get(id);
      if (face) platform.unregister(face);
      faces.delete(id);
      sizes.delete(id);
      set({ fonts: state.fonts.filter((f) => f.id !== id), error: "" });
      return "";
    }),
  };
}

let page: FontLibrary | null = null;
export function fontLibrary(): FontLibrary {
  page ??= createFontLibrary();
  return page;
}

export function useFontLibrary(library: FontLibrary = fontLibrary()): FontLibraryState {
  return useSyncExternalStore(library.subscribe, library.state, library.state);
}
