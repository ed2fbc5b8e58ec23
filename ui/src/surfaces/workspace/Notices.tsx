// Short feedback cards inside the main window: a corner stack outside the
// studios, a single compact notice inside them.
import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState, type CSSProperties, type FocusEvent, type PointerEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import type { NoticeBus } from "../../common/controller/notices";
import { useMotionAllowed } from "../../common/motion/allowed";
import { useExperience } from "../../common/storage/experience";
import { addNotice, admitted, closeExpired, holdClock, nextExpiry, primary, trimForStudio, type Entry } from "./noticeList";
import { dialogKeys } from "../../common/media/dialog";
import { usePlacement } from "./placement";
import { kindIcon, ToastCard } from "../toast/ToastCard";

export const REGION_LABEL = "Plinkard notifications";

export function readLabel(title: string, count: number): string {
  return `Read notification, ${title}${count > 1 ? `, ${count} notifications` : ""}`;
}

function usable(el: Element | null): el is HTMLElement {
  return el instanceof HTMLElement && el.isConnected && !el.closest("[inert]") && !(el as HTMLButtonElement).disabled;
}

export interface NoticesProps {
  bus: NoticeBus;
  studio: boolean;
  /** Where focus goes when nothing better is left. */
  fallbackFocus: () => HTMLElement | null;
}

export function Notices({ bus, studio, fallbackFocus }: NoticesProps) {
  const [settings] = useExperience();
  const motion = useMotionAllowed();
  const clock = useMemo(() => holdClock(), []);
  const [entries, setEntries] = useState<Entry[]>([]);
  const [, tick] = useReducer((n: number) => n + 1, 0);
  const [reading, setReading] = useState<string | null>(null);
  const latest = useRef({ settings: settings.notifications, studio });
  latest.current = { settings: settings.notifications, studio };

  useEffect(() => bus.onNotice((notice) => {
    const { settings: s, studio: inStudio } = latest.current;
    if (document.visibilityState === "hidden" || !admitted(notice, s)) return;
    setEntries((list) => addNotice(list, notice, clock.now(), s.duration * 1000, inStudio));
  }), [bus, clock]);

  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === "hidden") setEntries([]);
    };
    document.addEventListener("visibilitychange", onVisibility);
    const stop = clock.onChange(tick);
    return () => {
      document.removeEventListener("visibilitychange", onVisibility);
      stop();
    };
  }, [clock]);

  // Entering a studio trims the corner stack to the one notice a studio shows.
  useEffect(() => {
    if (studio) setEntries((list) => trimForStudio(list));
  }, [studio]);

  // Settings changed: drop what no longer qualifies.
  useEffect(() => {
    setEntries((list) => {
      const kept = list.filter((e) => admitted(e.notice, settings.notifications));
      return kept.length === list.length ? list : kept;
    });
  }, [settings.notifications]);

  // Expiry, never while held.
  const held = clock.held();
  useEffect(() => {
    if (held) return undefined;
    const at = nextExpiry(entries);
    if (at === null) return undefined;
    const t = setTimeout(() => setEntries((list) => closeExpired(list, clock.now())), Math.max(0, at - clock.now()));
    return () => clearTimeout(t);
  }, [entries, held, clock]);

  const removeAfter = studio || !motion ? 0 : settings.motion.duration;
  useEffect(() => {
    if (!entries.some((e) => e.closing)) return undefined;
    const t = setTimeout(() => setEntries((list) => list.filter((e) => !e.closing)), removeAfter);
    return () => clearTimeout(t);
  }, [entries, removeAfter]);

  const first = primary(entries);
  const dismiss = (id: string, restore: () => void) => {
    setEntries((list) => list.filter((e) => e.notice.id !== id));
    restore();
  };
  const announce = first && !(studio && first.notice.kind === "success" && (first.notice.key === "preset" || first.notice.key === "presets"))
    ? `${first.notice.title}. ${first.notice.detail}` : "";

  return (
    <>
      <div className="visually-hidden" aria-live="polite" aria-atomic="true">{announce}</div>
      {studio
        ? <StudioNotice entry={entries.at(-1) ?? null} clock={clock} fallbackFocus={fallbackFocus} onDismiss={dismiss}
            reading={reading} setReading={setReading} />
        : <CornerStack entries={entries} first={first} position={settings.notifications.position} clock={clock}
            fallbackFocus={fallbackFocus} onDismiss={dismiss} reading={reading} setReading={setReading} />}
    </>
  );
}

interface PartProps {
  clock: ReturnType<typeof holdClock>;
  fallbackFocus: () => HTMLElement | null;
  onDismiss(id: string, restore: () => void): void;
  reading: string | null;
  setReading(id: string | null): void;
}

/** Hover (not touch) and focus inside hold the clock; remembers where focus came from. */
function useHold(clock: PartProps["clock"]) {
  const hover = useRef<(() => void) | null>(null);
  const focus = useRef<(() => void) | null>(null);
  const before = useRef<Element | null>(null);
  useEffect(() => () => { hover.current?.(); focus.current?.(); }, []);
  return {
    before,
    handlers: {
      onPointerEnter: (e: PointerEvent) => {
        if (e.pointerType !== "touch" && !hover.current) hover.current = clock.hold();
      },
      onPointerLeave: () => { hover.current?.(); hover.current = null; },
      onFocus: (e: FocusEvent) => {
        if (!focus.current) focus.current = clock.hold();
        if (e.relatedTarget && !e.currentTarget.contains(e.relatedTarget as Node)) before.current = e.relatedTarget as Element;
      },
      onBlur: (e: FocusEvent) => {
        if (e.relatedTarget && e.currentTarget.contains(e.relatedTarget as Node)) return;
        focus.current?.();
        focus.current = null;
      },
    },
    releaseAll() {
      hover.current?.();
      hover.current = null;
      focus.current?.();
      focus.current = null;
    },
  };
}

