// Full-screen requests of the main window, one after another. While an open
// request leaves the full-screen state the shell's state is parked, so a
// request that is overtaken can put it back.
import type { Bridge } from "../../shell/bridge";

export interface FullscreenSerializer {
  /** Home full screen on or off; resolves or rejects with that request's answer. */
  set(on: boolean): Promise<void>;
  /** The full-screen player asks for full screen (system full screen allowed, home full screen off); rejects with the shell's answer. */
  playerEntry(): Promise<void>;
  /** The full-screen player closed (system full screen allowed, home full screen off). */
  playerExit(): Promise<void>;
  /**
   * Leaves full screen for an open request: `leave` closes the full-screen
   * views; afterwards the intent is dropped while the request is still current,
   * else resumed unless a newer such request waits.
   */
  restoreWorkspace(leave: () => void | Promise<void>, stillCurrent: () => boolean, newerWaiting: () => boolean): Promise<void>;
  /** Puts back a parked full screen. */
  resume(): Promise<void>;
}

export function fullscreenSerializer(bridge: Bridge, live: () => boolean,
  report: (error: unknown) => void = () => undefined): FullscreenSerializer {
  let chain: Promise<unknown> = Promise.resolve();
  let generation = 0;
  let wanted = false;
  let parked = false;
  let restoring: Promise<void> | null = null;

  const queue = (on: boolean): Promise<void> => {
    const run = chain.then(() => (live() ? bridge.invoke("player_fullscreen", { enabled: on }) : undefined));
    chain = run.catch(() => undefined);
    return run.then(() => undefined);
  };
  const quiet = (p: Promise<void>) => p.catch(report);

  const set = (on: boolean) => {
    parked = false;
    if (!on) generation += 1;
    wanted = on;
    return queue(on);
  };

  const resume = async () => {
    const was = parked && wanted;
    parked = false;
    if (was) await quiet(queue(true));
  };

  return {
    set,
    async playerEntry() {
      const seen = generation;
      if (restoring) await restoring;
      if (generation !== seen) return;
      if (parked) wanted = true;
      // The player shows a failed entry itself.
      else await set(true);
    },
    async playerExit() {
      await quiet(set(false));
    },
    restoreWorkspace(leave, stillCurrent, newerWaiting) {
      const run = (async () => {
        if (!parked) void quiet(queue(false));
        parked = true;
        await leave();
        if (stillCurrent()) {
          parked = false;
          generation += 1;
          wanted = false;
        } else if (!newerWaiting()) await resume();
      })();
      restoring = run.finally(() => {
        if (restoring === tracked) restoring = null;
      });
      const tracked = restoring;
      return run;
    },
    resume,
  };
}
