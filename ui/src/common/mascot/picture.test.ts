import { afterEach, describe, expect, it, vi } from "vitest";
import {
  INITIAL_PICTURE, MIBBIN_CHANNEL, PicturesBusy, MIBBIN_KEY, PROFILE_DB, PROFILE_STORE, TEXT, createPictureStore, jpegSize,
  pngSize, preparePicture, profileImages, validPictureUrl, type PictureDeps, type PictureTools, type ResizeCanvas,
} from "./picture";
import { channelHub, fakeIndexedDB, fileOf, jpegHeader, pngDataUrl, pngHeader } from "./testing";

const flush = async () => { for (let i = 0; i < 20; i += 1) await Promise.resolve(); };

describe("picture headers", () => {
  it.each([
    ["a PNG", pngHeader(300, 200), { type: "png", width: 300, height: 200 }],
    ["a PNG whose IHDR length is not 13", (() => { const b = pngHeader(5, 5); b[11] = 12; return b; })(), null],
    ["a cut PNG", pngHeader(5, 5).slice(0, 20), null],
    ["a baseline JPEG after APP0", jpegHeader(1000, 750), { type: "jpeg", width: 1000, height: 750 }],
    ["a progressive JPEG", jpegHeader(64, 32, 0xc2), { type: "jpeg", width: 64, height: 32 }],
    ["a lossless JPEG frame only", jpegHeader(64, 32, 0xc3), null],
    ["a JPEG whose scan starts before any frame", Uint8Array.from([0xff, 0xd8, 0xff, 0xda, 0, 4, 0, 0, ...jpegHeader(9, 9).slice(2)]), null],
    ["a JPEG segment running past the end", Uint8Array.from([0xff, 0xd8, 0xff, 0xe1, 0x40, 0]), null],
    ["a JPEG with fill bytes before a marker", Uint8Array.from([0xff, 0xd8, 0xff, ...jpegHeader(7, 8).slice(2)]), { type: "jpeg", width: 7, height: 8 }],
    ["something else", Uint8Array.from([1, 2, 3, 4]), null],
  ])("%s", (_name, bytes, expected) => {
    expect(pngSize(bytes) ?? jpegSize(bytes)).toEqual(expected);
  });

  it.each([
    ["a 256 px square", pngDataUrl(256), true],
    ["a 1 px square", pngDataUrl(1), true],
    ["a 257 px square", pngDataUrl(257), false],
    ["a 0 px square", pngDataUrl(0), false],
    ["a 20 x 21 picture", pngDataUrl(20, 21), false],
    ["a JPEG data URL", pngDataUrl(20).replace("image/png", "image/jpeg"), false],
    ["text that is not Base64", "data:image/png;base64,iVBO!!!!", false],
    ["over 400,000 characters", pngDataUrl(20) + "A".repeat(400_000), false],
    ["a number", 42, false],
  ])("data URL check: %s", (_name, value, ok) => {
    expect(validPictureUrl(value)).toBe(ok);
  });
});

function tools(decoded: { width: number; height: number } | Error, options: { context?: boolean; output?: string } = {}) {
  const draws: unknown[][] = [];
  const canvases: ResizeCanvas[] = [];
  const close = vi.fn();
  const t: PictureTools = {
    decode: vi.fn(async () => {
      if (decoded instanceof Error) throw decoded;
      return { ...decoded, close };
    }),
    canvas() {
      const canvas: ResizeCanvas = {
        width: 0,
        height: 0,
        getContext: () => (options.context === false ? null : ({
          drawImage: (...args: unknown[]) => void draws.push(args.slice(1)),
        } as unknown as CanvasRenderingContext2D)),
        toDataURL: () => options.output ?? pngDataUrl(canvas.width, canvas.height),
      };
      canvases.push(canvas);
      return canvas;
    },
  };
  return { t, draws, canvases, close };
}

