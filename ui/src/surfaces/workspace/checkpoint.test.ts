import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import {
  checkpointClient, CONNECT_FAILED, RESTORE_FAILED, WITHDRAW_FAILED, type CheckpointClient, type CheckpointDeps,
  type OpenRequest, type SavedWorkspace, type StillCurrent,
} from "./checkpoint";

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

interface Fixture {
  bridge: ScriptedBridge;
  client: CheckpointClient;
  opened: OpenRequest[];
  reports: string[];
  fire: () => void;
  sent: (command: string) => Record<string, unknown>[];
  setSave: (value: SavedWorkspace | null) => void;
  setOpen: (fn: (r: OpenRequest, c: StillCurrent) => Promise<void>) => void;
}

function fixture(ready: unknown = null, overrides: Partial<CheckpointDeps> = {}): Fixture {
  const bridge = scriptedBridge("main");
  bridge.handle("main_ready", () => ready);
  bridge.handle("main_opened", () => null);
  bridge.handle("main_checkpoint", () => null);
  const opened: OpenRequest[] = [];
  const reports: string[] = [];
  let fired: (() => void) | null = null;
  let saveValue: SavedWorkspace | null = { page: "home", scrollTop: 40 };
  let open = async (r: OpenRequest, _c: StillCurrent): Promise<void> => void opened.push(r);
  const client = checkpointClient({
    bridge,
    open: (r, c) => open(r, c),
    save: () => saveValue,
    watch: (f) => {
      fired = f;
      return () => { if (fired === f) fired = null; };
    },
    report: (t) => void reports.push(t),
    ...overrides,
  });
  return {
    bridge, client, opened, reports,
    fire: () => fired?.(),
    sent: (command) => bridge.calls.filter((c) => c.command === command).map((c) => c.args),
    setSave: (v) => { saveValue = v; },
    setOpen: (fn) => { open = async (r: OpenRequest, c: StillCurrent) => { opened.push(r); await fn(r, c); }; },
  };
}

