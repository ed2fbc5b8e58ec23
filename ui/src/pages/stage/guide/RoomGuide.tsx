// The per-theme "How to use" guide: a tab list of topics (one selected, roving
// tab index, wrap-around arrows, Home and End) and the selected topic's page
// with its drawing, numbered steps and keys.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { GuideFigure } from "./figures";
import { topicsOf, type Topic } from "./topics";
import "./guide.css";

export const KEYS_LABEL = "When the control has focus";

export function GuidePage({ topic }: { topic: Topic }) {
  return (
    <div className="guide-lesson" data-topic={topic.figure}>
      <GuideFigure figure={topic.figure} />
      <div className="guide-text">
        <ol className="guide-steps">{topic.steps.map((step) => <li key={step}>{step}</li>)}</ol>
        <p className="guide-keys-label">{KEYS_LABEL}</p>
        <table className="guide-keys">
          <tbody>
            {topic.keys.map(([key, action]) => (
              <tr key={`${key}${action}`}><th scope="row"><kbd>{key}</kbd></th><td>{action}</td></tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

/** The tab a key moves to, or null for keys the tab list leaves alone. */
export function nextTab(key: string, at: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case "ArrowRight": return (at + 1) % count;
    case "ArrowLeft": return (at - 1 + count) % count;
    case "Home": return 0;
    case "End": return count - 1;
    default: return null;
  }
}

function scrollParent(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if ((overflowY === "auto" || overflowY === "scroll") && p.scrollHeight > p.clientHeight) return p;
  }
  return null;
}

/** Brings the open disclosure into view: its start when it is taller than the visible height, else the nearest edge. */
function reveal(box: HTMLElement) {
  if (typeof box.scrollIntoView !== "function") return;
  const scroller = scrollParent(box);
  let visible = window.innerHeight;
  if (scroller) {
    const style = getComputedStyle(scroller);
    const pad = (v: string) => (Number.isFinite(parseFloat(v)) ? parseFloat(v) : 0);
    visible = scroller.clientHeight - pad(style.scrollPaddingTop) - pad(style.scrollPaddingBottom);
  }
  box.scrollIntoView({ block: box.getBoundingClientRect().height > visible ? "start" : "nearest" });
}

export function RoomGuide({ skin, name }: { skin: string; name: string }) {
  const topics = topicsOf(skin);
  const [selected, setSelected] = useState(0);
  const tabs = useRef<(HTMLButtonElement | null)[]>([]);
  const root = useRef<HTMLDivElement>(null);
  const changed = useRef(false);
  const base = useId();

  useEffect(() => {
    if (!changed.current) return;
    changed.current = false;
    const box = root.current?.closest<HTMLElement>("details[open]");
    if (box && box.contains(document.activeElement)) reveal(box);
  }, [selected]);

  if (topics.length === 0) return null;
  const at = Math.min(selected, topics.length - 1);
  const choose = (i: number, focus: boolean) => {
    if (i !== at) changed.current = true;
    setSelected(i);
    if (focus) tabs.current[i]?.focus({ preventScroll: true });
  };
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.altKey || e.ctrlKey || e.metaKey) return;
    const next = nextTab(e.key, at, topics.length);
    if (next === null) return;
    e.preventDefault();
    choose(next, true);
  };
  const topic = topics[at];
  return (
    <div ref={root} className="room-guide" data-skin={skin}>
      <div className="guide-tabs" role="tablist" aria-label={`${name} guide topics`} onKeyDown={onKeyDown}>
        {topics.map((t, i) => (
          <button key={t.name} ref={(el) => void (tabs.current[i] = el)} type="button" role="tab" id={`${base}-tab-${i}`}
            aria-selected={i === at} aria-controls={`${base}-page`} tabIndex={i === at ? 0 : -1} onClick={() => choose(i, false)}>
            {t.name}
          </button>
        ))}
      </div>
      <div className="guide-page" role="tabpanel" id={`${base}-page`} aria-labelledby={`${base}-tab-${at}`}>
        <GuidePage topic={topic} />
      </div>
    </div>
  );
}
