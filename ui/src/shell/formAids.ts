// Small aids for form controls: the keys that adjust a range input, and two
// for the style sheets: range inputs carry their fill as "--progress", and a
// select focused by the pointer is told apart from one focused by the keyboard.

/** The keys that adjust a range input (the sliders commit a keyboard change on their release). */
export const ADJUST_KEYS: ReadonlySet<string> = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"]);

export function rangeProgress(input: HTMLInputElement): string {
  const number = (text: string | null, fallback: number) => {
    if (text === null || text.trim() === "") return fallback;
    const n = Number(text);
    return Number.isFinite(n) ? n : fallback;
  };
  const min = number(input.getAttribute("min"), 0);
  const max = number(input.getAttribute("max"), 100);
  const value = Number(input.value);
  if (!(max > min) || !Number.isFinite(value)) return "0.000%";
  const fraction = Math.min(1, Math.max(0, (value - min) / (max - min)));
  return `${(fraction * 100).toFixed(3)}%`;
}

function isRange(node: unknown): node is HTMLInputElement {
  return node instanceof HTMLInputElement && node.type === "range";
}

function mark(input: HTMLInputElement): void {
  const next = rangeProgress(input);
  if (input.style.getPropertyValue("--progress") !== next) input.style.setProperty("--progress", next);
}

/** Installs the range-progress marker on a document; returns its removal. */
export function installRangeProgress(doc: Document = document): () => void {
  const onInput = (e: Event) => {
    if (isRange(e.target)) mark(e.target);
  };
  const markWithin = (node: Node) => {
    if (isRange(node)) mark(node);
    if (node instanceof Element) node.querySelectorAll("input").forEach((el) => isRange(el) && mark(el));
  };
  doc.addEventListener("input", onInput, true);
  markWithin(doc.documentElement);
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === "attributes") {
        if (isRange(record.target)) mark(record.target);
      } else {
        record.addedNodes.forEach(markWithin);
      }
    }
  });
  observer.observe(doc.documentElement, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ["type", "value", "min", "max"],
  });
  return () => {
    doc.removeEventListener("input", onInput, true);
    observer.disconnect();
  };
}

const POINTER_FOCUS = "data-pointer-focus";

/** Installs the select-focus marker on a document; returns its removal. */
export function installSelectFocus(doc: Document = document): () => void {
  const onPointer = (e: PointerEvent | MouseEvent) => {
    const target = e.target;
    if (e.button === 0 && target instanceof HTMLSelectElement && !target.disabled) target.setAttribute(POINTER_FOCUS, "");
  };
  const clear = (e: Event) => {
    if (e.target instanceof HTMLSelectElement) e.target.removeAttribute(POINTER_FOCUS);
  };
  const pointerEvent = typeof PointerEvent === "function" ? "pointerdown" : "mousedown";
  doc.addEventListener(pointerEvent, onPointer as EventListener, true);
  doc.addEventListener("keydown", clear, true);
  doc.addEventListener("focusout", clear, true);
  return () => {
    doc.removeEventListener(pointerEvent, onPointer as EventListener, true);
    doc.removeEventListener("keydown", clear, true);
    doc.removeEventListener("focusout", clear, true);
  };
}
