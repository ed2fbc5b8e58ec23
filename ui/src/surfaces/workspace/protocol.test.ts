import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { scriptedBridge } from "../../shell/scripted";
import { createTrackedWork } from "../../common/controller/work";
import { memoryBackedLayer } from "../../common/storage/layer";
import { DEFAULT_EXPERIENCE, type ExperienceSettings } from "../../common/storage/experience";
import { fullscreenSerializer } from "./fullscreen";
import { BUILT_IN_PRESETS } from "../../common/presets";
import { MINI_POLICY_MISMATCH, miniPolicy, storedPinned, type MiniPolicyState } from "./miniPolicy";
import { notificationPush, shellPreferences } from "./notificationPush";
import { followVisibility, RESTORED_EVENT } from "./visibility";

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
});

describe("mini player policy", () => {
  function setup(answer: (args: Record<string, unknown>) => unknown) {
    const bridge = scriptedBridge("main");
    bridge.handle("mini_policy", answer);
    const states: MiniPolicyState[] = [];
    let desired: boolean | "unknown" = true;
    const work = createTrackedWork();
    const policy = miniPolicy({ bridge, work, desired: () => desired, pinned: () => false, onState: (s) => void states.push(s) });
    return { bridge, states, policy, work, want: (v: boolean | "unknown") => { desired = v; } };
  }

  test("sends pinned only with the first enabling call and confirms an echoing answer", async () => {
    const s = setup((a) => ({ enabled: a.enabled, revision: 1 }));
    s.policy.refresh();
    expect(s.work.busy()).toBe(true);
    await flush();
    s.want(false);
    s.policy.refresh();
    await flush();
    s.want(true);
    s.policy.refresh();
    await flush();
    expect(s.bridge.calls.map((c) => c.args)).toEqual([{ enabled: true, pinned: false }, { enabled: false }, { enabled: true }]);
    expect(s.states).toEqual(["pending", "ready", "pending", "ready", "pending", "ready"]);
    expect(s.policy.confirmed()).toBe(true);
  });

  test("an answer with another value fails until a refocus retries", async () => {
    let echo = false;
    const s = setup((a) => ({ enabled: echo ? a.enabled : !a.enabled, revision: 0 }));
    s.policy.refresh();
    await flush();
    expect(s.states).toEqual(["pending", "failed"]);
    s.policy.refresh();
    await flush();
    expect(s.bridge.calls).toHaveLength(1);
    echo = true;
    s.policy.refresh(true);
    await flush();
    expect(s.states.at(-1)).toBe("ready");
    expect(MINI_POLICY_MISMATCH).toBe("Mini player confirmation mismatch");
  });

  test("one call at a time; a change during the call is sent next", async () => {
    let release!: () => void;
    const s = setup((a) => new Promise((res) => { release = () => res({ enabled: a.enabled, revision: 2 }); }));
    s.policy.refresh();
    s.want(false);
    s.policy.refresh();
    expect(s.bridge.calls).toHaveLength(1);
    release();
    await flush();
    expect(s.bridge.calls.map((c) => c.args.enabled)).toEqual([true, false]);
    expect(s.policy.confirmed()).toBe(false);
    release();
    await flush();
    expect(s.policy.confirmed()).toBe(true);
  });

  test("unreadable choices send nothing", async () => {
    const s = setup(() => ({ enabled: true, revision: 0 }));
    s.want("unknown");
    s.policy.refresh();
    await flush();
    expect(s.bridge.calls).toEqual([]);
    expect(s.states).toEqual(["unreadable"]);
  });

  const prefs = (pinned: unknown, over: object = {}) => JSON.stringify({ visualizer: true, pinned, preset: BUILT_IN_PRESETS[0], ...over });
  test.each([
    [{}, true],
    [{ "qrv2.mini.v2": prefs(false) }, false],
    [{ "qrv2.mini.v1": prefs(false) }, false],
    [{ "qrv2.mini.v2": "{}", "qrv2.mini.v1": prefs(false) }, false],
    // A record that only carries a pin, or fails the full check elsewhere, does not count.
    [{ "qrv2.mini.v2": JSON.stringify({ pinned: false }), "qrv2.mini.v1": prefs(true) }, true],
    [{ "qrv2.mini.v2": prefs(false, { meter: 7 }) }, undefined],
    [{ "qrv2.mini.v2": "not json" }, undefined],
    [{ "qrv2.mini.v2": prefs("yes"), "qrv2.mini.v1": "[]" }, undefined],
  ])("stored pin %j reads %s", (stored, expected) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    expect(storedPinned(memoryBackedLayer())).toBe(expected);
  });
});