async function started(f: Fixture) {
  f.client.start();
  await flush();
  return f;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("connecting", () => {
  test("subscribes to open, then checkpoint, then asks main_ready and carries out its answer", async () => {
    const f = await started(fixture({ id: 3, destination: "settings", workspace: null }));
    expect(f.bridge.listenerCount("main-open")).toBe(1);
    expect(f.bridge.listenerCount("main-checkpoint")).toBe(1);
    expect(f.opened.map((r) => r.id)).toEqual([3]);
    expect(f.sent("main_opened")).toEqual([{ id: 3 }]);
  });

  test("three failures say so; a focus connects again", async () => {
    const f = fixture();
    let fail = true;
    f.bridge.handle("main_ready", () => { if (fail) throw "nope"; return null; });
    await started(f);
    expect(f.bridge.listenerCount("main-open")).toBe(0);
    await vi.advanceTimersByTimeAsync(250);
    expect(f.reports).toEqual([]);
    await vi.advanceTimersByTimeAsync(500);
    expect(f.sent("main_ready")).toHaveLength(3);
    expect(f.reports).toEqual([CONNECT_FAILED]);
    fail = false;
    f.client.focus();
    await flush();
    expect(f.bridge.listenerCount("main-open")).toBe(1);
    expect(f.sent("main_ready")).toHaveLength(4);
  });

  test("nothing acts after dispose", async () => {
    const f = await started(fixture());
    f.client.dispose();
    expect(f.bridge.listenerCount("main-open")).toBe(0);
    f.bridge.emit("main-open", { id: 1, destination: "home", workspace: null });
    await flush();
    expect(f.opened).toEqual([]);
  });
});

describe("open requests", () => {
  test("lower ids are ignored; the same id is confirmed again only when never confirmed", async () => {
    const f = await started(fixture());
    let failAck = true;
    f.bridge.handle("main_opened", () => { if (failAck) throw "busy"; return null; });
    f.bridge.emit("main-open", { id: 5, destination: "home", workspace: null });
    await flush();
    expect(f.reports).toEqual([RESTORE_FAILED]);
    f.bridge.emit("main-open", { id: 4, destination: "settings", workspace: null });
    await flush();
    expect(f.opened.map((r) => r.id)).toEqual([5]);
    failAck = false;
    f.bridge.emit("main-open", { id: 5, destination: "home", workspace: null });
    await flush();
    expect(f.sent("main_opened")).toEqual([{ id: 5 }, { id: 5 }]);
    f.bridge.emit("main-open", { id: 5, destination: "home", workspace: null });
    f.client.focus();
    await flush();
    expect(f.sent("main_opened")).toHaveLength(2);
    expect(f.opened).toHaveLength(1);
  });

  test("a window focus confirms again a request whose confirmation failed", async () => {
    const f = await started(fixture());
    let failAck = true;
    f.bridge.handle("main_opened", () => { if (failAck) throw "busy"; return null; });
    f.bridge.emit("main-open", { id: 7, destination: "restore", workspace: null });
    await flush();
    failAck = false;
    f.client.focus();
    await flush();
    f.client.focus();
    await flush();
    expect(f.sent("main_opened")).toEqual([{ id: 7 }, { id: 7 }]);
    expect(f.opened).toHaveLength(1);
  });

  test("invalid payloads are ignored", async () => {
    const f = await started(fixture());
    for (const payload of [null, { id: 0, destination: "home" }, { id: 1.5, destination: "home" }, { id: 2, destination: "away" },
      { id: "3", destination: "home" }, { id: 2 ** 53, destination: "home" }]) f.bridge.emit("main-open", payload);
    await flush();
    expect(f.opened).toEqual([]);
  });

  test("a saved workspace that is out of range arrives as none", async () => {
    const f = await started(fixture());
    f.bridge.emit("main-open", { id: 1, destination: "restore", workspace: { page: "home", scrollTop: -1 } });
    f.bridge.emit("main-open", { id: 2, destination: "restore", workspace: { page: "volume", scrollTop: 12 } });
    await flush();
    expect(f.opened.map((r) => r.workspace)).toEqual([null, { page: "volume", scrollTop: 12 }]);
  });

  test("a newer request overtakes a running one, which is dropped without a confirmation", async () => {
    const f = await started(fixture());
    let release!: () => void;
    const seen: boolean[] = [];
    f.setOpen((r, current) => r.id === 1 ? new Promise<void>((res) => { release = () => { seen.push(current(), current(true)); res(); }; }) : Promise.resolve());
    f.bridge.emit("main-open", { id: 1, destination: "player", workspace: null });
    await flush();
    f.bridge.emit("main-open", { id: 2, destination: "settings", workspace: null });
    f.bridge.emit("main-open", { id: 3, destination: "home", workspace: null });
    release();
    await flush();
    // only the newest queued request replaces the one before it; a leaving one keeps the first current while leaving
    expect(seen).toEqual([false, true]);
    expect(f.opened.map((r) => r.id)).toEqual([1, 3]);
    expect(f.sent("main_opened")).toEqual([{ id: 3 }]);
  });

  test("a failing open of a current request says so; a stale one is silent", async () => {
    const f = await started(fixture());
    f.setOpen(async () => { throw new Error("x"); });
    f.bridge.emit("main-open", { id: 1, destination: "home", workspace: null });
    await flush();
    expect(f.reports).toEqual([RESTORE_FAILED]);
    f.setOpen(async (r) => { if (r.id === 2) f.bridge.emit("main-checkpoint", { id: 3, cancelOnly: true }); throw new Error("x"); });
    f.bridge.emit("main-open", { id: 2, destination: "home", workspace: null });
    await flush();
    expect(f.reports).toEqual([RESTORE_FAILED]);
  });
});

describe("checkpoints", () => {
  test("a checkpoint sends the saved workspace; the first activity withdraws it once", async () => {
    const f = await started(fixture());
    f.bridge.emit("main-checkpoint", { id: 4, cancelOnly: false });
    await flush();
    expect(f.sent("main_checkpoint")).toEqual([{ id: 4, workspace: { page: "home", scrollTop: 40 } }]);
    f.fire();
    f.fire();
    await flush();
    expect(f.sent("main_checkpoint")).toEqual([
      { id: 4, workspace: { page: "home", scrollTop: 40 } },
      { id: 4, workspace: null },
    ]);
  });

  test("nothing savable answers null and keeps no watcher", async () => {
    const f = await started(fixture());
    f.setSave(null);
    f.bridge.emit("main-checkpoint", { id: 2, cancelOnly: false });
    f.fire();
    await flush();
    expect(f.sent("main_checkpoint")).toEqual([{ id: 2, workspace: null }]);
  });

  test("activity during the save discards the value", async () => {
    const f = fixture(null, {});
    let fire: () => void = () => undefined;
    const client = checkpointClient({
      bridge: f.bridge, open: async () => undefined, report: () => undefined,
      watch: (cb) => { fire = cb; return () => undefined; },
      save: () => { fire(); return { page: "home", scrollTop: 1 }; },
    });
    client.start();
    await flush();
    f.bridge.emit("main-checkpoint", { id: 1, cancelOnly: false });
    await flush();
    expect(f.sent("main_checkpoint")).toEqual([{ id: 1, workspace: null }]);
  });

  test("cancelOnly drops the queued open request and sends nothing", async () => {
    const f = await started(fixture());
    let release!: () => void;
    f.setOpen((r) => r.id === 1 ? new Promise<void>((res) => { release = res; }) : Promise.resolve());
    f.bridge.emit("main-open", { id: 1, destination: "home", workspace: null });
    await flush();
    f.bridge.emit("main-open", { id: 2, destination: "settings", workspace: null });
    f.bridge.emit("main-checkpoint", { id: 3, cancelOnly: true });
    release();
    await flush();
    expect(f.opened.map((r) => r.id)).toEqual([1]);
    expect(f.sent("main_checkpoint")).toEqual([]);
    expect(f.sent("main_opened")).toEqual([]);
  });

  test("a checkpoint not above the newest id is ignored", async () => {
    const f = await started(fixture({ id: 5, destination: "home", workspace: null }));
    f.bridge.emit("main-checkpoint", { id: 5, cancelOnly: false });
    await flush();
    expect(f.sent("main_checkpoint")).toEqual([]);
  });

  test("a failed send withdraws; a failed withdrawal says so", async () => {
    const f = await started(fixture());
    f.bridge.handle("main_checkpoint", () => { throw "gone"; });
    f.bridge.emit("main-checkpoint", { id: 1, cancelOnly: false });
    await flush();
    expect(f.sent("main_checkpoint")).toEqual([{ id: 1, workspace: { page: "home", scrollTop: 40 } }, { id: 1, workspace: null }]);
    expect(f.reports).toEqual([WITHDRAW_FAILED]);
  });

  test("a newer open request drops the saved checkpoint without withdrawing it", async () => {
    const f = await started(fixture());
    f.bridge.emit("main-checkpoint", { id: 1, cancelOnly: false });
    await flush();
    f.bridge.emit("main-open", { id: 2, destination: "restore", workspace: null });
    f.fire();
    await flush();
    expect(f.sent("main_checkpoint")).toHaveLength(1);
  });
});
