import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { freshStorage, otherWindowWrites, renderHook } from "../../../common/storage/testing";
import { busy } from "../../../common/controller";
import { BUILT_IN_TILE, WALLPAPER_KEY, useWallpaper, type PictureDeps } from "./wallpaper";
import { deferred } from "../../../common/testing/deferred";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const replaced = () => deferred<Awaited<ReturnType<PictureDeps["replace"]>>>();

describe("wallpaper picture", () => {
  beforeEach(() => freshStorage());
  const picture = "data:image/webp;base64,AAAA";

  it("a new picture switches to Fill and keeps the window busy while it is saved", async () => {
    const d = replaced();
    const deps: PictureDeps = { load: async () => ({}), replace: () => d.promise };
    const { result, unmount } = renderHook(() => useWallpaper(deps));
    act(() => result.current.replace(new File([], "p.png", { type: "image/png" })));
    expect(result.current.saving).toBe(true);
    expect(busy()).toBe(true);
    await act(async () => { d.resolve({ ok: true, pictures: { desktop: picture } }); await d.promise; });
    expect(result.current.picture).toBe(picture);
    expect(result.current.record.mode).toBe("photo");
    expect(busy()).toBe(false);
    unmount();
  });

  it("does not switch when the wallpaper changed elsewhere meanwhile, and shows a failure", async () => {
    const d = replaced();
    const deps: PictureDeps = { load: async () => ({}), replace: () => d.promise };
    const { result, unmount } = renderHook(() => useWallpaper(deps));
    act(() => result.current.replace(new File([], "p.png", { type: "image/png" })));
    act(() => otherWindowWrites(WALLPAPER_KEY, JSON.stringify({ mode: "stamp", tile: "1".repeat(64) })));
    await act(async () => { d.resolve({ ok: true, pictures: { desktop: picture } }); await d.promise; });
    expect(result.current.record).toEqual({ mode: "stamp", tile: "1".repeat(64) });

    const e = replaced();
    deps.replace = () => e.promise;
    act(() => result.current.replace(null));
    await act(async () => { e.resolve({ ok: false, error: "Could not save the picture." }); await e.promise; });
    expect(result.current.error).toBe("Could not save the picture.");
    expect(result.current.record.tile).not.toBe(BUILT_IN_TILE);
    unmount();
  });
});
