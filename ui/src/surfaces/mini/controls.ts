// When the mini player's chrome shows: always on the deck face, else while the
// pointer is inside, the keyboard is in use, the sheet is open or a button is held.
import { useCallback, useEffect, useRef, useState } from "react";

export interface ControlsInput {
  deck: boolean;
  sheetOpen: boolean;
  /** Seconds before the chrome hides after the pointer leaves. */
  leaveSeconds: number;
}

export function useControlsVisibility({ deck, sheetOpen, leaveSeconds }: ControlsInput) {
  const [pointer, setPointer] = useState(false);
  const [keyboard, setKeyboard] = useState(false);
  const [held, setHeld] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stop = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const later = useCallback((run: () => void) => {
    stop();
    timer.current = setTimeout(() => {
      timer.current = null;
      run();
    }, Math.max(0, leaveSeconds * 1000));
  }, [leaveSeconds]);

  useEffect(() => {
    const release = () => setHeld(false);
    const blur = () => later(() => {
      setPointer(false);
      setKeyboard(false);
    });
    window.addEventListener("pointerup", release, true);
    window.addEventListener("pointercancel", release, true);
    window.addEventListener("blur", blur);
    return () => {
      window.removeEventListener("pointerup", release, true);
      window.removeEventListener("pointercancel", release, true);
      window.removeEventListener("blur", blur);
      stop();
    };
  }, [later]);

  const handlers = {
    onPointerEnter: () => {
      stop();
      setPointer(true);
    },
    onPointerMove: () => {
      if (!pointer) {
        stop();
        setPointer(true);
      }
    },
    onPointerLeave: () => later(() => setPointer(false)),
    onPointerDown: () => setHeld(true),
  };

  const shown = deck || pointer || keyboard || sheetOpen || held;
  return { shown, keyboard, setKeyboard, handlers };
}
