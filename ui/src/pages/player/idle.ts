// When the full-screen player's controls hide: in ambient mode after a while
// without activity (later while something is held), or soon after the pointer
// leaves or the window loses focus; they fade, then the transport unmounts.
import { useCallback, useEffect, useRef, useState } from "react";

export interface IdleInput {
  ambient: boolean;
  /** Open and not switching rooms. */
  active: boolean;
  idleSeconds: number;
  leaveSeconds: number;
  /** 0 without motion. */
  fadeMs: number;
  /** Something that must keep the controls up (a drag, a dialog, a focused control). */
  held(): boolean;
}

export interface IdleControls {
  hidden: boolean;
  /** The transport stays mounted until the fade has ended. */
  mounted: boolean;
  reveal(): void;
  hide(): void;
  /** The pointer left the window or the window lost focus. */
  leave(): void;
}

export const HOLD_STEP_MS = 500;

export function useIdleControls({ ambient, active, idleSeconds, leaveSeconds, fadeMs, held }: IdleInput): IdleControls {
  const [hidden, setHidden] = useState(false);
  const [mounted, setMounted] = useState(true);
  const idle = useRef<ReturnType<typeof setTimeout> | null>(null);
  const fade = useRef<ReturnType<typeof setTimeout> | null>(null);
  const input = useRef({ ambient, active, idleSeconds, leaveSeconds, fadeMs, held });
  input.current = { ambient, active, idleSeconds, leaveSeconds, fadeMs, held };

  const stopIdle = () => {
    if (idle.current !== null) clearTimeout(idle.current);
    idle.current = null;
  };
  const stopFade = () => {
    if (fade.current !== null) clearTimeout(fade.current);
    fade.current = null;
  };

  const hide = useCallback(() => {
    stopIdle();
    setHidden(true);
    stopFade();
    const ms = input.current.fadeMs;
    if (ms <= 0) setMounted(false);
    else fade.current = setTimeout(() => {
      fade.current = null;
      setMounted(false);
    }, ms);
  }, []);

  const hideWhenFree = useCallback(function attempt(delay: number) {
    stopIdle();
    idle.current = setTimeout(() => {
      idle.current = null;
      const now = input.current;
      if (!now.ambient || !now.active) return;
      if (now.held()) attempt(HOLD_STEP_MS);
      else hide();
    }, delay);
  }, [hide]);

  const reveal = useCallback(() => {
    stopFade();
    setHidden(false);
    setMounted(true);
    const now = input.current;
    if (now.ambient && now.active) hideWhenFree(now.idleSeconds * 1000);
    else stopIdle();
  }, [hideWhenFree]);

  const leave = useCallback(() => {
    const now = input.current;
    if (!now.ambient || !now.active) return;
    hideWhenFree(Math.min(5, Math.max(0, now.leaveSeconds)) * 1000);
  }, [hideWhenFree]);

  useEffect(() => {
    reveal();
  }, [ambient, active, idleSeconds, reveal]);

  useEffect(() => () => {
    stopIdle();
    stopFade();
  }, []);

  return { hidden, mounted, reveal, hide, leave };
}
