// Switching rooms in the full-screen player: the departing layout lingers
// for a moment, and the new room is watched until it is ready, still loading
// or failed, so the player can say so and offer a retry.
import { useEffect, useRef, useState } from "react";
import { sameLayout, type Layout } from "../../common/layouts";

export type RoomStatus = "ready" | "switching" | "pending" | "failed";
export const DEPART_MS = 135;
export const FIRST_WAIT_MS = 900;
export const SECOND_WAIT_MS = 5200;
const POLL_MS = 50;

export const preparingText = (name: string) => `Preparing ${name}…`;
export const failedText = (name: string) => `${name} couldn’t finish loading.`;

/** What a scene needs before it is ready: decoded artwork and no view still loading; a failed view fails it. */
export function sceneState(root: HTMLElement | null): "ready" | "pending" | "failed" {
  if (!root) return "pending";
  if (root.querySelector("[data-view-failed]")) return "failed";
  if (root.querySelector("[data-view-pending]")) return "pending";
  const images = [...root.querySelectorAll("img")];
  return images.every((img) => img.complete) ? "ready" : "pending";
}

/** Polls the scene for up to `limit` ms; answers its state then. */
export function waitForScene(root: () => HTMLElement | null, limit: number, signal: { cancelled: boolean }): Promise<"ready" | "pending" | "failed"> {
  const until = Date.now() + limit;
  return new Promise((resolve) => {
    const look = () => {
      if (signal.cancelled) return;
      const state = sceneState(root());
      if (state !== "pending" || Date.now() >= until) resolve(state);
      else setTimeout(look, POLL_MS);
    };
    look();
  });
}

export interface RoomSwitch { status: RoomStatus; retries: number; retry(): void }

/** Watches the room named by `key` (empty: no room) whenever it or the retry counter changes while the player is opening or open. */
export function useRoomSwitch(key: string, active: boolean, root: () => HTMLElement | null): RoomSwitch {
  const [status, setStatus] = useState<RoomStatus>("ready");
  const [retries, setRetries] = useState(0);
  const rootRef = useRef(root);
  rootRef.current = root;
  useEffect(() => {
    if (!active || key === "") {
      setStatus("ready");
      return undefined;
    }
    const signal = { cancelled: false };
    setStatus("switching");
    void (async () => {
      const first = await waitForScene(() => rootRef.current(), FIRST_WAIT_MS, signal);
      if (signal.cancelled) return;
      if (first !== "pending") {
        setStatus(first);
        return;
      }
      setStatus("pending");
      const second = await waitForScene(() => rootRef.current(), SECOND_WAIT_MS, signal);
      if (!signal.cancelled) setStatus(second === "ready" ? "ready" : "failed");
    })();
    return () => void (signal.cancelled = true);
  }, [key, retries, active]);
  return { status, retries, retry: () => setRetries((n) => n + 1) };
}

/**
 * The layout on screen: a change of room while open, animated and shown keeps
 * the departing layout for a moment first.
 */
export function useDeparting(layout: Layout, roomOf: (l: Layout) => string, animate: boolean): { shown: Layout; departing: boolean } {
  const [shown, setShown] = useState(layout);
  const same = sameLayout(shown, layout);
  const departing = !same && animate && roomOf(layout) !== roomOf(shown);
  const latest = useRef(layout);
  latest.current = layout;
  useEffect(() => {
    if (same) return undefined;
    if (!departing) {
      setShown(latest.current);
      return undefined;
    }
    const timer = setTimeout(() => setShown(latest.current), DEPART_MS);
    return () => clearTimeout(timer);
  }, [same, departing]);
  return { shown: departing ? shown : layout, departing };
}
