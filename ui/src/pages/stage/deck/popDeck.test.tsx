import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { CoverExchangeContext } from "../../../common/media";
import { EMPTY_ARTWORK } from "../../../common/media/pictures";
import { keyOn, setInputValue } from "../../../common/testing/events";
import { fakeStore, media, type FakeStore } from "../../../common/timeline/testing";
import { mountTestRoot } from "../testing";
import { PopDeck } from "./PopDeck";
import { TOGGLE_POLLS, TOGGLE_POLL_MS, TOGGLE_TEXT, deckAbility, deckReadout, togglePlayback } from "./popModel";

const view = mountTestRoot();
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => vi.useRealTimers());

const shown = { title: "Song", artist: "Band", album: "Disc", artwork: "/artwork/song.png" };

function deck(skin: "y2k" | "myspace", store: FakeStore, extra: Partial<typeof shown> = {}, interactive = true) {
  view.render(<PopDeck skin={skin} track={{ ...shown, ...extra }} playing={store.state.playing} progress={0.25} interactive={interactive} store={store} />);
}
const q = <T extends Element = HTMLElement>(selector: string) => view.host.querySelector<T>(selector);
const slider = () => q<HTMLInputElement>("input[type=range]")!;
const seeks = (store: FakeStore) => store.actions.filter((a) => a.type === "seek");
const settle = (ms = 0) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

const pointer = (input: HTMLInputElement, type: string) =>
  input.dispatchEvent(new PointerEvent(type, { bubbles: true, button: 0, pointerId: 1 }));

describe("what the deck may do", () => {
  const live = fakeStore().state;
  test.each([
    ["the matching live track", live, false, { usable: true, seekable: true, playable: true }],
    ["another track playing", live, false, { usable: false, seekable: false, playable: false }, "Other"],
    ["no connection", { ...live, connection: "connecting" as const }, false, { usable: false, seekable: false, playable: false }],
    ["media that cannot seek or toggle", { ...live, media: media({ canSeek: false, canPlayPause: false }) }, false,
      { usable: true, seekable: false, playable: false }],
    ["media that does not report its title", { ...live, media: media({ title: "" }) }, false, { usable: true, seekable: true, playable: true }],
    ["the preview, whatever it plays", { ...live, connection: undefined, media: media({ canPlayPause: false }) }, true,
      { usable: true, seekable: true, playable: true }, "Other"],
  ])("%s", (_, state, preview, expected, title = "Song") => {
    expect(deckAbility(state, preview, { title, artist: "Band" })).toEqual(expected);
  });

  test.each([
    ["moving and pending shows … and the time", { moving: true, pending: true, time: 65 }, "…1:05"],
    ["moving without a pending seek shows the time", { moving: true, time: 65 }, "1:05"],
    ["at rest the progress prop's floored percent", { progress: 0.259 }, "25%"],
    ["a progress prop beyond the end", { progress: 4 }, "100%"],
    ["usable without a progress prop: position over duration", { progress: null, time: 50 }, "25%"],
    ["nothing to tell", { usable: false, progress: null }, "—"],
  ])("%s", (_, patch, text) => {
    expect(deckReadout({ usable: true, time: 0, duration: 200, moving: false, pending: false, progress: 0.5, ...patch })).toBe(text);
  });
});

