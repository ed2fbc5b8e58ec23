import { act } from "react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { setBridge } from "./bridge";
import { CHOICES_KEY, resetChoicesState, startChoices } from "./choices";
import { MINI_FAILED_TEXT, MINI_OFF_TEXT, MiniGate } from "./miniGate";
import { scriptedBridge } from "./scripted";
import { mountTestRoot } from "../common/testing/root";

beforeEach(() => {
  localStorage.clear();
  resetChoicesState();
});
afterEach(() => {
  setBridge(null);
});
const view = mountTestRoot();

async function mount(reload = vi.fn()) {
  startChoices();
  await act(async () => view.root.render(<MiniGate reload={reload} />));
  // The player chunk is a real lazy import: let it arrive.
  await act(async () => {
    await vi.dynamicImportSettled();
  });
  return reload;
}

const storeChoices = (over: Record<string, unknown>) =>
  localStorage.setItem(
    CHOICES_KEY,
    JSON.stringify({ playerStudio: true, visualizerStudio: true, mini: true, environments: true, disabledThemes: [], ...over }),
  );

test("outside the shell the mini player opens at once", async () => {
  await mount();
  expect(view.host.querySelector('[aria-label="Mini player"]')).not.toBeNull();
});

test("inside the shell the policy decides", async () => {
  const bridge = scriptedBridge("mini");
  bridge.handle("mini_policy", () => ({ enabled: true }));
  setBridge(bridge);
  await mount();
  expect(bridge.calls).toEqual([{ command: "mini_policy", args: {} }]);
  expect(view.host.querySelector('[aria-label="Mini player"]')).not.toBeNull();
});

test.each([
  ["answers enabled false", () => ({ enabled: false })],
  ["fails", () => Promise.reject("Unavailable from this window")],
  ["answers nothing", () => null],
])("a policy that %s offers a reload", async (_name, answer) => {
  const bridge = scriptedBridge("mini");
  bridge.handle("mini_policy", answer);
  setBridge(bridge);
  const reload = await mount();
  const button = view.host.querySelector("button");
  expect(button?.textContent).toBe(MINI_FAILED_TEXT);
  button!.click();
  expect(reload).toHaveBeenCalledTimes(1);
});

test.each([
  ["turned off", { mini: false }],
  ["stored with an extra member", { extra: 1 }],
])("choices %s show the off text and never ask the shell", async (_name, over) => {
  storeChoices(over);
  const bridge = scriptedBridge("mini");
  setBridge(bridge);
  await mount();
  expect(view.host.textContent).toBe(MINI_OFF_TEXT);
  expect(bridge.calls).toEqual([]);
});

test("turning the mini player on elsewhere takes effect when the window gains focus", async () => {
  storeChoices({ mini: false });
  await mount();
  expect(view.host.textContent).toBe(MINI_OFF_TEXT);
  storeChoices({ mini: true });
  await act(async () => window.dispatchEvent(new Event("focus")));
  await act(async () => {
    await vi.dynamicImportSettled();
  });
  expect(view.host.querySelector('[aria-label="Mini player"]')).not.toBeNull();
});
