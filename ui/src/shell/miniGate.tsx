// The content of a mini player window: the player only when the "mini"
// choice is on and, inside the shell, the shell's mini policy allows it.
import { useEffect, useState } from "react";
import { invoke, isShell } from "./bridge";
import { refresh as refreshChoices, useChoices } from "./choices";
import { installRangeProgress } from "./formAids";
import { lazyView } from "./lazyView";
import { refreshTheme } from "./theme";

export const MINI_OFF_TEXT = "Mini player is off. Enable it in Settings.";
export const MINI_FAILED_TEXT = "Couldn’t open the mini player. Retry";

const MiniPlayer = lazyView(() => import("../surfaces/CompactPlayers").then((m) => m.MiniPlayer));

function MiniPlayerWithAids() {
  useEffect(() => installRangeProgress(), []);
  return <MiniPlayer />;
}

type Gate = "waiting" | "allowed" | "failed";

export function MiniGate({ reload = () => window.location.reload() }: { reload?: () => void }) {
  const { choices } = useChoices();
  const on = choices.mini;
  const [gate, setGate] = useState<Gate>(() => (isShell() ? "waiting" : "allowed"));

  // While the mini player is off here, pick up a change made in the main window.
  useEffect(() => {
    if (on) return;
    const again = () => {
      if (document.visibilityState === "hidden") return;
      refreshTheme();
      refreshChoices();
    };
    document.addEventListener("visibilitychange", again);
    window.addEventListener("focus", again);
    return () => {
      document.removeEventListener("visibilitychange", again);
      window.removeEventListener("focus", again);
    };
  }, [on]);

  useEffect(() => {
    if (!isShell()) {
      setGate("allowed");
      return;
    }
    if (!on) {
      setGate("waiting");
      return;
    }
    let live = true;
    setGate("waiting");
    invoke<{ enabled?: unknown } | null>("mini_policy").then(
      (answer) => live && setGate(answer?.enabled === true ? "allowed" : "failed"),
      () => live && setGate("failed"),
    );
    return () => {
      live = false;
    };
  }, [on]);

  if (!on) return <p role="status">{MINI_OFF_TEXT}</p>;
  if (gate === "allowed") return <MiniPlayerWithAids />;
  if (gate === "failed") {
    return (
      <button type="button" onClick={reload}>
        {MINI_FAILED_TEXT}
      </button>
    );
  }
  return null;
}
