// The "Themes" section: the sleeve of the current theme and the theme list.
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type ComponentType, type KeyboardEvent } from "react";
import { motionAllowed } from "../../common/motion";
import type { ThemeId, ThemeInfo } from "../../common/theme";
import { EditionArt } from "./EditionArt";
import { themeChips, themeNumber } from "./model";
import type { ShownTrack } from "./track";

export type GuideView = ComponentType<{ skin: string; name: string }>;
export type GuideLoader = () => Promise<GuideView>;

export const GUIDE_LOADING = "Loading guide…";
export const GUIDE_FAILED = "Guide unavailable. Close and reopen to try again.";

const loadGuide: GuideLoader = () => import("../stage/guide/RoomGuide").then((m) => m.RoomGuide);

interface Props {
  themes: readonly ThemeInfo[];
  current: ThemeId;
  select(id: ThemeId): string;
  customize(): void;
  guide?: GuideLoader;
  track?: ShownTrack;
}

const effectsOn = () => motionAllowed() && document.documentElement.getAttribute("data-fx") !== "off";

export function ThemesSection({ themes, current, select, customize, guide = loadGuide, track }: Props) {
  const [error, setError] = useState("");
  const index = Math.max(0, themes.findIndex((t) => t.id === current));
  const info = themes[index] ?? themes[0];
  const entries = useRef(new Map<ThemeId, HTMLElement>());
  const focused = useRef<ThemeId | null>(null);
  const travel = useRef(0);
  const shown = useRef(current);
  const art = useRef<HTMLDivElement>(null);
  const title = useRef<HTMLHeadingElement>(null);

  const choose = (id: ThemeId, direction: number) => {
    travel.current = direction;
    setError(select(id));
  };
  const step = (by: number) => {
    const next = themes[(index + by + themes.length) % themes.length];
    if (next) choose(next.id, by);
  };

  // The sleeve enters from the direction of travel when the theme changes.
  useEffect(() => {
    const before = shown.current;
    shown.current = current;
    if (before === current || !effectsOn()) return;
    const was = themes.findIndex((t) => t.id === before);
    const dir = travel.current || (was >= 0 && was > index ? -1 : 1);
    travel.current = 0;
    art.current?.animate?.([
      { transform: `translateX(${13 * dir}px) rotate(${1.8 * dir}deg) scale(0.965)`, opacity: 0.35 },
      { transform: "none", opacity: 1 },
    ], { duration: 300, easing: "cubic-bezier(.18,.76,.22,1)" });
    title.current?.animate?.([
      { transform: "translateY(5px)", opacity: 0.4 },
      { transform: "none", opacity: 1 },
    ], { duration: 225, easing: "ease-out" });
  }, [current, index, themes]);

  // A focused entry that disappears (its theme got disabled) hands focus to the current one.
  useLayoutEffect(() => {
    const id = focused.current;
    if (!id || themes.some((t) => t.id === id)) return;
    focused.current = null;
    const active = document.activeElement;
    if (!active || active === document.body || !active.isConnected) entries.current.get(current)?.focus();
  }, [themes, current]);

  const onKey = (e: KeyboardEvent, at: number) => {
    const last = themes.length - 1;
    const target = e.key === "ArrowDown" || e.key === "ArrowRight" ? (at === last ? 0 : at + 1)
      : e.key === "ArrowUp" || e.key === "ArrowLeft" ? (at === 0 ? last : at - 1)
        : e.key === "Home" ? 0 : e.key === "End" ? last : -1;
    if (target < 0 || e.altKey || e.ctrlKey || e.metaKey) return;
    e.preventDefault();
    const next = themes[target];
    choose(next.id, target > at ? 1 : -1);
    entries.current.get(next.id)?.focus();
  };

  return (
    <section className="ap-themes" aria-label="Themes">
      <div data-skin-panel="" className="ap-sleeve ap-panel">
        <div className="ap-sleeve-art" ref={art}><EditionArt theme={info.id} track={track} /></div>
        <div className="ap-sleeve-text">
          <p className="ap-eyebrow">
            <span>Plinkard</span> <span>№ {themeNumber(index)}</span> / {themeNumber(themes.length - 1)}
          </p>
          <div className="ap-sleeve-title">
            <button type="button" className="ap-icon" aria-label="Previous theme" disabled={themes.length < 2}
              onClick={() => step(-1)}><ChevronLeft size={18} aria-hidden="true" /></button>
            <h2 ref={title}>{info.name}</h2>
            <button type="button" className="ap-icon" aria-label="Next theme" disabled={themes.length < 2}
              onClick={() => step(1)}><ChevronRight size={18} aria-hidden="true" /></button>
          </div>
          <p className="ap-description" aria-live="polite">{info.description}</p>
          <GuideDisclosure key={info.id} skin={info.id} name={info.name} load={guide} />
          <div className="ap-sleeve-actions">
            <button type="button" className="ap-primary" data-primary="" onClick={customize}>Customize {info.name}</button>
            <span className="ap-badge">Applied across windows</span>
          </div>
        </div>
      </div>
      <div data-skin-panel="" className="ap-theme-list ap-panel">
        <div role="radiogroup" aria-label="Controller theme">
          {themes.map((t, i) => {
            const [a, b, c] = themeChips(t.id);
            return (
              <button key={t.id} type="button" role="radio" aria-checked={t.id === current}
                tabIndex={t.id === current ? 0 : -1} className="ap-theme"
                ref={(el) => { if (el) entries.current.set(t.id, el); else entries.current.delete(t.id); }}
                onFocus={() => { focused.current = t.id; }}
                onBlur={(e) => { if (e.relatedTarget) focused.current = null; }}
                onKeyDown={(e) => onKey(e, i)}
                onClick={() => choose(t.id, i >= index ? 1 : -1)}>
                <span className="ap-theme-number">{themeNumber(i)}</span>
                <span className="ap-theme-name">{t.name}</span>
                <span className="ap-chips" aria-hidden="true">
                  <span style={{ background: a }} /><span style={{ background: b }} /><span style={{ background: c }} />
                </span>
              </button>
            );
          })}
        </div>
        {error && <p className="ap-alert" role="alert">{error}</p>}
      </div>
    </section>
  );
}

