import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import * as c from "./choices";

const KEY = c.CHOICES_KEY;
const record = (over: Record<string, unknown> = {}) =>
  JSON.stringify({ playerStudio: true, visualizerStudio: true, mini: true, environments: true, disabledThemes: [], ...over });

beforeEach(() => {
  localStorage.clear();
  c.resetChoicesState();
});
afterEach(() => vi.restoreAllMocks());

describe("parse", () => {
  test.each([
    ["nothing stored", null, "valid"],
    ["the full record", record(), "valid"],
    ["an extra member", record({ extra: 1 }), "invalid"],
    ["a missing member", JSON.stringify({ playerStudio: true, visualizerStudio: true, mini: true, disabledThemes: [] }), "invalid"],
    ["a non-boolean feature", record({ mini: "yes" }), "invalid"],
    ["an unknown theme", record({ disabledThemes: ["plaid"] }), "invalid"],
    ["the default theme disabled", record({ disabledThemes: ["modern"] }), "invalid"],
    ["eleven themes", record({ disabledThemes: [...c.OPTIONAL_THEMES, "xp"] }), "invalid"],
    ["not JSON", "{mini:true", "invalid"],
    ["an array", "[]", "invalid"],
    ["a number", "7", "invalid"],
    ["too long", record({ disabledThemes: [] }).padEnd(1025, " "), "invalid"],
  ])("%s is %s", (_name, text, kind) => {
    expect(c.parseChoices(text).kind).toBe(kind);
  });

  test("disabled themes are reduced to the canonical order without repeats, and frozen", () => {
    const parsed = c.parseChoices(record({ disabledThemes: ["xp", "ascii", "xp"] }));
    expect(parsed.kind).toBe("valid");
    if (parsed.kind !== "valid") return;
    expect(parsed.choices.disabledThemes).toEqual(["ascii", "xp"]);
    expect(Object.isFrozen(parsed.choices)).toBe(true);
  });
});

test("an invalid stored record runs on the defaults without the mini player, and is not overwritten", () => {
  localStorage.setItem(KEY, record({ extra: true }));
  c.startChoices();
  expect(c.choicesStatus()).toBe("invalid");
  expect(c.choices()).toEqual({ ...c.DEFAULT_CHOICES, mini: false });
  expect(c.setFeature("mini", true)).toBe(c.TEXT_UNREADABLE);
  expect(localStorage.getItem(KEY)).toBe(record({ extra: true }));
});

describe("changes", () => {
  test("a change is stored and confirmed; an unchanged one answers success without writing", () => {
    c.refresh();
    const seen = vi.fn();
    c.subscribe(seen);
    expect(c.setFeature("environments", false)).toBe("");
    expect(JSON.parse(localStorage.getItem(KEY)!)).toMatchObject({ environments: false });
    expect(seen).toHaveBeenCalledTimes(1);
    const write = vi.spyOn(Storage.prototype, "setItem");
    expect(c.setFeature("environments", false)).toBe("");
    expect(write).not.toHaveBeenCalled();
  });

  test.each([
    ["an unknown feature", () => c.setFeature("karaoke", true), c.TEXT_UNKNOWN_FEATURE],
    ["a non-boolean feature", () => c.setFeature("mini", 1), c.TEXT_UNKNOWN_FEATURE],
    ["disabling the default theme", () => c.setThemeEnabled("modern", false), c.TEXT_DEFAULT_THEME],
    ["enabling the default theme", () => c.setThemeEnabled("modern", true), ""],
    ["an unknown theme", () => c.setThemeEnabled("plaid", false), c.TEXT_UNKNOWN_THEME],
  ])("%s answers its text and stores nothing", (_name, run, text) => {
    expect(run()).toBe(text);
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  test("disabling then enabling a theme", () => {
    expect(c.setThemeEnabled("xp", false)).toBe("");
    expect(c.setThemeEnabled("ascii", false)).toBe("");
    expect(c.choices().disabledThemes).toEqual(["ascii", "xp"]);
    expect(c.isThemeAllowed("xp")).toBe(false);
    expect(c.allowedTheme("xp")).toBe("modern");
    expect(c.setThemeEnabled("xp", true)).toBe("");
    expect(c.choices().disabledThemes).toEqual(["ascii"]);
  });

  test("a refused write keeps the previous setting", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(c.setFeature("mini", false)).toBe(c.TEXT_NOT_SAVED);
    expect(c.choices().mini).toBe(true);
  });

  test("a write that does not read back is reported as unconfirmed", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => undefined);
    expect(c.setFeature("mini", false)).toBe(c.TEXT_NOT_CONFIRMED);
  });
});

describe("reset of invalid choices", () => {
  test("nothing to reset when the record is valid", () => {
    localStorage.setItem(KEY, record());
    expect(c.resetInvalid()).toBeNull();
  });

  test("removes the invalid record and confirms the defaults", () => {
    localStorage.setItem(KEY, "garbage");
    const reset = c.resetInvalid();
    expect(reset).not.toBeNull();
    expect(reset!()).toBe("");
    expect(localStorage.getItem(KEY)).toBeNull();
    expect(c.choicesStatus()).toBe("readable");
    expect(c.choices()).toEqual(c.DEFAULT_CHOICES);
  });

  test("a record that changed meanwhile is not reset", () => {
    localStorage.setItem(KEY, "garbage");
    const reset = c.resetInvalid()!;
    localStorage.setItem(KEY, "other garbage");
    expect(reset()).toBe(c.TEXT_RESET_CHANGED);
    expect(localStorage.getItem(KEY)).toBe("other garbage");
    localStorage.setItem(KEY, record());
    expect(c.resetInvalid()).toBeNull();
  });

  test("a refused removal leaves the data", () => {
    localStorage.setItem(KEY, "garbage");
    const reset = c.resetInvalid()!;
    vi.spyOn(Storage.prototype, "removeItem").mockImplementation(() => {
      throw new Error("no");
    });
    expect(reset()).toBe(c.TEXT_RESET_FAILED);
  });
});

test("another window's change arrives through the storage event; unrelated keys are ignored", () => {
  c.startChoices();
  const seen = vi.fn();
  c.subscribe(seen);
  localStorage.setItem(KEY, record({ mini: false }));
  window.dispatchEvent(new StorageEvent("storage", { key: "qrv2.other", storageArea: localStorage }));
  expect(seen).not.toHaveBeenCalled();
  window.dispatchEvent(new StorageEvent("storage", { key: KEY, storageArea: localStorage }));
  expect(c.choices().mini).toBe(false);
  expect(seen).toHaveBeenCalledTimes(1);
  // The same record again tells nobody.
  window.dispatchEvent(new StorageEvent("storage", { key: KEY, storageArea: localStorage }));
  expect(seen).toHaveBeenCalledTimes(1);
  // A clear of the whole area counts; a session-storage event does not.
  localStorage.clear();
  window.dispatchEvent(new StorageEvent("storage", { key: KEY, storageArea: sessionStorage }));
  expect(c.choices().mini).toBe(false);
  window.dispatchEvent(new StorageEvent("storage", { key: null, storageArea: localStorage }));
  expect(c.choices().mini).toBe(true);
});

test("views follow the studio choices", () => {
  localStorage.setItem(KEY, record({ playerStudio: false }));
  c.refresh();
  expect(c.viewAllowed("player")).toBe(false);
  expect(c.viewAllowed("studio")).toBe(true);
  expect(c.viewAllowed("settings")).toBe(true);
});