describe("play toggle", () => {
  test("live, it waits for the playing state to change; silence ends in the Part's failure", async () => {
    const store = fakeStore();
    const done = togglePlayback(store, false);
    await vi.advanceTimersByTimeAsync(TOGGLE_POLL_MS * 3);
    store.set({ playing: true });
    await vi.advanceTimersByTimeAsync(TOGGLE_POLL_MS);
    await expect(done).resolves.toBeUndefined();
    expect(store.actions).toEqual([{ type: "playPause" }]);

    const silent = togglePlayback(store, false);
    const failed = expect(silent).rejects.toThrow(TOGGLE_TEXT.noResponse);
    await vi.advanceTimersByTimeAsync(TOGGLE_POLL_MS * TOGGLE_POLLS);
    await failed;
  });

  test("lost media fails, another track ends quietly, the preview never polls", async () => {
    const store = fakeStore();
    const lost = togglePlayback(store, false);
    const lostFailed = expect(lost).rejects.toThrow(TOGGLE_TEXT.unavailable);
    store.set({ media: media({ mediaAvailable: false }) });
    await vi.advanceTimersByTimeAsync(TOGGLE_POLL_MS);
    await lostFailed;

    store.set({ media: media() });
    const moved = togglePlayback(store, false);
    store.set({ media: media({ title: "Next" }) });
    await vi.advanceTimersByTimeAsync(TOGGLE_POLL_MS);
    await expect(moved).resolves.toBeUndefined();

    const preview = fakeStore("simulation");
    await expect(togglePlayback(preview, true)).resolves.toBeUndefined();
    expect(vi.getTimerCount()).toBe(0);
  });

  test("the hub is off while toggling; a failure shows in the Dismiss button, which clears it", async () => {
    const store = fakeStore();
    deck("y2k", store);
    const hub = q<HTMLButtonElement>("button.jewel-hub")!;
    expect(hub.getAttribute("aria-label")).toBe("Play disc");
    await act(async () => hub.click());
    expect(hub.disabled).toBe(true);
    await act(async () => hub.click());
    expect(store.actions).toEqual([{ type: "playPause" }]);
    await settle(TOGGLE_POLL_MS * TOGGLE_POLLS);
    const error = q<HTMLButtonElement>("button.deck-error")!;
    expect(error.getAttribute("aria-label")).toBe("Dismiss");
    expect(error.textContent).toBe(`${TOGGLE_TEXT.noResponse} ×`);
    await act(async () => error.click());
    expect(q("button.deck-error")).toBeNull();
    expect(hub.disabled).toBe(false);
  });

  test("a press drawn for a playing state that has since changed is ignored", async () => {
    const store = fakeStore();
    deck("myspace", store);
    const play = q<HTMLButtonElement>("button.pj-play")!;
    expect(play.getAttribute("aria-label")).toBe("Play profile track");
    // The store moves on before React redraws the button.
    store.state = { ...store.state, playing: true };
    await act(async () => play.click());
    expect(store.actions).toEqual([]);
  });
});

