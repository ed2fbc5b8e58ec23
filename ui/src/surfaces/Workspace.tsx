// The main window's workspace: the frame around the pages, and the page's
// half of the shell's main-window protocols (live only).
import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { Gauge } from "lucide-react";
import "./Workspace.css";
import "./workspace/frame.css";
import { getBridge } from "../shell/bridge";
import { choices as currentChoices, choicesStatus, subscribe as subscribeChoices, useChoices } from "../shell/choices";
import { anyUnsaved, onUnsaved, onUnsavedChange } from "../shell/storage";
import { tutorial } from "../shell/tutorial";
import { canCheckpoint, controller, notices, useControllerValue, watchCheckpoint, work } from "../common/controller";
import { errorText } from "../common/controller/checks";
import { interfaceTransition, motionAllowed, onReducedMotionChange, syncMotionAttribute, useMotionAllowed } from "../common/motion";
import { currentExperience, experience, fullscreenOf, storageLayer, useExperience, useStoredState } from "../common/storage";
import { WorkspaceContext, type WorkspaceApi } from "../pages/workspace/context";
import { HOME_FOCUS_KEY, isBoolean } from "../pages/home/homeSettings";
import { checkpointClient, type OpenRequest, type StillCurrent } from "./workspace/checkpoint";
import { fullscreenSerializer } from "./workspace/fullscreen";
import { LaunchIntro } from "./workspace/LaunchIntro";
import { miniPolicy, miniPolicyMessage, storedPinned, type MiniPolicyState } from "./workspace/miniPolicy";
import { Notices } from "./workspace/Notices";
import { PageView } from "./workspace/pageViews";
import { AsciiSample } from "./workspace/AsciiSample";
import { Atmosphere } from "./workspace/Atmosphere";
import { PlayerBar } from "./workspace/PlayerBar";
import { Sidebar } from "./workspace/Sidebar";
import type { Destination } from "./workspace/quickNav";
import { CHECKING_TEXT, runReport, SETTLE_MS, startRun, type CheckRun } from "./workspace/transitionCheck";
import { notificationPush, shellPreferences } from "./workspace/notificationPush";
import { normalisePage, PAGE_INFO, PAGES, pageAllowed, pageFromAddress, writePageToAddress, type Page } from "../pages/workspace/pages";
import { playPageEntry } from "./workspace/pageEntry";
import { QuitFlow } from "./workspace/QuitFlow";
import { activityWatcher, pointerTracker, saveWorkspace } from "./workspace/saveWorkspace";
import { TitleBar } from "./workspace/TitleBar";
import { WorkspaceSky } from "./workspace/WorkspaceSky";
import { StudioGuard, useStudioNotice } from "../pages/studio/guard";
import { TutorialHost } from "./workspace/tutorial/TutorialHost";
import { followVisibility } from "./workspace/visibility";
import { useWorkspaceAppearance } from "./workspace/appearance";
import { ThemeFlow } from "../common/fluid/ThemeFlow";
import type { Layout } from "../common/layouts";
import { StillBackground } from "../common/scenery";

// What the skin's wall on the frame depends on, and the frame's backdrop layer pictured with it.
const WALL_ATTRIBUTES = ["data-skin", "data-lens", "data-vinyl-low"];
const BACKDROP = ["::before"];

