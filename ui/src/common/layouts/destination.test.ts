import { describe, expect, test } from "vitest";
import {
  CLASSIC_LAYOUTS, GALLERY, clampRoomRect, environmentPicker, filterEntries, isArrangement, isDestination, isLayout, normalise,
  pickerEntries, reorder, resolveDestination, roomById, type Destination, type Layout, type ResolveInput,
} from ".";

const mine = (name: string, over: Partial<Layout> = {}): Layout => normalise({ ...GALLERY, name, ...over });
const ALL = ["modern", "ascii", "cyberpunk", "anime", "retro", "aero", "y2k", "myspace", "xp", "risograph", "orbital"];

describe("destination", () => {
  test.each([
    [{ kind: "follow" }, true],
    [{ kind: "draft" }, true],
    [{ kind: "saved", name: "Cinema" }, true],
    [{ kind: "saved", name: "   " }, false],
    [{ kind: "saved", name: "x".repeat(49) }, false],
    [{ kind: "room", id: "retro", instrument: 1 }, true],
    [{ kind: "room", id: "retro", instrument: 16 }, false],
    [{ kind: "room", id: "" }, false],
    [{ kind: "follow", extra: 1 }, false],
    [null, false],
  ])("%j is valid: %s", (value, valid) => {
    expect(isDestination(value)).toBe(valid);
  });

  const resolve = (destination: Destination, over: Partial<ResolveInput> = {}) => resolveDestination({
    destination, draft: mine("My draft"), library: [mine("Night")], enabled: [], theme: "modern", meter: -1, ...over,
  });

  test("saved names resolve case-insensitively, the library first; unknown names fall back as unavailable", () => {
    expect(resolve({ kind: "saved", name: " cinema " })).toEqual({ layout: CLASSIC_LAYOUTS[5], unavailable: false });
    expect(resolve({ kind: "saved", name: "NIGHT" }).layout.name).toBe("Night");
    expect(resolve({ kind: "saved", name: "Gone" })).toMatchObject({ layout: { name: "Gallery" }, unavailable: true });
    expect(resolve({ kind: "draft" }).layout.name).toBe("My draft");
    expect(resolve({ kind: "draft" }, { preview: mine("Preview") }).layout.name).toBe("Preview");
    expect(resolve({ kind: "follow" })).toMatchObject({ layout: { name: "Gallery" }, unavailable: false });
  });

  test("a room that does not exist is unavailable", () => {
    expect(resolve({ kind: "room", id: "nowhere" }, { enabled: ALL })).toMatchObject({ unavailable: true });
  });
});

describe("environment picker", () => {
  const base = {
    destination: { kind: "follow" } as Destination, unavailable: false, library: [mine("Night")], enabled: ALL,
    theme: "retro" as const, studioPreview: false, playerStudio: true,
  };
  const labels = (p: ReturnType<typeof environmentPicker>) => [
    ...p.head.map((o) => o.label), ...p.groups.map((g) => `[${g.label}] ${g.options.length}`),
  ];

  test("follow names the theme; the draft entry names where it comes from", () => {
    const picker = environmentPicker(base);
    expect(picker.value).toBe("follow");
    expect(labels(picker).slice(0, 2)).toEqual(["Follow theme · Retro", "Player Studio draft"]);
    expect(picker.groups.find((g) => g.label === "Saved layouts")!.options).toEqual([{ value: "saved:Night", label: "Night" }]);
    expect(picker.groups.at(-1)).toMatchObject({ label: "Classic layouts" });
    expect(environmentPicker({ ...base, studioPreview: true }).head[1].label).toBe("Visualizer Studio preview");
    expect(environmentPicker({ ...base, playerStudio: false }).head[1].label).toBe("Last draft");
  });

  test("without environments: the classic wording, no rooms group, and the unavailable entry first", () => {
    const picker = environmentPicker({ ...base, enabled: [], unavailable: true, destination: { kind: "room", id: "xp" } });
    expect(picker.value).toBe("unavailable");
    expect(picker.head.map((o) => o.label)).toEqual(["Unavailable · using classic layout", "Default classic layout", "Player Studio draft"]);
    expect(picker.head[0].disabled).toBe(true);
    expect(picker.groups.map((g) => g.label)).toEqual(["Saved layouts", "Classic layouts"]);
  });

  test("a saved destination selects its entry in any case", () => {
    expect(environmentPicker({ ...base, destination: { kind: "saved", name: "night" } }).value).toBe("saved:Night");
    expect(environmentPicker({ ...base, destination: { kind: "saved", name: "quiet" } }).value).toBe("saved:Quiet");
  });
});

