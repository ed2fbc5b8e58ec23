// The "Settings" page of the main window: a searchable rail and eight sections.
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import {
  Activity, AppWindow, Bell, Lightbulb, Maximize, Play, Search, Sparkles, Wrench, type LucideIcon,
} from "lucide-react";
import "./settings.css";
import "./sheet.css";
import { getBridge, type Bridge } from "../../shell/bridge";
import { subscribe as subscribeChoices } from "../../shell/choices";
import { controller, notices as pageNotices } from "../../common/controller";
import type { NoticeBus } from "../../common/controller/notices";
import type { ControllerStore } from "../../common/controller/types";
import { storageLayer, useExperience } from "../../common/storage";
import { useWorkspace } from "../workspace/context";
import { desktopModel } from "./desktop";
import { DesktopSection } from "./DesktopSection";
import { AudioLab } from "./AudioLab";
import { DiagnosticsSection } from "./DiagnosticsSection";
import { MotionSection } from "./MotionSection";
import { NotificationsSection } from "./NotificationsSection";
import { ControlsSection, LightingSection, PlaybackSection } from "./PlayerSections";
import { buildIndex, MAX_QUERY, search, type SearchEntry, type SearchHit } from "./search";

export const SECTIONS = [
  ["motion", "Interface", Sparkles],
  ["player", "Playback", Play],
  ["lighting", "Lighting", Lightbulb],
  ["fullscreen", "Controls", Maximize],
  ["notifications", "Notifications", Bell],
  ["desktop", "Windows", AppWindow],
  ["lab", "Audio Lab", Activity],
  ["tools", "Diagnostics", Wrench],
] as const satisfies readonly (readonly [string, string, LucideIcon])[];
export type SectionId = (typeof SECTIONS)[number][0];

/** Sections that stay mounted while hidden, so their shell queries survive switching. */
const KEPT = new Set<SectionId>(["desktop", "tools"]);

const SUGGESTIONS = ["Fullscreen", "Tray", "FPS"];

export interface SettingsViewProps {
  live: boolean;
  bridge: Bridge;
  store: ControllerStore;
  notices: NoticeBus;
  preferencesConfirmed: boolean;
  /** The main window is shown (live work such as the Audio Lab pauses while it is hidden). */
  visible?: boolean;
}

/** Focuses a control found by the search: its disclosure opened, its label lit until it loses focus. */
function focusControl(el: HTMLElement): void {
  for (let d = el.closest("details"); d; d = d.parentElement?.closest("details") ?? null) d.open = true;
  const label = (el as HTMLInputElement).labels?.[0] ?? el.closest("label");
  const disabled = (el as HTMLInputElement).disabled === true;
  let target: HTMLElement = el;
  if (disabled && label) {
    label.tabIndex = -1;
    target = label;
  }
  const mark = label ?? el;
  mark.setAttribute("data-search-highlight", "");
  target.addEventListener("blur", () => {
    mark.removeAttribute("data-search-highlight");
    if (target === label) label.removeAttribute("tabindex");
  }, { once: true });
  target.focus({ preventScroll: true });
  target.scrollIntoView?.({ block: "center" });
}

