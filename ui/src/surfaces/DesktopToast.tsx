// The desktop toast window: shows the newest toast the shell hands over, lets
// it leave at its expiry and removes it. The shell shows and hides the window.
import { useEffect, useState } from "react";
import { invoke, isShell, listen, type UnlistenFn } from "../shell/bridge";
import { readToastPayload, validToastPayload, type ToastPayload } from "./toast/payload";
import { ToastCard } from "./toast/ToastCard";
import "./DesktopToast.css";

export const UNAVAILABLE_TEXT = "Notification surface unavailable";

const ROOT_CLASS = "desktop-toast-surface";

function clearMotion(root: HTMLElement): void {
  root.removeAttribute("data-motion");
  root.style.removeProperty("--motion-duration");
  root.style.removeProperty("--motion-distance");
}

export function DesktopToast() {
  const [current, setCurrent] = useState<ToastPayload | null>(null);
  const [leaving, setLeaving] = useState<ToastPayload | null>(null);

  useEffect(() => {
    const root = document.documentElement;
    root.classList.add(ROOT_CLASS);
    let alive = true;
    let received = false;
    let failed = false;
    let stop: UnlistenFn | null = null;
    const fail = (error: unknown) => {
      if (received || failed || !alive) return;
      failed = true;
      console.error(UNAVAILABLE_TEXT, error);
    };
    const release = (unlisten: UnlistenFn) => {
      try {
        unlisten();
      } catch {
        // the window is going anyway
      }
    };
    listen<unknown>("desktop-toast", (payload) => {
      if (!alive || !validToastPayload(payload, Date.now())) return;
      received = true;
      setCurrent(readToastPayload(payload));
    }).then(
      (unlisten) => {
        if (!alive) return release(unlisten);
        stop = unlisten;
        // Outside the program there is no shell to ask, and nothing to report.
        if (received || !isShell()) return;
        // The shell may have emitted before we listened: ask for what it holds.
        invoke<unknown>("notification_ready").then((answer) => {
          if (!alive || received || !validToastPayload(answer, Date.now())) return;
          setCurrent(readToastPayload(answer));
        }, fail);
      },
      fail,
    );
    return () => {
      alive = false;
      if (stop) release(stop);
      root.classList.remove(ROOT_CLASS);
    };
  }, []);

  useEffect(() => {
    if (!current) return;
    const root = document.documentElement;
    const { motion, motionMs, distance } = current.preferences;
    setLeaving(null);
    clearMotion(root);
    root.setAttribute("data-motion", motion ? "on" : "off");
    root.style.setProperty("--motion-duration", motion ? `${motionMs}ms` : "0ms");
    root.style.setProperty("--motion-distance", motion ? `${distance}px` : "0px");
    const d = Math.max(0, current.expires - Date.now());
    const timers: number[] = [];
    if (motion) timers.push(window.setTimeout(() => setLeaving(current), d));
    timers.push(
      window.setTimeout(() => {
        setCurrent((c) => (c === current ? null : c));
        setLeaving((l) => (l === current ? null : l));
      }, d + (motion ? motionMs : 0)),
    );
    return () => {
      for (const t of timers) window.clearTimeout(t);
      clearMotion(root);
    };
  }, [current]);

  return (
    <div className="desktop-toast-content" role="status" aria-atomic="true">
      {current ? <ToastCard key={current.notice.id} notice={current.notice} closing={leaving === current} /> : null}
    </div>
  );
}
