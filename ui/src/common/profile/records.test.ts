import { beforeEach, describe, expect, it } from "vitest";
import { memoryBackedLayer } from "../storage/layer";
import { readValidated } from "../storage/validated";
import { CHOOSE_SONG } from "../media/song";
import { PROFILE_CHANGED, favoriteProfile } from "./favorite";
import {
  PROFILE_KEY, SECTIONS_KEY, defaultProfile, defaultSections, isProfilePage, isSections, profileStore, type ProfilePage,
} from "./records";

/** Local storage that can be switched to refuse writes. */
function area() {
  const data = new Map<string, string>();
  let refusing = false;
  const storage = {
    getItem: (k: string) => data.get(k) ?? null,
    setItem: (k: string, v: string) => { if (refusing) throw new DOMException("full", "QuotaExceededError"); data.set(k, v); },
    removeItem: (k: string) => void data.delete(k),
  } as unknown as Storage;
  return { data, storage, refuse: (on: boolean) => { refusing = on; } };
}

const key = (title: string) => JSON.stringify([1, title, "Artist", "Album", 200]);

describe("sections record", () => {
  const valid = { ...defaultSections(), tape: ["One · Artist"], recordings: [key("One")] };
  it.each<[string, Record<string, unknown>]>([
    ["a section listed twice", { profile: ["me", "stickers", "bulletin", "survey"], playlist: ["music", "meter", "stickers"] }],
    ["me out of the profile column", { profile: ["stickers", "bulletin", "survey"], playlist: ["me", "music", "meter", "mix"] }],
    ["meter in the profile column", { profile: ["me", "stickers", "bulletin", "survey", "meter"], playlist: ["music", "mix"] }],
    ["a missing section", { profile: ["me", "stickers", "bulletin"], playlist: ["music", "meter", "mix"] }],
    ["a ninth song", { tape: Array(9).fill("x"), recordings: undefined }],
    ["recordings of another length", { recordings: [key("One"), key("Two")] }],
    ["a recording that is no track key", { recordings: ["<img src=x>"] }],
    ["an answer over 110 characters", { answers: ["x".repeat(111), "", "", ""] }],
    ["a title over 44 characters", { title: "x".repeat(45) }],
  ])("reads %s as the default", (_, change) => {
    const layer = memoryBackedLayer(() => area().storage);
    const record = { ...valid, ...change };
    expect(isSections(valid)).toBe(true);
    expect(isSections(record)).toBe(false);
    layer.write(SECTIONS_KEY, JSON.stringify(record));
    expect(readValidated(SECTIONS_KEY, defaultSections(), isSections, layer)).toEqual(defaultSections());
  });

  it("takes a moved section and a tape kept before recordings were", () => {
    expect(isSections({ ...defaultSections(), profile: ["me", "survey", "mix"], playlist: ["bulletin", "music", "meter", "stickers"] })).toBe(true);
    expect(isSections({ ...defaultSections(), tape: ["a", "b"] })).toBe(true);
  });
});

describe("profile record held in memory", () => {
  it("lays the fields changed here over another window's durable changes on retry", () => {
    const a = area();
    const layer = memoryBackedLayer(() => a.storage);
    const store = profileStore(PROFILE_KEY, defaultProfile, isProfilePage, layer, () => a.storage);
    a.refuse(true);
    store.set({ ...store.value(), heading: "mine" });
    expect(store.message()).toMatch(/this session/);
    // Another window stores its palette while this one cannot write.
    a.data.set(PROFILE_KEY, JSON.stringify({ ...defaultProfile(), palette: 2, notes: "theirs" }));
    a.refuse(false);
    store.set({ ...store.value(), showPins: false });
    const stored = JSON.parse(a.data.get(PROFILE_KEY)!) as ProfilePage;
    expect(stored).toMatchObject({ heading: "mine", showPins: false, palette: 2, notes: "theirs" });
    expect(store.value()).toEqual(stored);
    expect(store.message()).toBe("");
    // Once durable, nothing is pending: a later change writes only what the view holds.
    a.data.set(PROFILE_KEY, JSON.stringify({ ...stored, palette: 3 }));
    store.set({ ...store.value(), notes: "later" });
    expect(JSON.parse(a.data.get(PROFILE_KEY)!)).toMatchObject({ palette: 2, notes: "later" });
  });

  it("writes the view's value when the durable one is invalid", () => {
    const a = area();
    const layer = memoryBackedLayer(() => a.storage);
    const store = profileStore(PROFILE_KEY, defaultProfile, isProfilePage, layer, () => a.storage);
    a.refuse(true);
    store.set({ ...store.value(), heading: "mine" });
    a.data.set(PROFILE_KEY, "{broken");
    a.refuse(false);
    store.set({ ...store.value(), notes: "n" });
    expect(JSON.parse(a.data.get(PROFILE_KEY)!)).toEqual({ ...defaultProfile(), heading: "mine", notes: "n" });
  });
});

describe("favorite save", () => {
  let a: ReturnType<typeof area>;
  let layer: ReturnType<typeof memoryBackedLayer>;
  const song = { title: "Tide", artist: "Shore", album: "Sea", durationSeconds: 180 };
  const store = (p: ProfilePage) => layer.write(PROFILE_KEY, JSON.stringify(p));
  beforeEach(() => {
    a = area();
    layer = memoryBackedLayer(() => a.storage);
  });

  it("keeps the stored profile's other fields and writes title · artist", async () => {
    store({ ...defaultProfile(), pins: [3, 3, 3, 3], notes: "elsewhere" });
    const next = await favoriteProfile(song, { favorite: "" }, undefined, layer);
    expect(next).toMatchObject({ favorite: "Tide · Shore", pins: [3, 3, 3, 3], notes: "elsewhere" });
    expect(next.record).toMatchObject({ title: "Tide", artist: "Shore", album: "Sea", durationSeconds: 180 });
    expect(isProfilePage(next)).toBe(true);
  });

  it("cuts the favorite text to 160 characters", async () => {
    const next = await favoriteProfile({ ...song, title: "t".repeat(200) }, { favorite: "" }, undefined, layer);
    expect(next.favorite).toHaveLength(160);
  });

  it("removes the favorite when it is still the one shown", async () => {
    const shown = await favoriteProfile(song, { favorite: "" }, undefined, layer);
    store(shown);
    const next = await favoriteProfile(null, { favorite: shown.favorite, record: shown.record }, undefined, layer);
    expect(next.favorite).toBe("");
    expect(next).not.toHaveProperty("record");
  });

  it.each<[string, () => void]>([
    ["another window set a favorite", () => store({ ...defaultProfile(), favorite: "Other · Song" })],
    ["storage cannot be read", () => { layer.read = () => { throw new Error("gone"); }; }],
  ])("refuses when %s", async (_, happen) => {
    happen();
    await expect(favoriteProfile(song, { favorite: "" }, undefined, layer)).rejects.toThrow(PROFILE_CHANGED);
  });

  it("asks for a song when nothing usable plays", async () => {
    await expect(favoriteProfile({ title: "  " }, { favorite: "" }, undefined, layer)).rejects.toThrow(CHOOSE_SONG);
  });
});
