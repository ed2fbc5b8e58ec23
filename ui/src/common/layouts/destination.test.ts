import { describe, expect, test } from "vitest";
import {
  CLASSIC_LAYOUTS, GALLERY, environmentPicker, filterEntries, isDestination, normalise, pickerEntries, resolveDestination,
  type Destination, type Layout, type ResolveInput,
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
