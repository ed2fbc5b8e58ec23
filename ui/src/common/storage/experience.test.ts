import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  DEFAULT_EXPERIENCE, EXPERIENCE_INVALID_MESSAGE, EXPERIENCE_KEY, EXPERIENCE_SESSION_MESSAGE,
  experience, experienceStore, introColours, isExperience, resetExperienceForTests, shufflePick,
  type ExperienceSettings,
} from "./experience";
import { freshStorage, otherWindowWrites, refuseWrites } from "./testing";

const base = (): ExperienceSettings => JSON.parse(JSON.stringify(DEFAULT_EXPERIENCE));
const withMotion = (patch: Record<string, unknown>) => {
  const r = base() as unknown as Record<string, Record<string, unknown>>;
  r.motion = { ...r.motion, ...patch };
  return r;
};

beforeEach(() => {
  freshStorage();
  resetExperienceForTests();
});

describe("experience record check", () => {
  const cases: [string, unknown, boolean][] = [
    ["defaults", base(), true],
    ["without optional parts", { motion: base().motion, notifications: base().notifications }, true],
    ["without notifications", { motion: base().motion }, false],
    ["duration above 600", withMotion({ duration: 601 }), false],
    ["distance NaN", withMotion({ distance: NaN }), false],
    ["three intro colours", withMotion({ introColors: ["#ffffff", "#000000", "#abcdef"] }), false],
    ["four intro colours in either case", withMotion({ introColors: ["#FFFFFF", "#000000", "#abcdef", "#AbCdEf"] }), true],
    ["unknown intro style", withMotion({ introStyle: "disco" }), false],
    ["null style is not absence", withMotion({ style: null }), false],
    ["bad playerMotion", { ...base(), playerMotion: { ...base().playerMotion, trackMs: 100 } }, false],
    ["bad water", { ...base(), playerLighting: { ...base().playerLighting, water: { sensitivity: 1 } } }, false],
    ["bad category", { ...base(), notifications: { ...base().notifications, categories: { volume: true } } }, false],
    ["array", [], false],
  ];
  it.each(cases)("%s", (_name, value, valid) => expect(isExperience(value)).toBe(valid));
});

describe("reading the experience settings", () => {
  it("uses an older version when it is the newest present and passes today's checks", () => {
    localStorage.setItem("qrv2.experience.v7", JSON.stringify(withMotion({ duration: 500 })));
    localStorage.setItem("qrv2.experience.v3", JSON.stringify(withMotion({ duration: 300 })));
    expect(experience().current().motion.duration).toBe(500);
  });

  it("ignores a newest record that fails its check instead of falling back", () => {
    localStorage.setItem("qrv2.experience.v8", JSON.stringify({ motion: base().motion }));
    localStorage.setItem("qrv2.experience.v2", JSON.stringify(withMotion({ duration: 300 })));
    expect(experience().current()).toEqual(DEFAULT_EXPERIENCE);
  });

  it("does not read a record over 128 KiB", () => {
    const record = { ...base(), pad: "x".repeat(131072) };
    localStorage.setItem(EXPERIENCE_KEY, JSON.stringify(record));
    expect(experience().current()).toBe(DEFAULT_EXPERIENCE);
  });

  it("follows another window's change and a clear, and notifies only on a real change", () => {
    const store = experience();
    const listener = vi.fn();
    store.subscribe(listener);
    otherWindowWrites(EXPERIENCE_KEY, JSON.stringify(withMotion({ enabled: false })));
    expect(store.current().motion.enabled).toBe(false);
    otherWindowWrites(EXPERIENCE_KEY, JSON.stringify(withMotion({ enabled: false })));
    otherWindowWrites("qrv2.other.v1", "1");
    expect(listener).toHaveBeenCalledTimes(1);
    otherWindowWrites(null, null);
    expect(store.current()).toEqual(DEFAULT_EXPERIENCE);
    expect(listener).toHaveBeenCalledTimes(2);
  });
});

describe("saving the experience settings", () => {
  it("answers a failure for an invalid record and keeps the current one", () => {
    const store = experienceStore();
    const bad = withMotion({ duration: 9999 }) as unknown as ExperienceSettings;
    expect(store.save(bad)).toBe(EXPERIENCE_INVALID_MESSAGE);
    expect(store.current()).toBe(DEFAULT_EXPERIENCE);
    expect(localStorage.getItem(EXPERIENCE_KEY)).toBeNull();
  });

  it("keeps an unconfirmed save for the session and lets no other window override it", () => {
    const store = experience();
    const restore = refuseWrites();
    const mine = withMotion({ duration: 400 }) as unknown as ExperienceSettings;
    expect(store.save(mine)).toBe(EXPERIENCE_SESSION_MESSAGE);
    restore();
    otherWindowWrites(EXPERIENCE_KEY, JSON.stringify(withMotion({ duration: 200 })));
    expect(store.current().motion.duration).toBe(400);
    expect(store.save(mine)).toBe("");
    expect(store.message()).toBe("");
    expect(JSON.parse(localStorage.getItem(EXPERIENCE_KEY)!).motion.duration).toBe(400);
  });
});

describe("intro helpers", () => {
  it.each([
    [{ introPalette: "custom", introColors: ["#000000", "#111111", "#222222", "#333333"] }, "#000000"],
    [{ introPalette: "custom" }, "#ffffff"],
    [{ introPalette: "spectrum", introColors: ["#000000", "#111111", "#222222", "#333333"] }, "#00edff"],
    [{}, "#ffffff"],
  ])("introColours(%o)", (patch, first) => {
    expect(introColours({ ...base().motion, ...patch } as ExperienceSettings["motion"])[0]).toBe(first);
  });

  it("shuffle never repeats the last style and keeps a fixed style", () => {
    for (const r of [0, 0.34, 0.67, 0.999]) expect(shufflePick("shuffle", "dj", () => r)).not.toBe("dj");
    expect(new Set([0, 0.5, 0.99].map((r) => shufflePick(undefined, "dj", () => r))))
      .toEqual(new Set(["mibbin", "orbit"]));
    expect(shufflePick("orbit", "orbit")).toBe("orbit");
  });
});
