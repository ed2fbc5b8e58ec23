import { describe, expect, test } from "vitest";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import { createNoticeBus } from "./notices";
import { createLiveStore, TEXT, type LiveStore } from "./live";
import type { Notice } from "./types";
import { createTrackedWork } from "./work";
import { deferred } from "../testing/deferred";

function snapshot(session: string, revision: number, extra: Record<string, unknown> = {}) {
  return {
    _sessionId: session,
    _revision: revision,
    available: true,
    volume: 40,
    connection: "ready",
    presets: [10, 20, 30, 40],
    cycleLevels: [10, 25, 50, 75],
    hotkeys: ["a", "b", "c", "d"],
    cycleIndex: -1,
    playing: true,
    track: 0,
    artwork: "",
    media: {
      title: "Song", artist: "Band", album: "Disc", positionSeconds: 10, durationSeconds: 200,
      connected: true, mediaAvailable: true, canPlayPause: true, canNext: true, canPrevious: true, canSeek: true,
    },
    ...extra,
  };
}

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

interface Setup {
  bridge: ScriptedBridge;
  store: LiveStore;
  requests: Record<string, unknown>[];
  notices: Notice[];
  clock: { now: number };
}

/** A store whose "state.get" answers come from `answers` in turn (values or deferreds). */
function setup(answers: unknown[] = [snapshot("s1", 1)], search = ""): Setup {
  const bridge = scriptedBridge(new URLSearchParams(search).get("surface") ?? "main");
  const requests: Record<string, unknown>[] = [];
  const queue = [...answers];
  const replies = new Map<string, (args: Record<string, unknown>) => unknown>();
  bridge.handle("controller_request", (args) => {
    requests.push(args);
    const method = args.method as string;
    if (method === "state.get") {
      const next = queue.shift();
      if (next instanceof Error) throw next.message;
      if (next && typeof next === "object" && "promise" in next) return (next as { promise: Promise<unknown> }).promise;
      return next;
    }
    const reply = replies.get(method);
    return reply ? reply(args) : snapshot("s1", 100);
  });
  (bridge as unknown as { reply: typeof replies }).reply = replies;
  const notices: Notice[] = [];
  const bus = createNoticeBus();
  bus.onNotice((n) => notices.push(n));
  const clock = { now: 0 };
  const store = createLiveStore({ bridge, search, now: () => clock.now, work: createTrackedWork(), notices: bus });
  return { bridge, store, requests, notices, clock };
}

function replyTo(s: Setup, method: string, reply: (args: Record<string, unknown>) => unknown) {
  (s.bridge as unknown as { reply: Map<string, unknown> }).reply.set(method, reply);
}

