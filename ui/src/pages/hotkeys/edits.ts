// Hotkey and level edits, strictly one after another. Each edit is built from
// the snapshot of the moment its turn comes, so quick successive edits never
// overwrite each other.
import { controller, work as pageWork } from "../../common/controller";
import type { ControllerAction, ControllerState, ControllerStore } from "../../common/controller/types";
import type { TrackedWork } from "../../common/controller/work";

export const REFUSED = "The Plinkard service is unavailable or has changed. Try again.";

/** The part of a rendered state an edit is checked against. */
export type Rendered = Pick<ControllerState, "connection" | "_sessionId">;

export interface HotkeyEdits {
  /** True when an edit made from `rendered` may still go to the service. */
  allowed(rendered: Rendered): boolean;
  /** Runs the action built from the latest snapshot once all earlier edits are done. */
  afterHotkeyEdits(rendered: Rendered, build: (latest: ControllerState) => ControllerAction): Promise<void>;
  /** A "settings" edit as tracked work; the patch is computed when its turn comes. */
  updateHotkeySetting(rendered: Rendered, patch: (latest: ControllerState) => Record<string, unknown>): Promise<void>;
}

export function createHotkeyEdits(store: ControllerStore, work: TrackedWork): HotkeyEdits {
  let chain: Promise<unknown> = Promise.resolve();
  const allowed = (rendered: Rendered) => {
    if (store.mode !== "live") return true;
    const now = store.snapshot();
    const session = rendered._sessionId;
    return rendered.connection === "ready" && now.connection === "ready"
      && typeof session === "string" && session !== "" && now._sessionId === session;
  };
  const afterHotkeyEdits = (rendered: Rendered, build: (latest: ControllerState) => ControllerAction) => {
    if (!allowed(rendered)) return Promise.reject(new Error(REFUSED));
    const run = chain.then(() => {
      if (!allowed(rendered)) throw new Error(REFUSED);
      return store.dispatch(build(store.snapshot()));
    });
    // A failed edit must not hold up the ones behind it.
    chain = run.catch(() => undefined);
    return run;
  };
  return {
    allowed,
    afterHotkeyEdits,
    updateHotkeySetting: (rendered, patch) =>
      work.runTracked(() => afterHotkeyEdits(rendered, (latest) => ({ type: "settings", patch: patch(latest) }))),
  };
}

const byStore = new WeakMap<ControllerStore, HotkeyEdits>();

/** The one edit chain of a store (the page's store unless given). */
export function editsFor(store: ControllerStore = controller, work: TrackedWork = pageWork): HotkeyEdits {
  let edits = byStore.get(store);
  if (!edits) {
    edits = createHotkeyEdits(store, work);
    byStore.set(store, edits);
  }
  return edits;
}

export const afterHotkeyEdits: HotkeyEdits["afterHotkeyEdits"] = (rendered, build) => editsFor().afterHotkeyEdits(rendered, build);
export const updateHotkeySetting: HotkeyEdits["updateHotkeySetting"] = (rendered, patch) => editsFor().updateHotkeySetting(rendered, patch);

/** A copy of four values with one replaced. */
export function replaced<T>(values: readonly T[], index: number, value: T): T[] {
  const out = [...values];
  out[index] = value;
  return out;
}