describe("seek slider", () => {
  test("a held arrow key does not seek; a fresh press and release does, through the confirmed seek", async () => {
    const store = fakeStore();
    store.onDispatch = (a) => void (a.type === "seek" && store.setPosition(a.seconds));
    deck("y2k", store);
    const input = slider();
    expect(input.getAttribute("aria-label")).toBe("Seek on LCD");
    await act(async () => {
      keyOn(input, "keydown", "ArrowRight");
      setInputValue(input, 40);
      keyOn(input, "keydown", "ArrowRight", true);
      setInputValue(input, 41);
      keyOn(input, "keyup", "ArrowRight");
    });
    expect(seeks(store)).toEqual([]);
    await act(async () => {
      keyOn(input, "keydown", "End");
      setInputValue(input, 200);
      keyOn(input, "keyup", "End");
    });
    // The confirmed seek keeps a second clear of the end.
    expect(seeks(store)).toEqual([{ type: "seek", seconds: 199 }]);
    expect(input.getAttribute("aria-valuetext")).toBe("Seeking 3:19 of 3:20");
    expect(q(".lcd-read")!.textContent).toBe("…3:19");
    await settle(200);
    expect(input.getAttribute("aria-valuetext")).toBe("3:19 of 3:20");
  });

  test("a drag shows its value and seeks on release; Escape discards it; an unconfirmed seek says so", async () => {
    const store = fakeStore();
    deck("myspace", store);
    const input = slider();
    await act(async () => {
      pointer(input, "pointerdown");
      setInputValue(input, 90);
    });
    expect(q(".pj-read")!.textContent).toBe("1:30");
    expect(seeks(store)).toEqual([]);
    await act(async () => {
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
      pointer(input, "pointerup");
    });
    expect(seeks(store)).toEqual([]);
    expect(q(".pj-read")!.textContent).toBe("25%");

    await act(async () => {
      pointer(input, "pointerdown");
      setInputValue(input, 120);
      pointer(input, "pointerup");
    });
    expect(seeks(store)).toEqual([{ type: "seek", seconds: 120 }]);
    await settle(60 * 82);
    expect(q("button.deck-error")!.textContent).toBe("Seek unconfirmed ×");
  });

  test("after Escape the rest of the drag seeks nothing until a fresh press", async () => {
    const store = fakeStore();
    deck("y2k", store);
    const input = slider();
    await act(async () => {
      pointer(input, "pointerdown");
      setInputValue(input, 90);
      input.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
      setInputValue(input, 100);
      pointer(input, "pointerup");
    });
    expect(seeks(store)).toEqual([]);
    expect(input.getAttribute("aria-valuetext")).toBe("0:10 of 3:20");
    await act(async () => {
      pointer(input, "pointerdown");
      setInputValue(input, 110);
      pointer(input, "pointerup");
    });
    expect(seeks(store)).toEqual([{ type: "seek", seconds: 110 }]);
  });

  test("a change of track mid-drag drops the value and sends nothing", async () => {
    const store = fakeStore();
    deck("y2k", store);
    const input = slider();
    await act(async () => {
      pointer(input, "pointerdown");
      setInputValue(input, 150);
    });
    await act(async () => store.set({ track: 1 }));
    await act(async () => pointer(input, "pointerup"));
    expect(seeks(store)).toEqual([]);
  });
});

describe("jacket pictures", () => {
  test.each([
    ["a script address", "javascript:alert(1)", EMPTY_ARTWORK],
    ["a remote address", "https://example.com/cover.png", EMPTY_ARTWORK],
    ["a protocol-relative address", "//example.com/cover.png", EMPTY_ARTWORK],
    ["an HTML data address", "data:text/html,<script>alert(1)</script>", EMPTY_ARTWORK],
    ["a data address with a line break", "data:image/png;base64,AA\nAA", EMPTY_ARTWORK],
    ["an inline picture", "data:image/png;base64,iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo="],
    ["the app's own file", "/artwork/a.png", "/artwork/a.png"],
  ])("%s reaches the disc face and the outgoing cover only when safe", (_, address, expected) => {
    const store = fakeStore();
    view.render(
      <CoverExchangeContext.Provider value={{ cover: address, settle: () => undefined }}>
        <PopDeck skin="y2k" track={{ ...shown, artwork: address }} playing={false} progress={null} interactive store={store} />
        <PopDeck skin="myspace" track={{ ...shown, artwork: address }} playing={false} progress={null} interactive store={store} />
      </CoverExchangeContext.Provider>,
    );
    const sources = [...view.host.querySelectorAll("img")].map((img) => img.getAttribute("src"));
    expect(sources).toEqual([expected, expected, expected]);
  });
});

describe("the still jacket", () => {
  test("has no controls, is hidden from assistive technology as a disc, and still tells its progress", () => {
    const store = fakeStore();
    deck("y2k", store, {}, false);
    expect(view.host.querySelectorAll("button, input")).toHaveLength(0);
    expect(q(".jewel-jacket")!.getAttribute("aria-hidden")).toBe("true");
    expect(view.host.querySelectorAll(".lcd-segments > [data-on]")).toHaveLength(6);
    deck("myspace", store, { title: "", artist: "" }, false);
    expect(view.host.querySelectorAll("button, input")).toHaveLength(0);
    expect(q(".pj-title")!.textContent).toBe("No track");
    expect(q(".pj-artist")!.textContent).toBe("by Spotify");
  });
});