type GuideState = { kind: "idle" } | { kind: "loading" } | { kind: "failed" } | { kind: "ready"; View: GuideView };

function GuideDisclosure({ skin, name, load }: { skin: ThemeId; name: string; load: GuideLoader }) {
  const [open, setOpen] = useState(false);
  const [state, setState] = useState<GuideState>({ kind: "idle" });
  const details = useRef<HTMLDetailsElement>(null);
  const summary = useRef<HTMLElement>(null);
  const alive = useRef(true);
  useEffect(() => () => { alive.current = false; }, []);

  const toggle = (isOpen: boolean) => {
    setOpen(isOpen);
    if (!isOpen || state.kind === "ready" || state.kind === "loading") return;
    setState({ kind: "loading" });
    load().then(
      (View) => { if (alive.current) setState({ kind: "ready", View }); },
      () => { if (alive.current) setState({ kind: "failed" }); },
    );
  };
  // A failed load is retried on the next opening.
  useEffect(() => {
    if (!open && state.kind === "failed") setState({ kind: "idle" });
  }, [open, state.kind]);

  return (
    <details ref={details} className="ap-guide-box" open={open}
      onToggle={(e) => { if (e.currentTarget.open !== open) toggle(e.currentTarget.open); }}
      onKeyDown={(e) => {
        if (e.key !== "Escape" || !open) return;
        e.preventDefault();
        e.stopPropagation();
        toggle(false);
        summary.current?.focus();
      }}>
      <summary ref={summary} onClick={(e) => { e.preventDefault(); toggle(!open); }}>How to use {name}</summary>
      {open && state.kind === "loading" && <p className="ap-hint" role="status">{GUIDE_LOADING}</p>}
      {open && state.kind === "failed" && <p className="ap-alert" role="alert">{GUIDE_FAILED}</p>}
      {open && state.kind === "ready" && <state.View skin={skin} name={name} />}
    </details>
  );
}
