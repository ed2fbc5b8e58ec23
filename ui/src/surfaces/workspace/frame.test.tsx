import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { mountTestRoot } from "../../common/testing/root";
import { scriptedBridge } from "../../shell/scripted";
import { normalisePage } from "../../pages/workspace/pages";
import { activityWatcher, pointerTracker, saveWorkspace, type SaveInput } from "./saveWorkspace";
import { TitleBar } from "./TitleBar";

describe("saving the workspace", () => {
  let region: HTMLElement;
  beforeEach(() => {
    document.body.innerHTML = `<div class="app"><div class="workspace"><main class="workspace-region"></main></div></div>`;
    region = document.querySelector("main")!;
    region.scrollTop = 120;
  });
  afterEach(() => {
    document.body.innerHTML = "";
    document.documentElement.removeAttribute("data-ui-transition");
  });
  const input = (over: Partial<SaveInput> = {}): SaveInput => ({
    page: "volume", region, pointerHeld: false, checkpointReady: true, choicesReadable: true, anyHeld: false,
    tutorialUnsaved: false, blocked: false, preferencesConfirmed: true, miniConfirmed: true, flush: () => true, ...over,
  });

  test("a settled page saves its page and scroll position", () => {
    expect(saveWorkspace(input())).toEqual({ page: "volume", scrollTop: 120 });
  });

  test.each<[string, Partial<SaveInput> | (() => void)]>([
    ["a held pointer", { pointerHeld: true }],
    ["a busy controller", { checkpointReady: false }],
    ["unreadable choices", { choicesReadable: false }],
    ["a value kept in memory only", { anyHeld: true }],
    ["a page that is not restorable", { page: "settings" }],
    ["a page-level block", { blocked: true }],
    ["unconfirmed notification settings", { preferencesConfirmed: false }],
    ["an unconfirmed mini policy", { miniConfirmed: false }],
    ["a failed flush", { flush: () => false }],
    ["a missing region", { region: null }],
    ["an inert application", () => document.querySelector(".app")!.setAttribute("inert", "")],
    ["an open dialog", () => document.body.insertAdjacentHTML("beforeend", `<div role="dialog"></div>`)],
    ["the farewell", () => document.body.insertAdjacentHTML("beforeend", `<div class="farewell"></div>`)],
    ["an expanded pop-up in the workspace", () => document.querySelector(".workspace")!.insertAdjacentHTML("beforeend", `<button aria-haspopup="menu" aria-expanded="true"></button>`)],
    ["a route transition", () => document.documentElement.setAttribute("data-ui-transition", "route")],
    ["focus in a text field", () => {
      document.body.insertAdjacentHTML("beforeend", `<input id="f">`);
      document.getElementById("f")!.focus();
    }],
  ])("%s prevents saving", (_name, change) => {
    if (typeof change === "function") change();
    expect(saveWorkspace(input(typeof change === "function" ? {} : change))).toBeNull();
  });

  test("pointers are tracked by id and forgotten on focus; activity fires the watcher once", () => {
    const pointers = pointerTracker();
    window.dispatchEvent(Object.assign(new Event("pointerdown"), { pointerId: 1 }));
    window.dispatchEvent(Object.assign(new Event("pointerdown"), { pointerId: 2 }));
    window.dispatchEvent(Object.assign(new Event("pointerup"), { pointerId: 1 }));
    expect(pointers.held()).toBe(true);
    window.dispatchEvent(new Event("focus"));
    expect(pointers.held()).toBe(false);
    pointers.dispose();

    const fired = vi.fn();
    let external: () => void = () => undefined;
    const stop = activityWatcher(fired, [(fire) => { external = fire; return () => { external = () => undefined; }; }]);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" }));
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "b" }));
    external();
    expect(fired).toHaveBeenCalledTimes(1);
    stop();
  });
});

describe("pages", () => {
  const on = { playerStudio: true, visualizerStudio: true };
  test.each([
    [null, true, on, "hotkeys"],
    [null, false, on, "studio"],
    [null, false, { ...on, visualizerStudio: false }, "home"],
    ["player", true, { ...on, playerStudio: false }, "home"],
    ["Settings", true, on, "hotkeys"],
    ["appearance", false, on, "appearance"],
  ])("%s (live %s) opens %s", (wanted, live, choices, expected) => {
    expect(normalisePage(wanted, live, choices)).toBe(expected);
  });
});

describe("title bar", () => {
  const view = mountTestRoot();

  test("the window tools call the shell's window commands for this window; a failure is reported", async () => {
    const bridge = scriptedBridge("main");
    for (const c of ["minimize", "toggle_maximize", "start_dragging"]) bridge.handle(`plugin:window|${c}`, () => null);
    bridge.handle("plugin:window|close", () => { throw "Window is gone"; });
    bridge.handle("plugin:window|is_maximized", () => true);
    const reports: string[] = [];
    view.render(<TitleBar bridge={bridge} title="Hotkeys" live toolsHidden={false} report={(t) => void reports.push(t)} />);
    for (const label of ["Minimize window", "Maximize or restore window", "Close window"]) {
      act(() => document.querySelector<HTMLButtonElement>(`[aria-label='${label}']`)!.click());
    }
    const bar = document.querySelector(".topbar")!;
    act(() => void document.querySelector(".topbar-title")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 1 })));
    act(() => void document.querySelector("[aria-label='Minimize window']")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 1 })));
    act(() => void bar.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 2, detail: 1 })));
    act(() => void bar.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0, detail: 2 })));
    await act(async () => { await Promise.resolve(); await Promise.resolve(); });
    expect(document.querySelector(".window-tools .lucide-copy")).not.toBeNull();
    expect(bridge.calls.filter((c) => c.command !== "plugin:window|is_maximized")).toEqual([
      { command: "plugin:window|minimize", args: { label: "main" } },
      { command: "plugin:window|toggle_maximize", args: { label: "main" } },
      { command: "plugin:window|close", args: { label: "main" } },
      { command: "plugin:window|start_dragging", args: { label: "main" } },
      { command: "plugin:window|toggle_maximize", args: { label: "main" } },
    ]);
    expect(reports).toEqual(["Window is gone"]);
  });

  test("preview and covered workspaces show no window tools", () => {
    const bridge = scriptedBridge(null);
    view.render(<TitleBar bridge={bridge} title="Studio" live={false} toolsHidden={false} report={() => undefined} />);
    expect(document.querySelector(".window-tools")).toBeNull();
    expect(document.querySelector(".topbar-badge")?.textContent).toBe("DEMO MODE");
    view.render(<TitleBar bridge={bridge} title="Home" live toolsHidden report={() => undefined} />);
    expect(document.querySelector(".window-tools")).toBeNull();
  });
});
