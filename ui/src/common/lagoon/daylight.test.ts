import { beforeEach, describe, expect, test, vi } from "vitest";
import { freshStorage, refuseWrites } from "../storage/testing";
import { backHill, frontHill } from "./estuaryDisplay";
import { DAYLIGHT_EVENT, LIGHT_KEY, LIGHT_NOT_SAVED, LIGHT_REFUSED, NIGHT_KEY, amber, read, save, subscribe } from "./daylight";

beforeEach(() => {
  freshStorage();
  vi.restoreAllMocks();
});

const put = (entries: Record<string, string>) => {
  for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
};

describe("lagoon light", () => {
  test.each<[Record<string, string>, number]>([
    [{}, 0],
    [{ [NIGHT_KEY]: "1" }, 1],
    [{ [LIGHT_KEY]: "0.25", [NIGHT_KEY]: "1" }, 0.25],
    [{ [LIGHT_KEY]: "1.5", [NIGHT_KEY]: "1" }, 1],
    [{ [LIGHT_KEY]: "\"day\"" }, 0],
  ])("%j reads %d", (entries, want) => {
    put(entries);
    expect(read()).toBe(want);
  });

  test("saving writes both keys and tells this window; out of range is refused silently", () => {
    const heard: unknown[] = [];
    window.addEventListener(DAYLIGHT_EVENT, (e) => heard.push((e as CustomEvent).detail));
    expect(save(0.5)).toBe("");
    expect(localStorage.getItem(LIGHT_KEY)).toBe("0.5");
    expect(localStorage.getItem(NIGHT_KEY)).toBe("0");
    expect(save(0.51)).toBe("");
    expect(localStorage.getItem(NIGHT_KEY)).toBe("1");
    expect(save(1.2)).toBe(LIGHT_REFUSED);
    expect(save(Number.NaN)).toBe(LIGHT_REFUSED);
    expect(heard).toEqual([0.5, 0.51]);
    refuseWrites();
    expect(save(1)).toBe(LIGHT_NOT_SAVED);
    expect(read()).toBe(1);
  });

  test("subscribers hear this window's valid lights and other windows' keys until aborted", () => {
    const heard: number[] = [];
    const stop = new AbortController();
    subscribe((v) => heard.push(v), stop.signal);
    window.dispatchEvent(new CustomEvent(DAYLIGHT_EVENT, { detail: 0.3 }));
    window.dispatchEvent(new CustomEvent(DAYLIGHT_EVENT, { detail: 3 }));
    localStorage.setItem(LIGHT_KEY, "0.8");
    window.dispatchEvent(new StorageEvent("storage", { key: LIGHT_KEY, storageArea: localStorage }));
    window.dispatchEvent(new StorageEvent("storage", { key: "elsewhere", storageArea: localStorage }));
    stop.abort();
    window.dispatchEvent(new CustomEvent(DAYLIGHT_EVENT, { detail: 0.1 }));
    expect(heard).toEqual([0.3, 0.8]);
  });

  test.each([[0, 0], [0.5, 1], [1, 0], [0.25, Math.sin(Math.PI / 4) ** 3]])("amber(%d) is %d", (light, want) => {
    expect(amber(light)).toBeCloseTo(want, 12);
  });
  test("amber at full night is exactly 0", () => {
    expect(amber(1)).toBe(0);
  });
});

describe("estuary tints", () => {
  test.each([[0, "rgb(5, 126, 132)", "rgb(167, 237, 67)"], [1, "rgb(11, 67, 94)", "rgb(49, 185, 206)"],
    [0.5, "rgb(8, 97, 113)", "rgb(108, 211, 137)"]])("night %d", (night, back, front) => {
    expect(backHill(night)).toBe(back);
    expect(frontHill(night)).toBe(front);
  });
});
