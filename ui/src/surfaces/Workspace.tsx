// The main window's workspace: the frame around the pages, and the page's
// half of the shell's main-window protocols (live only).
import { createContext, useCallback, useContext, useEffect, useMemo, useReducer, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { Expand, Gauge, House, Keyboard, LayoutTemplate, Palette, Power, Settings, Sparkles, Volume2 } from "lucide-react";
import "./Workspace.css";
import { getBridge } from "../shell/bridge";
import { choices as currentChoices, choicesStatus, subscribe as subscribeChoices, useChoices } from "../shell/choices";
import { anyUnsaved, onUnsaved, onUnsavedChange } from "../shell/storage";
import { tutorial } from "../shell/tutorial";
import { canCheckpoint, controller, notices, useController, watchCheckpoint, work } from "../common/controller";
import { errorText } from "../common/controller/checks";
import { interfaceTransition, motionAllowed, onReducedMotionChange, syncMotionAttribute, useMotionAllowed } from "../common/motion";
import { currentExperience, experience, fullscreenOf, storageLayer, useExperience } from "../common/storage";
import { checkpointClient, type OpenRequest, type StillCurrent } from "./workspace/checkpoint";
import { fullscreenSerializer } from "./workspace/fullscreen";
import { LaunchIntro } from "./workspace/LaunchIntro";
import { miniPolicy, miniPolicyMessage, storedPinned, type MiniPolicyState } from "./workspace/miniPolicy";
import { Notices } from "./workspace/Notices";
import { PageView } from "./workspace/pageViews";
import { notificationPush, shellPreferences } from "./workspace/notificationPush";
import { normalisePage, PAGE_INFO, PAGES, pageAllowed, pageFromAddress, writePageToAddress, type Page } from "./workspace/pages";
import { playPageEntry } from "./workspace/pageEntry";
import { QuitFlow } from "./workspace/QuitFlow";
import { activityWatcher, pointerTracker, saveWorkspace } from "./workspace/saveWorkspace";
import { TitleBar } from "./workspace/TitleBar";
import { StudioGuard, useStudioNotice } from "../pages/studio/StudioPage";
import { TutorialHost } from "./workspace/tutorial/TutorialHost";
import { followVisibility } from "./workspace/visibility";
import { useWorkspaceAppearance } from "./workspace/appearance";
import type { Layout } from "../common/layouts";

const NAV_ICONS: Record<Page, typeof House> = {
  home: House, volume: Volume2, hotkeys: Keyboard, studio: Sparkles, player: LayoutTemplate, appearance: Palette, settings: Settings,
};

export interface WorkspaceApi {
  page: Page;
  live: boolean;
  visible: boolean;
  navigate(page: string): void;
  openPlayer(): void;
  /** Opens the full-screen player on a Visualizer Studio preview layout. */
  openPreview(layout: Layout): void;
  report(text: string): void;
  homeFullscreen: boolean;
  setHomeFullscreen(on: boolean): void;
  /** Whether the shell confirmed the notification settings now in force. */
  preferencesConfirmed: boolean;
  /** Keeps checkpoints from being saved (an open editor, a draft, session-only data) until released. */
  blockCheckpoint(): () => void;
  /** Writes pending page data before a checkpoint; answers false when it could not. */
  registerFlush(flush: () => boolean): () => void;
}

const WorkspaceContext = createContext<WorkspaceApi | null>(null);

/** The workspace's operations for the pages. */
export function useWorkspace(): WorkspaceApi {
  const api = useContext(WorkspaceContext);
  if (!api) throw new Error("useWorkspace outside the workspace");
  return api;
}

export function Workspace() {
  const bridge = useMemo(() => getBridge(), []);
  const live = controller.mode === "live";
  const state = useController();
  const { choices } = useChoices();
  const [page, setPage] = useState<Page>(() => normalisePage(pageFromAddress(window.location.search), live, currentChoices()));
  const [playerOpen, setPlayerOpen] = useState(false);
  const [homeFullscreen, setHomeFullscreenState] = useState(false);
  const [error, setError] = useState("");
  const [miniState, setMiniState] = useState<MiniPolicyState>(live ? "pending" : "ready");
  const [visible, setVisible] = useState(true);
  const appRef = useRef<HTMLDivElement>(null);
  const look = useWorkspaceAppearance();
  const regionRef = useRef<HTMLElement>(null);
  const report = useCallback((text: string) => setError(text), []);
  const [settings] = useExperience();
  const [, confirmedTick] = useReducer((n: number) => n + 1, 0);
  const blocks = useRef(new Set<object>());
  const flushes = useRef(new Set<() => boolean>());
  const blockCheckpoint = useCallback(() => {
    const token = {};
    blocks.current.add(token);
    return () => void blocks.current.delete(token);
  }, []);
  const registerFlush = useCallback((flush: () => boolean) => {
    flushes.current.add(flush);
    return () => void flushes.current.delete(flush);
  }, []);

  const fs = useMemo(() => fullscreenSerializer(bridge, () => live), [bridge, live]);
  const now = useRef({ page, playerOpen, homeFullscreen });
  now.current = { page, playerOpen, homeFullscreen };
  const fullscreenRequest = useRef(0);

  const setHomeFullscreen = useCallback((on: boolean) => {
    if (now.current.homeFullscreen === on) return;
    const mine = ++fullscreenRequest.current;
    setHomeFullscreenState(on);
    fs.set(on).catch((e) => {
      if (mine !== fullscreenRequest.current) return;
      setHomeFullscreenState(!on);
      setError(errorText(e, "Full screen is unavailable right now."));
    });
  }, [fs]);

  const systemFullscreen = () => fullscreenOf(currentExperience()).systemFullscreen !== false;
  const openPlayer = useCallback(() => {
    if (now.current.playerOpen) return;
    setPlayerOpen(true);
    if (systemFullscreen() && !now.current.homeFullscreen) void fs.playerEntry();
  }, [fs]);
  const [studioPreview, setStudioPreview] = useState<Layout | null>(null);
  const openPreview = useCallback((layout: Layout) => {
    if (now.current.playerOpen) return;
    setStudioPreview(layout);
    openPlayer();
  }, [openPlayer]);
  const closePlayer = useCallback((parked = false) => {
    if (!now.current.playerOpen) return;
    setPlayerOpen(false);
    setStudioPreview(null);
    if (!parked && systemFullscreen() && !now.current.homeFullscreen) void fs.playerExit();
  }, [fs]);

  const applyPage = useCallback((next: Page) => {
    if (next === now.current.page) return;
    interfaceTransition(() => flushSync(() => setPage(next)), "route");
    writePageToAddress(next);
    regionRef.current?.scrollTo?.({ top: 0, behavior: "instant" });
    window.scrollTo?.({ top: 0, behavior: "instant" });
  }, []);
  const navigate = useCallback((wanted: string) => applyPage(normalisePage(wanted, live, currentChoices())), [applyPage, live]);

  // Leaving home ends home full screen; a page switched off falls back to home.
  useEffect(() => {
    if (page !== "home" && homeFullscreen) setHomeFullscreen(false);
  }, [page, homeFullscreen, setHomeFullscreen]);
  useEffect(() => {
    if (!pageAllowed(page, choices)) {
      setPage("home");
      writePageToAddress("home");
    }
  }, [page, choices]);
  useEffect(() => {
    const active = document.activeElement;
    if (!active || active === document.body) regionRef.current?.focus({ preventScroll: true });
  }, [page]);

  // Escape leaves home full screen when nothing else took the key.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.defaultPrevented || !now.current.homeFullscreen) return;
      if (document.querySelector("dialog[open], [role='dialog'], [role='alertdialog']")) return;
      setHomeFullscreen(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [setHomeFullscreen]);

  useEffect(() => {
    const stopMotion = syncMotionAttribute();
    void controller.initialize();
    return stopMotion;
  }, []);

  useEffect(() => {
    document.documentElement.setAttribute("data-playing", state.playing ? "true" : "false");
  }, [state.playing]);

  const motionOn = useMotionAllowed();
  useEffect(() => {
    const root = document.documentElement;
    const m = settings.motion;
    root.setAttribute("data-motion-style", m.style ?? "slide");
    root.dataset.playerBar = m.playerBar ?? "locked";
    root.setAttribute("data-transitions", "startViewTransition" in document ? "native" : "fallback");
    root.style.setProperty("--motion-duration", `${motionOn ? m.duration : 0}ms`);
    root.style.setProperty("--motion-distance", `${motionOn ? m.distance : 0}px`);
    root.style.setProperty("--motion-zoom", String(1 - (motionOn ? m.distance : 0) / 300));
  }, [settings.motion, motionOn]);

  // Carrying out an open request of the shell.
  const open = useRef<(r: OpenRequest, current: StillCurrent) => Promise<void>>(async () => undefined);
  const leavingQueued = useRef<() => boolean>(() => false);
  open.current = async (request, current) => {
    if (request.workspace) {
      const target = normalisePage(request.workspace.page, live, currentChoices());
      flushSync(() => setPage(target));
      writePageToAddress(target);
      const region = regionRef.current;
      if (region) {
        region.scrollTop = request.workspace.scrollTop;
        region.focus({ preventScroll: true });
      }
    }
    const d = request.destination;
    if (d === "restore" || d === "quit" || d === "player") {
      await fs.resume();
      if (!current()) return;
      if (d === "quit") window.dispatchEvent(new Event("request-quit"));
      if (d === "player") openPlayer();
      return;
    }
    await fs.restoreWorkspace(() => {
      flushSync(() => {
        fullscreenRequest.current += 1;
        setHomeFullscreenState(false);
        closePlayer(true);
      });
    }, () => current(true), () => leavingQueued.current());
    if (!current()) return;
    navigate(d.endsWith("settings") ? "settings" : "home");
    if (d === "mini-home" || d === "mini-settings") requestAnimationFrame(() => playPageEntry(appRef.current?.querySelector(".workspace") ?? null));
  };

  // The main-window protocol, live only.
  const confirmations = useRef<{ preferences: () => boolean; mini: () => boolean }>({ preferences: () => !live, mini: () => !live });
  useEffect(() => {
    if (!live) return undefined;
    const stops: (() => void)[] = [];
    const visibility = followVisibility(bridge, setVisible);
    stops.push(() => visibility.dispose());

    const mini = miniPolicy({
      bridge, work,
      desired: () => (choicesStatus() === "readable" ? currentChoices().mini : "unknown"),
      pinned: () => storedPinned(storageLayer()),
      onState: setMiniState,
    });
    queueMicrotask(() => mini.refresh());
    stops.push(subscribeChoices(() => mini.refresh()), () => mini.dispose());

    const push = notificationPush({
      bridge, work, report, onConfirmed: confirmedTick,
      current: () => shellPreferences(currentExperience(), motionAllowed()),
    });
    // The shell's stored choices may predate this window's: tell it once at start.
    push.changed();
    stops.push(experience().subscribe(() => push.changed()), onReducedMotionChange(() => push.changed()), () => push.dispose());
    confirmations.current = { preferences: push.confirmed, mini: mini.confirmed };

    const pointers = pointerTracker();
    stops.push(() => pointers.dispose());
    const client = checkpointClient({
      bridge,
      open: (r, c) => open.current(r, c),
      report,
      watch: (fired) => activityWatcher(fired, [
        (fire) => onUnsavedChange(fire),
        (fire) => onUnsaved(fire),
        (fire) => watchCheckpoint(fire),
      ]),
      save: () => saveWorkspace({
        page: now.current.page,
        region: regionRef.current,
        pointerHeld: pointers.held(),
        checkpointReady: canCheckpoint(),
        choicesReadable: choicesStatus() === "readable",
        anyHeld: anyUnsaved(),
        tutorialUnsaved: !tutorial.progressSaved(),
        blocked: now.current.playerOpen || now.current.homeFullscreen || blocks.current.size > 0,
        preferencesConfirmed: push.confirmed(),
        miniConfirmed: mini.confirmed(),
        flush: () => [...flushes.current].every((flush) => {
          try {
            return flush();
          } catch {
            return false;
          }
        }),
      }),
    });
    leavingQueued.current = client.leavingQueued;
    client.start();
    stops.push(() => client.dispose());

    const onFocus = () => {
      mini.refresh(true);
      client.focus();
    };
    window.addEventListener("focus", onFocus);
    stops.push(() => window.removeEventListener("focus", onFocus));
    return () => {
      for (const stop of stops.splice(0).reverse()) stop();
    };
  }, [bridge, live, report]);

  const info = PAGE_INFO[page];
  const studioNotice = useStudioNotice();
  const connectionReady = state.connection === undefined || state.connection === "ready";
  const line = [
    error,
    miniPolicyMessage(miniState),
    studioNotice,
    state.error,
    page === "settings"
      ? live ? "Spotify-only volume, media and capture. Global hotkeys remain active while minimized."
        : "Preview workspace — changes do not affect Spotify or your existing settings."
      : "",
  ].find((t) => t) ?? "";

  const api: WorkspaceApi = {
    page, live, visible, navigate, openPlayer, openPreview, report, homeFullscreen, setHomeFullscreen,
    preferencesConfirmed: live ? confirmations.current.preferences() : true,
    blockCheckpoint, registerFlush,
  };
  const pages = PAGES.filter((p) => pageAllowed(p, choices));
  const sidebarInert = playerOpen;
  const studio = page === "studio" || page === "player";

  return (
    <WorkspaceContext.Provider value={api}>
      <div ref={appRef} className={look.className} style={look.style}
        data-window-visible={visible ? "true" : "false"}>
        <aside className="sidebar" inert={sidebarInert || undefined}>
          <div className="brand">
            <span className="brand-mark" aria-hidden="true">P</span>
            <div className="brand-name"><h2>Plinkard</h2><small>for Spotify</small></div>
          </div>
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
          <div className="sidebar-bottom">
            <button type="button" className="quit-button" aria-label="Quit controller" title="Quit controller" aria-description="Quit the app and stop capture and global shortcuts"
              onClick={() => window.dispatchEvent(new Event("request-quit"))}>
              <Power size={16} aria-hidden="true" />
              <span>Quit controller</span>
            </button>
            <p className="connection-line">{live ? (state.available ? "Spotify connected" : "Windows controller") : "Preview workspace"}</p>
            <p className="connection-detail">
              {live ? state.error || (typeof state.capture === "string" ? state.capture : "") || (state.available ? "Spotify connected" : "Windows controller")
                : "Simulated audio · No Spotify connection"}
            </p>
            <p className="version-line">{live ? "PLINKARD" : "PREVIEW"} · 1.0.1 · {live ? "Live Windows backend" : "Frontend preview"}</p>
          </div>
        </aside>
        <div className="workspace" data-workspace={page} data-page={page}>
          <TitleBar bridge={bridge} title={info.title} live={live} toolsHidden={homeFullscreen || playerOpen} report={report} />
          {live && !connectionReady && (
            <div className="backend-alert" role="alert">
              <span>{state.error || "Connecting to the Windows backend…"}</span>
              <button type="button" onClick={() => void controller.restart?.()}>Restart backend</button>
            </div>
          )}
          <main ref={regionRef} className="workspace-region" tabIndex={-1} aria-label={info.title} inert={playerOpen || undefined}>
            {!studio && (
              <div className="page-heading">
                <div>
                  <h1>{info.title}</h1>
                  <p>{info.subtitle}</p>
                </div>
                <button type="button" className="open-player" onClick={openPlayer}>
                  <Gauge size={16} aria-hidden="true" />
                  <span>Open player</span>
                </button>
              </div>
            )}
            <PageView page={page} />
          </main>
          <p className="notice-line" role="status">{line}</p>
        </div>
      </div>
      <Notices bus={notices} studio={studio} fallbackFocus={() => regionRef.current} />
      <TutorialHost />
      <StudioGuard />
      {playerOpen && <FullscreenPlayer preview={studioPreview} fullscreen={fs} homeFullscreen={homeFullscreen} onClose={() => closePlayer(true)} onEditInStudio={() => navigate("player")} />}
      <QuitFlow bridge={bridge} live={live} app={() => appRef.current} report={report} />
      <LaunchIntro bridge={bridge} live={live} app={() => appRef.current} />
    </WorkspaceContext.Provider>
  );
}


// The player restores the window itself before it closes, hence closePlayer(true).
import { FullscreenPlayer } from "../pages/player/FullscreenPlayer";
