import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { resetExperienceForTests } from "../storage/experience";
import { freshStorage, fakeReducedMotion, otherWindowWrites, renderHook, setDocumentVisible } from "../storage/testing";
import { fromHsv, luminance, mix, readableAccent, toHsv } from "./colour";
import { DEFAULT_PALETTE, artworkPalette, forgetPalettesForTests, palette, useArtworkPalette } from "./palette";
import { PLACE_KEY, usePlace } from "./place";
import { CHOOSE_SONG, SIMPLER_PICTURE, isSongRecord, makeSongRecord, songKey, thumbnail } from "./song";
import { VISIBILITY_UNAVAILABLE, visibilitySynchroniser } from "./visibility";
import { motionEnabled } from "./experienceFlag";
import { useCoverExchange, type CoverTrack } from "./cover";
import { focusHandOff } from "./focus";

beforeEach(() => {
  freshStorage();
  resetExperienceForTests();
});

describe("colour conversions", () => {
  it.each(["#ff0000", "#00ff00", "#0000ff", "#123456", "#fedcba", "#808080", "#000000", "#ffffff"])(
    "%s survives HSV and back", (c) => expect(fromHsv(toHsv(c))).toBe(c));

  it("wraps hue and clamps saturation and value", () => {
    expect(fromHsv({ h: 480, s: 100, v: 100 })).toBe(fromHsv({ h: 120, s: 100, v: 100 }));
    expect(fromHsv({ h: -240, s: 150, v: 120 })).toBe("#00ff00");
  });

  it("mixes per channel with t clamped", () => {
    expect(mix("#000000", "#ffffff", 0.5)).toBe("#808080");
    expect(mix("#000000", "#ffffff", 7)).toBe("#ffffff");
    expect(mix("#102030", "#ffffff", -1)).toBe("#102030");
  });

  it("lightens an accent until readable", () => {
    const grey = readableAccent("#000000");
    expect(luminance(grey)).toBeGreaterThanOrEqual(0.3);
    expect(luminance(mix("#000000", "#ffffff", (Number.parseInt(grey.slice(1, 3), 16) / 255) - 0.05)))
      .toBeLessThan(0.3);
    expect(readableAccent("#ffffff")).toBe("#ffffff");
  });
});

function pixels(colours: [number, number, number, number][], repeat = 1): number[] {
  const out: number[] = [];
  for (let i = 0; i < repeat; i += 1) for (const c of colours) out.push(...c);
  return out;
}

describe("palette extraction", () => {
  it.each([
    ["transparent", pixels([[200, 10, 10, 0]], 64)],
    ["black", pixels([[0, 0, 0, 255]], 64)],
    ["non-finite", [NaN, 1, 2, 255]],
  ])("%s artwork gives the default palette", (_n, data) => expect(palette(data)).toEqual(DEFAULT_PALETTE));

  it("gives neutral colours for grey artwork, the third 6 brighter", () => {
    const result = palette(pixels([[120, 120, 120, 255]], 64));
    const hsv = result.map(toHsv);
    for (const c of hsv) expect(c.s).toBe(0);
    expect(Math.round(hsv[0].v)).toBe(78);
    expect(Math.round(hsv[2].v)).toBe(84);
  });

  it("picks distinct hues and skips a near one", () => {
    const data = pixels([[220, 30, 30, 255], [210, 40, 35, 255], [30, 60, 220, 255], [40, 200, 60, 255]], 16);
    const hues = palette(data).map((c) => Math.round(toHsv(c).h / 10) * 10);
    expect(new Set(hues).size).toBe(3);
  });

  it("keeps one extraction per address and forgets a failed one", async () => {
    forgetPalettesForTests();
    const load = vi.fn(async () => null);
    const a = artworkPalette("/artwork/a.svg", load);
    expect(artworkPalette("/artwork/a.svg", load)).toBe(a);
    expect(await a).toEqual(DEFAULT_PALETTE);
    expect(load).toHaveBeenCalledTimes(1);
    const failing = vi.fn(async () => { throw new Error("decode"); });
    await expect(artworkPalette("/artwork/b.svg", failing)).rejects.toThrow("decode");
    await expect(artworkPalette("/artwork/b.svg", failing)).rejects.toThrow("decode");
    expect(failing).toHaveBeenCalledTimes(2);
  });
});

