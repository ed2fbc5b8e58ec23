import { afterEach, expect, test, vi } from "vitest";
import { callEach } from "./listeners";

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