export function Workspace() {
  const bridge = useMemo(() => getBridge(), []);
  const live = controller.mode === "live";
  // Only what the frame shows: the whole state changes every second while playing, and the workspace renders everything.
  const playing = useControllerValue(controller, (s) => s.playing);
  const connection = useControllerValue(controller, (s) => s.connection);
  const stateError = useControllerValue(controller, (s) => s.error);
  const { choices } = useChoices();
  const [page, setPage] = useState<Page>(() => normalisePage(pageFromAddress(window.location.search), live, currentChoices()));
  const [playerOpen, setPlayerOpen] = useState(false);
  // The open full-screen player hides everything here: nothing under it needs to move or be painted.
  const [covered, setCovered] = useState(false);
  const [homeFullscreen, setHomeFullscreenState] = useState(false);
  const [error, setError] = useState("");
  const [miniState, setMiniState] = useState<MiniPolicyState>(live ? "pending" : "ready");
  const [visible, setVisible] = useState(true);
  const [editorExpanded, setEditorExpanded] = useState(false);
  const [homeFocus] = useStoredState(HOME_FOCUS_KEY, false, isBoolean);
  const [transitionReport, setTransitionReport] = useState("");
  const checkRun = useRef<CheckRun | null>(null);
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
  const now = useRef({ page, playerOpen, homeFullscreen, homeFocus, editorExpanded });
  now.current = { page, playerOpen, homeFullscreen, homeFocus, editorExpanded };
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
    // The player asks for full screen itself, after its cover and a frame.
    setPlayerOpen(true);
  }, []);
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
    const run = checkRun.current;
    if (run) {
      setTimeout(() => {
        if (checkRun.current !== run) return;
        checkRun.current = null;
        setTransitionReport(runReport(run, regionRef.current));
      }, SETTLE_MS);
    }
  }, [fs]);

  // The player-transition check of the diagnostics.
  const checkTransition = useCallback((delayMs: number) => {
    if (checkRun.current || now.current.playerOpen) return;
    checkRun.current = startRun(delayMs);
    setTransitionReport(CHECKING_TEXT);
    openPlayer();
  }, [openPlayer]);
  const interruption = useMemo(() => ({
    ms: checkRun.current?.delayMs ?? 0,
    fired(stage: string) {
      if (checkRun.current) checkRun.current.stage = stage;
    },
  }), [playerOpen]);

  const applyPage = useCallback((next: Page) => {
    if (next === now.current.page) return;
    const focusMode = now.current.homeFocus;
    interfaceTransition(() => flushSync(() => setPage(next)), "route");
    writePageToAddress(next);
    regionRef.current?.scrollTo?.({ top: 0, behavior: "instant" });
    window.scrollTo?.({ top: 0, behavior: "instant" });
    // Focus mode hides the sidebar on home: hand focus to where the user can go on.
    const app = appRef.current;
    requestAnimationFrame(() => {
      if (next === "home" && focusMode) app?.querySelector<HTMLElement>("[data-home-focus]")?.focus({ preventScroll: true });
      else if (focusMode) app?.querySelector<HTMLElement>(".sidebar .nav-button[aria-current='page']")?.focus({ preventScroll: true });
    });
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
    document.documentElement.setAttribute("data-playing", playing ? "true" : "false");
  }, [playing]);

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
        blocked: now.current.playerOpen || now.current.homeFullscreen || blocks.current.size > 0 || checkRun.current !== null
          || now.current.editorExpanded,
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
  const layoutMessage = useLayouts().message;
  const studioEdit = useEditInStudio(useCallback(() => navigate("player"), [navigate]));
  const connectionReady = connection === undefined || connection === "ready";
  const line = [
    error,
    miniPolicyMessage(miniState),
    layoutMessage,
    studioNotice,
    stateError,
    page === "settings"
      ? live ? "Spotify-only volume, media and capture. Global hotkeys remain active while minimized."
        : "Preview workspace — changes do not affect Spotify or your existing settings."
      : "",
  ].find((t) => t) ?? "";

  const api: WorkspaceApi = {
    page, live, visible, covered, navigate, openPlayer, openPreview, report, homeFullscreen, setHomeFullscreen,
    preferencesConfirmed: live ? confirmations.current.preferences() : true,
    blockCheckpoint, registerFlush, checkTransition, transitionReport, setEditorExpanded,
  };
  const pages = PAGES.filter((p) => pageAllowed(p, choices));
  const focusHome = page === "home" && homeFocus;
  const sidebarInert = playerOpen || focusHome || editorExpanded;
  const studio = page === "studio" || page === "player";
  const choose = (id: Destination) => (id === "fullscreen" ? openPlayer() : navigate(id));

  return (
    <WorkspaceContext.Provider value={api}>
      <div ref={appRef} className={look.className} style={look.style}
        data-window-visible={visible ? "true" : "false"} data-covered={covered ? "true" : undefined}>
        <StillBackground rootAttributes={WALL_ATTRIBUTES} pseudo={BACKDROP} openings />
        <Atmosphere palette={look.palette} accent={look.accent} suspended={!visible || covered} />
        <ThemeFlow surface="interface" modes={["light"]} suspended={!visible || covered} />
        <WorkspaceSky />
        <Sidebar live={live} page={page} pages={pages} choices={choices} inert={sidebarInert}
          visible={visible && !covered} navigate={navigate} openPlayer={openPlayer} choose={choose} />
        <div className="workspace" data-workspace={page} data-page={page}>
          <TitleBar bridge={bridge} title={info.title} live={live} toolsHidden={homeFullscreen || playerOpen} report={report} />
          {live && !connectionReady && (
            <div className="backend-alert" role="alert">
              <span>{stateError || "Connecting to the Windows backend…"}</span>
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
          <PlayerBar page={page} report={report} inert={page === "home" || playerOpen || editorExpanded}
            hidden={page === "home" || playerOpen} />
        </div>
      </div>
      <Notices bus={notices} studio={studio} fallbackFocus={() => regionRef.current} />
      <TutorialHost />
      <AsciiSample />
      <StudioGuard />
      {playerOpen && (
        <FullscreenPlayer preview={studioPreview} fullscreen={fs} homeFullscreen={homeFullscreen} onClose={() => closePlayer(true)}
          onCovering={setCovered}
          onEditInStudio={studioEdit.edit} interruption={checkRun.current ? interruption : undefined} />
      )}
      <DraftAlert shown={studioEdit.failed && !playerOpen && !editorExpanded} onDismiss={studioEdit.dismiss} />
      <QuitFlow bridge={bridge} live={live} app={() => appRef.current} report={report} />
      <LaunchIntro bridge={bridge} live={live} app={() => appRef.current} />
      <ThemeFlow surface="interface" modes={["fluid"]} suspended={!visible} />
    </WorkspaceContext.Provider>
  );
}


// The player restores the window itself before it closes, hence closePlayer(true).
import { FullscreenPlayer } from "../pages/player/FullscreenPlayer";
import { DraftAlert, useEditInStudio } from "../pages/playerStudio/DraftAlert";
import { useLayouts } from "../common/layouts";
