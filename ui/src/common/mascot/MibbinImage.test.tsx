import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { MibbinImage } from "./MibbinImage";
import { DEFAULT_PICTURE, MIBBIN_KEY, TEXT, createPictureStore, profileImages, type PictureStore } from "./picture";
import { channelHub, fakeIndexedDB, pngDataUrl } from "./testing";
import { mountTestRoot } from "../testing/root";

const flush = async () => { for (let i = 0; i < 20; i += 1) await Promise.resolve(); };

describe("the mascot picture component", () => {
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
  });
  const view = mountTestRoot();

  const img = () => view.host.querySelector("img")!;

  it("shows Mibbin, then the stored replacement, and Mibbin again when the replacement fails to load", async () => {
    await profileImages([], { key: MIBBIN_KEY, value: pngDataUrl(48) }, idb.factory);
    view.render(<MibbinImage className="brand-mibbin" store={store} />);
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
    await act(async () => view.root.render(<MibbinImage store={store} />));
    await act(flush);
    expect(img().getAttribute("src")).toBe(DEFAULT_PICTURE);
    expect(store.state()).toEqual({ canRestore: true, error: TEXT.unreadable });
  });
});