describe("preparing a picture", () => {
  it("crops a 300 x 200 PNG to its centred 200 x 200 square", async () => {
    const { t, draws, close } = tools({ width: 300, height: 200 });
    const result = await preparePicture(fileOf(pngHeader(300, 200)), t);
    expect(result).toEqual({ ok: true, source: pngDataUrl(200) });
    expect(draws).toEqual([[50, 0, 200, 200, 0, 0, 200, 200]]);
    expect(close).toHaveBeenCalled();
  });

  it("scales a 1000 x 1000 JPEG down to 256 x 256", async () => {
    const { t, draws } = tools({ width: 1000, height: 1000 });
    const result = await preparePicture(fileOf(jpegHeader(1000, 1000), "image/jpeg"), t);
    expect(result).toEqual({ ok: true, source: pngDataUrl(256) });
    expect(draws).toEqual([[0, 0, 1000, 1000, 0, 0, 256, 256]]);
  });

  it.each([
    ["a PNG claiming 9000 x 10", fileOf(pngHeader(9000, 10))],
    ["a PNG claiming 4001 x 4000 (over 16 megapixels)", fileOf(pngHeader(4001, 4000))],
    ["a PNG claiming 0 x 10", fileOf(pngHeader(0, 10))],
    ["an empty file", fileOf(new Uint8Array(0))],
    ["a file over 8 MiB", new Blob([pngHeader(10, 10) as BlobPart, new Uint8Array(8 * 1024 * 1024)])],
    ["a GIF", fileOf(new TextEncoder().encode("GIF89a\x01\x00\x01\x00"))],
  ])("refuses %s before decoding", async (_name, file) => {
    const { t } = tools({ width: 10, height: 10 });
    expect(await preparePicture(file, t)).toEqual({ ok: false, error: TEXT.limits });
    expect(t.decode).not.toHaveBeenCalled();
  });

  it.each([
    ["the decoder fails", new Error("bad"), {}, TEXT.undecodable],
    ["the decoded picture is larger than its header said", { width: 9000, height: 9000 }, {}, TEXT.tooLarge],
    ["there is no drawing context", { width: 10, height: 10 }, { context: false }, TEXT.noContext],
    ["the canvas answers an empty picture", { width: 10, height: 10 }, { output: "data:," }, TEXT.notPrepared],
  ])("fails when %s", async (_name, decoded, options, error) => {
    const { t } = tools(decoded as { width: number; height: number }, options);
    expect(await preparePicture(fileOf(pngHeader(10, 10)), t)).toEqual({ ok: false, error });
  });
});

describe("the profile pictures database", () => {
  it("creates its store on upgrade, reads, writes and deletes in one transaction, then closes", async () => {
    const idb = fakeIndexedDB();
    expect(await profileImages(["mibbin"], { key: "mibbin", value: "one" }, idb.factory)).toEqual(new Map());
    expect(idb.data(PROFILE_DB, PROFILE_STORE)?.get("mibbin")).toBe("one");
    const read = await profileImages(["mibbin", "other"], { key: "other", value: null }, idb.factory);
    expect(read).toEqual(new Map([["mibbin", "one"]]));
    await profileImages([], { key: "mibbin", value: null }, idb.factory);
    expect(await profileImages(["mibbin"], undefined, idb.factory)).toEqual(new Map());
    expect(idb.upgrades).toBe(1);
    expect(idb.connections.every((c) => c.closed)).toBe(true);
  });

  it("a blocked open fails as busy and lets go of the connection when it arrives", async () => {
    const idb = fakeIndexedDB();
    idb.blockNextOpen();
    await expect(profileImages(["mibbin"], undefined, idb.factory)).rejects.toBeInstanceOf(PicturesBusy);
    await flush();
    expect(idb.connections).toHaveLength(1);
    expect(idb.connections[0].closed).toBe(true);
  });

  it("fails without IndexedDB", async () => {
    await expect(profileImages(["mibbin"], undefined, undefined)).rejects.toThrow("Local pictures are unavailable.");
  });
});

/** One "window" of the page: its own store on a shared database and channel hub. */
function windowOf(idb: ReturnType<typeof fakeIndexedDB>, hub: ReturnType<typeof channelHub> | null, win: Window = window) {
  const deps: PictureDeps = {
    images: (keys, change) => profileImages(keys, change, idb.factory),
    channel: (name) => hub?.channel(name) ?? null,
    win,
    uuid: () => "5b0c4f0e-6f5a-4c1e-9d7b-1b2c3d4e5f60",
    queue: (task) => queueMicrotask(task),
  };
  return createPictureStore(deps);
}