describe("notification preferences push", () => {
  test("two changes within 150 ms send once, then confirm", async () => {
    const bridge = scriptedBridge("main");
    bridge.handle("notification_preferences", () => null);
    const work = createTrackedWork();
    let settings: ExperienceSettings = DEFAULT_EXPERIENCE;
    const push = notificationPush({ bridge, work, current: () => shellPreferences(settings, true), report: () => undefined });
    push.changed();
    await vi.advanceTimersByTimeAsync(100);
    settings = { ...settings, notifications: { ...settings.notifications, duration: 3.25, categories: { volume: false, actions: true, media: true, system: false } } };
    push.changed();
    await vi.advanceTimersByTimeAsync(149);
    expect(bridge.calls).toEqual([]);
    expect(work.busy()).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(bridge.calls).toEqual([{ command: "notification_preferences", args: { settings: {
      enabled: true, desktop: false, durationMs: 3250, position: "bottom-right", categories: ["actions", "media"],
      motion: true, motionMs: 240, distance: 6 } } }]);
    expect(work.busy()).toBe(false);
    expect(push.confirmed()).toBe(true);
    settings = { ...settings, notifications: { ...settings.notifications, desktop: true } };
    expect(push.confirmed()).toBe(false);
  });

  test("a failure goes to the notice line and ends the work", async () => {
    const bridge = scriptedBridge("main");
    bridge.handle("notification_preferences", () => { throw "Invalid notification preferences"; });
    const work = createTrackedWork();
    const reports: string[] = [];
    const push = notificationPush({ bridge, work, current: () => shellPreferences(DEFAULT_EXPERIENCE, false), report: (t) => void reports.push(t) });
    push.changed();
    await vi.advanceTimersByTimeAsync(150);
    expect(reports).toEqual(["Invalid notification preferences"]);
    expect(work.busy()).toBe(false);
    expect(push.confirmed()).toBe(false);
  });

  test("disposing before the timer ends the work and sends nothing", async () => {
    const bridge = scriptedBridge("main");
    const work = createTrackedWork();
    const push = notificationPush({ bridge, work, current: () => shellPreferences(DEFAULT_EXPERIENCE, true), report: () => undefined });
    push.changed();
    push.dispose();
    await vi.advanceTimersByTimeAsync(500);
    expect(work.busy()).toBe(false);
    expect(bridge.calls).toEqual([]);
  });
});

describe("window visibility", () => {
  test("events win over an older status answer; becoming visible again announces the restore", async () => {
    const bridge = scriptedBridge("main");
    let answer!: (v: unknown) => void;
    bridge.handle("surface_window", () => new Promise((res) => { answer = res; }));
    const seen: boolean[] = [];
    const restored = vi.fn();
    document.addEventListener(RESTORED_EVENT, restored);
    const v = followVisibility(bridge, (x) => void seen.push(x));
    await flush();
    expect(bridge.calls).toEqual([{ command: "surface_window", args: { action: "status" } }]);
    bridge.emit("main-visibility", false);
    expect(document.documentElement.hasAttribute("data-window-hidden")).toBe(true);
    answer({ visible: true });
    await flush();
    expect(seen).toEqual([false]);
    bridge.emit("main-visibility", "yes");
    bridge.emit("main-visibility", true);
    expect(seen).toEqual([false, true]);
    expect(restored).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event("focus"));
    answer({ visible: "maybe" });
    await flush();
    expect(seen).toEqual([false, true, true]);
    v.dispose();
    document.removeEventListener(RESTORED_EVENT, restored);
    expect(document.documentElement.hasAttribute("data-window-hidden")).toBe(false);
  });
});

describe("full-screen serializer", () => {
  function setup() {
    const bridge = scriptedBridge("main");
    const sent: boolean[] = [];
    bridge.handle("player_fullscreen", (a) => void sent.push(a.enabled as boolean));
    return { bridge, sent, fs: fullscreenSerializer(bridge, () => true) };
  }

  test("leaving for a current request drops the intent; a stale one resumes full screen", async () => {
    const a = setup();
    await a.fs.set(true);
    await a.fs.restoreWorkspace(() => undefined, () => true, () => false);
    await a.fs.resume();
    expect(a.sent).toEqual([true, false]);

    const b = setup();
    await b.fs.set(true);
    await b.fs.restoreWorkspace(() => undefined, () => false, () => false);
    expect(b.sent).toEqual([true, false, true]);
  });

  test("the player entering during a restoration waits and only records the wish while parked", async () => {
    const s = setup();
    await s.fs.set(true);
    let leave!: () => void;
    const restoring = s.fs.restoreWorkspace(() => new Promise<void>((res) => { leave = res; }), () => false, () => true);
    const entry = s.fs.playerEntry();
    await flush();
    expect(s.sent).toEqual([true, false]);
    leave();
    await restoring;
    await entry;
    expect(s.sent).toEqual([true, false]);
    await s.fs.resume();
    expect(s.sent).toEqual([true, false, true]);
  });

  test("requests run strictly in order and each answers for itself", async () => {
    const bridge = scriptedBridge("main");
    const order: string[] = [];
    bridge.handle("player_fullscreen", async (a) => {
      order.push(`start ${a.enabled}`);
      await Promise.resolve();
      order.push(`end ${a.enabled}`);
      if (a.enabled) throw "Full screen unavailable";
    });
    const fs = fullscreenSerializer(bridge, () => true);
    const on = fs.set(true);
    const off = fs.set(false);
    await expect(on).rejects.toBe("Full screen unavailable");
    await expect(off).resolves.toBeUndefined();
    expect(order).toEqual(["start true", "end true", "start false", "end false"]);
  });

  test("nothing is sent in preview", async () => {
    const bridge = scriptedBridge(null);
    const fs = fullscreenSerializer(bridge, () => false);
    await fs.set(true);
    expect(bridge.calls).toEqual([]);
  });
});
