import { act, useInsertionEffect, useRef, useState } from "react";
import { describe, expect, test, vi } from "vitest";
import { setInputValue } from "../testing/events";
import { mountTestRoot } from "../testing/root";
import { MovingRange } from "./movingRange";

const view = mountTestRoot();

/** The attributes written on the input while `change` runs. */
async function writes(input: HTMLInputElement, change: () => void): Promise<string[]> {
  const seen: string[] = [];
  const observer = new MutationObserver((records) => seen.push(...records.map((r) => r.attributeName ?? "")));
  observer.observe(input, { attributes: true });
  await act(async () => change());
  observer.takeRecords().forEach((r) => seen.push(r.attributeName ?? ""));
  observer.disconnect();
  return seen.sort();
}

describe("moving range", () => {
  test("a new value writes only the value and its text; another property updates the element as usual", async () => {
    const onChange = vi.fn();
    let set: (next: { value: number; max: number; label: string }) => void = () => undefined;
    function Host() {
      const [s, setS] = useState({ value: 10, max: 200, label: "Seek" });
      set = setS;
      // A new handler each render, as a component's closures are.
      return <MovingRange aria-label={s.label} min={0} max={s.max} step={1} value={s.value} valueText={`${s.value} s`}
        onChange={(e) => onChange(e.currentTarget.value)} />;
    }
    view.render(<Host />);
    const input = view.host.querySelector("input")!;
    expect([input.type, input.value, input.getAttribute("value"), input.getAttribute("aria-valuetext")]).toEqual(["range", "10", "10", "10 s"]);

    expect(await writes(input, () => set({ value: 11, max: 200, label: "Seek" }))).toEqual(["aria-valuetext", "value"]);
    expect(await writes(input, () => set({ value: 11, max: 200, label: "Seek" }))).toEqual([]);
    expect([input.value, input.getAttribute("aria-valuetext")]).toEqual(["11", "11 s"]);

    // A shorter range first clamps the value; the value written after it still shows.
    await act(async () => set({ value: 40, max: 50, label: "Seek playback" }));
    expect([input.max, input.value, input.getAttribute("aria-label")]).toEqual(["50", "40", "Seek playback"]);

    // The newest handler hears the change.
    await act(async () => setInputValue(input, 30));
    expect(onChange).toHaveBeenLastCalledWith("30");
  });

  test("a new value is on the element before the component around it lays out its held box", async () => {
    const seen: string[] = [];
    let set: (v: number) => void = () => undefined;
    function Row() {
      const [v, setV] = useState(10);
      set = setV;
      const row = useRef<HTMLDivElement>(null);
      // Where a held box lays itself out alone (useHeldBox), the row's changes must already be made.
      useInsertionEffect(() => {
        const input = row.current?.querySelector("input");
        if (input) seen.push(`${input.value} ${input.getAttribute("aria-valuetext")}`);
      });
      return <div ref={row}><MovingRange min={0} max={100} value={v} valueText={`${v} s`} /></div>;
    }
    view.render(<Row />);
    await act(async () => set(20));
    expect(seen.at(-1)).toBe("20 20 s");
  });

  test("the first change to the value the element started with is still heard", async () => {
    const onChange = vi.fn();
    // A range of 0 to 200 starts at 100 before its value is written.
    view.render(<MovingRange min={0} max={200} value={10} valueText="10" onChange={(e) => onChange(e.currentTarget.value)} />);
    const input = view.host.querySelector("input")!;
    await act(async () => setInputValue(input, 100));
    expect(onChange).toHaveBeenCalledWith("100");
  });

  test("a value the step rounds is not written again at each render, but a thumb moved away is put back", async () => {
    // As a browser does, the range keeps whole steps only.
    const value = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!;
    const sets = vi.fn();
    Object.defineProperty(HTMLInputElement.prototype, "value", { configurable: true, get: value.get,
      set(this: HTMLInputElement, text: string) { sets(text); value.set!.call(this, String(Math.round(Number(text)))); } });
    try {
      let set: (v: number) => void = () => undefined;
      let render: () => void = () => undefined;
      function Host() {
        const [v, setV] = useState(10.4);
        const [, tick] = useState(0);
        set = setV;
        render = () => tick((n) => n + 1);
        return <MovingRange min={0} max={100} step={1} value={v} valueText={String(v)} />;
      }
      view.render(<Host />);
      const input = view.host.querySelector("input")!;
      expect(input.value).toBe("10");
      sets.mockClear();
      await act(async () => render());
      expect(sets).not.toHaveBeenCalled();
      // A drag let go without a seek: the same value shows again.
      value.set!.call(input, "70");
      await act(async () => render());
      expect(input.value).toBe("10");
      await act(async () => set(12.6));
      expect(input.value).toBe("13");
    } finally {
      Object.defineProperty(HTMLInputElement.prototype, "value", value);
    }
  });
});