describe("handshake", () => {
  test("a new session's early state is applied right after the handshake when newer", async () => {
    const answer = deferred();
    const s = setup([answer]);
    const ready = s.store.initialize();
    await flush();
    s.bridge.emit("controller-state", { sessionId: "s1", revision: 5, data: snapshot("s1", 5, { volume: 77 }) });
    answer.resolve(snapshot("s1", 3, { volume: 12, artwork: "/artwork/a.svg" }));
    await ready;
    const st = s.store.snapshot();
    expect(st.connection).toBe("ready");
    expect(st.volume).toBe(77);
    expect(st._revision).toBe(5);
    expect(st.artwork).toBe("/artwork/a.svg");
    expect(st.error).toBe("");
  });

  test("an early state older than the handshake's answer is ignored", async () => {
    const answer = deferred();
    const s = setup([answer]);
    const ready = s.store.initialize();
    await flush();
    s.bridge.emit("controller-state", { sessionId: "s1", revision: 2, data: snapshot("s1", 2, { volume: 77 }) });
    answer.resolve(snapshot("s1", 3, { volume: 12 }));
    await ready;
    expect(s.store.snapshot().volume).toBe(12);
  });

  test.each([
    ["no session", { ...snapshot("s1", 1), _sessionId: "" }, TEXT.identityMissing],
    ["bad presets", snapshot("s1", 1, { presets: [1, 2, 3] }), "Invalid backend state"],
    ["service text", new Error("Could not start the backend pipe."), "Could not start the backend pipe."],
  ])("%s disconnects with its text", async (_name, answer, text) => {
    const s = setup([answer]);
    await s.store.initialize();
    expect(s.store.snapshot()).toMatchObject({ connection: "disconnected", error: text, available: false, volume: null });
  });

  test("a timed-out first call is retried once", async () => {
    const s = setup([new Error("Backend command timed out. Check playback."), snapshot("s1", 1)]);
    await s.store.initialize();
    expect(s.requests).toHaveLength(2);
    expect(s.store.snapshot().connection).toBe("ready");
  });

  test("two time-outs wait late, then a state event of a new session starts the late check", async () => {
    const t = new Error("Backend command timed out. Check playback.");
    const s = setup([t, t, snapshot("s2", 4)]);
    await s.store.initialize();
    expect(s.store.snapshot()).toMatchObject({ connection: "disconnected", error: TEXT.slow });
    s.bridge.emit("controller-state", { sessionId: "s2", revision: 3, data: snapshot("s2", 3) });
    await flush();
    expect(s.requests[2]).toMatchObject({ method: "state.get", expectedSession: "s2" });
    expect(s.store.snapshot()).toMatchObject({ connection: "ready", _sessionId: "s2", _revision: 4 });
  });

  test.each([
    ["answers for another session", snapshot("s9", 1), TEXT.changed],
    ["times out", new Error("Backend command timed out. Check playback."), TEXT.noResponse],
    ["fails otherwise", new Error("Plinkard is closing"), "Plinkard is closing"],
  ])("a late check that %s disconnects with its text", async (_name, answer, text) => {
    const t = new Error("Backend command timed out. Check playback.");
    const s = setup([t, t, answer]);
    await s.store.initialize();
    s.bridge.emit("controller-state", { sessionId: "s2", revision: 3, data: snapshot("s2", 3) });
    await flush();
    expect(s.store.snapshot()).toMatchObject({ connection: "disconnected", error: text });
  });

  test("a status event for the session under a late check ends the wait", async () => {
    const t = new Error("Backend command timed out. Check playback.");
    const late = deferred();
    const s = setup([t, t, late]);
    await s.store.initialize();
    s.bridge.emit("controller-state", { sessionId: "s2", revision: 3, data: snapshot("s2", 3) });
    await flush();
    s.bridge.emit("controller-status", { sessionId: "s2", error: "The audio service stopped." });
    late.resolve(snapshot("s2", 4));
    await flush();
    expect(s.store.snapshot()).toMatchObject({ connection: "disconnected", error: "The audio service stopped." });
  });

  test("a session retired by its status is never waited for and fails the handshake", async () => {
    const answer = deferred();
    const s = setup([answer]);
    const ready = s.store.initialize();
    await flush();
    s.bridge.emit("controller-status", { sessionId: "s1", error: "gone" });
    s.bridge.emit("controller-state", { sessionId: "s1", revision: 9, data: snapshot("s1", 9) });
    answer.resolve(snapshot("s1", 1));
    await ready;
    expect(s.store.snapshot()).toMatchObject({ connection: "disconnected", error: TEXT.disconnectedAtStartup });
  });

  test("a fourth waiting session pushes out the oldest", async () => {
    const answer = deferred();
    const s = setup([answer]);
    const ready = s.store.initialize();
    await flush();
    for (const id of ["a", "b", "c", "d"]) {
      s.bridge.emit("controller-state", { sessionId: id, revision: 2, data: snapshot(id, 2, { volume: 90 }) });
    }
    answer.resolve(snapshot("a", 1, { volume: 5 }));
    await ready;
    expect(s.store.snapshot().volume).toBe(5);
  });
});

