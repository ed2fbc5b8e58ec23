// Keeps the shell's mini player menu in step with the "mini" feature choice:
// one request at a time, the newest wanted value sent next.
import type { Bridge } from "../../shell/bridge";
import type { TrackedWork } from "../../common/controller/work";
import { parseStored, type StorageLayer } from "../../common/storage/layer";
import { isMiniPrefs } from "../mini/prefs";

export type MiniPolicyState = "pending" | "ready" | "failed" | "unreadable";

export const MINI_POLICY_FAILED = "Couldn’t update the Windows mini player menu. Refocus Plinkard to retry.";
export const MINI_POLICY_UNREADABLE = "Mini player choices could not be read. Check Settings.";
export const MINI_POLICY_MISMATCH = "Mini player confirmation mismatch";

export function miniPolicyMessage(state: MiniPolicyState): string {
  return state === "failed" ? MINI_POLICY_FAILED : state === "unreadable" ? MINI_POLICY_UNREADABLE : "";
}

const MAX_MINI_TEXT = 131072;

/**
 * The mini player's stored pin preference: from the first usable record of
 * the two keys; true when neither exists, undefined when none is usable.
 * A record counts only when it passes the mini player's own full check.
 */
export function storedPinned(layer: StorageLayer): boolean | undefined {
  let present = false;
  for (const key of ["qrv2.mini.v2", "qrv2.mini.v1"]) {
    let text: string | null;
    try {
      text = layer.read(key);
    } catch {
      return undefined;
    }
    if (text === null) continue;
    present = true;
    if (text.length > MAX_MINI_TEXT) continue;
    const value = parseStored(text);
    if (isMiniPrefs(value)) return value.pinned;
  }
  return present ? undefined : true;
}

export interface MiniPolicyDeps {
  bridge: Bridge;
  work: TrackedWork;
  /** The feature choice, or "unknown" when the choices cannot be read. */
  desired(): boolean | "unknown";
  pinned(): boolean | undefined;
  onState(state: MiniPolicyState): void;
}

export interface MiniPolicy {
  /** Reads the wanted value again and sends it when it changed or failed before. */
  refresh(retry?: boolean): void;
  confirmed(): boolean;
  dispose(): void;
}

const isRevision = (v: unknown) => typeof v === "number" && Number.isSafeInteger(v) && v >= 0;

export function miniPolicy(deps: MiniPolicyDeps): MiniPolicy {
  let desired: boolean | "unknown" | undefined;
  let generation = 0;
  let confirmedGeneration = -1;
  let inFlight = false;
  let failed = false;
  let enabledOnce = false;
  let closed = false;

  const report = (state: MiniPolicyState) => {
    if (!closed) deps.onState(state);
  };

  const send = () => {
    if (closed || inFlight || typeof desired !== "boolean" || failed || confirmedGeneration === generation) return;
    const mine = generation;
    const enabled = desired;
    const args: Record<string, unknown> = { enabled };
    if (enabled && !enabledOnce) {
      const pinned = deps.pinned();
      if (pinned !== undefined) args.pinned = pinned;
    }
    inFlight = true;
    deps.work.runTracked(async () => {
      const answer = (await deps.bridge.invoke("mini_policy", args)) as { enabled?: unknown; revision?: unknown } | null;
      if (typeof answer !== "object" || answer === null || answer.enabled !== enabled || !isRevision(answer.revision)) {
        throw MINI_POLICY_MISMATCH;
      }
    }).then(() => {
      inFlight = false;
      if (enabled) enabledOnce = true;
      if (mine === generation) {
        confirmedGeneration = mine;
        report("ready");
      } else send();
    }, () => {
      inFlight = false;
      if (mine === generation) {
        failed = true;
        report("failed");
      } else send();
    });
  };

  return {
    refresh(retry = false) {
      if (closed) return;
      const next = deps.desired();
      if (next !== desired) {
        desired = next;
        generation += 1;
        failed = false;
        report(next === "unknown" ? "unreadable" : "pending");
      } else if (retry && failed) {
        failed = false;
        report("pending");
      }
      send();
    },
    confirmed: () => typeof desired === "boolean" && confirmedGeneration === generation && !inFlight,
    dispose() {
      closed = true;
    },
  };
}
