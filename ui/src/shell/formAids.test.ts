import { afterEach, expect, test } from "vitest";
import { installRangeProgress, installSelectFocus, rangeProgress } from "./formAids";

function range(attrs: Record<string, string>): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "range";
  for (const [k, v] of Object.entries(attrs)) input.setAttribute(k, v);
  return input;
}

afterEach(() => {
  document.body.innerHTML = "";
});

test.each([
  [{ value: "37.5" }, "37.500%"],
  [{ min: "10", max: "20", value: "15" }, "50.000%"],
  [{ min: "0", max: "3", value: "1" }, "33.333%"],
  [{ min: "5", max: "5", value: "5" }, "0.000%"],
  [{ min: "9", max: "1", value: "5" }, "0.000%"],
  [{ min: "0", max: "10", value: "10" }, "100.000%"],
])("range %o marks %s", (attrs, expected) => {
  expect(rangeProgress(range(attrs))).toBe(expected);
});

test("the marker follows input, added ranges and attribute changes, and uninstalls", async () => {
  const first = range({ value: "20" });
  document.body.append(first);
  const remove = installRangeProgress();
  expect(first.style.getPropertyValue("--progress")).toBe("20.000%");

  first.value = "60";
  first.dispatchEvent(new Event("input", { bubbles: true }));
  expect(first.style.getPropertyValue("--progress")).toBe("60.000%");

  const later = range({ max: "200", value: "50" });
  document.body.append(later);
  await Promise.resolve();
  expect(later.style.getPropertyValue("--progress")).toBe("25.000%");

  later.setAttribute("max", "100");
  await Promise.resolve();
  expect(later.style.getPropertyValue("--progress")).toBe("50.000%");

  remove();
  first.value = "10";
  first.dispatchEvent(new Event("input", { bubbles: true }));
  expect(first.style.getPropertyValue("--progress")).toBe("60.000%");
});

test("a primary press marks an enabled select; a key or blur clears it", () => {
  const remove = installSelectFocus();
  const select = document.createElement("select");
  const disabled = document.createElement("select");
  disabled.disabled = true;
  document.body.append(select, disabled);
  const press = (el: Element, button: number) =>
    el.dispatchEvent(new MouseEvent(typeof PointerEvent === "function" ? "pointerdown" : "mousedown", { bubbles: true, button }));

  press(select, 2);
  expect(select.hasAttribute("data-pointer-focus")).toBe(false);
  press(select, 0);
  expect(select.hasAttribute("data-pointer-focus")).toBe(true);
  select.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, key: "ArrowDown" }));
  expect(select.hasAttribute("data-pointer-focus")).toBe(false);
  press(select, 0);
  select.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
  expect(select.hasAttribute("data-pointer-focus")).toBe(false);
  press(disabled, 0);
  expect(disabled.hasAttribute("data-pointer-focus")).toBe(false);
  remove();
  press(select, 0);
  expect(select.hasAttribute("data-pointer-focus")).toBe(false);
});
