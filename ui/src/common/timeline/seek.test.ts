import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createTrackedWork } from "../controller/work";
import { confirmedSeek, displayPosition, SEEK_TEXT } from "./seek";
import { channelHub, fakeStore, media, type FakeStore } from "./testing";
import { SeekTracker } from "./tracker";
import { formatTime, seekable, trackKey } from "./trackKey";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
});
afterEach(() => void vi.useRealTimers());

function window_(hub = channelHub(), store: FakeStore = fakeStore()) {
  const tracker = new SeekTracker(store, { channel: hub.factory });
  const work = createTrackedWork();
  const seek = (seconds: number, signal?: AbortSignal, requirePaused = false) =>
    confirmedSeek(store, trackKey(store.state), signal, seconds, requirePaused, { tracker, work });
  return { store, tracker, work, seek, hub };
}

/** The service applies every seek right away. */
function obedient(w: ReturnType<typeof window_>) {
  w.store.onDispatch = (a) => {
    if (a.type === "seek") setTimeout(() => w.store.setPosition(a.seconds), 100);
  };
}

describe("track key and format", () => {
  test("the key names session, index and track", () => {
    const store = fakeStore();
    expect(trackKey(store.state)).toBe('s1:[0,"Song","Band","Disc",200]');
    expect(trackKey({ ...store.state, media: undefined, _sessionId: undefined })).toBe("[0,null,null,null,null]");
  });

  test.each([
    [0, "0:00"], [59.9, "0:59"], [61, "1:01"], [-5, "0:00"], [NaN, "0:00"], [Infinity, "0:00"], [3725, "62:05"],
  ])("formatTime(%s) is %s", (t, text) => {
    expect(formatTime(t)).toBe(text);
  });

  test("seekability", () => {
    const s = fakeStore().state;
    expect(seekable(s)).toBe(true);
    expect(seekable({ ...s, connection: undefined })).toBe(true);
    expect(seekable({ ...s, connection: "connecting" })).toBe(false);
    expect(seekable({ ...s, media: media({ durationSeconds: 0 }) })).toBe(false);
    expect(seekable({ ...s, media: media({ canSeek: false }) })).toBe(false);
  });
});

describe("confirmed seek", () => {
  test("a seek within half a second of the position sends nothing", async () => {
    const w = window_();
    await w.seek(10.5);
    expect(w.store.actions).toEqual([]);
  });

  test.each([
    ["beyond the end", 200, 500, 199],
    ["before the start", 200, -3, 0],
    ["a track under a second", 0.6, 0.5, 0],
  ])("a target %s is clamped", async (_name, duration, seconds, target) => {
    const w = window_();
    w.store.set({ media: media({ durationSeconds: duration, positionSeconds: duration > 100 ? 100 : 0.6 }) });
    obedient(w);
    const done = w.seek(seconds);
    await vi.advanceTimersByTimeAsync(1000);
    await done.catch(() => undefined);
    expect(w.store.actions[0]).toEqual({ type: "seek", seconds: target });
  });

  test("confirmed when the position arrives; every window sees pending, then nothing", async () => {
    const hub = channelHub();
    const a = window_(hub);
    const b = window_(hub, fakeStore());
    const stopB = b.tracker.subscribe(() => undefined);
    obedient(a);
    const done = a.seek(120);
    await vi.advanceTimersByTimeAsync(0);
    expect(displayPosition(a.store.state, a.tracker)).toEqual({ position: 120, pending: true });
    expect(displayPosition(b.store.state, b.tracker)).toEqual({ position: 120, pending: true });
    expect(a.work.busy()).toBe(true);
    await vi.advanceTimersByTimeAsync(200);
    await done;
    expect(hub.sent.map((m) => (m as { event: string }).event)).toEqual(["pending", "confirmed"]);
    expect(a.tracker.current()).toBeNull();
    // B has not had the new position reported yet: it keeps showing the target a little longer
    expect(b.tracker.current()).not.toBeNull();
    await vi.advanceTimersByTimeAsync(650);
    expect(b.tracker.current()).toBeNull();
    expect(a.work.busy()).toBe(false);
    stopB();
    expect(hub.openCount()).toBe(0);
  });

  test("a track change during the confirmation cancels it everywhere", async () => {
    const hub = channelHub();
    const a = window_(hub);
    const b = window_(hub, fakeStore());
    b.tracker.subscribe(() => undefined);
    const done = a.seek(120);
    const failed = expect(done).rejects.toThrow(SEEK_TEXT.cancelled);
    await vi.advanceTimersByTimeAsync(60);
    a.store.set({ track: 1, media: media({ title: "Other" }) });
    await vi.advanceTimersByTimeAsync(60);
    await failed;
    expect(b.tracker.current()).toBeNull();
    expect(hub.sent.at(-1)).toMatchObject({ event: "cancelled" });
  });

  test("aborting cancels at once", async () => {
    const w = window_();
    const abort = new AbortController();
    const done = expect(w.seek(120, abort.signal)).rejects.toThrow(SEEK_TEXT.cancelled);
    await vi.advanceTimersByTimeAsync(10);
    abort.abort();
    await done;
    expect(w.tracker.current()).toBeNull();
    expect(w.work.busy()).toBe(false);
  });

  test("two quick seeks to the same second: the second is superseded", async () => {
    const w = window_();
    obedient(w);
    const first = w.seek(90);
    await expect(w.seek(90.004)).rejects.toThrow(SEEK_TEXT.superseded);
    await vi.advanceTimersByTimeAsync(500);
    await first;
    expect(w.store.actions).toHaveLength(1);
  });

  test("a newer seek supersedes the running one", async () => {
    const w = window_();
    const first = expect(w.seek(90)).rejects.toThrow(SEEK_TEXT.superseded);
    await vi.advanceTimersByTimeAsync(10);
    obedient(w);
    const second = w.seek(150);
    await vi.advanceTimersByTimeAsync(500);
    await first;
    await second;
    expect(w.store.state.media!.positionSeconds).toBe(150);
  });

  test("no confirmation within the checks: Seek unavailable", async () => {
    const w = window_();
    const done = expect(w.seek(120)).rejects.toThrow(SEEK_TEXT.unavailable);
    await vi.advanceTimersByTimeAsync(81 * 60 + 10);
    await done;
    expect(w.work.busy()).toBe(false);
    expect(w.tracker.current()).toBeNull();
  });

  test("a jump somewhere else: Position changed", async () => {
    const w = window_();
    const done = expect(w.seek(120)).rejects.toThrow(SEEK_TEXT.positionChanged);
    await vi.advanceTimersByTimeAsync(100);
    w.store.setPosition(40);
    await vi.advanceTimersByTimeAsync(100);
    await done;
  });

  test("natural playback does not count as the seek's movement", async () => {
    const w = window_();
    w.store.set({ playing: true });
    w.store.setPosition(100);
    // a seek to 100.8 while playing: position creeping forward with the clock is not proof
    const done = expect(w.seek(101.5)).rejects.toThrow(SEEK_TEXT.unavailable);
    for (let i = 0; i < 85; i++) {
      await vi.advanceTimersByTimeAsync(60);
      w.store.setPosition(100 + (Date.now() - 1_000_000) / 1000);
      if (w.store.state.media!.positionSeconds > 101.4) break;
    }
    await vi.advanceTimersByTimeAsync(6000);
    await done;
  });

  test.each([
    ["paused is required", { playing: true }, 120, true, SEEK_TEXT.playbackChanged],
    ["seconds are NaN", {}, NaN, false, SEEK_TEXT.unavailable],
    ["not seekable", { media: media({ canSeek: false }) }, 120, false, SEEK_TEXT.unavailable],
  ])("fails before sending when %s", async (_name, patch, seconds, paused, text) => {
    const w = window_();
    w.store.set(patch);
    await expect(w.seek(seconds, undefined, paused)).rejects.toThrow(text);
    expect(w.store.actions).toEqual([]);
  });
});