describe("late answers and events", () => {
  test("revisions: older ignored, equal applied", async () => {
    const s = setup([snapshot("s1", 8)]);
    await s.store.initialize();
    const state = (rev: number, volume: number) =>
      s.bridge.emit("controller-state", { sessionId: "s1", revision: rev, data: snapshot("s1", rev, { volume }) });
    state(7, 1);
    expect(s.store.snapshot().volume).toBe(40);
    state(8, 2);
    expect(s.store.snapshot().volume).toBe(2);
  });

  test("a handshake answer of an older generation is dropped after a restart", async () => {
    const first = deferred();
    const s = setup([first]);
    s.bridge.handle("controller_restart", () => snapshot("s2", 1, { volume: 66 }));
    const ready = s.store.initialize();
    await flush();
    await s.store.restart();
    first.resolve(snapshot("s1", 1, { volume: 11 }));
    await ready;
    expect(s.store.snapshot()).toMatchObject({ _sessionId: "s2", volume: 66, connection: "ready" });
  });

  test("restart shows Reconnecting… until its answer", async () => {
    const s = setup();
    await s.store.initialize();
    const answer = deferred();
    s.bridge.handle("controller_restart", () => answer.promise);
    const running = s.store.restart();
    expect(s.store.restart()).toBe(running);
    expect(s.store.snapshot()).toMatchObject({ connection: "connecting", error: "Reconnecting…" });
    expect(s.store.snapshot().media).toBeUndefined();
    answer.resolve(snapshot("s2", 1));
    await running;
    expect(s.store.snapshot()).toMatchObject({ connection: "ready", _sessionId: "s2" });
    // the old session is retired: its state no longer lands anywhere
    s.bridge.emit("controller-state", { sessionId: "s1", revision: 50, data: snapshot("s1", 50, { volume: 3 }) });
    expect(s.store.snapshot().volume).toBe(40);
  });

  test("an action's answer that arrives after a disconnect is dropped", async () => {
    const s = setup();
    await s.store.initialize();
    const answer = deferred();
    replyTo(s, "media.next", () => answer.promise);
    const done = s.store.dispatch({ type: "next" });
    await flush();
    s.bridge.emit("controller-status", { sessionId: "s1", error: "The pipe closed." });
    answer.resolve(snapshot("s1", 200, { volume: 99 }));
    await done;
    expect(s.store.snapshot()).toMatchObject({ connection: "disconnected", error: "The pipe closed.", volume: null });
  });

  test("controller-restarted of a new session reconnects a disconnected store", async () => {
    const s = setup();
    await s.store.initialize();
    s.bridge.emit("controller-status", { sessionId: "s1", error: "down" });
    s.bridge.emit("controller-restarted", snapshot("s3", 1, { volume: 31 }));
    expect(s.store.snapshot()).toMatchObject({ connection: "ready", _sessionId: "s3", volume: 31 });
  });

  test("an invalid state event of the current session disconnects", async () => {
    const s = setup();
    await s.store.initialize();
    s.bridge.emit("controller-state", { sessionId: "s1", revision: 2, data: { ...snapshot("s1", 2), hotkeys: "x" } });
    expect(s.store.snapshot()).toMatchObject({ connection: "disconnected", error: "Invalid backend state" });
  });

  test("state events are normalised before anyone renders them", async () => {
    const s = setup();
    await s.store.initialize();
    s.bridge.emit("controller-state", {
      sessionId: "s1",
      revision: 2,
      data: snapshot("s1", 2, {
        volume: 250,
        artwork: "javascript:alert(1)",
        media: { title: 7, positionSeconds: Infinity, durationSeconds: NaN, canSeek: "yes" },
        __proto__x: 1,
      }),
    });
    const st = s.store.snapshot();
    expect(st.volume).toBe(100);
    expect(st.artwork).toBe("");
    expect(st.media).toMatchObject({ title: "", positionSeconds: 0, durationSeconds: 0, canSeek: false });
  });

  test("a notification of the current session is published after its check", async () => {
    const s = setup();
    await s.store.initialize();
    const notice = { id: "n", key: "k", title: "Hi", detail: "", category: "media", kind: "info" };
    s.bridge.emit("controller-notification", { sessionId: "s1", notice });
    s.bridge.emit("controller-notification", { sessionId: "old", notice });
    s.bridge.emit("controller-notification", { sessionId: "s1", notice: { ...notice, category: "other" } });
    expect(s.notices).toEqual([notice]);
  });
});

