// The xp room: a small desktop of movable tool windows around the playing
// song, with desktop icons, a taskbar and a transport dock.
import { Minus, Moon, RotateCcw, Square, Copy, Sun, X, Monitor } from "lucide-react";
import {
  useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState,
  type KeyboardEvent as ReactKeyboardEvent, type PointerEvent as ReactPointerEvent, type ReactNode,
} from "react";
import { controller, useControllerState } from "../../../common/controller";
import type { ControllerStore } from "../../../common/controller/types";
import { useStoredState } from "../../../common/storage";
import { PaneBody, PANE_ICONS } from "./panes";
import { SignalLoopHost } from "./SignalWindow";
import { useWallpaper } from "./wallpaper";
import { WallpaperView } from "./WallpaperView";
import {
  GRIP_HELP, allHidden, allowedWindows, arrowTravel, closeWindow, desktopAction, frontPane, logSong, minimize, placeWindow, raise,
  resetLayout, shownPanes, taskButtons, toggleMaximized, type Song,
} from "./windows";
import {
  TITLES, WINDOWS, desktopKey, dragRect, duskKey, isBoolean, isDesktopLayout, olderLayout, type DesktopLayout, type Rect, type WindowId,
} from "./xpPaper";
import "./desktop.css";

export interface WorkstationProps {
  track: { title: string; artist: string; album: string; artwork: string };
  /** The scopes are shown (else Wave Garden and Pulse Lab are left out). */
  visible: boolean;
  fullscreen: boolean;
  clean: boolean;
  suspended: boolean;
  /** The transport, shown in the dock. */
  controls?: ReactNode;
  store?: ControllerStore;
}

interface Drag {
  id: WindowId;
  pointer: number;
  x: number;
  y: number;
  dx: number;
  dy: number;
  resize: boolean;
  el: HTMLElement;
  w: number;
  h: number;
}

