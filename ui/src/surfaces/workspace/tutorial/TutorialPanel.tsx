// The tutorial card: a floating panel beside the control it explains, with an
// outline around that control. Lives on the body, outside the inert application.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { createPortal } from "react-dom";
import type { TutorialStep } from "../../../shell/tutorial";
import type { Page } from "../../../pages/workspace/pages";
import "./TutorialPanel.css";
import {
  cardBlocked, escapeOwnedElsewhere, findTarget, outlineBox, placeCard, SESSION_ONLY_TEXT, STEP_INFO, WELCOME,
  type Box, type Found,
} from "./steps";

export interface TutorialPanelProps {
  screen: TutorialStep | "welcome";
  steps: readonly TutorialStep[];
  text: string;
  page: Page;
  sessionOnly: boolean;
  headingRef: RefObject<HTMLHeadingElement | null>;
  cardRef: RefObject<HTMLElement | null>;
  onAction(action: "start" | "skip" | "next" | "back" | "pause"): void;
  navigate(page: Page): void;
  /** The card has its place on screen (and so can show and take focus). */
  onPlaced?(): void;
}

const ATTRIBUTES = ["inert", "open", "hidden", "disabled", "aria-pressed", "aria-checked"];
const CONTROLS = ":is(button, input, select, a[href], [role='slider'])";
/** What the welcome keeps clear, by weight: the page titles and primary actions above all, then every other control. */
const WELCOME_CLEAR: [string, number][] = [
  [".topbar-title, .workspace-region .page-heading h1, .workspace-region :is(.open-player, .studio-primary, .ps-primary, .ap-primary, .primary-button)", 100],
  [`:is(.workspace-region, .player-bar, .sidebar) ${CONTROLS}`, 1],
];
const toBox = (r: DOMRect): Box => ({ left: r.left, top: r.top, width: r.width, height: r.height });

interface Layout {
  found: Found;
  blocked: boolean;
  card: { left: number; top: number } | null;
  outline: Box | null;
}

