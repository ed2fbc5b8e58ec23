// The workspace sidebar: brand, expression, quick navigation, the page list,
// the theme's decorative strip and the connection block.
import { Expand, House, Keyboard, LayoutTemplate, Palette, Power, Settings, Sparkles, Volume2 } from "lucide-react";
import { useEffect, useState, type CSSProperties } from "react";
import { controller, readCapture, useControllerValue, type ControllerState } from "../../common/controller";
import { amber as lagoonAmber, read as readLagoonLight, subscribe as subscribeLagoonLight } from "../../common/lagoon/daylight";
import { useTheme } from "../../common/theme";
import type { Choices } from "../../shell/choices";
import { PAGE_INFO, type Page } from "../../pages/workspace/pages";
import { MibbinImage } from "../../common/mascot/MibbinImage";
import { QuickNav } from "./QuickNav";
import { shortcutFree, type Destination } from "./quickNav";
import { SidebarFace } from "./SidebarFace";
import { SidebarStrip } from "./SidebarStrip";

const NAV_ICONS: Record<Page, typeof House> = {
  home: House, volume: Volume2, hotkeys: Keyboard, studio: Sparkles, player: LayoutTemplate, appearance: Palette, settings: Settings,
};

/** The detail line: live, the state's error, else the capture status, else the connection word. */
export function detailLine(state: ControllerState, live: boolean): string {
  if (!live) return "Simulated audio · No Spotify connection";
  return state.error || readCapture(state).status || (state.available ? "Spotify connected" : "Windows controller");
}

export interface SidebarProps {
  live: boolean;
  page: Page;
  pages: readonly Page[];
  choices: Choices;
  inert: boolean;
  visible: boolean;
  navigate(page: Page): void;
  openPlayer(): void;
  choose(id: Destination): void;
}

/** Frutiger Aero: the sidebar wears the lagoon light (0 day to 1 night) and its amber. */
function useLagoonLight(on: boolean): CSSProperties | undefined {
  const [light, setLight] = useState(() => (on ? readLagoonLight() : 0));
  useEffect(() => {
    if (!on) return undefined;
    setLight(readLagoonLight());
    const stop = new AbortController();
    subscribeLagoonLight(setLight, stop.signal);
    return () => stop.abort();
  }, [on]);
  if (!on) return undefined;
  const glow = lagoonAmber(light).toFixed(3);
  return {
    "--lagoon-saved-phase": light.toFixed(3), "--lagoon-saved-amber": glow, "--lagoon-phase": light.toFixed(3), "--lagoon-amber": glow,
  } as CSSProperties;
}

export function Sidebar({ live, page, pages, choices, inert, visible, navigate, openPlayer, choose }: SidebarProps) {
  const lagoon = useLagoonLight(useTheme() === "aero");
  // Each its own value: the sidebar renders again when one of them changes, not at every second's state.
  const capturing = useControllerValue(controller,
    (s) => typeof s.hotkeyStatus?.capturingIndex === "number" && s.hotkeyStatus.capturingIndex >= 0);
  const free = useControllerValue(controller, shortcutFree);
  const playing = useControllerValue(controller, (s) => s.playing);
  const available = useControllerValue(controller, (s) => s.available);
  const detail = useControllerValue(controller, (s) => detailLine(s, live));
  return (
    <aside className="sidebar" inert={inert || undefined} style={lagoon}>
      <div className="brand" data-brand="">
        <MibbinImage className="brand-mark" />
        <div className="brand-name"><h2>Plinkard</h2><small>for Spotify</small></div>
      </div>
      <SidebarFace paused={!visible} />
      <QuickNav choices={choices} shortcutFree={free} capturing={capturing} choose={choose} />
      <nav aria-label="Workspaces">
        <ul>
          {pages.map((p) => {
            const Icon = NAV_ICONS[p];
            return (
              <li key={p}>
                <button type="button" className="nav-button" aria-current={p === page ? "page" : undefined}
                  aria-label={PAGE_INFO[p].title} title={PAGE_INFO[p].title} onClick={() => navigate(p)}>
                  <Icon size={17} aria-hidden="true" />
                  <span>{PAGE_INFO[p].title}</span>
                </button>
              </li>
            );
          })}
          <li>
            <button type="button" className="nav-button" aria-label="Fullscreen player" title="Fullscreen player" onClick={openPlayer}>
              <Expand size={17} aria-hidden="true" />
              <span>Fullscreen player</span>
            </button>
          </li>
        </ul>
      </nav>
      <SidebarStrip paused={!visible || (live && !playing)} />
      <div className="sidebar-bottom">
        <button type="button" className="quit-button" aria-label="Quit controller" title="Quit controller"
          aria-description="Quit the app and stop capture and global shortcuts"
          onClick={() => window.dispatchEvent(new Event("request-quit"))}>
          <Power size={16} aria-hidden="true" />
          <span>Quit controller</span>
        </button>
        <p className="connection-line">{live ? (available ? "Spotify connected" : "Windows controller") : "Preview workspace"}</p>
        <p className="connection-detail">{detail}</p>
        <p className="version-line">{live ? "PLINKARD" : "PREVIEW"} · 1.0.1 · {live ? "Live Windows backend" : "Frontend preview"}</p>
      </div>
    </aside>
  );
}
