// The workspace's tutorial host: which screen is up, its stored progress, the
// Settings buttons' event and the card's lazy loading.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type ComponentType } from "react";
import { useChoices } from "../../../shell/choices";
import { tutorial, type TutorialAction, type TutorialScreen, type TutorialStep } from "../../../shell/tutorial";
import { controller, useControllerValue, work } from "../../../common/controller";
import { useWorkspace } from "../../../pages/workspace/context";
import type { TutorialPanelProps } from "./TutorialPanel";
import { isShown, sequenceFor, stepText, UNAVAILABLE_TEXT } from "./steps";

export const OPEN_TUTORIAL_EVENT = "qrv2-open-tutorial";

type Panel = ComponentType<TutorialPanelProps>;
let loadedPanel: Panel | null = null;

export interface TutorialHostProps {
  /** How the card's code arrives; replaced in tests. */
  load?: () => Promise<{ default: Panel }>;
}

const defaultLoad = () => import("./TutorialPanel");

function isStepScreen(screen: TutorialScreen | null, steps: readonly TutorialStep[]): screen is TutorialStep {
  return screen !== null && (steps as readonly string[]).includes(screen);
}

export function TutorialHost({ load = defaultLoad }: TutorialHostProps) {
  const ws = useWorkspace();
  const connection = useControllerValue(controller, (s) => s.connection);
  const { choices } = useChoices();
  const steps = useMemo(() => sequenceFor(choices), [choices]);
  const saved = useSyncExternalStore(tutorial.subscribe, tutorial.progressSaved, tutorial.progressSaved);
  const [screen, setScreen] = useState<TutorialScreen | null>(() =>
    tutorial.offered && tutorial.progress() === null ? "welcome" : null);
  const [Panel, setPanel] = useState<Panel | null>(() => loadedPanel);
  const headingRef = useRef<HTMLHeadingElement | null>(null);
  const cardRef = useRef<HTMLElement | null>(null);
  const lastOutside = useRef<HTMLElement | null>(null);
  const focusHeading = useRef(false);

  const pastConnecting = !ws.live || (connection !== undefined && connection !== "connecting");
  const shown = screen !== null && ws.visible && (pastConnecting || screen !== "welcome");

  // Any card that is up, the welcome too, keeps the main window from taking a
  // checkpoint: a window retired during the welcome would never offer it again.
  const up = screen !== null;
  useEffect(() => (up ? work.begin() : undefined), [up]);

  useEffect(() => {
    if (!shown || Panel) return;
    let current = true;
    load().then(
      (module) => {
        loadedPanel = module.default;
        if (current) setPanel(() => module.default);
      },
      () => {
        if (!current) return;
        setScreen(null);
        ws.report(UNAVAILABLE_TEXT);
      },
    );
    return () => {
      current = false;
    };
  }, [shown, Panel, load, ws]);

  // The welcome, once on screen, marks the offer as made.
  const welcomeOnScreen = shown && Panel !== null && screen === "welcome";
  useEffect(() => {
    if (welcomeOnScreen && tutorial.progress() === null) tutorial.setProgress({ status: "offered" });
  }, [welcomeOnScreen]);

  // Remember where focus was before the card took it.
  useEffect(() => {
    const onFocus = (e: FocusEvent) => {
      const el = e.target;
      if (el instanceof HTMLElement && !cardRef.current?.contains(el)) lastOutside.current = el;
    };
    document.addEventListener("focusin", onFocus);
    return () => document.removeEventListener("focusin", onFocus);
  }, []);

  const apply = useCallback((next: TutorialScreen | null, progress: ReturnType<typeof tutorial.progress>, focus: boolean) => {
    const hadFocus = cardRef.current?.contains(document.activeElement) ?? false;
    if (progress) tutorial.setProgress(progress);
    focusHeading.current = focus || (hadFocus && next !== null);
    setScreen(next);
    if (next === null && hadFocus) {
      const back = lastOutside.current;
      queueMicrotask(() => {
        if (back && back.isConnected && !back.closest("[inert]") && isShown(back)) back.focus();
        else document.querySelector<HTMLElement>(".workspace-region")?.focus({ preventScroll: true });
      });
    }
  }, []);

  const screenNow = useRef(screen);
  screenNow.current = screen;
  const stepsNow = useRef(steps);
  stepsNow.current = steps;

  const onAction = useCallback((action: TutorialAction) => {
    const move = tutorial.nextScreen(screenNow.current, tutorial.progress(), action, stepsNow.current);
    apply(move.screen, move.progress, action === "start");
  }, [apply]);

  // A step whose feature was switched off gives way to the next one that is left.
  useEffect(() => {
    if (screen === null || screen === "welcome" || isStepScreen(screen, steps)) return;
    const next = tutorial.firstAvailableStep(screen, steps);
    apply(next, { status: "paused", step: next }, cardRef.current?.contains(document.activeElement) ?? false);
  }, [screen, steps, apply]);

  const cardVisible = shown && Panel !== null;
  const visibleNow = useRef(cardVisible);
  visibleNow.current = cardVisible;
  useEffect(() => {
    const onOpen = () => {
      if (visibleNow.current && screenNow.current !== "welcome" && cardRef.current && !cardRef.current.hidden) {
        headingRef.current?.focus();
        return;
      }
      const move = tutorial.nextScreen(screenNow.current, tutorial.progress(), "resume", stepsNow.current);
      apply(move.screen, move.progress, true);
    };
    window.addEventListener(OPEN_TUTORIAL_EVENT, onOpen);
    return () => window.removeEventListener(OPEN_TUTORIAL_EVENT, onOpen);
  }, [apply]);

  // The card stays invisible until it is placed, and an invisible heading cannot take focus.
  const focusIfAsked = useCallback(() => {
    if (!focusHeading.current || cardRef.current?.dataset.placed !== "true") return;
    focusHeading.current = false;
    headingRef.current?.focus();
  }, []);
  useLayoutEffect(() => {
    if (cardVisible) focusIfAsked();
  });

  if (!cardVisible || !Panel || screen === null) return null;
  const panelScreen = screen === "welcome" ? "welcome" : isStepScreen(screen, steps) ? screen : null;
  if (!panelScreen) return null;
  return (
    <Panel screen={panelScreen} steps={steps} page={ws.page} navigate={ws.navigate}
      text={panelScreen === "welcome" ? "" : stepText(panelScreen, steps, choices)}
      sessionOnly={!saved && tutorial.progress() !== null} headingRef={headingRef} cardRef={cardRef}
      onAction={onAction} onPlaced={focusIfAsked} />
  );
}