export default function TutorialPanel(props: TutorialPanelProps) {
  const { screen, steps, page, headingRef, cardRef, onAction, navigate } = props;
  const [tick, setTick] = useState(0);
  const [layout, setLayout] = useState<Layout>({ found: { element: null, action: null, navigate: null }, blocked: false, card: null, outline: null });
  const [announce, setAnnounce] = useState("");
  const findRef = useRef<HTMLButtonElement>(null);
  const welcome = screen === "welcome";

  // Any of these may move the target or cover the card.
  useEffect(() => {
    let frame = 0;
    const bump = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        setTick((n) => n + 1);
      });
    };
    const events = ["resize", "focusin", "focusout", "transitionend", "animationend"];
    for (const e of events) window.addEventListener(e, bump, true);
    window.addEventListener("scroll", bump, true);
    document.addEventListener("visibilitychange", bump);
    const mutations = new MutationObserver(bump);
    mutations.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ATTRIBUTES });
    return () => {
      cancelAnimationFrame(frame);
      for (const e of events) window.removeEventListener(e, bump, true);
      window.removeEventListener("scroll", bump, true);
      document.removeEventListener("visibilitychange", bump);
      mutations.disconnect();
    };
  }, []);

  useLayoutEffect(() => {
    const card = cardRef.current;
    const found = findTarget(screen, page);
    const blocked = cardBlocked(document, card);
    const target = found.element ? toBox(found.element.getBoundingClientRect()) : null;
    const focused = document.activeElement && document.activeElement !== document.body && !card?.contains(document.activeElement)
      ? toBox(document.activeElement.getBoundingClientRect()) : null;
    const size = card ? { width: card.offsetWidth, height: card.offsetHeight } : { width: 320, height: 200 };
    // The welcome points at nothing: it keeps the page titles and the controls on screen clear where it can.
    const clear = welcome ? WELCOME_CLEAR.flatMap(([selector, weight]) => [...document.querySelectorAll(selector)]
      .filter((e) => !card?.contains(e)).map((e) => ({ ...toBox(e.getBoundingClientRect()), weight }))
      .filter((b) => b.width > 0 && b.height > 0)) : [];
    const place = placeCard(size, target, { width: window.innerWidth, height: window.innerHeight }, focused, clear);
    const region = found.element?.closest(".workspace-region, .sidebar");
    const outline = !welcome && target ? outlineBox(target, region ? toBox(region.getBoundingClientRect()) : null) : null;
    setLayout((was) => {
      const same = was.found.element === found.element && was.found.action === found.action && was.blocked === blocked
        && was.card?.left === place.left && was.card?.top === place.top && JSON.stringify(was.outline) === JSON.stringify(outline);
      return same ? was : { found, blocked, card: place, outline };
    });
  }, [tick, screen, page, welcome, cardRef]);

  const placed = layout.card !== null;
  const { onPlaced } = props;
  useLayoutEffect(() => {
    if (placed) onPlaced?.();
  }, [placed, onPlaced]);

  // Size changes of the card or the target.
  const target = layout.found.element;
  useEffect(() => {
    if (typeof ResizeObserver === "undefined") return undefined;
    const sizes = new ResizeObserver(() => setTick((n) => n + 1));
    if (cardRef.current) sizes.observe(cardRef.current);
    if (target) sizes.observe(target);
    return () => sizes.disconnect();
  }, [target, cardRef]);

  // The find button vanished under focus: the heading keeps it in the card.
  const action = layout.found.action;
  useLayoutEffect(() => {
    if (!action && document.activeElement === document.body && cardRef.current?.isConnected) headingRef.current?.focus();
  }, [action, headingRef, cardRef]);

  useEffect(() => {
    if (!welcome) return undefined;
    const frame = requestAnimationFrame(() => setAnnounce(WELCOME.status));
    return () => cancelAnimationFrame(frame);
  }, [welcome]);

  const hidden = layout.blocked;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.repeat || e.isComposing || e.defaultPrevented || hidden) return;
      if (escapeOwnedElsewhere(document.activeElement, cardRef.current)) return;
      e.preventDefault();
      onAction("pause");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [hidden, onAction, cardRef]);

  const find = () => {
    const found = layout.found;
    if (found.navigate) {
      navigate(found.navigate);
      return;
    }
    const el = found.element as HTMLElement | null;
    if (!el) return;
    el.scrollIntoView?.({ block: "nearest", inline: "nearest", behavior: "instant" });
    if (!(el as HTMLButtonElement).disabled) el.focus();
  };

  const at = welcome ? -1 : steps.indexOf(screen);
  const last = at === steps.length - 1;
  const cardStyle = layout.card ? { left: layout.card.left, top: layout.card.top } : undefined;
  return createPortal(
    <>
      {!hidden && layout.outline && (
        <div className="tutorial-outline" aria-hidden="true" style={{ ...layout.outline }} />
      )}
      <section ref={cardRef as RefObject<HTMLElement>} className="tutorial-card" aria-labelledby="tutorial-heading"
        data-tutorial-screen={screen} data-placed={layout.card ? "true" : "false"} hidden={hidden || undefined} style={cardStyle}>
        {welcome ? (
          <>
            <h2 id="tutorial-heading" ref={headingRef} tabIndex={-1}>{WELCOME.heading}</h2>
            <p className="tutorial-text">{WELCOME.text}</p>
            <p className="tutorial-announce" role="status">{announce}</p>
            <div className="tutorial-nav">
              <button type="button" onClick={() => onAction("skip")}>Skip</button>
              <button type="button" className="tutorial-primary" onClick={() => onAction("start")}>Start tutorial</button>
            </div>
          </>
        ) : (
          <div className="tutorial-step" key={screen}>
            <div className="tutorial-top">
              <span className="tutorial-count">Step {at + 1} of {steps.length}</span>
              <button type="button" className="tutorial-pause" aria-label="Pause tutorial" onClick={() => onAction("pause")}>Pause</button>
            </div>
            <h2 id="tutorial-heading" ref={headingRef} tabIndex={-1}>{STEP_INFO[screen].heading}</h2>
            <p className="tutorial-text">{props.text}</p>
            {props.sessionOnly && <p className="tutorial-note">{SESSION_ONLY_TEXT}</p>}
            {action && <button ref={findRef} type="button" className="tutorial-find" onClick={find}>{action}</button>}
            <div className="tutorial-progress" aria-hidden="true">
              <span style={{ transform: `scaleX(${(at + 1) / steps.length})` }} />
            </div>
            <div className="tutorial-nav">
              {at > 0 && <button type="button" onClick={() => onAction("back")}>Back</button>}
              <button type="button" className="tutorial-primary" onClick={() => onAction("next")}>{last ? "Finish" : "Next"}</button>
            </div>
          </div>
        )}
      </section>
    </>,
    document.body,
  );
}