export function Workstation({ track, visible, fullscreen, clean, suspended, controls, store = controller }: WorkstationProps) {
  const mode = fullscreen ? "full" : "home";
  const [layout, storeLayout, message] = useStoredState<DesktopLayout>(desktopKey(mode), () => olderLayout(mode), isDesktopLayout);
  const [dusk, setDusk, duskMessage] = useStoredState<boolean>(duskKey(mode), false, isBoolean);
  const wallpaper = useWallpaper();
  const state = useControllerState(store);
  const inert = clean || suspended;
  const allowed = useMemo(() => allowedWindows(visible), [visible]);

  const desk = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const latest = useRef(layout);
  latest.current = layout;
  const drag = useRef<Drag | null>(null);
  const [resizing, setResizing] = useState<WindowId | null>(null);
  const grips = useRef(new Map<WindowId, HTMLButtonElement>());
  const tasks = useRef(new Map<WindowId, HTMLButtonElement>());
  const desktopButton = useRef<HTMLButtonElement>(null);
  const pendingFocus = useRef<(() => HTMLElement | null | undefined) | null>(null);

  const commit = useCallback((next: DesktopLayout) => {
    if (next !== latest.current) { latest.current = next; storeLayout(next); }
  }, [storeLayout]);

  // The session log: songs seen playing while this desktop is shown.
  const [log, setLog] = useState<Song[]>([]);
  useEffect(() => {
    if (state.playing && track.title) setLog((l) => logSong(l, track));
  }, [state.playing, track.title, track.artist]); // eslint-disable-line react-hooks/exhaustive-deps

  const cancelDrag = useCallback(() => {
    const d = drag.current;
    if (!d) return;
    drag.current = null;
    d.el.style.transform = "";
    d.el.style.width = "";
    d.el.style.height = "";
    setResizing(null);
  }, []);

  useLayoutEffect(() => {
    const el = desk.current;
    if (!el) return;
    const measure = () => {
      const w = el.clientWidth;
      const h = el.clientHeight;
      setSize((s) => (s.w === w && s.h === h ? s : { w, h }));
    };
    measure();
    const watch = typeof ResizeObserver !== "undefined" ? new ResizeObserver(() => { cancelDrag(); measure(); }) : null;
    watch?.observe(el);
    const key = (e: KeyboardEvent) => { if (e.key === "Escape" && drag.current) { e.preventDefault(); cancelDrag(); } };
    window.addEventListener("keydown", key);
    window.addEventListener("blur", cancelDrag);
    return () => {
      watch?.disconnect();
      window.removeEventListener("keydown", key);
      window.removeEventListener("blur", cancelDrag);
      cancelDrag();
    };
  }, [cancelDrag]);

  useEffect(() => { if (inert) cancelDrag(); }, [inert, cancelDrag]);

  // Where the windmills stand (they follow the desktop's size only): while the
  // panes hide all of them their turning rests, as it restyles every frame.
  const hills = useRef<HTMLDivElement>(null);
  const [mills, setMills] = useState<Rect[]>([]);
  useLayoutEffect(() => {
    const el = hills.current;
    if (!el || size.w <= 0 || size.h <= 0) { setMills([]); return; }
    const rects = [...el.querySelectorAll<HTMLElement>(".xp-mill")].map((pole) => {
      const blades = pole.firstElementChild as HTMLElement | null;
      const left = pole.offsetLeft + Math.min(0, blades?.offsetLeft ?? 0);
      const top = pole.offsetTop + Math.min(0, blades?.offsetTop ?? 0);
      const right = pole.offsetLeft + Math.max(pole.offsetWidth, (blades?.offsetLeft ?? 0) + (blades?.offsetWidth ?? 0));
      const bottom = pole.offsetTop + Math.max(pole.offsetHeight, (blades?.offsetTop ?? 0) + (blades?.offsetHeight ?? 0));
      return { x: left / size.w, y: top / size.h, w: (right - left) / size.w, h: (bottom - top) / size.h };
    }).filter((r) => r.w > 0 && r.h > 0);
    setMills((m) => (JSON.stringify(m) === JSON.stringify(rects) ? m : rects));
  }, [size.w, size.h]);

  useEffect(() => {
    const find = pendingFocus.current;
    if (!find) return;
    pendingFocus.current = null;
    find()?.focus();
  });

  const resized = () => desk.current?.dispatchEvent(new Event("xp-resized"));

  const open = (id: WindowId) => {
    const l = latest.current;
    if (frontPane(l, allowed) === id) { grips.current.get(id)?.focus(); return; }
    commit(raise(l, id));
  };
  const onMinimize = (id: WindowId) => {
    pendingFocus.current = () => tasks.current.get(id);
    commit(minimize(latest.current, id));
  };
  const onClose = (id: WindowId) => {
    pendingFocus.current = () => desktopButton.current;
    commit(closeWindow(latest.current, id));
  };
  const onMaximize = (id: WindowId) => {
    cancelDrag();
    commit(toggleMaximized(latest.current, id));
    requestAnimationFrame(resized);
  };

  const startDrag = (e: ReactPointerEvent<HTMLElement>, id: WindowId, resize: boolean) => {
    if (e.button !== 0 || inert || drag.current || latest.current[id].maximized) return;
    const el = e.currentTarget.closest<HTMLElement>("[data-pane]");
    if (!el) return;
    e.preventDefault();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    drag.current = { id, pointer: e.pointerId, x: e.clientX, y: e.clientY, dx: 0, dy: 0, resize, el, w: el.offsetWidth, h: el.offsetHeight };
    if (resize) setResizing(id);
  };
  const moveDrag = (e: ReactPointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (!d || d.pointer !== e.pointerId) return;
    d.dx = e.clientX - d.x;
    d.dy = e.clientY - d.y;
    if (d.resize) {
      d.el.style.width = `${Math.max(0, d.w + d.dx)}px`;
      d.el.style.height = `${Math.max(0, d.h + d.dy)}px`;
    } else {
      d.el.style.transform = `translate(${d.dx}px, ${d.dy}px)`;
    }
  };
  const endDrag = (e: ReactPointerEvent<HTMLElement>) => {
    const d = drag.current;
    if (!d || d.pointer !== e.pointerId) return;
    drag.current = null;
    d.el.style.transform = "";
    d.el.style.width = "";
    d.el.style.height = "";
    setResizing(null);
    if (d.dx === 0 && d.dy === 0) return;
    const l = latest.current;
    const shown = shownPanes(l, allowed, size.w, size.h).find((p) => p.id === d.id);
    if (!shown) return;
    commit(placeWindow(l, d.id, dragRect(d.id, shown.rect, d.dx, d.dy, size.w, size.h, d.resize)));
    if (d.resize) requestAnimationFrame(resized);
  };
  const dragHandlers = (id: WindowId, resize: boolean) => ({
    onPointerDown: (e: ReactPointerEvent<HTMLElement>) => startDrag(e, id, resize),
    onPointerMove: moveDrag,
    onPointerUp: endDrag,
    onPointerCancel: cancelDrag,
    onLostPointerCapture: cancelDrag,
  });

  const keyMove = (e: ReactKeyboardEvent, id: WindowId, resize: boolean) => {
    const travel = arrowTravel(e.key);
    if (!travel || inert || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    const l = latest.current;
    if (l[id].maximized) return;
    const shown = shownPanes(l, allowed, size.w, size.h).find((p) => p.id === id);
    if (!shown) return;
    commit(placeWindow(l, id, dragRect(id, shown.rect, travel.dx, travel.dy, size.w, size.h, resize)));
    if (resize) requestAnimationFrame(resized);
  };

  const stack = size.w > 0 ? shownPanes(layout, allowed, size.w, size.h) : [];
  const active = stack.length ? stack[stack.length - 1].id : null;
  // A stable element order: moving a pane under the pointer must not lose its capture.
  const panes = [...stack].sort((a, b) => WINDOWS.indexOf(a.id) - WINDOWS.indexOf(b.id));
  const desktop = desktopAction(layout, allowed);
  const millsHidden = allHidden(mills, stack);
  const status = message || duskMessage || wallpaper.message;
  const pictured = wallpaper.record.mode !== "meadow";

  return (
    // The desktop keeps its own look: the skin's control styling stays out.
    <div className="xp-room" data-composition="" data-dusk={dusk ? "" : undefined} data-wallpaper={wallpaper.record.mode}
      data-wind={state.playing && !suspended ? "" : undefined} data-fullscreen={fullscreen ? "" : undefined}
      inert={inert || undefined}>
      <div className="xp-desk" ref={desk}>
        <SignalLoopHost store={store} suspended={suspended} desk={desk}>
        <WallpaperView record={wallpaper.record} picture={wallpaper.picture} />
        <div className="xp-hills" ref={hills} aria-hidden="true" data-covered={millsHidden ? "" : undefined}>
          <i className="xp-hill xp-hill-far" /><i className="xp-hill xp-hill-near" />
          {[0, 1, 2].map((k) => <i key={k} className="xp-mill" style={{ ["--k" as string]: k }}><b /></i>)}
        </div>
        <ul className="xp-icons" aria-label="Desktop">
          {allowed.map((id) => {
            const Icon = PANE_ICONS[id];
            return (
              <li key={id}>
                <button type="button" className="xp-icon" aria-label={`Open ${TITLES[id]}`} onClick={() => open(id)}>
                  <Icon size={26} aria-hidden="true" /><span>{TITLES[id]}</span>
                </button>
              </li>
            );
          })}
        </ul>
        <span id="xp-grip-help" hidden>{GRIP_HELP}</span>
        {panes.map((p) => {
          const entry = layout[p.id];
          const Icon = PANE_ICONS[p.id];
          const title = TITLES[p.id];
          return (
            <section key={p.id} className="xp-pane" data-pane={p.id} aria-label={title}
              data-active={p.id === active ? "" : undefined} data-covered={p.covered ? "" : undefined}
              inert={p.covered || undefined}
              style={{ left: `${p.rect.x * 100}%`, top: `${p.rect.y * 100}%`, width: `${p.rect.w * 100}%`, height: `${p.rect.h * 100}%`, zIndex: p.z }}
              onPointerDownCapture={() => { if (p.id !== active) commit(raise(latest.current, p.id)); }}
              onFocus={() => { if (latest.current.order[latest.current.order.length - 1] !== p.id) commit(raise(latest.current, p.id)); }}>
              <header className="xp-title">
                <button type="button" className="xp-grip" aria-describedby="xp-grip-help"
                  ref={(el) => { if (el) grips.current.set(p.id, el); else grips.current.delete(p.id); }}
                  {...dragHandlers(p.id, false)}
                  onDoubleClick={() => onMaximize(p.id)}
                  onKeyDown={(e) => keyMove(e, p.id, e.shiftKey)}>
                  <Icon size={14} aria-hidden="true" /><span>{title}</span>
                </button>
                <button type="button" className="xp-control" aria-label={`Minimize ${title}`} onClick={() => onMinimize(p.id)}>
                  <Minus size={12} aria-hidden="true" />
                </button>
                <button type="button" className="xp-control" aria-label={`${entry.maximized ? "Restore" : "Maximize"} ${title}`}
                  onClick={() => onMaximize(p.id)}>
                  {entry.maximized ? <Copy size={11} aria-hidden="true" /> : <Square size={11} aria-hidden="true" />}
                </button>
                <button type="button" className="xp-control xp-close" aria-label={`Close ${title}`} onClick={() => onClose(p.id)}>
                  <X size={13} aria-hidden="true" />
                </button>
              </header>
              <div className="xp-body" tabIndex={0}>
                <PaneBody id={p.id} track={track} log={log} clearLog={() => setLog([])} open={open} store={store}
                  covered={p.covered || resizing === p.id} suspended={suspended} desk={desk} wallpaper={wallpaper} />
              </div>
              {!entry.maximized && (
                <button type="button" className="xp-resize" aria-label={`Resize ${title} with arrow keys`}
                  {...dragHandlers(p.id, true)} onKeyDown={(e) => keyMove(e, p.id, true)} />
              )}
            </section>
          );
        })}
        </SignalLoopHost>
      </div>
      {status && <p className="xp-status" role="status">{status}</p>}
      <div className="xp-bar">
        <nav className="xp-taskbar" aria-label="Workspace">
          <button type="button" ref={desktopButton} className="xp-start" disabled={desktop.disabled}
            onClick={() => commit(desktop.apply())}>
            <Monitor size={14} aria-hidden="true" /> {desktop.label}
          </button>
          {taskButtons(layout, allowed).map((t) => (
            <button key={t.id} type="button" className="xp-task" aria-pressed={t.pressed}
              ref={(el) => { if (el) tasks.current.set(t.id, el); else tasks.current.delete(t.id); }}
              onClick={() => (t.pressed ? onMinimize(t.id) : open(t.id))}>
              {t.title}
            </button>
          ))}
          {pictured
            ? <button type="button" className="xp-tray" onClick={() => open("wall")}>Wallpaper</button>
            : (
              <button type="button" className="xp-tray" aria-pressed={dusk} onClick={() => setDusk(!dusk)}>
                {dusk ? <Moon size={14} aria-hidden="true" /> : <Sun size={14} aria-hidden="true" />} Dusk wallpaper
              </button>
            )}
          <button type="button" className="xp-tray" onClick={() => { cancelDrag(); commit(resetLayout()); }}>
            <RotateCcw size={14} aria-hidden="true" /> Reset layout
          </button>
        </nav>
        {controls && <div className="xp-dock">{controls}</div>}
      </div>
    </div>
  );
}

export default Workstation;
