// A range input whose value moves on its own (a playback position, every
// second while playing). React writes a controlled input's name and type again
// at every update of its element, whatever changed, and each such write is a
// style change of the page. Here the element updates only when one of its other
// properties changes; its value and value text are written to it directly, and
// only when they differ.
import { memo, useInsertionEffect, useLayoutEffect, useMemo, useRef, type InputHTMLAttributes, type Ref } from "react";

type Handler = (...args: never[]) => unknown;

export interface MovingRangeProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "value" | "defaultValue" | "aria-valuetext"> {
  value: number;
  /** The value as a screen reader reads it (aria-valuetext). */
  valueText: string;
}

const Range = memo(function Range(props: InputHTMLAttributes<HTMLInputElement> & { inputRef: Ref<HTMLInputElement> }) {
  const { inputRef, ...rest } = props;
  return <input ref={inputRef} type="range" {...rest} />;
});

export function MovingRange({ value, valueText, ...props }: MovingRangeProps) {
  const input = useRef<HTMLInputElement>(null);
  // The text last written and the value the element made of it (a range rounds to its step).
  const written = useRef<{ text: string; held: string } | null>(null);
  // The newest handlers, called through wrappers that stay the same, so new closures do not update the element.
  const latest = useRef(props);
  latest.current = props;
  const names = Object.keys(props).filter((k) => /^on[A-Z]/.test(k) && typeof (props as Record<string, unknown>)[k] === "function");
  const key = names.join(" ");
  const handlers = useMemo(() => {
    const out: Record<string, Handler> = {};
    for (const name of key ? key.split(" ") : []) {
      out[name] = (...args: never[]) => ((latest.current as Record<string, unknown>)[name] as Handler | undefined)?.(...args);
    }
    return out;
  }, [key]);
  const rest: Record<string, unknown> = {};
  for (const [k, v] of Object.entries(props)) if (!(k in handlers)) rest[k] = v;

  // After every update: a new minimum, maximum or step may have moved the value the element holds.
  const write = () => {
    const el = input.current;
    if (!el) return;
    const text = String(value);
    // The property first (React's change tracking hears it), then the attribute, as React keeps them: the page's
    // range fill follows the attribute.
    const last = written.current;
    if (el.value !== text && (last?.text !== text || last.held !== el.value)) {
      el.value = text;
      written.current = { text, held: el.value };
    }
    if (el.getAttribute("value") !== text) el.setAttribute("value", text);
    if (el.getAttribute("aria-valuetext") !== valueText) el.setAttribute("aria-valuetext", valueText);
  };
  // With the element's own changes, before the components around it lay out a held box (see useLaidOutAlone);
  // a new element has its reference only after, with the layout effects.
  useInsertionEffect(write);
  useLayoutEffect(write);
  return <Range inputRef={input} {...rest} {...handlers} />;
}
