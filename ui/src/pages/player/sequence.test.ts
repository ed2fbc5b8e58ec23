import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { asciiRemaining, ENTER_FAILED, PlayerSequence, RESTORE_FAILED, type SequenceDeps, type SequenceOptions } from "./sequence";

const flush = async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
};
/** Advances the fake clock in small steps so that chained waits all run. */
const run = async (ms: number) => {
  for (let t = 0; t < ms; t += 5) {
    await vi.advanceTimersByTimeAsync(5);
    await flush();
  }
};

function harness(over: Partial<SequenceOptions> = {}, deps: Partial<SequenceDeps> = {}) {
  const log: string[] = [];
  const options: SequenceOptions = { motion: true, entrance: "fade", exit: "fade", duration: 800, systemFullscreen: true, ...over };
  const seq = new PlayerSequence(options, {
    wait: (ms) => new Promise((r) => setTimeout(r, ms)),
    frame: () => new Promise((r) => setTimeout(r, 16)),
    settle: () => new Promise((r) => setTimeout(r, 32)),
    sceneReady: async () => "ready",
    prepareEnter: async () => void log.push("enter"),
    prepareExit: async () => void log.push("exit"),
    returning: () => void log.push("returning"),
    now: () => Date.now(),
    onStage: (s) => {
      if (log[log.length - 1] !== s) log.push(s);
    },
    onEntered: () => void log.push("entered"),
    onError: (t) => void log.push(`error: ${t}`),
    close: () => void log.push("closed"),
    ...deps,
  });
  return { seq, log };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("full-screen player sequence", () => {
  test("an animated entry covers, prepares the window, reveals over the duration, then an exit restores before closing", async () => {
    const { seq, log } = harness();
    void seq.open();
    await run(200);
    expect(log).toEqual(["covering", "preparing", "enter", "opening"]);
    await run(800);
    expect(log.slice(-2)).toEqual(["open", "entered"]);
    log.length = 0;
    void seq.leave();
    await run(200);
    expect(log).toEqual(["restoring", "exit", "returning", "closing"]);
    await run(800);
    expect(log).toEqual(["restoring", "exit", "returning", "closing", "closed"]);
  });

  test("closing while covering closes at once and never touches the window", async () => {
    const { seq, log } = harness();
    void seq.open();
    await seq.leave();
    await run(2000);
    expect(log).toEqual(["covering", "closed"]);
  });

  test("without motion there are no cover, opening or closing stages", async () => {
    const { seq, log } = harness({ motion: false });
    expect(seq.stage).toBe("preparing");
    void seq.open();
    await run(200);
    expect(log).toEqual(["preparing", "enter", "open", "entered"]);
    log.length = 0;
    void seq.leave();
    await run(200);
    expect(log).toEqual(["restoring", "exit", "returning", "closed"]);
  });

  test("windowed focus with a fade entrance never asks for full screen", async () => {
    const { seq, log } = harness({ systemFullscreen: false });
    void seq.open();
    await run(1200);
    expect(log).not.toContain("enter");
    expect(seq.stage).toBe("open");
  });

  test("an ASCII entrance asks for full screen even in windowed focus, and reveals what is left of its time", async () => {
    const waits: number[] = [];
    const { seq, log } = harness({ systemFullscreen: false, entrance: "ascii-mibbin" }, {
      wait: (ms) => {
        waits.push(ms);
        return new Promise((r) => setTimeout(r, ms));
      },
      sceneReady: () => new Promise((r) => setTimeout(() => r("ready"), 600)),
    });
    void seq.open();
    await run(2000);
    expect(log).toContain("enter");
    // cover 75 ms; then 600 ms of scene work and a frame leave 800 − 616 = 184 ms.
    expect(waits).toEqual([75, 184]);
    expect(asciiRemaining(800, 790)).toBe(120);
  });

  test("a failed entry shows why and opens at once", async () => {
    const { seq, log } = harness({}, { prepareEnter: () => Promise.reject("Windows did not finish resizing the player.") });
    void seq.open();
    await run(300);
    expect(log).toContain(`error: ${ENTER_FAILED}Windows did not finish resizing the player.`);
    expect(seq.stage).toBe("open");
    expect(seq.entered).toBe(true);
  });

  test("a failed restore shows why and stays open; a second try can close", async () => {
    let fail = true;
    const { seq, log } = harness({ motion: false }, {
      prepareExit: () => (fail ? Promise.reject(new Error("busy")) : Promise.resolve()),
    });
    void seq.open();
    await run(200);
    void seq.leave();
    await run(200);
    expect(log).toContain(`error: ${RESTORE_FAILED}busy`);
    expect(seq.stage).toBe("open");
    expect(log).not.toContain("closed");
    fail = false;
    void seq.leave();
    await run(200);
    expect(log[log.length - 1]).toBe("closed");
  });

  test("leaving during the entry stops it and closes at once after restoring the window", async () => {
    const { seq, log } = harness();
    void seq.open();
    await run(150);
    expect(seq.stage).toBe("opening");
    void seq.leave();
    void seq.leave(); // ignored while restoring
    await run(1200);
    expect(log.filter((l) => l === "closed")).toHaveLength(1);
    expect(log).not.toContain("closing");
    expect(log).not.toContain("open");
  });
});