describe("the shared picture state", () => {
  afterEach(() => localStorage.clear());

  it.each([
    ["nothing stored", undefined, INITIAL_PICTURE],
    ["a valid replacement", pngDataUrl(64), { canRestore: true, source: pngDataUrl(64) }],
    ["a value that is not a picture", "data:text/plain;base64,aGk=", { canRestore: true, error: TEXT.unreadable }],
    ["a non-square picture", pngDataUrl(64, 32), { canRestore: true, error: TEXT.unreadable }],
  ])("the first subscriber reads: %s", async (_name, stored, expected) => {
    const idb = fakeIndexedDB();
    if (stored !== undefined) await profileImages([], { key: MIBBIN_KEY, value: stored }, idb.factory);
    const store = windowOf(idb, channelHub());
    const stop = store.subscribe(() => undefined);
    await flush();
    expect(store.state()).toEqual(expected);
    stop();
  });

  it("a database failure or a blocked open shows Mibbin with its text", async () => {
    const idb = fakeIndexedDB();
    const store = windowOf(idb, channelHub());
    const stop = store.subscribe(() => undefined);
    idb.failNextTransaction();
    await flush();
    expect(store.state()).toEqual({ canRestore: false, error: TEXT.unavailable });
    idb.blockNextOpen();
    await store.read();
    expect(store.state()).toEqual({ canRestore: false, error: TEXT.busy });
    stop();
  });

  it("a save reaches the other windows through the channel; an invalid one is refused", async () => {
    const idb = fakeIndexedDB();
    const hub = channelHub();
    const settings = windowOf(idb, hub);
    const tray = windowOf(idb, hub);
    const seen: unknown[] = [];
    const stops = [settings.subscribe(() => undefined), tray.subscribe(() => seen.push(tray.state()))];
    await flush();
    expect(await settings.save("data:image/png;base64,nope")).toBe(TEXT.invalid);
    expect(idb.data(PROFILE_DB, PROFILE_STORE)?.has(MIBBIN_KEY)).toBe(false);

    expect(await settings.save(pngDataUrl(128))).toBe("");
    expect(settings.state()).toEqual({ canRestore: true, source: pngDataUrl(128) });
    await flush();
    expect(tray.state()).toEqual({ canRestore: true, source: pngDataUrl(128) });

    expect(await settings.save(null)).toBe("");
    await flush();
    expect(tray.state()).toEqual(INITIAL_PICTURE);
    expect(seen.at(-1)).toEqual(INITIAL_PICTURE);
    stops.forEach((s) => s());
    expect(hub.open.size).toBe(0);
  });

  it("without channels, a save writes a fresh value under the key and the others read on its storage event", async () => {
    const idb = fakeIndexedDB();
    const settings = windowOf(idb, null);
    const tray = windowOf(idb, null);
    const stops = [settings.subscribe(() => undefined), tray.subscribe(() => undefined)];
    await flush();
    await settings.save(pngDataUrl(32));
    expect(localStorage.getItem(MIBBIN_CHANNEL)).toBe("5b0c4f0e-6f5a-4c1e-9d7b-1b2c3d4e5f60");
    expect(tray.state()).toEqual(INITIAL_PICTURE);
    window.dispatchEvent(new StorageEvent("storage", { key: MIBBIN_CHANNEL, newValue: "x" }));
    await flush();
    expect(tray.state()).toEqual({ canRestore: true, source: pngDataUrl(32) });
    // Without channels a window also reads again when it gains focus.
    await profileImages([], { key: MIBBIN_KEY, value: null }, idb.factory);
    window.dispatchEvent(new Event("focus"));
    await flush();
    expect(tray.state()).toEqual(INITIAL_PICTURE);
    stops.forEach((s) => s());
  });

  it("a read that started before a save never overwrites it", async () => {
    const idb = fakeIndexedDB();
    let release!: () => void;
    const gate = new Promise<void>((r) => { release = r; });
    const store = createPictureStore({
      images: async (keys, change) => {
        const result = await profileImages(keys, change, idb.factory);
        if (!change) await gate; // the read found nothing and answers late
        return result;
      },
      channel: () => null,
      win: window,
      uuid: () => "u",
      queue: (task) => task(),
    });
    const stop = store.subscribe(() => undefined);
    await flush();
    await store.save(pngDataUrl(16));
    release();
    await flush();
    expect(store.state()).toEqual({ canRestore: true, source: pngDataUrl(16) });
    stop();
  });

  it("a broken replacement falls back to Mibbin only while it is the current one; the last subscriber resets", async () => {
    const idb = fakeIndexedDB();
    await profileImages([], { key: MIBBIN_KEY, value: pngDataUrl(8) }, idb.factory);
    const store = windowOf(idb, channelHub());
    const stop = store.subscribe(() => undefined);
    await flush();
    store.broken(pngDataUrl(9));
    expect(store.state().source).toBe(pngDataUrl(8));
    store.broken(pngDataUrl(8));
    expect(store.state()).toEqual({ canRestore: true, error: TEXT.unreadable });
    stop();
    expect(store.state()).toEqual(INITIAL_PICTURE);
  });
});