describe("frames", () => {
  const frame = (extra: Record<string, unknown> = {}) => ({
    source: "spotify", timestamp: 1, bands: [1.5, -0.2, 0.5, NaN], waveform: [2, -3, Infinity], ...extra,
  });

  test("accepted frames are clamped and go stale after a second", async () => {
    const s = setup();
    await s.store.initialize();
    s.clock.now = 5000;
    const sent = frame();
    s.bridge.emit("controller-frame", { sessionId: "s1", frame: sent });
    expect(s.store.frame(5500)).toMatchObject({ bands: [1, 0, 0.5, 0], waveform: [1, -1, 0] });
    // The message's own lists are clamped where they lie: nothing is copied 30 times a second.
    expect(s.store.frame(5500).bands).toBe(sent.bands);
    expect(s.store.frame(6000).bands).toHaveLength(4);
    expect(s.store.frame(6001).bands).toEqual(new Array(36).fill(0));
  });

  test.each([
    ["1025 bands", frame({ bands: new Array(1025).fill(0) })],
    ["4097 waveform", frame({ waveform: new Array(4097).fill(0) })],
    ["other source", frame({ source: "simulation" })],
    ["non-finite time", frame({ timestamp: NaN })],
  ])("a frame with %s is ignored", async (_name, f) => {
    const s = setup();
    await s.store.initialize();
    s.bridge.emit("controller-frame", { sessionId: "s1", frame: f });
    expect(s.store.frame(0).bands).toHaveLength(36);
  });

  test("page messages carry frames too, for this window's kind only", async () => {
    const s = setup([snapshot("s1", 1)], "?surface=mini");
    await s.store.initialize();
    s.bridge.postMessage({ plinkard: "controller-frame", payload: { sessionId: "s1", frame: frame() } });
    expect(s.store.frame(0).bands).toHaveLength(36);
    s.bridge.postMessage({ plinkard: "controller-frame-mini", payload: { sessionId: "s1", frame: frame() } });
    expect(s.store.frame(0).bands).toHaveLength(4);
  });

  test("a frame the shell kept is read when a painter reads, aged from when the shell had it", async () => {
    const s = setup();
    await s.store.initialize();
    // The page says it reads them before anything paints: until then the shell sends every frame.
    expect(s.bridge.pulls()).toBe(1);
    s.clock.now = 5000;
    s.bridge.keepNewest({ plinkard: "controller-frame", payload: { sessionId: "s1", frame: frame() } }, 400);
    expect(s.store.frame(5000).bands).toHaveLength(4);
    // Painters reading in the same instant share one pull; a later read pulls again.
    expect(s.store.frame(5000).bands).toHaveLength(4);
    expect(s.bridge.pulls()).toBe(2);
    s.clock.now = 5601;
    expect(s.store.frame(5601).bands).toHaveLength(36); // 1001 ms since the shell had it
    expect(s.bridge.pulls()).toBe(3);
    // One kept long before it was read is silent at once; the tray pulls nothing at all.
    s.bridge.keepNewest({ plinkard: "controller-frame", payload: { sessionId: "s1", frame: frame() } }, 1500);
    s.clock.now = 5700;
    expect(s.store.frame(5700).bands).toHaveLength(36);
    const tray = setup([snapshot("s1", 1)], "?surface=tray");
    await tray.store.initialize();
    tray.store.frame(0);
    expect(tray.bridge.pulls()).toBe(0);
  });

  test("the tray does not listen to frames", async () => {
    const s = setup([snapshot("s1", 1)], "?surface=tray");
    await s.store.initialize();
    expect(s.bridge.listenerCount("controller-state-tray")).toBe(1);
    expect(s.bridge.listenerCount("controller-frame-tray")).toBe(0);
  });
});

