// The mini player's own window: status, shade and pin, the draft flag the
// shell's memory saver reads, and the checkpoint answers while hidden.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type { ControllerStore } from "../../common/controller/types";
import { errorText } from "../../common/controller/checks";
import {
  checkpointWatcher, miniDraftSender, surfaceDeps, surfaceToggle, useSurface,
} from "../../common/media/surface";
import { anyUnsaved, onUnsavedChange } from "../../shell/storage";
import type { MiniPrefs } from "./prefs";

export const PIN_FAILED = "Could not change Always on top. Try again.";

const subscribeUnsaved = (listener: () => void) => onUnsavedChange(() => listener());

export interface MiniWindowOptions {
  store: ControllerStore;
  prefs: MiniPrefs;
  setPrefs(next: MiniPrefs): void;
  prefsMessage: string;
  onVisible?(): void;
}

export function useMiniWindow({ store, prefs, setPrefs, prefsMessage, onVisible }: MiniWindowOptions) {
  const live = store.mode === "live";
  const deps = useMemo(() => surfaceDeps(), []);
  const [override, setOverride] = useState<boolean | null>(null);
  const [pinning, setPinning] = useState(false);
  const [pinError, setPinError] = useState("");
  const pin = useMemo(() => surfaceToggle("pin", (v) => setOverride(v), deps), [deps]);
  const surface = useSurface((p) => pin.restore(p), onVisible, { store, label: "mini" });
  const latest = useRef({ prefs, setPrefs });
  latest.current = { prefs, setPrefs };

  const pinned = override ?? prefs.pinned;

  const togglePin = useCallback(async () => {
    const next = !pinned;
    if (!live) {
      latest.current.setPrefs({ ...latest.current.prefs, pinned: next });
      return;
    }
    if (pin.running()) return;
    setPinning(true);
    try {
      await pin.change(next);
      latest.current.setPrefs({ ...latest.current.prefs, pinned: next });
      setPinError("");
    } catch (e) {
      console.warn(errorText(e));
      setPinError(PIN_FAILED);
    } finally {
      setPinning(false);
    }
  }, [live, pin, pinned]);

  // Unsaved: the preferences could not be stored, or the page holds any value only in memory.
  const heldAnywhere = useSyncExternalStore(subscribeUnsaved, anyUnsaved, anyUnsaved);
  const unsaved = prefsMessage !== "" || heldAnywhere;

  const sendDraft = useMemo(() => miniDraftSender(deps), [deps]);
  useEffect(() => {
    if (live) void sendDraft(unsaved);
  }, [live, unsaved, sendDraft]);

  useEffect(() => checkpointWatcher({
    native: live, visible: surface.visible, pinning, shading: surface.shading, unsaved,
  }, deps), [live, surface.visible, pinning, surface.shading, unsaved, deps]);

  return { ...surface, live, pinned, pinning, pinError, togglePin, unsaved };
}
