// The y2k skin's portable disc player: the disc turns by hand to cue, the
// LCD lens switches between Ice and Amber and a jog read-out shows the cue.
import { useRef, useState, type MouseEvent } from "react";
import { controller } from "../../../common/controller";
import { CoverExchangeContext, useCoverExchange } from "../../../common/media/cover";
import { TimelinePositionContext, TimelineSeekContext, formatTime } from "../../../common/timeline";
import { HeldBox } from "../../../common/render";
import { StillBoxes } from "../../../common/scenery";
import { themeStore, useFinish } from "../../../common/theme";
import { JogContext } from "../deck/jog";
import { documentMotion, type Lens, type MechanicalProps } from "./hardware";
import { useRoomSeek } from "./roomSeek";
import { DISC_DEAD_ZONE, useWinding } from "./winding";

const EXCHANGE_MS = 460;

/** The jog read-out: the cue while turning, a pending seek, the seek message, else the position or "Disc monitor". */
export function jogText(j: { preview: number | null; pending: boolean; message: string; available: boolean; position: number; duration: number }): string {
  if (j.preview !== null) return `JOG  ${formatTime(j.preview)}`;
  if (j.pending) return `Seeking ${formatTime(j.position)}…`;
  if (j.message) return j.message;
  return j.available ? `${formatTime(j.position)} / ${formatTime(j.duration)}` : "Disc monitor";
}

export function Portable({ track, clean, suspended, scope, controls, jacket, fullscreen, stage, store = controller }: MechanicalProps) {
  const seek = useRoomSeek(store, { track, suspended, clean });
  const winding = useWinding({ enabled: seek.available, trackKey: seek.key, position: seek.position, duration: seek.duration, seek: (s) => seek.jump(s) });
  const finish = useFinish("y2k");
  const [lensMessage, setLensMessage] = useState("");
  const lens: Lens = stage?.optics?.lens ?? finish.lens;
  const setLens = (next: Lens) => {
    if (stage?.optics) stage.optics.setLens(next);
    else setLensMessage(themeStore().saveFinish("y2k", { ...finish, lens: next }));
  };
  const alert = stage?.optics?.message ?? lensMessage;
  const exchange = useCoverExchange({ ...track, available: true }, true, EXCHANGE_MS);
  const wheel = useRef<HTMLDivElement>(null);
  const passive = !!stage && (clean || suspended);
  // In a scene the lens shows only its colour; in a room it also names the lens.
  const lensText = stage ? null : lens === "amber" ? "Amber" : "Ice";
  const dial = winding.wind;

  // A transport key other than play makes the disc's hub flash (the jacket draws the hub).
  const flash = (e: MouseEvent<HTMLDivElement>) => {
    if (stage || !documentMotion()) return;
    const key = (e.target as Element).closest?.("button");
    const hub = wheel.current?.querySelector<HTMLElement>(".jewel-hub");
    if (!key || key.hasAttribute("data-play-key") || typeof hub?.animate !== "function") return;
    hub.animate([{ filter: "brightness(1.3)" }, { filter: "brightness(1)" }], { duration: 230 });
  };
  const turn = dial ? (dial.sum * 180) / Math.PI : 0;

  return (
    <div className="mc-portable" data-full={fullscreen ? "true" : "false"} data-dial={dial ? "true" : undefined}>
      {scope ? (
        <div className="portable-scope">
          <svg className="portable-lead" viewBox="0 0 100 20" preserveAspectRatio="none" aria-hidden="true">
            <path d="M0 10 C 25 0, 35 20, 55 10 S 85 2, 100 12" />
          </svg>
          {scope}
        </div>
      ) : null}
      {alert ? <p className="portable-alert" role="alert">{alert}</p> : null}
      <div className="portable-drive" data-amber={lens === "amber" ? "true" : "false"}>
        {/* The drive's chrome under the disc's turning film, pictured once. */}
        <StillBoxes />
        <div ref={wheel} className="portable-wheel" style={{ transform: turn ? `rotate(${turn}deg)` : undefined }}
          onPointerDown={(e) => winding.press(e, "disc", DISC_DEAD_ZONE)} {...winding.handlers}>
          <CoverExchangeContext.Provider value={exchange}>
            <JogContext.Provider value={{ preview: dial ? dial.preview : null, outgoing: null }}>{jacket}</JogContext.Provider>
          </CoverExchangeContext.Provider>
        </div>
        <div className="portable-panel">
          {passive ? null : (
            <button type="button" className="portable-lens" aria-label={lensText ? `Amber LCD lens: ${lensText}` : "Amber LCD lens"} aria-pressed={lens === "amber"}
              onClick={() => setLens(lens === "amber" ? "ice" : "amber")}>
              {lensText}
            </button>
          )}
          {/* Held: the time changing each second lays out and repaints only the read-out. */}
          <HeldBox>{(ref) => <output ref={ref} className="portable-jog">{jogText({ preview: dial ? dial.preview : null, pending: seek.pending,
            message: seek.message, available: seek.available, position: seek.position, duration: seek.duration })}</output>}</HeldBox>
        </div>
      </div>
      <div className="portable-controls" onClickCapture={flash}>
        <TimelineSeekContext.Provider value={seek.available ? (s) => seek.jump(s) : null}>
          <TimelinePositionContext.Provider value={dial ? dial.preview : null}>{controls}</TimelinePositionContext.Provider>
        </TimelineSeekContext.Provider>
      </div>
    </div>
  );
}