describe("song records", () => {
  const webp = `data:image/webp;base64,${"A".repeat(100)}`;

  it("fails without a title or track", async () => {
    await expect(makeSongRecord(null)).rejects.toThrow(CHOOSE_SONG);
    await expect(makeSongRecord({ title: "   " })).rejects.toThrow(CHOOSE_SONG);
    await expect(makeSongRecord({ title: "A", available: false })).rejects.toThrow(CHOOSE_SONG);
  });

  it("keys by id, else by texts and whole milliseconds", async () => {
    const byId = await makeSongRecord({ title: "A", artist: "B", id: "  spotify:1 " });
    expect(byId.key).toBe("id:spotify:1");
    const byText = await makeSongRecord({ title: " Cafe\u0301 ", artist: "B", album: "C", durationSeconds: 1.2345 });
    expect(byText.title).toBe("Café");
    expect(byText.key).toBe(JSON.stringify(["Café", "B", "C", 1235]));
    const tooLong = await makeSongRecord({ title: "A", durationSeconds: 864001 });
    expect(tooLong.durationSeconds).toBeUndefined();
    expect(tooLong.key).toBe(JSON.stringify(["A", "", "", 0]));
  });

  it("cuts texts on code points", async () => {
    const title = `${"a".repeat(239)}😀tail`;
    const record = await makeSongRecord({ title });
    expect(record.title).toBe("a".repeat(239));
    expect(isSongRecord(record)).toBe(true);
  });

  it.each([
    ["/artwork/prism.svg", "/artwork/prism.svg"],
    ["webp", "webp"],
    ["/artwork/other.svg", ""],
    ["https://example.com/a.webp", ""],
    ["data:image/svg+xml;base64,AAAA", ""],
  ])("artwork %s", async (artwork, kept) => {
    const record = await makeSongRecord({ title: "A", artwork: artwork === "webp" ? webp : artwork });
    expect(record.artwork).toBe(kept === "webp" ? webp : kept);
  });

  it("turns a JPEG into a thumbnail, and leaves the artwork empty when that fails", async () => {
    const jpeg = "data:image/jpeg;base64,/9j/AAAA";
    const made = vi.fn(async () => webp);
    expect((await makeSongRecord({ title: "A", artwork: jpeg }, made)).artwork).toBe(webp);
    expect(made).toHaveBeenCalledTimes(1);
    const big = async () => `data:image/webp;base64,${"A".repeat(60000)}`;
    expect((await makeSongRecord({ title: "A", artwork: jpeg }, big)).artwork).toBe("");
    await expect(thumbnail(new Blob(), big)).rejects.toThrow(SIMPLER_PICTURE);
  });

  it("rejects a record whose key was computed from a different title, or with extra members", async () => {
    const record = await makeSongRecord({ title: "A", artist: "B" });
    expect(isSongRecord(record)).toBe(true);
    expect(isSongRecord({ ...record, title: "Other" })).toBe(false);
    expect(isSongRecord({ ...record, key: songKey({ ...record, title: "Other" }) })).toBe(false);
    expect(isSongRecord({ ...record, extra: 1 })).toBe(false);
    expect(isSongRecord({ ...record, title: " A" })).toBe(false);
  });
});

describe("visibility synchroniser", () => {
  it("an event during a request wins over its older answer", async () => {
    const seen: boolean[] = [];
    const sync = visibilitySynchroniser((v) => seen.push(v));
    let answer!: (v: unknown) => void;
    const running = sync.synchronize(() => new Promise((r) => { answer = r; }));
    sync.event(false);
    answer({ visible: true });
    await running;
    expect(seen).toEqual([false]);
  });

  it("refuses a malformed answer unless there is a fallback, and goes quiet when disposed", async () => {
    const seen: boolean[] = [];
    const sync = visibilitySynchroniser((v) => seen.push(v));
    await expect(sync.synchronize(async () => ({ visible: "yes" }))).rejects.toThrow(VISIBILITY_UNAVAILABLE);
    await sync.synchronize(async () => { throw "gone"; }, true);
    expect(seen).toEqual([true]);
    sync.dispose();
    await sync.synchronize(async () => ({ visible: false }));
    expect(seen).toEqual([true]);
  });
});

describe("motion flag from storage", () => {
  it.each([
    ["nothing stored", null, true, true],
    ["motion off in v4", JSON.stringify({ motion: { enabled: false } }), true, false],
    ["no boolean", JSON.stringify({ motion: { enabled: "no" } }), false, false],
    ["200,000 characters", JSON.stringify({ motion: { enabled: false }, pad: "x".repeat(200000) }), true, true],
  ])("%s", (_n, text, fallback, expected) => {
    if (text !== null) localStorage.setItem("qrv2.experience.v4", text);
    expect(motionEnabled(fallback)).toBe(expected);
  });
});

