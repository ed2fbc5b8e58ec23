import { beforeEach, describe, expect, it } from "vitest";
import { songKey, type SongRecord } from "../../../common/media/song";
import { storageLayer } from "../../../common/storage";
import { freshStorage } from "../../../common/storage/testing";
import { media } from "../../../common/timeline/testing";
import type { ControllerState } from "../../../common/controller/types";
import { addMark, canMark, counterText } from "./counter";
import { jogText } from "./Portable";
import { clampJump, roomSeekable } from "./roomSeek";
import { SHELF_KEY, SLEEVE_TEXT, file, intentFor, isShelf, sleeveOf, withRecent } from "./sleeves";
import { beginWind, moveWind, releaseWind, windPreview } from "./winding";

describe("winding seek", () => {
  const centre = { x: 100, y: 100 };
  const turnTo = (deg: number, steps = 6) => {
    let w = beginWind(1, centre, 2, 140, 100, 60, 200)!;
    for (let i = 1; i <= steps; i++) {
      const a = ((deg * i) / steps) * (Math.PI / 180);
      w = moveWind(w, 100 + 40 * Math.cos(a), 100 + 40 * Math.sin(a));
    }
    return w;
  };

  it("a quarter turn clockwise previews 15 s ahead and the release seeks there", () => {
    const w = turnTo(90);
    expect(windPreview(w)).toBeCloseTo(75, 6);
    expect(releaseWind(w)).toBeCloseTo(75, 6);
    expect(windPreview(turnTo(-180))).toBeCloseTo(30, 6);
  });

  it("a turn of 0.12 rad or less seeks nothing; the preview stays inside the track", () => {
    expect(releaseWind(turnTo(6.8, 1))).toBeNull();
    expect(releaseWind(turnTo(7.2, 1))).not.toBeNull();
    expect(windPreview(turnTo(1440, 40))).toBe(199);
    expect(windPreview(turnTo(-1440, 40))).toBe(0);
  });

  it("a press inside the dead zone starts nothing; moves through it add no turn", () => {
    expect(beginWind(1, centre, 12, 108, 100, 60, 200)).toBeNull();
    let w = beginWind(1, centre, 12, 140, 100, 60, 200)!;
    w = moveWind(w, 101, 101);
    w = moveWind(w, 100, 140);
    expect(w.sum).toBe(0);
  });
});

describe("tape counter and marks", () => {
  it.each<[string, boolean, "count" | "left", number, number, string]>([
    ["zeroed at 1:00, at 0:45", true, "count", 45, 60, "−0:15"],
    ["a fraction before the zero", true, "count", 59.6, 60, "0:00"],
    ["at the zero", true, "count", 60, 60, "0:00"],
    ["after the zero", true, "count", 125.9, 60, "1:05"],
    ["time left", true, "left", 150.5, 0, "0:49"],
    ["nothing to read", false, "count", 45, 60, "–:––"],
  ])("%s reads %s", (_, available, mode, position, zero, text) => {
    expect(counterText(available, mode, position, zero, 200)).toBe(text);
  });

  it("Mark is refused within 0.5 s of a mark and after three", () => {
    expect(canMark([10], 10.4)).toBe(false);
    expect(canMark([10], 10.6)).toBe(true);
    const three = addMark(addMark(addMark([], 1), 20), 40);
    expect(three).toEqual([1, 20, 40]);
    expect(canMark(three, 90)).toBe(false);
    expect(addMark(three, 90)).toEqual(three);
  });
});

