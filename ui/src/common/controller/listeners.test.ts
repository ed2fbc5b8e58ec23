import { afterEach, expect, test, vi } from "vitest";
import { callEach, watchOnce } from "./listeners";

afterEach(() => vi.restoreAllMocks());

test("a listener that throws is logged and the others still hear; one may unsubscribe the next while it runs", () => {
  const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
  const heard: string[] = [];
  const listeners = new Set<(v: number) => void>();
  const last = (v: number) => void heard.push(`last ${v}`);
  listeners.add((v) => { heard.push(`first ${v}`); listeners.delete(last); });
  listeners.add(() => { throw new Error("broken"); });
  listeners.add(last);
  callEach(listeners, 7);
  expect(heard).toEqual(["first 7", "last 7"]);
  expect(error).toHaveBeenCalledWith(new Error("broken"));
  callEach(listeners, 8);
  expect(heard).toEqual(["first 7", "last 7", "first 8"]);
});

test("a watch fires once and stops all it subscribed, also when it fires while subscribing", () => {
  for (const early of [false, true]) {
    const stopped: string[] = [];
    const fired = vi.fn();
    let fireLater = () => undefined as void;
    watchOnce((fire) => {
      fireLater = fire;
      const first = () => void stopped.push("first");
      if (early) fire();
      return [first, () => void stopped.push("second")];
    }, fired);
    fireLater();
    fireLater();
    expect(fired).toHaveBeenCalledTimes(1);
    expect(stopped).toEqual(["first", "second"]);
  }
});

test("a stopped watch never fires", () => {
  const fired = vi.fn();
  let fireLater = () => undefined as void;
  const stop = watchOnce((fire) => { fireLater = fire; return []; }, fired);
  stop();
  fireLater();
  expect(fired).not.toHaveBeenCalled();
});
