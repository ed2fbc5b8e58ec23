// "Are you sure?" before quitting, then the farewell card while the shell
// closes the program.
import { useEffect, useRef, useState, type CSSProperties } from "react";
import type { Bridge } from "../../shell/bridge";
import { errorText } from "../../common/controller/checks";
import { motionAllowed } from "../../common/motion/allowed";
import { currentExperience, introColours } from "../../common/storage/experience";
import { dialogKeys } from "../../common/media/dialog";
import { holdInert } from "./inert";

export type QuitState = "idle" | "confirm" | "leaving";

export const FAREWELLS = [
  { ears: "/\\_/\\", face: "(=^･ω･^=)", text: "Bye bye!" },
  { ears: "∩   ∩", face: "(˶ᵔ ᵕ ᵔ˶)", text: "See you soon!" },
  { ears: "ʕ     ʔ", face: "(•ᴥ•)", text: "Until next time!" },
  { ears: "⌒ ♫ ⌒", face: "(＾▽＾)", text: "Catch you later!" },
  { ears: "｡ ﾟ☆", face: "(˘ω˘ )", text: "Off to nap…" },
] as const;

export const PREVIEW_LEAVE_MS = 2300;
export const PREVIEW_LEAVE_STILL_MS = 800;

export interface QuitFlowProps {
  bridge: Bridge;
  live: boolean;
  app: () => HTMLElement | null;
  report(text: string): void;
  random?: () => number;
}

export function QuitFlow({ bridge, live, app, report, random = Math.random }: QuitFlowProps) {
  const [state, setState] = useState<QuitState>("idle");
  const [card, setCard] = useState(0);
  const stateRef = useRef(state);
  stateRef.current = state;
  const stay = useRef<HTMLButtonElement>(null);
  const before = useRef<Element | null>(null);

  useEffect(() => {
    const open = () => {
      if (stateRef.current !== "idle") return;
      before.current = document.activeElement;
      setState("confirm");
    };
    window.addEventListener("request-quit", open);
    return () => window.removeEventListener("request-quit", open);
  }, []);

  useEffect(() => {
    if (state === "confirm") {
      stay.current?.focus();
      return undefined;
    }
    if (state !== "leaving") return undefined;
    const release = holdInert(app());
    const animated = motionAllowed();
    let gone = false;
    let timer: ReturnType<typeof setTimeout> | null = null;
    if (live) {
      bridge.invoke("controller_exit", { animated }).catch((error) => {
        if (gone) return;
        report(errorText(error, "Plinkard could not quit. Try again."));
        setState("idle");
      });
    } else {
      timer = setTimeout(() => setState("idle"), animated ? PREVIEW_LEAVE_MS : PREVIEW_LEAVE_STILL_MS);
    }
    return () => {
      gone = true;
      if (timer !== null) clearTimeout(timer);
      release();
    };
  }, [state]); // eslint-disable-line react-hooks/exhaustive-deps

  const back = () => {
    setState("idle");
    const el = before.current as HTMLElement | null;
    before.current = null;
    if (el?.isConnected) el.focus?.();
  };
  const quit = () => {
    setCard(Math.min(FAREWELLS.length - 1, Math.floor(random() * FAREWELLS.length)));
    setState("leaving");
  };

  if (state === "confirm") {
    return (
      <div className="quit-backdrop" onClick={(e) => { if (e.target === e.currentTarget) back(); }}>
        <div className="quit-dialog" role="dialog" aria-modal="true" aria-labelledby="quit-title" aria-describedby="quit-text"
          onKeyDown={(e) => dialogKeys(e, back)}>
          <pre className="quit-kitten" aria-hidden="true">{" /\\_/\\\n( ;ω; )\n  > ^ <"}</pre>
          <h2 id="quit-title" className="quit-question">Are you sure?</h2>
          <p id="quit-text">Quitting Plinkard turns off your hotkeys until you reopen the app.</p>
          <div className="quit-actions">
            <button type="button" ref={stay} onClick={back}>Stay</button>
            <button type="button" className="quit-confirm" onClick={quit}>Quit</button>
          </div>
        </div>
      </div>
    );
  }
  if (state === "leaving") {
    const friend = FAREWELLS[card];
    const colours = introColours(currentExperience().motion);
    const style = { "--intro-a": colours[0], "--intro-b": colours[1], "--intro-c": colours[2], "--intro-d": colours[3] } as CSSProperties;
    return (
      <div className="farewell" style={style} role="status" aria-live="polite">
        <div className="farewell-card">
          <span className="farewell-ears" aria-hidden="true">{friend.ears}</span>
          <span className="farewell-face" aria-hidden="true">{friend.face}</span>
          <p className="farewell-text">{friend.text}</p>
        </div>
      </div>
    );
  }
  return null;
}