function CornerStack({ entries, first, position, clock, fallbackFocus, onDismiss, reading, setReading }: PartProps & {
  entries: Entry[]; first: Entry | null; position: string;
}) {
  const hold = useHold(clock);
  const region = useRef<HTMLElement>(null);
  usePlacement(region, entries.length > 0);
  const restore = () => {
    const el = hold.before.current;
    hold.before.current = null;
    hold.releaseAll();
    if (usable(el)) el.focus();
    else fallbackFocus()?.focus();
  };
  const chosen = reading ? entries.find((e) => e.notice.id === reading) : undefined;
  return (
    <>
      <section ref={region} className={`toast-region toast-${position}`} aria-label={entries.length ? REGION_LABEL : undefined}
        {...hold.handlers}>
        {entries.map((e) => (
          <ToastCard key={e.notice.id} notice={e.notice} closing={e.closing} primary={e === first} count={entries.length}
            onRead={() => setReading(e.notice.id)} onClose={() => onDismiss(e.notice.id, restore)} />
        ))}
      </section>
      {chosen && (
        <Reader title={REGION_LABEL} close="Close notifications" clock={clock} onClose={() => setReading(null)}>
          {[chosen, ...entries.filter((e) => e !== chosen)].map((e) => (
            <article key={e.notice.id}>
              <h3>{e.notice.title}</h3>
              <p>{e.notice.detail}</p>
            </article>
          ))}
        </Reader>
      )}
    </>
  );
}

function Reader({ title, close, clock, onClose, children }: {
  title: string; close: string; clock: PartProps["clock"]; onClose(): void; children: ReactNode;
}) {
  const button = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const release = clock.hold();
    const before = document.activeElement as HTMLElement | null;
    button.current?.focus();
    return () => {
      release();
      if (before?.isConnected) before.focus();
    };
  }, [clock]);
  return (
    <div className="notice-reader-backdrop" onClick={(e) => { if (e.target === e.currentTarget) onClose(); }}>
      <div className="notice-reader" role="dialog" aria-modal="true" aria-label={title}
        onKeyDown={(e) => dialogKeys(e, onClose)}>
        <h2>{title}</h2>
        <div className="notice-reader-list">{children}</div>
        <button type="button" ref={button} onClick={onClose}>{close}</button>
      </div>
    </div>
  );
}

/** The expanded studio editor's command bar, where the studio notice sits when there is one. */
export const COMMAND_BAR = "[data-studio-command-bar]";

/** Where the floating studio notice fits: centred between the top bar's first element and its badge. */
function useTopBarGap(active: boolean): CSSProperties | undefined {
  const [style, setStyle] = useState<CSSProperties>();
  useLayoutEffect(() => {
    if (!active) return undefined;
    const measure = () => {
      const bar = document.querySelector(".topbar");
      const first = bar?.firstElementChild?.getBoundingClientRect();
      const badge = bar?.querySelector(".topbar-badge")?.getBoundingClientRect();
      if (!first || !badge || badge.left - first.right < 40) return setStyle(undefined);
      setStyle({ left: (first.right + badge.left) / 2, maxWidth: badge.left - first.right - 24 });
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [active]);
  return style;
}

function StudioNotice({ entry, clock, fallbackFocus, onDismiss, reading, setReading }: PartProps & { entry: Entry | null }) {
  const hold = useHold(clock);
  const bar = entry ? document.querySelector<HTMLElement>(COMMAND_BAR) : null;
  const gap = useTopBarGap(entry !== null && bar === null);
  if (!entry) return null;
  const { notice } = entry;
  const Icon = kindIcon(notice.kind);
  const restore = () => {
    const el = hold.before.current;
    hold.before.current = null;
    hold.releaseAll();
    if (usable(el)) el.focus();
    else (document.querySelector<HTMLElement>("[aria-label='Expand editor']") ?? fallbackFocus())?.focus();
  };
  const dismiss = () => onDismiss(notice.id, restore);
  const group = (
    <div className={`studio-notice toast-${notice.kind}${bar ? " in-command-bar" : ""}`} role="group" aria-label={REGION_LABEL}
      style={bar ? undefined : gap} data-closing={entry.closing ? "true" : undefined} {...hold.handlers}
      onKeyDown={(e) => {
        if (e.key === "Escape" && !reading) {
          e.preventDefault();
          dismiss();
        }
      }}>
      <Icon size={16} aria-hidden="true" />
      <button type="button" className="studio-notice-read" aria-label={`Read notification, ${notice.title}`}
        onClick={() => setReading(notice.id)}>{notice.title}</button>
      <button type="button" className="toast-dismiss" aria-label={`Dismiss ${notice.title}`} onClick={dismiss}>
        <X size={14} aria-hidden="true" />
      </button>
      {bar && <span className="visually-hidden" aria-live="polite">{`${notice.title}. ${notice.detail}`}</span>}
    </div>
  );
  return (
    <>
      {bar ? createPortal(group, bar) : group}
      {reading === notice.id && (
        <Reader title={notice.title} close="Close notification" clock={clock} onClose={() => setReading(null)}>
          <p>{notice.detail}</p>
        </Reader>
      )}
    </>
  );
}