describe("actions", () => {
  test("the action table", async () => {
    const s = setup();
    await s.store.initialize();
    const cases: [Parameters<LiveStore["dispatch"]>[0], string, Record<string, unknown>][] = [
      [{ type: "volume", value: 40.4, notify: true }, "volume.set", { percent: 40, notify: true }],
      [{ type: "preset", index: 2 }, "volume.preset", { index: 2 }],
      [{ type: "cycle" }, "volume.cycle", {}],
      [{ type: "playPause" }, "media.toggle", {}],
      [{ type: "action", action: "mute" }, "volume.action", { action: "mute" }],
      [{ type: "extraParameters", patch: { step: 3 } }, "extras.patch", { patch: { step: 3 } }],
      [{ type: "device", action: "select", index: 1 }, "device.select", { index: 1 }],
      [{ type: "device", action: "refresh" }, "device.refresh", {}],
    ];
    for (const [action, method, params] of cases) {
      await s.store.dispatch(action);
      expect(s.requests.at(-1)).toEqual({ method, params });
    }
    await s.store.dispatch({ type: "seek", seconds: 30 });
    expect(s.requests.at(-1)).toEqual({
      method: "media.seek",
      params: { seconds: 30, track: ["Song", "Band", "Disc", 200] },
      expectedSession: "s1",
    });
  });

  test("queued volume acknowledgements", async () => {
    const s = setup();
    await s.store.initialize();
    replyTo(s, "volume.set", (args) => ({ queuedVolume: (args.params as { percent: number }).percent, _sessionId: "s1" }));
    await s.store.dispatch({ type: "volume", value: 40, notify: false });
    expect(s.requests.at(-1)).toEqual({ method: "volume.set", params: { percent: 40, notify: false, queuedAck: true } });
    const bad: [string, unknown][] = [
      ["third member", { queuedVolume: 40, _sessionId: "s1", extra: 1 }],
      ["other percent", { queuedVolume: 41, _sessionId: "s1" }],
      ["other session", { queuedVolume: 40, _sessionId: "s0" }],
    ];
    for (const [, reply] of bad) {
      replyTo(s, "volume.set", () => reply);
      await expect(s.store.dispatch({ type: "volume", value: 40, notify: false })).rejects.toThrow(TEXT.badAck);
    }
    // an acknowledgement for a request that did not ask for one
    replyTo(s, "volume.set", () => ({ queuedVolume: 40, _sessionId: "s1" }));
    await expect(s.store.dispatch({ type: "volume", value: 40, notify: true })).rejects.toThrow(TEXT.badAck);
    expect(s.notices.at(-1)).toMatchObject({ key: "error", title: "Action could not complete", detail: TEXT.badAck });
  });

  test("an answer that is not a snapshot of a session fails as an invalid state", async () => {
    const s = setup();
    await s.store.initialize();
    const { _sessionId: _s, ...sessionless } = snapshot("s1", 101);
    const answers: [string, unknown][] = [
      ["a number", 42],
      ["null", null],
      ["a list", [snapshot("s1", 101)]],
      ["a text", "ok"],
      ["no session", sessionless],
      ["an empty session", { ...sessionless, _sessionId: "" }],
    ];
    for (const [name, answer] of answers) {
      replyTo(s, "media.next", () => answer);
      await expect(s.store.dispatch({ type: "next" }), name).rejects.toThrow("Invalid backend state");
      expect(s.store.snapshot().error, name).toBe("Invalid backend state");
    }
    // A snapshot of the current session still applies.
    replyTo(s, "media.next", () => snapshot("s1", 102, { volume: 12, error: "" }));
    await s.store.dispatch({ type: "next" });
    expect(s.store.snapshot()).toMatchObject({ volume: 12, error: "" });
  });

  test("failures are stored, published with a cut detail, and passed on", async () => {
    const s = setup();
    await s.store.initialize();
    const long = "x".repeat(239) + "😀";
    replyTo(s, "media.next", () => {
      throw long;
    });
    await expect(s.store.dispatch({ type: "next" })).rejects.toThrow(long);
    expect(s.store.snapshot().error).toBe(long);
    expect(s.notices.at(-1)!.detail).toBe("x".repeat(239));
  });

  test("actions fail while not ready, and hotkeys are the service's", async () => {
    const s = setup([new Error("Spotify playback is unavailable")]);
    await s.store.initialize();
    await expect(s.store.dispatch({ type: "next" })).rejects.toThrow("Spotify playback is unavailable");
    const t = setup();
    await t.store.initialize();
    await expect(t.store.dispatch({ type: "hotkey", chord: "ctrl+a" })).rejects.toThrow(TEXT.hotkeys);
  });

  test.each([
    ["?surface=mini&miniGeneration=123", "123"],
    ["?surface=mini&miniGeneration=0123", undefined],
    ["?miniGeneration=123", undefined],
  ])("%s sends generation %s with every request", async (search, generation) => {
    const s = setup([snapshot("s1", 1)], search);
    await s.store.initialize();
    await s.store.dispatch({ type: "cycle" });
    for (const r of s.requests) expect(r.miniGeneration).toBe(generation);
  });
});

describe("checkpoint readiness", () => {
  test("ready only when idle, without error, capture, duck or fade", async () => {
    const s = setup();
    expect(s.store.checkpointReady()).toBe(false);
    await s.store.initialize();
    expect(s.store.checkpointReady()).toBe(true);
    const state = (extra: Record<string, unknown>) =>
      s.bridge.emit("controller-state", { sessionId: "s1", revision: 9, data: snapshot("s1", 9, extra) });
    state({ duckRemaining: 3 });
    expect(s.store.checkpointReady()).toBe(false);
    state({ hotkeyStatus: { capturingIndex: 1 } });
    expect(s.store.checkpointReady()).toBe(false);
    state({ hotkeyStatus: { capturingIndex: -1 } });
    expect(s.store.checkpointReady()).toBe(true);
    const answer = deferred();
    replyTo(s, "media.next", () => answer.promise);
    const done = s.store.dispatch({ type: "next" });
    await flush();
    expect(s.store.checkpointReady()).toBe(false);
    answer.resolve(snapshot("s1", 10));
    await done;
    expect(s.store.checkpointReady()).toBe(true);
  });
});
