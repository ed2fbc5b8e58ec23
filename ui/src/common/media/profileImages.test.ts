import { describe, expect, it, vi } from "vitest";
import { MAX_PICTURE_TEXT, PICTURE_EVENT, PICTURE_TEXT, loadPictures, replacePicture, type PictureCodec } from "./profileImages";

const file = (type = "image/png") => new File([new Uint8Array([1, 2, 3])], "p", { type });
const codec = (encoded: string, side = 100): PictureCodec => ({
  size: async () => ({ width: side, height: side / 2 }),
  encode: vi.fn(async () => encoded),
});
const store = (initial: Record<string, unknown> = {}) => {
  const data = new Map(Object.entries(initial));
  const images = vi.fn(async (keys: readonly string[], change?: { key: string; value: string | null }) => {
    const found = new Map(keys.filter((k) => data.has(k)).map((k) => [k, data.get(k)]));
    if (change) { if (change.value === null) data.delete(change.key); else data.set(change.key, change.value); }
    return found;
  });
  return { data, images };
};

describe("local pictures", () => {
  it("stores the desktop picture as a 1600 px WebP and announces the desktop group", async () => {
    const s = store();
    const c = codec("data:image/webp;base64,AAAA");
    const heard = vi.fn();
    window.addEventListener(PICTURE_EVENT.desktop, heard);
    const result = await replacePicture("desktop", file(), c, s.images);
    window.removeEventListener(PICTURE_EVENT.desktop, heard);
    expect(result).toEqual({ ok: true, pictures: { desktop: "data:image/webp;base64,AAAA" } });
    expect(c.encode).toHaveBeenCalledWith(expect.any(File), 1600, 0.84);
    expect((heard.mock.calls[0][0] as CustomEvent).detail).toEqual({ desktop: "data:image/webp;base64,AAAA" });
    expect(await replacePicture("desktop", null, c, s.images)).toEqual({ ok: true, pictures: {} });
    expect(s.data.has("desktop")).toBe(false);
  });

  it.each<[string, File, PictureCodec, (keys: readonly string[]) => Promise<Map<string, unknown>>, string]>([
    ["a GIF", file("image/gif"), codec("data:image/webp;base64,A"), store().images, PICTURE_TEXT.notPicture],
    ["an encoding too long", file(), codec(`data:image/webp;base64,${"A".repeat(MAX_PICTURE_TEXT)}`), store().images, PICTURE_TEXT.tooLarge],
    ["a store that fails", file(), codec("data:image/webp;base64,A"), async () => { throw new Error("x"); }, PICTURE_TEXT.saveFailed],
    ["an encoder answering markup", file(), codec("data:image/svg+xml,<svg onload=alert(1)>"), store().images, PICTURE_TEXT.saveFailed],
  ])("refuses %s", async (_, f, c, images, error) => {
    expect(await replacePicture("desktop", f, c, images)).toEqual({ ok: false, error });
  });

  it("ignores a stored picture larger than its slot", async () => {
    const s = store({ desktop: "data:image/webp;base64,AAAA" });
    expect(await loadPictures("desktop", codec("", 1600), s.images)).toEqual({ desktop: "data:image/webp;base64,AAAA" });
    expect(await loadPictures("desktop", codec("", 1601), s.images)).toEqual({});
  });

  it.each([
    ["an SVG", "data:image/svg+xml;base64,PHN2Zz4="],
    ["a value breaking out of url()", 'data:image/png;base64,AAAA") , url("https://x.test/t.png'],
    ["a remote address", "https://x.test/a.webp"],
    ["a non-text value", { src: "data:image/webp;base64,AAAA" }],
  ])("never hands %s to a view", async (_, stored) => {
    const size = vi.fn(async () => ({ width: 10, height: 10 }));
    const s = store({ avatar: stored, wallpaper: "data:image/jpeg;base64,AAAA" });
    expect(await loadPictures("profile", { size, encode: vi.fn() }, s.images)).toEqual({ wallpaper: "data:image/jpeg;base64,AAAA" });
    // The unchecked value is not even decoded.
    expect(size).toHaveBeenCalledTimes(1);
  });
});