describe("cover exchange", () => {
  let reduced: ReturnType<typeof fakeReducedMotion>;
  beforeEach(() => {
    vi.useFakeTimers();
    reduced = fakeReducedMotion(false);
    setDocumentVisible(true);
    document.documentElement.removeAttribute("data-fx");
  });
  afterEach(() => {
    reduced.restore();
    vi.useRealTimers();
  });

  const one: CoverTrack = { title: "One", artist: "A", artwork: "/artwork/one.svg" };
  const two: CoverTrack = { title: "Two", artist: "A", artwork: "/artwork/two.svg" };
  const three: CoverTrack = { title: "Three", artist: "A", artwork: "/artwork/three.svg" };

  it("shows the previous cover for the duration", () => {
    let track = one;
    const view = renderHook(() => useCoverExchange(track, true, 500));
    expect(view.result.current).toBeNull();
    track = two;
    view.rerender();
    expect(view.result.current?.cover).toBe("/artwork/one.svg");
    act(() => vi.advanceTimersByTime(500));
    expect(view.result.current).toBeNull();
    view.unmount();
  });

  it("two quick changes show one exchange that ends at the second", () => {
    let track = one;
    const view = renderHook(() => useCoverExchange(track, true, 500));
    track = two;
    view.rerender();
    track = three;
    view.rerender();
    expect(view.result.current).toBeNull();
    act(() => vi.advanceTimersByTime(1000));
    expect(view.result.current).toBeNull();
    view.unmount();
  });

  it.each([
    ["effects off", () => document.documentElement.setAttribute("data-fx", "off"), undefined],
    ["reduced motion", () => reduced.set(true), undefined],
    ["override false", () => undefined, false],
  ])("no exchange with %s", (_n, setUp, override) => {
    setUp();
    let track = one;
    const view = renderHook(() => useCoverExchange(track, true, 500, override));
    track = two;
    view.rerender();
    expect(view.result.current).toBeNull();
    view.unmount();
  });
});

describe("focus hand-off", () => {
  it("moves focus to the next button, else the previous, only when the mini player is off", () => {
    document.body.innerHTML = '<div><button id="a">a</button><button id="m">m</button><button id="b" disabled>b</button><a id="c" href="#">c</a></div>';
    const m = document.getElementById("m")!;
    m.focus();
    focusHandOff(m, () => true)!();
    expect(document.activeElement).toBe(m);
    focusHandOff(m, () => false)!();
    expect(document.activeElement?.id).toBe("c");
    document.getElementById("c")!.remove();
    m.focus();
    focusHandOff(m, () => false)!();
    expect(document.activeElement?.id).toBe("a");
    expect(focusHandOff(null)).toBeUndefined();
  });
});

describe("ASCII place", () => {
  it.each([
    [null, "Coast"],
    ["Glasshouse", "Glasshouse"],
    ["Moon base", "Coast"],
  ])("stored %s reads as %s", (stored, place) => {
    if (stored !== null) localStorage.setItem(PLACE_KEY, stored);
    const view = renderHook(() => usePlace());
    expect(view.result.current[0]).toBe(place);
    view.unmount();
  });

  it("stores a choice and follows another window's", () => {
    const view = renderHook(() => usePlace());
    act(() => view.result.current[1]("Clock tower"));
    expect(localStorage.getItem(PLACE_KEY)).toBe("Clock tower");
    act(() => otherWindowWrites(PLACE_KEY, "Glasshouse"));
    expect(view.result.current[0]).toBe("Glasshouse");
    view.unmount();
  });
});

describe("artwork palette hook", () => {
  it("gives the default palette for an unsafe address and until the palette is known", async () => {
    forgetPalettesForTests();
    const load = vi.fn(async () => pixels([[200, 40, 40, 255]], 16));
    let address = "javascript:alert(1)";
    const view = renderHook(() => useArtworkPalette(address, load));
    expect(view.result.current).toEqual(DEFAULT_PALETTE);
    expect(load).not.toHaveBeenCalled();
    address = "/artwork/red.svg";
    view.rerender();
    expect(view.result.current).toEqual(DEFAULT_PALETTE);
    await act(async () => { await Promise.resolve(); await Promise.resolve(); });
    expect(view.result.current[0]).not.toBe(DEFAULT_PALETTE[0]);
    expect(toHsv(view.result.current[0]).h).toBeLessThan(10);
    view.unmount();
  });
});