describe("layout picker entries", () => {
  const entries = pickerEntries([mine("Night shift", { showVisualizer: false })], []);

  test("categories split the preset rooms from plain layouts and the library", () => {
    expect(filterEntries(entries, "layouts", "").map((e) => e.layout.name)).toEqual([
      "Gallery", "Record sleeve", "Horizon", "Spotlight", "Editorial", "Cinema", "Broadcast", "Quiet",
    ]);
    expect(filterEntries(entries, "rooms", "")).toHaveLength(14);
    expect(filterEntries(entries, "saved", "").map((e) => e.layout.name)).toEqual(["Night shift"]);
  });

  test("the search matches name and subtitle without regard to case", () => {
    expect(filterEntries(entries, "all", "QUIET").map((e) => [e.layout.name, e.subtitle])).toEqual([
      ["Quiet", "Quiet listening"], ["Night shift", "Quiet listening"],
    ]);
    expect(filterEntries(entries, "all", "stereo bloom").map((e) => e.layout.name)).toEqual(["Stereo room"]);
  });
});

describe("rooms", () => {
  const base = { draft: GALLERY, library: [], theme: "modern" as const, meter: -1 };
  const without = (theme: string) => ALL.filter((t) => t !== theme);

  test.each([
    ["follow gives the theme's own room", { kind: "follow" }, { theme: "aero" }, "Glass lagoon", false],
    ["the retro theme with its second meter gives the hi-fi stack", { kind: "follow" }, { theme: "retro", meter: 1 }, "Hi-fi listening room", false],
    ["a disabled theme follows Default's room", { kind: "follow" }, { theme: "xp", enabled: without("xp") }, "Listening print", false],
    ["a room of a disabled theme is unavailable", { kind: "room", id: "xp" }, { enabled: without("xp") }, "Listening print", true],
    ["without environments everything follows Gallery", { kind: "room", id: "aero" }, { enabled: [] }, "Gallery", true],
    ["a saved name of a room shows that room", { kind: "saved", name: "night observatory" }, {}, "Night observatory", false],
  ] as const)("%s", (_name, destination, over, name, unavailable) => {
    const r = resolveDestination({ ...base, enabled: ALL, ...over, destination: destination as Destination });
    expect([r.layout.name, r.unavailable]).toEqual([name, unavailable]);
  });

  test("a room as a layout: its name, wash, volume on, and the instrument clamped to its list", () => {
    const r = resolveDestination({ ...base, enabled: ALL, destination: { kind: "room", id: "cyberpunk", instrument: 9 } });
    expect(r.layout.arrangement).toEqual({ id: "cyberpunk", instrument: 2, layers: {} });
    expect(r.layout.design).toMatchObject({ background: "wash", showVolume: true, showStatus: false, padding: 6 });
    expect(r.layout.showArtwork).toBe(true);
    const anime = resolveDestination({ ...base, enabled: ALL, destination: { kind: "room", id: "anime" } }).layout;
    expect([anime.showArtwork, anime.showVisualizer, anime.arrangement]).toEqual([false, false, { id: "anime", layers: {} }]);
  });

  test("room overrides are checked against the part's minimum and the fixed environment", () => {
    const layout = (layers: Record<string, unknown>) => ({ ...GALLERY, arrangement: { id: "modern", layers } });
    expect(isLayout(layout({ artwork: { wide: { x: 0, y: 0, width: 15, height: 12 } } }))).toBe(true);
    expect(isLayout(layout({ artwork: { wide: { x: 0, y: 0, width: 14, height: 12 } } }))).toBe(false);
    expect(isLayout(layout({ environment: { wide: { x: 0, y: 0, width: 50, height: 50 } } }))).toBe(false);
    expect(isLayout(layout({ environment: { locked: true } }))).toBe(true);
    expect(clampRoomRect(roomById("modern")!, "playback", { x: 95, y: 95, width: 10, height: 2 })).toEqual({ x: 78, y: 92, width: 22, height: 8 });
    expect(clampRoomRect(roomById("modern")!, "environment", { x: 5, y: 5, width: 10, height: 10 })).toEqual({ x: 0, y: 0, width: 100, height: 100 });
  });

  test("reordering never moves the environment or past it", () => {
    const a = { id: "aero", layers: {} };
    expect(reorder(a, "environment", 1)).toBeNull();
    expect(reorder(a, "detail", -1)).toBeNull();
    expect(reorder(a, "detail", 1)?.order).toEqual(["environment", "artwork", "detail", "type", "playback"]);
    expect(isArrangement({ id: "aero", layers: {}, order: ["artwork", "environment", "detail", "type", "playback"] })).toBe(false);
  });

  test("the picker's rooms group lists enabled themes' rooms by theme and name", () => {
    const picker = environmentPicker({ destination: { kind: "room", id: "orbital" }, unavailable: false, library: [],
      enabled: without("xp"), theme: "modern", studioPreview: false, playerStudio: true });
    const rooms = picker.groups[0];
    expect(rooms.label).toBe("Listening environments");
    expect(rooms.options[0]).toEqual({ value: "room:modern", label: "Default · Listening print" });
    expect(rooms.options.map((o) => o.value)).not.toContain("room:xp");
    expect(picker.value).toBe("room:orbital");
  });
});
