import { act } from "react";
import { afterEach, expect, test, vi } from "vitest";
import { mount, type Mounted } from "../testing/root";
import { dialogKeys } from "./dialog";

let view: Mounted;
afterEach(() => view.unmount());

function dialog(close = vi.fn(), outerKey = vi.fn()) {
  view = mount(
    <div onKeyDown={outerKey}>
      <div role="dialog" onKeyDown={(e) => dialogKeys(e, close)}>
        <button type="button" id="first">first</button>
        <button type="button" id="middle">middle</button>
        <button type="button" id="last">last</button>
        <button type="button" disabled>off</button>
      </div>
    </div>,
  );
  return { close, outerKey };
}

const press = (from: string, key: string, shiftKey = false) => {
  const el = document.getElementById(from)!;
  el.focus();
  const event = new KeyboardEvent("keydown", { key, shiftKey, bubbles: true, cancelable: true });
  act(() => void el.dispatchEvent(event));
  return event;
};

test.each([
  ["Tab on the last control", "last", false, "first"],
  ["Shift+Tab on the first", "first", true, "last"],
])("%s wraps round (a disabled one does not count)", (_name, from, shift, to) => {
  dialog();
  expect(press(from, "Tab", shift).defaultPrevented).toBe(true);
  expect(document.activeElement!.id).toBe(to);
});

test("Tab inside the dialog is left to the browser", () => {
  dialog();
  expect(press("first", "Tab").defaultPrevented).toBe(false);
  expect(press("middle", "Tab", true).defaultPrevented).toBe(false);
});

test("Escape closes the dialog and goes no further", () => {
  const { close, outerKey } = dialog();
  expect(press("middle", "Escape").defaultPrevented).toBe(true);
  expect(close).toHaveBeenCalledTimes(1);
  expect(outerKey).not.toHaveBeenCalled();
});
