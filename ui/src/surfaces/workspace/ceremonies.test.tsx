import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import { resetExperienceForTests } from "../../common/storage/experience";
import { mountTestRoot } from "../../common/testing/root";
import { LAST_SCENE_KEY, LaunchIntro, PLAY_MS, LAUNCH_SPEED, EXPAND_MS, resetLaunchCard } from "./LaunchIntro";
import { QuitFlow } from "./QuitFlow";

let app: HTMLElement;
let reduced = false;
const changeListeners = new Set<() => void>();

beforeEach(() => {
  vi.useFakeTimers();
  reduced = false;
  window.matchMedia = ((query: string) => ({
    get matches() { return query.includes("reduce") && reduced; },
    media: query,
    addEventListener: (_: string, l: () => void) => void changeListeners.add(l),
    removeEventListener: (_: string, l: () => void) => void changeListeners.delete(l),
  })) as unknown as typeof window.matchMedia;
  app = document.createElement("div");
  app.className = "app";
  document.body.append(app);
  resetLaunchCard();
  resetExperienceForTests();
});
afterEach(() => {
  app.remove();
  localStorage.clear();
  changeListeners.clear();
  vi.useRealTimers();
});
const view = mountTestRoot();

const flush = () => act(async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
});
const advance = (ms: number) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });
const calls = (b: ScriptedBridge, command: string) => b.calls.filter((c) => c.command === command).map((c) => c.args);

function mountIntro(bridge: ScriptedBridge, live = true, withQuit = false) {
  view.render(
    <>
      {withQuit && <QuitFlow bridge={bridge} live={live} app={() => app} report={() => undefined} />}
      <LaunchIntro bridge={bridge} live={live} app={() => app} />
    </>,
  );
}

function introBridge(answer: unknown) {
  const bridge = scriptedBridge("main");
  bridge.handle("launch_card", () => answer);
  bridge.handle("launch_reveal", () => null);
  return bridge;
}

describe("launch intro", () => {
  test("plays at launch speed, then reveals and opens; the root is inert until done", async () => {
    const bridge = introBridge(true);
    app.setAttribute("data-x", "");
    mountIntro(bridge);
    await flush();
    expect(calls(bridge, "launch_card")).toEqual([{ animate: true }]);
    expect(document.querySelector("[role='status'][aria-label='Plinkard for Spotify']")).not.toBeNull();
    expect(app.hasAttribute("inert")).toBe(true);
    await advance(PLAY_MS / LAUNCH_SPEED - 1);
    expect(calls(bridge, "launch_reveal")).toEqual([]);
    await advance(1);
    expect(calls(bridge, "launch_reveal")).toEqual([{ skip: false }]);
    await advance(EXPAND_MS);
    console.log("B", document.querySelector(".launch-intro")?.className);
    await advance(EXPAND_MS);
    console.log("C", document.querySelector(".launch-intro")?.className);
    expect(document.querySelector(".launch-intro")).toBeNull();
    expect(app.hasAttribute("inert")).toBe(false);
    expect(["mibbin", "orbit", "dj"]).toContain(localStorage.getItem(LAST_SCENE_KEY));
  });

  test("with reduced motion it never plays, and a clipped window is revealed at once", async () => {
    reduced = true;
    const bridge = introBridge(true);
    mountIntro(bridge);
    await flush();
    expect(calls(bridge, "launch_card")).toEqual([{ animate: false }]);
    expect(calls(bridge, "launch_reveal")).toEqual([{ skip: true }]);
    expect(document.querySelector(".launch-intro")).toBeNull();
    expect(app.hasAttribute("inert")).toBe(false);
  });

  test.each([
    ["a refusal", () => { throw "Unavailable"; }],
    ["false", () => false],
  ])("%s from the shell skips the intro without a reveal", async (_name, answer) => {
    const bridge = scriptedBridge("main");
    bridge.handle("launch_card", answer);
    mountIntro(bridge);
    await flush();
    expect(document.querySelector(".launch-intro")).toBeNull();
    expect(calls(bridge, "launch_reveal")).toEqual([]);
    expect(app.hasAttribute("inert")).toBe(false);
  });

  test("no answer at all ends the wait after 7 s", async () => {
    const bridge = scriptedBridge("main");
    bridge.handle("launch_card", () => new Promise(() => undefined));
    mountIntro(bridge);
    await advance(6999);
    expect(app.hasAttribute("inert")).toBe(true);
    await advance(1);
    expect(app.hasAttribute("inert")).toBe(false);
  });

  test("Escape skips, and the key goes no further", async () => {
    const bridge = introBridge(true);
    mountIntro(bridge);
    await flush();
    const later = vi.fn();
    window.addEventListener("keydown", later);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", cancelable: true })));
    window.removeEventListener("keydown", later);
    expect(later).not.toHaveBeenCalled();
    expect(calls(bridge, "launch_reveal")).toEqual([{ skip: true }]);
    expect(document.querySelector(".launch-intro")).toBeNull();
  });

  test("a quit request skips the intro and opens the confirmation", async () => {
    const bridge = introBridge(true);
    mountIntro(bridge, true, true);
    await flush();
    act(() => void window.dispatchEvent(new Event("request-quit")));
    expect(calls(bridge, "launch_reveal")).toEqual([{ skip: true }]);
    expect(document.querySelector(".launch-intro")).toBeNull();
    expect(document.querySelector("[role='dialog']")?.textContent).toContain("Are you sure?");
  });

  test("the shell is asked once per page load; preview answers itself and sends nothing", async () => {
    const bridge = introBridge(true);
    mountIntro(bridge);
    await flush();
    view.remount();
    mountIntro(bridge);
    await flush();
    expect(calls(bridge, "launch_card")).toHaveLength(1);

    resetLaunchCard();
    view.remount();
    const preview = scriptedBridge(null);
    mountIntro(preview, false);
    await flush();
    expect(document.querySelector(".launch-intro")).not.toBeNull();
    await advance(PLAY_MS);
    expect(preview.calls).toEqual([]);
  });

  test("a replay plays at authored speed and hands focus back", async () => {
    const bridge = introBridge(false);
    const button = document.createElement("button");
    document.body.append(button);
    mountIntro(bridge);
    await flush();
    button.focus();
    act(() => void window.dispatchEvent(new Event("preview-intro")));
    expect(document.querySelector(".launch-intro")).not.toBeNull();
    button.blur();
    await advance(PLAY_MS / LAUNCH_SPEED);
    expect(document.querySelector(".launch-intro.intro-play")).not.toBeNull();
    await advance(PLAY_MS - PLAY_MS / LAUNCH_SPEED);
    expect(document.querySelector(".launch-intro.intro-expand")).not.toBeNull();
    await advance(EXPAND_MS);
    expect(document.querySelector(".launch-intro")).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(calls(bridge, "launch_reveal")).toEqual([]);
    button.remove();
  });

  test("shuffle never shows the same scene twice in a row", async () => {
    let last: string | null = null;
    for (let i = 0; i < 6; i++) {
      resetLaunchCard();
      view.remount();
      mountIntro(introBridge(true));
      await flush();
      const scene = localStorage.getItem(LAST_SCENE_KEY);
      expect(scene).not.toBe(last);
      last = scene;
    }
  });
});

