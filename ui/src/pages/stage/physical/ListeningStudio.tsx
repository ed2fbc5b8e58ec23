// The risograph skin's listening studio: a record table that becomes a
// sunlit listening room with blinds, a pendant lamp, a sound print to keep
// and a drawer of sleeves (this session's and a stored shelf).
import { memo, useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { controller, useController } from "../../../common/controller";
import { errorText, safeArtwork } from "../../../common/controller/checks";
import { CoverExchangeContext, useCoverExchange } from "../../../common/media/cover";
import { useMotionAllowed } from "../../../common/motion";
import { StillBoxes } from "../../../common/scenery";
import { validPrintWidths } from "../../../common/meters";
import { storageLayer, useStoredState } from "../../../common/storage";
import { formatTime } from "../../../common/timeline";
import { useFinish } from "../../../common/theme";
import { Artwork } from "../../player/parts";
import { isBool, sleeveName, type MechanicalProps } from "./hardware";
import { SHELF_KEY, SHELF_SIZE, SLEEVE_TEXT, file, intentFor, isShelf, withRecent, type Intent, type Sleeve } from "./sleeves";

export const ROOM_KEY = "qrv2.walnut.room";
export const BLIND_KEY = "qrv2.walnut.blind";
export const LAMP_KEY = "qrv2.walnut.lamp";
export const PRINT_KEY = "qrv2.walnut.print";
export const DEFAULT_PRINT = [7, 5, 7, 4, 9, 6];
const EXCHANGE_MS = 980;
const FLIP_MS = 400;
const FLIP_EASING = "cubic-bezier(.23,.7,.18,1)";
const CRATE_LINGER_MS = 340;
const isBlind = (v: unknown): v is number => Number.isInteger(v) && (v as number) >= 0 && (v as number) <= 8;
const isPrint = (v: unknown): v is number[] | null => v === null || validPrintWidths(v);
const PRINT_ARCS = ["M20 70a40 40 0 0 1 80 0", "M30 70a30 30 0 0 1 60 0", "M40 70a20 20 0 0 1 40 0",
  "M20 78a40 40 0 0 0 80 0", "M32 78a28 28 0 0 0 56 0", "M44 78a16 16 0 0 0 32 0"];

/** The plinth moves from its old box to its new one; the pieces riding on it follow by the same offset. */
function useFlip(plinth: React.RefObject<HTMLElement | null>, room: boolean, allowed: boolean) {
  const box = useRef<DOMRect | null>(null);
  const before = useRef(room);
  useLayoutEffect(() => {
    const el = plinth.current;
    if (!el) return;
    const last = box.current;
    const now = el.getBoundingClientRect();
    box.current = now;
    if (before.current === room) return;
    before.current = room;
    if (!last || !allowed || typeof el.animate !== "function" || now.width <= 0) return;
    const dx = last.left - now.left;
    const dy = last.top - now.top;
    const sx = last.width / now.width;
    const sy = last.height / now.height;
    const timing = { duration: FLIP_MS, easing: FLIP_EASING };
    el.animate([{ transformOrigin: "0 0", transform: `translate(${dx}px, ${dy}px) scale(${sx}, ${sy})` }, { transformOrigin: "0 0", transform: "none" }], timing);
    const riders = el.parentElement?.querySelectorAll<HTMLElement>(".studio-mode, .studio-riders > *") ?? [];
    for (const r of riders) {
      if (el.contains(r)) continue;
      r.animate([{ transform: `translate(${dx}px, ${dy}px)` }, { transform: "none" }], { ...timing, composite: "add" });
    }
  });
}

/** Whether the plinth is on its way between the console's place and the room's (painted live meanwhile). */
function useMoving(room: boolean, allowed: boolean): boolean {
  const before = useRef(room);
  const [moving, setMoving] = useState(false);
  useEffect(() => {
    if (before.current === room) return undefined;
    before.current = room;
    if (!allowed) return undefined;
    setMoving(true);
    const timer = setTimeout(() => setMoving(false), FLIP_MS);
    return () => { clearTimeout(timer); setMoving(false); };
  }, [room, allowed]);
  return moving;
}

/** The mode the studio was last switched into while motion was allowed (none before any switch). */
function useEntered(room: boolean, allowed: boolean): "room" | "console" | undefined {
  const before = useRef(room);
  const [entered, setEntered] = useState<"room" | "console" | undefined>(undefined);
  useEffect(() => {
    if (before.current === room) return;
    before.current = room;
    setEntered(allowed ? (room ? "room" : "console") : undefined);
  }, [room, allowed]);
  return entered;
}

function Drawer({ recent, onClose, pull }: { recent: Sleeve[]; onClose(): void; pull: React.RefObject<HTMLButtonElement | null> }) {
  const [shelf, setShelf, shelfMessage] = useStoredState(SHELF_KEY, [], isShelf);
  const [folder, setFolder] = useState<"recent" | "shelf">("recent");
  const [chosen, setChosen] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState("");
  const serial = useRef(0);
  const list: Sleeve[] = folder === "recent" ? recent : shelf;
  const sleeve = list.find((s) => s.key === chosen) ?? list[0] ?? null;
  const intent: Intent | null = sleeve ? intentFor(shelf, sleeve) : null;

  const act = async (shown: Intent, s: Sleeve) => {
    const id = ++serial.current;
    setBusy(true);
    setResult("");
    try {
      const done = await file(shown, s, storageLayer());
      if (id !== serial.current) return;
      if (done.shelf) setShelf(done.shelf);
      setResult(done.text);
    } catch (e) {
      if (id === serial.current) setResult(errorText(e, SLEEVE_TEXT.failed) === SLEEVE_TEXT.full ? SLEEVE_TEXT.full : SLEEVE_TEXT.failed);
    } finally {
      if (id === serial.current) setBusy(false);
    }
  };
  const keys = (e: KeyboardEvent<HTMLElement>) => {
    if (e.key !== "Escape") return;
    e.preventDefault();
    e.stopPropagation();
    onClose();
    pull.current?.focus();
  };
  const label = busy ? "Filing…" : intent === "remove" ? "Remove from shelf" : intent === "full" ? "Shelf full" : "Save sleeve";

  return (
    <section className="studio-crates" aria-label="Sleeves in this room" onKeyDown={keys}>
      <div className="studio-files" role="group" aria-label="Sleeve files">
        <button type="button" aria-pressed={folder === "recent"} onClick={() => { setFolder("recent"); setChosen(null); }}>Recent</button>
        <button type="button" aria-pressed={folder === "shelf"} onClick={() => { setFolder("shelf"); setChosen(null); }}>
          Shelf · {shelf.length}/{SHELF_SIZE}
        </button>
      </div>
      {list.length === 0 ? (
        <p className="studio-empty">{folder === "recent" ? "Play a song to fill the drawer." : "File a sleeve from Recent to keep it here."}</p>
      ) : (
        <div className="studio-crate">
          {list.map((s) => {
            const art = safeArtwork(s.artwork);
            return (
              <button key={s.key} type="button" className="studio-cover" aria-label={`Inspect ${s.title}`} aria-pressed={sleeve?.key === s.key}
                onClick={() => setChosen(s.key)}>
                {art ? <Artwork src={art} /> : <span className="studio-initial" aria-hidden="true" data-initial={[...s.title][0] ?? ""} />}
              </button>
            );
          })}
        </div>
      )}
      {sleeve && intent ? (
        <div className="studio-note">
          <strong>{sleeve.title}</strong><span>{sleeve.artist}</span><small>{sleeve.album}</small>
          <button type="button" className="studio-file" disabled={busy || intent === "full"} onClick={() => void act(intent, sleeve)}>{label}</button>
        </div>
      ) : null}
      <p className="studio-result" role="status">{result || shelfMessage}</p>
    </section>
  );
}

// The room renders with every state (each second while playing); the slider only when the blinds move, as each
// update of a range input writes its name and type again.
const Blinds = memo(function Blinds({ value, onChange }: { value: number; onChange(value: number): void }) {
  return (
    <label className="studio-blinds">
      <span>Window blinds</span>
      <input type="range" min={0} max={8} step={1} value={value} onChange={(e) => { const v = Number(e.currentTarget.value); if (isBlind(v)) onChange(v); }} />
    </label>
  );
});

export function ListeningStudio({ track, clean, suspended, scope, song, controls, jacket, stage, store = controller }: MechanicalProps) {
  const state = useController(store);
  const [room, setRoom, roomMessage] = useStoredState(ROOM_KEY, false, isBool);
  const [blind, setBlind] = useStoredState(BLIND_KEY, 4, isBlind);
  const [lamp, setLamp] = useStoredState(LAMP_KEY, true, isBool);
  const [print, setPrint] = useStoredState(PRINT_KEY, null, isPrint);
  const [flipped, setFlipped] = useState(false);
  const [open, setOpen] = useState(false);
  const [crateShown, setCrateShown] = useState(false);
  const [recent, setRecent] = useState<Sleeve[]>(() => withRecent([], track));
  const printRef = useRef<SVGSVGElement>(null);
  const plinth = useRef<HTMLDivElement>(null);
  const pull = useRef<HTMLButtonElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const motionAllowed = useMotionAllowed();
  const finish = useFinish("risograph");
  const allowed = motionAllowed && finish.fx && (stage?.motion ?? true);
  const active = !clean && !suspended;
  const exchange = useCoverExchange({ ...track, available: true }, true, EXCHANGE_MS);
  useFlip(plinth, room, allowed);
  const entered = useEntered(room, allowed);
  const moving = useMoving(room, allowed);

  const identity = `${track.title}\n${track.artist}\n${track.album}`;
  useEffect(() => { setRecent((r) => withRecent(r, track)); }, [identity]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => { if (!room || !active) setOpen(false); }, [room, active]);
  // The opened drawer takes focus at its open file.
  useEffect(() => {
    if (open) box.current?.querySelector<HTMLElement>(".studio-files [aria-pressed='true']")?.focus();
  }, [open]);
  useEffect(() => {
    if (open) { setCrateShown(true); return; }
    const timer = setTimeout(() => setCrateShown(false), CRATE_LINGER_MS);
    return () => clearTimeout(timer);
  }, [open]);

  const keepPrint = () => {
    if (print) { setPrint(null); return; }
    const paths = printRef.current?.querySelectorAll("path") ?? [];
    const widths = Array.from(paths, (p, i) => Math.round(Number(p.getAttribute("stroke-width")) || DEFAULT_PRINT[i]));
    setPrint(validPrintWidths(widths) ? widths : DEFAULT_PRINT);
  };
  const widths = print ?? DEFAULT_PRINT;
  const position = state.media?.positionSeconds ?? 0;
  const duration = state.media?.durationSeconds ?? 0;
  const art = safeArtwork(track.artwork);
  const cover = track.album || track.title;
  const playedText = `${formatTime(position)}${duration > 0 ? ` / ${formatTime(duration)}` : ""}`;
  const shown = flipped ? [cover, track.artist, playedText] : art ? [] : [cover];

  return (
    <div className="listening-studio" data-room={room ? "true" : "false"} data-lamp={lamp ? "true" : "false"} data-enter={entered}>
      {/* The studio's and the plinth's gradients, pictured once: every record step and meter frame repaints under them. */}
      <StillBoxes parts=".studio-plinth" hold={moving} />
      <button type="button" className="studio-mode" role="switch" aria-checked={room} aria-label={room ? "Listening room" : "Listening room: Console"}
        disabled={!active} onClick={() => setRoom(!room)}>{room ? "Listening room" : "Console"}</button>
      {roomMessage ? <p className="studio-alert" role="status">{roomMessage}</p> : null}
      <div className="studio-wall" inert={!room || !active}>
        <div className="studio-window" aria-hidden="true">
          {Array.from({ length: 10 }, (_, i) => <span key={i} className="studio-slat" style={{ transform: `scaleY(${1.03 - 0.115 * blind})` }} />)}
        </div>
        <span className="studio-sun" style={{ opacity: blind / 11 }} aria-hidden="true" />
        <Blinds value={blind} onChange={setBlind} />
        <button type="button" className="studio-print-key" aria-label="Keep this sound print" aria-pressed={print !== null} onClick={keepPrint}>
          <svg ref={printRef} className="studio-print" data-fixed={print ? "true" : "false"} viewBox="0 0 120 120" aria-hidden="true">
            {PRINT_ARCS.map((d, i) => <path key={d} d={d} strokeWidth={widths[i]} />)}
          </svg>
        </button>
        <button type="button" className="studio-lamp" aria-label="Pendant lamp" aria-pressed={lamp} onClick={() => setLamp(!lamp)}>
          <span className="studio-bulb" aria-hidden="true" />
        </button>
      </div>
      <div className="studio-plinth" ref={plinth}>
        <div className="studio-table">
          <CoverExchangeContext.Provider value={exchange}>{jacket}</CoverExchangeContext.Provider>
        </div>
        <button type="button" className="studio-sleeve" aria-label={sleeveName(shown)} aria-pressed={flipped} onClick={() => setFlipped(!flipped)}>
          {flipped ? (
            <span className="studio-liner">
              <strong>{cover}</strong>{" "}<span>{track.artist}</span>{" "}<small>{playedText}</small>
            </span>
          ) : art ? <Artwork src={art} /> : <span className="studio-liner"><strong>{cover}</strong></span>}
        </button>
      </div>
      <div className="studio-riders">{controls}{scope}{song}</div>
      {room && active ? (
        <div className="studio-drawer">
          <button ref={pull} type="button" className="studio-pull" aria-label={open ? "Recent sleeves: Close" : "Recent sleeves"} aria-expanded={open} onClick={() => setOpen(!open)}>
            {open ? "Close" : "Sleeves"}
          </button>
          <div ref={box} className="studio-box" data-open={open ? "true" : "false"}>
            {open || crateShown ? <Drawer recent={recent} onClose={() => setOpen(false)} pull={pull} /> : null}
          </div>
        </div>
      ) : null}
    </div>
  );
}
