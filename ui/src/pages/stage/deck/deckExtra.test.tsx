import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { refuseWrites } from "../../../common/storage/testing";
import { SEEK_CHECKS, SEEK_CHECK_MS } from "../../../common/timeline/seek";
import { fakeStore, media, type FakeStore } from "../../../common/timeline/testing";
import { mountTestRoot } from "../testing";
import { CUE_HINT, CUE_UNAVAILABLE, CUE_UNCONFIRMED } from "./CueMemory";
import { DeckExtra } from "./DeckExtra";
import { DEFAULT_HEART, SIGNATURE_KEY, resetDeckMemory, signatureStore } from "./deckMemory";
import { SIGNATURE_TEXT } from "./SignatureBench";

const view = mountTestRoot();
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
  resetDeckMemory();
});
afterEach(() => vi.useRealTimers());

const q = <T extends HTMLElement = HTMLElement>(selector: string) => view.host.querySelector<T>(selector);
const button = (name: string) =>
  [...view.host.querySelectorAll<HTMLButtonElement>("button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent) === name)!;
const press = (name: string) => act(async () => button(name).click());
const status = () => q(".cue-status, .signature-status")!.textContent;
const settle = (ms = 0) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

function drawer(skin: "y2k" | "myspace", store: FakeStore = fakeStore(), extra: { suspended?: boolean; clean?: boolean } = {}) {
  view.render(<DeckExtra skin={skin} index={0} store={store} {...extra} />);
  return store;
}

describe("drawer", () => {
  test("opens on its trigger with focus on the close button; Escape closes and returns focus", async () => {
    drawer("y2k");
    const trigger = button("Cue memory");
    expect(trigger.getAttribute("aria-expanded")).toBe("false");
    await act(async () => trigger.click());
    expect(trigger.getAttribute("aria-expanded")).toBe("true");
    expect(q("section")!.getAttribute("aria-label")).toBe("Cue memory");
    expect(document.activeElement).toBe(button("Close Cue memory"));
    await act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(q("section")).toBeNull();
    expect(document.activeElement).toBe(trigger);
  });

  test("closes and hides while suspended or clean; other skins have no drawer", async () => {
    const store = drawer("myspace");
    await press("Pixel signature");
    drawer("myspace", store, { clean: true });
    expect(q(".deck-extra")!.hidden).toBe(true);
    drawer("myspace", store);
    expect(button("Pixel signature").getAttribute("aria-expanded")).toBe("false");
    drawer("myspace", store, { suspended: true });
    expect(q(".deck-extra")!.hidden).toBe(true);
    view.render(<DeckExtra skin="retro" index={0} store={store} />);
    expect(view.host.innerHTML).toBe("");
  });
});

describe("cue memory", () => {
  async function open(position = 185, store = fakeStore()) {
    store.setPosition(position);
    drawer("y2k", store);
    await press("Cue memory");
    return store;
  }

  test("stores a point, replaces it, clears it; each slot names its mode and time", async () => {
    await open(185);
    expect(q(".cue-now")!.textContent).toBe("3:05");
    expect(q(".cue-remain")!.textContent).toBe("REMAIN −0:15");
    expect(button("Empty memory 2").disabled).toBe(true);
    expect(button("Clear").disabled).toBe(true);
    await press("Store");
    expect(status()).toBe("Store · choose M1–M4");
    await press("Store memory 2");
    expect(status()).toBe("M2 stored 3:05");
    expect(button("Recall memory 2, 3:05").textContent).toBe("M2 · Recall3:05");
    expect(q(".memory-mark")!.style.left).toBe(`${(185 / 200) * 100}%`);
    await press("Store");
    await press("Replace memory 2, 3:05");
    expect(status()).toBe("M2 replaced 3:05");
    await press("Clear");
    expect(button("Clear memory 1").disabled).toBe(true);
    await press("Clear memory 2, 3:05");
    expect(status()).toBe("M2 cleared");
    expect(button("Empty memory 2")).toBeDefined();
  });

  test("a point near the end is kept a second clear of it; a refused write is session only", async () => {
    await open(199.8);
    const restore = refuseWrites();
    await press("Store");
    await press("Store memory 4");
    restore();
    expect(status()).toBe("M4 stored 3:19 · session only");
    expect(button("Recall memory 4, 3:19")).toBeDefined();
  });

  test("recall seeks through the confirmed seek and says where it arrived, or that it could not", async () => {
    const store = await open(185);
    await press("Store");
    await press("Store memory 1");
    await act(async () => store.setPosition(20));
    store.onDispatch = (a) => void (a.type === "seek" && store.setPosition(a.seconds));
    await press("Recall memory 1, 3:05");
    expect(store.actions).toEqual([{ type: "seek", seconds: 185 }]);
    expect(status()).toBe("Seeking 3:05…");
    expect(button("Recall memory 1, 3:05").disabled).toBe(true);
    await settle(SEEK_CHECK_MS);
    expect(status()).toBe("At 3:05");

    store.onDispatch = () => undefined;
    await press("Replay last ten seconds");
    expect(store.actions.at(-1)).toEqual({ type: "seek", seconds: 175 });
    await settle(SEEK_CHECK_MS * (SEEK_CHECKS + 1));
    expect(status()).toBe(CUE_UNCONFIRMED);
  });

  test("is unavailable without seekable media, and starts afresh on another track", async () => {
    const store = await open(185);
    await press("Store");
    await act(async () => store.set({ media: media({ canSeek: false, positionSeconds: 185 }) }));
    expect(status()).toBe(CUE_UNAVAILABLE);
    expect(q(".cue-now")!.textContent).toBe("--:--");
    expect([...view.host.querySelectorAll<HTMLButtonElement>(".cue-slot")].every((b) => b.disabled)).toBe(true);
    await act(async () => store.set({ media: media({ positionSeconds: 185 }) }));
    expect(status()).toBe(CUE_HINT);
    await press("Store");
    await press("Store memory 3");
    await act(async () => store.set({ track: 1, media: media({ title: "Next", positionSeconds: 5 }) }));
    // Cues belong to their track: the next one has none.
    expect(button("Empty memory 3")).toBeDefined();
    expect(button("Replay last ten seconds").disabled).toBe(false);
  });
});

describe("pixel signature", () => {
  const GRID = { width: 80, height: 60 }; // 10 px a cell
  const cellName = (i: number) => q(`.signature-grid > :nth-child(${i + 1})`)!.getAttribute("aria-label");
  const inks = () => [...view.host.querySelectorAll(".signature-grid > button")].map((b) => b.getAttribute("data-ink"));

  async function bench() {
    drawer("myspace");
    await press("Pixel signature");
    const grid = q(".signature-grid")!;
    grid.getBoundingClientRect = () => ({ left: 0, top: 0, right: GRID.width, bottom: GRID.height, ...GRID, x: 0, y: 0, toJSON: () => null });
    grid.setPointerCapture = () => undefined;
    const at = (type: string, row: number, col: number) => act(async () => void grid.dispatchEvent(new PointerEvent(type, {
      bubbles: true, cancelable: true, button: 0, pointerId: 7, clientX: col * 10 + 5, clientY: row * 10 + 5,
    })));
    return { grid, at };
  }

  test("a diagonal stroke from row 1 column 1 to row 4 column 4 paints four cells and saves on release", async () => {
    const { at } = await bench();
    await press("Blank");
    await press("Treble");
    await at("pointerdown", 0, 0);
    await at("pointermove", 3, 3);
    expect(localStorage.getItem(SIGNATURE_KEY)).toBe(JSON.stringify(Array(48).fill(0)));
    await at("pointerup", 3, 3);
    const painted = inks().flatMap((ink, i) => (ink === "treble" ? [i] : []));
    expect(painted).toEqual([0, 9, 18, 27]);
    expect(cellName(27)).toBe("Row 4, column 4, treble");
    expect(status()).toBe(SIGNATURE_TEXT.saved);
    expect(signatureStore().cells()[27]).toBe(3);
  });

  test("leaving the grid breaks the line; a cancelled stroke restores the stored pattern", async () => {
    const { at } = await bench();
    await press("Blank");
    await at("pointerdown", 0, 0);
    await at("pointermove", -5, 40);
    await at("pointermove", 0, 7);
    await at("pointerup", 0, 7);
    expect(inks().slice(0, 8)).toEqual(["bass", "empty", "empty", "empty", "empty", "empty", "empty", "bass"]);
    await at("pointerdown", 5, 0);
    await at("pointermove", 5, 7);
    await at("pointercancel", 5, 7);
    expect(inks().slice(40)).toEqual(Array(8).fill("empty"));
  });

  test("keys: arrows move one focusable cell without wrapping, Enter paints and saves, Undo steps back", async () => {
    await bench();
    const cells = () => [...view.host.querySelectorAll<HTMLButtonElement>(".signature-grid > button")];
    const keyOn = (el: Element, k: string) => act(async () => void el.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true })));
    expect(cells().filter((c) => c.tabIndex === 0)).toHaveLength(1);
    await keyOn(cells()[0], "ArrowLeft");
    await keyOn(cells()[0], "ArrowUp");
    expect(cells()[0].tabIndex).toBe(0);
    await keyOn(cells()[0], "ArrowDown");
    await keyOn(cells()[8], "ArrowRight");
    expect(document.activeElement).toBe(cells()[9]);
    expect(cells().filter((c) => c.tabIndex === 0)).toEqual([cells()[9]]);
    await press("Erase");
    await keyOn(cells()[9], "Enter");
    expect(signatureStore().cells()[9]).toBe(0);
    expect(status()).toBe(SIGNATURE_TEXT.saved);
    await press("Undo");
    expect(signatureStore().cells()).toEqual(DEFAULT_HEART);
    expect(button("Undo").disabled).toBe(true);
  });

  test("stays mounted when closed, so Undo survives; a refused write is session only", async () => {
    await bench();
    const restore = refuseWrites();
    await press("Blank");
    restore();
    expect(status()).toBe(SIGNATURE_TEXT.session);
    await press("Close Pixel signature");
    await press("Pixel signature");
    expect(button("Undo").disabled).toBe(false);
    await press("Undo");
    expect(inks()).toEqual(DEFAULT_HEART.map((i) => ["empty", "bass", "mid", "treble"][i]));
  });
});
