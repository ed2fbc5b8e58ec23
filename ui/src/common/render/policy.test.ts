import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { anyUnsaved } from "../../shell/storage";
import { freshStorage, otherWindowWrites, refuseWrites } from "../storage/testing";
import { POLICY_KEY, applyPolicy, budget, createPolicyStore, frameRate } from "./policy";

beforeEach(freshStorage);
afterEach(() => vi.restoreAllMocks());

function follow(store = createPolicyStore()) {
  const seen = vi.fn();
  const stop = store.subscribe(seen);
  return { store, seen, stop };
}

describe("reading the stored policy", () => {
  it.each([
    ["nothing stored", null, { renderer: "auto", quality: "balanced" }, "saved"],
    ["a valid record, extra members dropped", '{"renderer":"gpu","quality":"high","cap":24,"resolution":"efficient","x":1}',
      { renderer: "gpu", quality: "high", cap: 24, resolution: "efficient" }, "saved"],
    ["a cap outside the list", '{"renderer":"gpu","quality":"high","cap":25}', { renderer: "auto", quality: "balanced" }, "invalid"],
    ["an unknown renderer", '{"renderer":"metal","quality":"high"}', { renderer: "auto", quality: "balanced" }, "invalid"],
    ["broken JSON", "{", { renderer: "auto", quality: "balanced" }, "invalid"],
    ["over 1024 characters", `{"renderer":"canvas","quality":"high","pad":"${"x".repeat(1024)}"}`, { renderer: "auto", quality: "balanced" }, "invalid"],
  ])("%s", (_, text, expected, status) => {
    if (text !== null) localStorage.setItem(POLICY_KEY, text);
    const { store } = follow();
    expect(store.policy()).toEqual(expected);
    expect(store.status()).toBe(status);
  });

  it("reports unreadable storage and keeps the previous policy", () => {
    localStorage.setItem(POLICY_KEY, '{"renderer":"canvas","quality":"high"}');
    const { store } = follow();
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => { throw new DOMException("denied", "SecurityError"); });
    otherWindowWrites(null, null);
    expect(store.status()).toBe("unreadable");
    expect(store.policy()).toEqual({ renderer: "canvas", quality: "high" });
  });

  it("follows other windows only while it has listeners, and tells only of real changes", () => {
    const { store, seen, stop } = follow();
    otherWindowWrites(POLICY_KEY, '{"renderer":"canvas","quality":"balanced"}');
    expect(store.policy().renderer).toBe("canvas");
    expect(seen).toHaveBeenCalledTimes(1);
    otherWindowWrites(POLICY_KEY, '{"quality":"balanced","renderer":"canvas"}');
    expect(seen).toHaveBeenCalledTimes(1);
    stop();
    otherWindowWrites(POLICY_KEY, '{"renderer":"gpu","quality":"balanced"}');
    expect(store.policy().renderer).toBe("canvas");
  });
});

describe("changing the policy", () => {
  it("stores a merged valid change and refuses an invalid one", () => {
    const { store } = follow();
    expect(store.changePolicy({ quality: "high", cap: 30 })).toBe(true);
    expect(JSON.parse(localStorage.getItem(POLICY_KEY)!)).toEqual({ renderer: "auto", quality: "high", cap: 30 });
    expect(store.changePolicy({ cap: 25 as never })).toBe(false);
    expect(store.policy()).toEqual({ renderer: "auto", quality: "high", cap: 30 });
  });

  it("replaces an invalid record with the shown choices", () => {
    localStorage.setItem(POLICY_KEY, '{"renderer":"gpu","quality":"high","cap":25}');
    const { store } = follow();
    expect(store.changePolicy({ renderer: "canvas" })).toBe(true);
    expect(store.status()).toBe("saved");
    expect(JSON.parse(localStorage.getItem(POLICY_KEY)!)).toEqual({ renderer: "canvas", quality: "balanced" });
  });

  it("keeps a change that cannot be stored for this window and stores it on retry", () => {
    const { store } = follow();
    const allow = refuseWrites();
    expect(store.changePolicy({ quality: "efficient" })).toBe(false);
    expect(store.status()).toBe("session");
    expect(store.policy().quality).toBe("efficient");
    expect(anyUnsaved()).toBe(true);
    expect(store.retryPolicy()).toBe(false);
    allow();
    expect(store.retryPolicy()).toBe(true);
    expect(store.status()).toBe("saved");
    expect(JSON.parse(localStorage.getItem(POLICY_KEY)!)).toEqual({ renderer: "auto", quality: "efficient" });
  });

  it("lays the session change over what another window stores", () => {
    const { store } = follow();
    const allow = refuseWrites();
    store.changePolicy({ cap: 15 });
    allow();
    otherWindowWrites(POLICY_KEY, '{"renderer":"canvas","quality":"high"}');
    expect(store.policy()).toEqual({ renderer: "auto", quality: "balanced", cap: 15 });
    expect(store.status()).toBe("session");
  });

  it("does not write while storage is unreadable", () => {
    const { store } = follow();
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => { throw new DOMException("denied", "SecurityError"); });
    const write = vi.spyOn(Storage.prototype, "setItem");
    otherWindowWrites(null, null);
    expect(store.changePolicy({ renderer: "canvas" })).toBe(false);
    expect(write).not.toHaveBeenCalled();
    expect(store.status()).toBe("session");
    expect(store.policy().renderer).toBe("canvas");
  });
});

describe("budget, frame rate and applying a policy", () => {
  it.each([
    [{ quality: "efficient" }, { fps: 24, dpr: 1, pixels: 1_000_000 }],
    [{ quality: "high", resolution: "efficient" }, { fps: 60, dpr: 1, pixels: 1_000_000 }],
    [{ quality: "efficient", resolution: "auto" }, { fps: 24, dpr: 1, pixels: 1_000_000 }],
    [{ resolution: "high" }, { fps: 30, dpr: 2, pixels: 3_000_000 }],
    [{}, { fps: 30, dpr: 1.5, pixels: 2_000_000 }],
  ])("budget(%j)", (p, expected) => expect(budget(p)).toEqual(expected));

  it("answers one shared budget per policy, which no caller can change for the others", () => {
    const b = budget({ quality: "high", resolution: "efficient" });
    expect(budget({ quality: "high", resolution: "efficient" })).toBe(b);
    expect(() => { (b as { fps: number }).fps = 1; }).toThrow();
    expect(budget({ quality: "high", resolution: "efficient" }).fps).toBe(60);
  });

  it.each([
    [60, 0, true, 5], [60, 0, false, 60], [60, 24, false, 24], [24, 60, false, 24], [30, undefined, false, 30],
  ])("frameRate(%d, %s, %s) is %d", (fps, cap, reduced, expected) => expect(frameRate(fps, cap, reduced)).toBe(expected));

  it("applies renderer, cap and quality, and the efficient form for compact players", () => {
    const preset = { style: "neon", quality: "high" as const };
    expect(applyPolicy(preset, { renderer: "canvas", quality: "balanced" })).toEqual({ style: "neon", renderer: "canvas", cap: 0, quality: "balanced" });
    expect(applyPolicy(preset, { renderer: "gpu", quality: "high", cap: 45, resolution: "high" }, true))
      .toEqual({ style: "neon", renderer: "gpu", cap: 45, quality: "efficient", resolution: "efficient" });
  });
});