export function SettingsView({ live, bridge, store, notices, preferencesConfirmed, visible = true }: SettingsViewProps) {
  const [section, setSection] = useState<SectionId>("motion");
  const [query, setQuery] = useState("");
  const [index, setIndex] = useState<SearchEntry[]>([]);
  const [, , message] = useExperience();
  const pageRef = useRef<HTMLDivElement>(null);
  const sectionsRef = useRef<HTMLDivElement>(null);
  const boxRef = useRef<HTMLInputElement>(null);
  const hitsRef = useRef<HTMLUListElement>(null);
  const pendingFocus = useRef<HTMLElement | null>(null);
  const model = useMemo(() => desktopModel({ live, bridge, store, layer: storageLayer() }), [live, bridge, store]);

  const searching = query.trim() !== "";
  const rebuild = () => setIndex(sectionsRef.current ? buildIndex(sectionsRef.current) : []);
  const wasSearching = useRef(false);
  useEffect(() => {
    if (searching && !wasSearching.current) rebuild();
    wasSearching.current = searching;
  }, [searching]);
  useEffect(() => subscribeChoices(() => { if (wasSearching.current) queueMicrotask(rebuild); }), []);

  const hits: SearchHit[] = useMemo(() => (searching ? search(index, query) : []), [index, query, searching]);

  const choose = (next: SectionId) => {
    setSection(next);
    const page = pageRef.current;
    if (!page) return;
    // Back to the section's top only when the user had scrolled past it.
    const container = page.closest<HTMLElement>(".workspace-region");
    const edge = container ? container.getBoundingClientRect().top : 0;
    const top = page.getBoundingClientRect().top;
    if (top < edge) {
      if (container) container.scrollTop -= edge - top;
      else page.scrollIntoView?.({ block: "start" });
    }
  };

  useEffect(() => {
    const el = pendingFocus.current;
    if (!el) return;
    pendingFocus.current = null;
    focusControl(el);
  });

  const open = (hit: SearchHit) => {
    const el = hit.entry.element;
    if (!el.isConnected) {
      rebuild();
      boxRef.current?.focus();
      return;
    }
    pendingFocus.current = el;
    setQuery("");
    setSection(hit.entry.section as SectionId);
  };

  const hitButtons = () => [...(hitsRef.current?.querySelectorAll<HTMLButtonElement>("button[data-hit]") ?? [])];
  const onBoxKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Escape" && query) {
      e.preventDefault();
      e.stopPropagation();
      setQuery("");
    } else if (e.key === "Enter" && hits.length > 0) {
      e.preventDefault();
      open(hits[0]);
    } else if (e.key === "ArrowDown") {
      const first = hitButtons()[0];
      if (first) {
        e.preventDefault();
        first.focus();
      }
    }
  };
  const onHitKey = (e: KeyboardEvent<HTMLButtonElement>, i: number) => {
    const buttons = hitButtons();
    if (e.key === "ArrowDown" && i + 1 < buttons.length) {
      e.preventDefault();
      buttons[i + 1].focus();
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      (i === 0 ? boxRef.current : buttons[i - 1])?.focus();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      setQuery("");
      boxRef.current?.focus();
    }
  };

  const sectionBody = (id: SectionId): ReactNode => {
    switch (id) {
      case "motion": return <MotionSection />;
      case "player": return <PlaybackSection />;
      case "lighting": return <LightingSection />;
      case "fullscreen": return <ControlsSection />;
      case "notifications":
        return <NotificationsSection live={live} bridge={bridge} notices={notices} preferencesConfirmed={preferencesConfirmed} />;
      case "desktop": return <DesktopSection live={live} model={model} />;
      case "lab": return <AudioLab active={!searching && section === "lab" && visible} store={store} />;
      case "tools": return <DiagnosticsSection live={live} store={store} />;
    }
  };

  return (
    <div ref={pageRef} className="settings-page" data-searching={searching ? "true" : "false"}>
      <nav className="settings-rail" aria-label="Settings sections">
        <label className="settings-search">
          <Search size={15} aria-hidden="true" />
          <input ref={boxRef} type="search" aria-label="Search settings" placeholder="Search settings" maxLength={MAX_QUERY}
            value={query} onChange={(e) => setQuery(e.currentTarget.value.slice(0, MAX_QUERY))} onKeyDown={onBoxKey} />
        </label>
        <ul className="settings-rail-list">
          {SECTIONS.map(([id, label, Icon]) => (
            <li key={id}>
              <button type="button" className="settings-rail-button" aria-pressed={!searching && id === section}
                onClick={() => { setQuery(""); choose(id); }}>
                <Icon size={16} aria-hidden="true" />
                <span>{label}</span>
              </button>
            </li>
          ))}
        </ul>
        <select className="settings-rail-select" aria-label="Settings section" value={searching ? "" : section}
          onChange={(e) => { if (e.currentTarget.value) { setQuery(""); choose(e.currentTarget.value as SectionId); } }}>
          {searching && <option value="" disabled>Sections</option>}
          {SECTIONS.map(([id, label]) => <option key={id} value={id}>{label}</option>)}
        </select>
      </nav>
      <div className="settings-content">
        {searching && (
          <div className="settings-results" role="region" aria-label="Search results">
            <div className="settings-results-head">
              <h2>{hits.length === 0 ? "No matching settings" : `${hits.length} ${hits.length === 1 ? "result" : "results"}`}</h2>
              {hits.length > 0 && <span className="settings-hint">↑ ↓ Browse · Enter to open</span>}
            </div>
            {hits.length === 0 ? (
              <div className="settings-suggestions">
                <p className="settings-hint">Try a shorter search or explore a common setting.</p>
                {SUGGESTIONS.map((s) => (
                  <button key={s} type="button" className="settings-button" onClick={() => { setQuery(s); boxRef.current?.focus(); }}>{s}</button>
                ))}
              </div>
            ) : (
              <ul ref={hitsRef} className="settings-hits">
                {hits.map((hit, i) => (
                  <li key={`${hit.entry.section}-${i}`}>
                    <button type="button" data-hit="" onClick={() => open(hit)} onKeyDown={(e) => onHitKey(e, i)}>
                      <strong>{hit.entry.title}</strong>
                      <span>
                        {hit.entry.sectionLabel}
                        {hit.detail ? ` · ${hit.detail}` : ""}
                        {hit.entry.element.isConnected && (hit.entry.element as HTMLInputElement).disabled ? " · Disabled" : ""}
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
        )}
        {/* While searching every section is mounted (hidden) so that the index covers them all. */}
        <div ref={sectionsRef} className="settings-sections">
          {SECTIONS.map(([id, label]) => {
            const shown = !searching && id === section;
            if (!shown && !searching && !KEPT.has(id)) return null;
            return (
              <div key={id} className="settings-section" data-section={id} data-section-label={label} hidden={!shown}>
                {sectionBody(id)}
              </div>
            );
          })}
        </div>
        {message && <p className="settings-storage" role="status">{message}</p>}
      </div>
    </div>
  );
}

export function SettingsPage() {
  const workspace = useWorkspace();
  const bridge = useMemo(() => getBridge(), []);
  return (
    <SettingsView live={workspace.live} bridge={bridge} store={controller} notices={pageNotices}
      preferencesConfirmed={workspace.preferencesConfirmed} visible={workspace.visible !== false} />
  );
}