describe("quit", () => {
  function mountQuit(bridge: ScriptedBridge, live = true) {
    const reports: string[] = [];
    view.render(<QuitFlow bridge={bridge} live={live} app={() => app} report={(t) => void reports.push(t)} random={() => 0.5} />);
    act(() => void window.dispatchEvent(new Event("request-quit")));
    return reports;
  }
  const button = (name: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === name)!;

  test("Escape is Stay, not a quit", () => {
    const bridge = scriptedBridge("main");
    mountQuit(bridge);
    const dialog = document.querySelector("[role='dialog']")!;
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(dialog.textContent).toContain("Quitting Plinkard turns off your hotkeys until you reopen the app.");
    expect(document.activeElement).toBe(button("Stay"));
    button("Quit").focus();
    act(() => void button("Quit").dispatchEvent(new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true })));
    expect(document.activeElement).toBe(button("Stay"));
    act(() => void dialog.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(document.querySelector("[role='dialog']")).toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  test("Quit shows the farewell and asks the shell to exit; a failure comes back with its text", async () => {
    const bridge = scriptedBridge("main");
    let fail!: (e: unknown) => void;
    bridge.handle("controller_exit", () => new Promise((_, rej) => { fail = rej; }));
    const reports = mountQuit(bridge);
    act(() => button("Quit").click());
    expect(document.querySelector(".farewell")?.textContent).toContain("Until next time!");
    expect(app.hasAttribute("inert")).toBe(true);
    expect(calls(bridge, "controller_exit")).toEqual([{ animated: true }]);
    act(() => void window.dispatchEvent(new Event("request-quit")));
    expect(document.querySelector("[role='dialog']")).toBeNull();
    fail("Plinkard is closing");
    await flush();
    expect(reports).toEqual(["Plinkard is closing"]);
    expect(document.querySelector(".farewell")).toBeNull();
    expect(app.hasAttribute("inert")).toBe(false);
    act(() => void window.dispatchEvent(new Event("request-quit")));
    expect(document.querySelector("[role='dialog']")).not.toBeNull();
  });

  test("preview plays the farewell and comes back", async () => {
    const bridge = scriptedBridge(null);
    mountQuit(bridge, false);
    act(() => button("Quit").click());
    await advance(2299);
    expect(document.querySelector(".farewell")).not.toBeNull();
    await advance(1);
    expect(document.querySelector(".farewell")).toBeNull();
    expect(bridge.calls).toEqual([]);
  });
});
