import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { MibbinImage } from "./MibbinImage";
import { DEFAULT_PICTURE, MIBBIN_KEY, TEXT, createPictureStore, profileImages, type PictureStore } from "./picture";
import { channelHub, fakeIndexedDB, pngDataUrl } from "./testing";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const flush = async () => { for (let i = 0; i < 20; i += 1) await Promise.resolve(); };

describe("the mascot picture component", () => {
  let host: HTMLDivElement;
  let root: Root;
  let idb: ReturnType<typeof fakeIndexedDB>;
  let store: PictureStore;

  beforeEach(() => {
    idb = fakeIndexedDB();
    const hub = channelHub();
    store = createPictureStore({
      images: (keys, change) => profileImages(keys, change, idb.factory),
      channel: (name) => hub.channel(name),
      win: window,
      uuid: () => "u",
      queue: (task) => queueMicrotask(task),
    });
    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
  });
  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  const img = () => host.querySelector("img")!;

  it("shows Mibbin, then the stored replacement, and Mibbin again when the replacement fails to load", async () => {
    await profileImages([], { key: MIBBIN_KEY, value: pngDataUrl(48) }, idb.factory);
    act(() => root.render(<MibbinImage className="brand-mibbin" store={store} />));
    expect(img().getAttribute("src")).toBe(DEFAULT_PICTURE);
    await act(flush);
    expect(img().getAttribute("src")).toBe(pngDataUrl(48));
    expect(img().className).toBe("brand-mibbin");
    expect(img().getAttribute("alt")).toBe("");
    expect(img().getAttribute("draggable")).toBe("false");
    act(() => void img().dispatchEvent(new Event("error")));
    expect(img().getAttribute("src")).toBe(DEFAULT_PICTURE);
    expect(store.state()).toEqual({ canRestore: true, error: TEXT.unreadable });
  });

  it("a stored value that is not a valid data URL shows Mibbin with the error", async () => {
    await profileImages([], { key: MIBBIN_KEY, value: "data:image/png;base64,AAAA" }, idb.factory);
    await act(async () => root.render(<MibbinImage store={store} />));
    await act(flush);
    expect(img().getAttribute("src")).toBe(DEFAULT_PICTURE);
    expect(store.state()).toEqual({ canRestore: true, error: TEXT.unreadable });
  });
});