describe("pending messages from other windows", () => {
  const post = (hub: ReturnType<typeof channelHub>, event: string, target: Record<string, unknown>) => {
    const sender = hub.factory("qrv2.pending-seek");
    sender.postMessage({ event, target });
    sender.close();
  };

  function listener() {
    const hub = channelHub();
    const w = window_(hub);
    w.tracker.subscribe(() => undefined);
    const track = trackKey(w.store.state);
    return { hub, w, track };
  }

  test("a pending message 13 s old is ignored; a younger one lasts for the rest of 13 s", async () => {
    const { hub, w, track } = listener();
    post(hub, "pending", { id: "x-1", track, seconds: 50, started: Date.now() - 13_000 });
    expect(w.tracker.current()).toBeNull();
    post(hub, "pending", { id: "x-2", track, seconds: 50, started: Date.now() - 12_000 });
    expect(w.tracker.current()?.id).toBe("x-2");
    await vi.advanceTimersByTimeAsync(999);
    expect(w.tracker.current()?.id).toBe("x-2");
    await vi.advanceTimersByTimeAsync(1);
    expect(w.tracker.current()).toBeNull();
  });

  test.each([
    ["another track", { track: "s1:[1]" }],
    ["beyond the duration", { seconds: 201 }],
    ["a started time in the future", { started: 1_000_001 }],
    ["a non-text id", { id: 5 }],
  ])("a message for %s is ignored", (_name, patch) => {
    const { hub, w, track } = listener();
    post(hub, "pending", { id: "x-1", track, seconds: 50, started: Date.now(), ...patch });
    expect(w.tracker.current()).toBeNull();
  });

  test("a later start from another window replaces the local target; an earlier one does not", async () => {
    const { hub, w, track } = listener();
    const local = expect(w.seek(120)).rejects.toThrow(SEEK_TEXT.superseded);
    post(hub, "pending", { id: "x-1", track, seconds: 60, started: Date.now() - 1 });
    expect(w.tracker.current()?.seconds).toBe(120);
    await vi.advanceTimersByTimeAsync(5);
    post(hub, "pending", { id: "x-2", track, seconds: 60, started: Date.now() });
    expect(w.tracker.current()?.id).toBe("x-2");
    await vi.advanceTimersByTimeAsync(60);
    await local;
  });

  test("confirmed clears at once near the position, else 650 ms later", async () => {
    const { hub, w, track } = listener();
    const target = { id: "x-1", track, seconds: 10.5, started: Date.now() };
    post(hub, "pending", target);
    post(hub, "confirmed", target);
    expect(w.tracker.current()).toBeNull();
    const far = { ...target, id: "x-2", seconds: 80 };
    post(hub, "pending", far);
    post(hub, "confirmed", far);
    expect(w.tracker.current()?.id).toBe("x-2");
    await vi.advanceTimersByTimeAsync(650);
    expect(w.tracker.current()).toBeNull();
  });
});