describe("room seek context", () => {
  const state = (extra: Partial<ControllerState["media"]> = {}, connection = "ready") =>
    ({ connection, media: media(extra) }) as unknown as ControllerState;
  const shown = { title: "Song", artist: "Band" };
  it.each<[string, ControllerState, boolean, boolean, boolean]>([
    ["the shown track", state(), false, false, true],
    ["suspended", state(), true, false, false],
    ["clean", state(), false, true, false],
    ["another title playing", state({ title: "Other" }), false, false, false],
    ["no reported artist", state({ artist: "" }), false, false, true],
    ["not seekable", state({ canSeek: false }), false, false, false],
    ["no duration", state({ durationSeconds: 0 }), false, false, false],
    ["connecting", state({}, "connecting"), false, false, false],
  ])("%s: available %#", (_, s, suspended, clean, available) => {
    expect(roomSeekable(s, shown, suspended, clean)).toBe(available);
  });

  it("jumps land inside 0 .. duration − 1", () => {
    expect(clampJump(-10, 200)).toBe(0);
    expect(clampJump(500, 200)).toBe(199);
    expect(clampJump(Number.NaN, 200)).toBe(0);
    expect(clampJump(5, 0.5)).toBe(0);
  });

  it("the jog read-out prefers the turn, then a pending seek, then the message", () => {
    const base = { preview: null, pending: false, message: "", available: true, position: 61, duration: 200 };
    expect(jogText({ ...base, preview: 75 })).toBe("JOG  1:15");
    expect(jogText({ ...base, pending: true, message: "Seeking…" })).toBe("Seeking 1:01…");
    expect(jogText({ ...base, message: "Seek unconfirmed" })).toBe("Seek unconfirmed");
    expect(jogText(base)).toBe("1:01 / 3:20");
    expect(jogText({ ...base, available: false })).toBe("Disc monitor");
  });
});

describe("sleeve shelf", () => {
  beforeEach(() => freshStorage());
  const track = (n: number) => ({ title: `Song ${n}`, artist: "Band", album: "Disc", artwork: "" });
  const record = (n: number): SongRecord => ({ ...track(n), key: songKey(track(n)) });
  const store = (shelf: SongRecord[]) => storageLayer().write(SHELF_KEY, JSON.stringify(shelf));
  const stored = () => JSON.parse(storageLayer().read(SHELF_KEY) ?? "[]") as SongRecord[];

  it("Recent keeps four distinct tracks, newest first", () => {
    let recent = withRecent([], track(1));
    for (const n of [2, 3, 1, 4, 5]) recent = withRecent(recent, track(n));
    expect(recent.map((s) => s.title)).toEqual(["Song 5", "Song 4", "Song 1", "Song 3"]);
  });

  it("saving files the new record at the front", async () => {
    store([record(1)]);
    const done = await file("save", sleeveOf(track(2)));
    expect(done.text).toBe(SLEEVE_TEXT.filed);
    expect(done.shelf!.map((r) => r.title)).toEqual(["Song 2", "Song 1"]);
    expect(isShelf(done.shelf)).toBe(true);
  });

  // The button said "Save sleeve"; another window filed the same sleeve meanwhile.
  it("a save never removes a sleeve another window just filed", async () => {
    expect(intentFor([], sleeveOf(track(2)))).toBe("save");
    store([record(2), record(1)]);
    const done = await file("save", sleeveOf(track(2)));
    expect(done).toEqual({ shelf: null, text: SLEEVE_TEXT.filed });
    expect(stored().map((r) => r.title)).toEqual(["Song 2", "Song 1"]);
  });

  it("a remove shown for a sleeve removes it, and files nothing when it is already gone", async () => {
    store([record(2), record(1)]);
    expect((await file("remove", sleeveOf(track(2)))).shelf!.map((r) => r.title)).toEqual(["Song 1"]);
    store([]);
    expect(await file("remove", sleeveOf(track(2)))).toEqual({ shelf: null, text: SLEEVE_TEXT.removed });
  });

  it("saving onto a full shelf says Shelf full and stores nothing", async () => {
    const full = Array.from({ length: 16 }, (_, i) => record(i + 10));
    store(full);
    expect(intentFor(full, sleeveOf(track(1)))).toBe("full");
    expect(await file("save", sleeveOf(track(1)))).toEqual({ shelf: null, text: SLEEVE_TEXT.full });
    expect(stored()).toHaveLength(16);
  });

  it("a shelf with repeated keys or more than 16 records is not read", () => {
    expect(isShelf([record(1), record(1)])).toBe(false);
    expect(isShelf(Array.from({ length: 17 }, (_, i) => record(i)))).toBe(false);
    expect(isShelf([{ ...record(1), key: "forged" }])).toBe(false);
  });
});
