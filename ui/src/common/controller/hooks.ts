import { useSyncExternalStore } from "react";
import type { ControllerState, ControllerStore } from "./types";

export function useControllerState(store: ControllerStore): ControllerState {
  return useSyncExternalStore(
    (listener) => store.subscribe(listener),
    () => store.snapshot(),
    () => store.snapshot(),
  );
}
