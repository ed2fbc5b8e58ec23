// The Windows section, live on a scripted bridge and in the preview.
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { act, StrictMode } from "react";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import { resetChoicesState, setFeature, startChoices } from "../../shell/choices";
import { freshStorage, refuseWrites } from "../../common/storage/testing";
import { storageLayer } from "../../common/storage";
import { desktopModel, PREVIEW_DESKTOP_KEY, PREVIEW_MEMORY_KEY, PREVIEW_MONITOR_KEY, TEXT, type DesktopModel } from "./desktop";
import { DesktopSection, LEGACY_HINT, MEMORY_NEEDS_TRAY, MEMORY_OFF, MEMORY_ON, PRODUCTION_HINT } from "./DesktopSection";
import { click, control, fakeStore, flush, hintOf, mount, type FakeStore } from "./testing";

let bridge: ScriptedBridge;
let store: FakeStore;
let model: DesktopModel;
let view: ReturnType<typeof mount>;

function defer<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}

function render(live: boolean) {
  model = desktopModel({ live, bridge, store, layer: storageLayer() });
  view = mount(<DesktopSection live={live} model={model} />);
}

const sw = (label: string) => control(view.host, label);
const sent = (command: string) => bridge.calls.filter((c) => c.command === command).map((c) => c.args);
const status = () => view.host.querySelector(".settings-group > .settings-status")?.textContent;
const alerts = () => [...view.host.querySelectorAll("[role=alert]")].map((a) => a.textContent);

beforeEach(() => {
  freshStorage();
  resetChoicesState();
  startChoices();
  bridge = scriptedBridge("main");
  store = fakeStore();
  bridge.handle("desktop_startup", (a) => ({ enabled: a.enabled === true, legacyConfigured: false, canConfigure: true, otherConfigured: false }));
  bridge.handle("remember_monitor", (a) => (a.enabled === null ? true : a.enabled));
  bridge.handle("mini_memory_saver", (a) => (a.enabled === null ? true : a.enabled));
});
afterEach(() => {
  view.unmount();
  model.dispose();
});

describe("live", () => {
  test("reads the three shell settings once on entry; controls wait for their answers", async () => {
    const startup = defer<unknown>();
    bridge.handle("desktop_startup", () => startup.promise);
    render(true);
    expect(sent("desktop_startup")).toEqual([{ enabled: null }]);
    expect(sent("remember_monitor")).toEqual([{ enabled: null }]);
    expect(sent("mini_memory_saver")).toEqual([{ enabled: null }]);
    expect(sw("Start Plinkard with Windows").disabled).toBe(true);
    await flush();
    expect(sw("Start Plinkard with Windows").disabled).toBe(true);
    expect(sw("Remember last monitor").disabled).toBe(false);
    expect(hintOf(sw("Remember last monitor"))).toBe("Reopen on the last monitor. If disconnected, use the primary display.");
    await act(async () => startup.resolve({ enabled: true, legacyConfigured: true }));
    await flush();
    expect(sw("Start Plinkard with Windows").checked).toBe(true);
    expect(sw("Start Plinkard with Windows").disabled).toBe(false);
    expect(view.host.textContent).toContain(LEGACY_HINT);
  });

  test("under strict mode's double effects the section still asks once and follows the controller", async () => {
    model = desktopModel({ live: true, bridge, store, layer: storageLayer() });
    view = mount(<StrictMode><DesktopSection live model={model} /></StrictMode>);
    await flush();
    expect(sent("desktop_startup")).toHaveLength(1);
    act(() => store.set({ behavior: { closeToTray: true } }));
    expect(sw("Close main window to system tray").checked).toBe(true);
    expect(sw("Save memory with the mini player").disabled).toBe(false);
  });

  test("canConfigure false disables the startup switch and explains why", async () => {
    bridge.handle("desktop_startup", () => ({ enabled: false, legacyConfigured: false, canConfigure: false }));
    render(true);
    await flush();
    expect(sw("Start Plinkard with Windows").disabled).toBe(true);
    expect(view.host.textContent).toContain(PRODUCTION_HINT);
  });

  test("setting startup reports the shell's answer; a refusal shows its text and the switch returns", async () => {
    render(true);
    await flush();
    click(sw("Start Plinkard with Windows"));
    await flush();
    expect(sent("desktop_startup").at(-1)).toEqual({ enabled: true });
    expect(sw("Start Plinkard with Windows").checked).toBe(true);
    expect(status()).toBe(TEXT.startupOn);

    const refusal = "Another installation owns this startup entry. Plinkard left it unchanged.";
    bridge.handle("desktop_startup", () => Promise.reject(refusal));
    click(sw("Start Plinkard with Windows"));
    await flush();
    expect(sw("Start Plinkard with Windows").checked).toBe(true);
    expect(alerts()).toContain(refusal);
  });

  test("a failed first read shows its text and leaves the switch usable", async () => {
    bridge.handle("desktop_startup", () => Promise.reject("Unavailable from this window"));
    bridge.handle("remember_monitor", () => Promise.reject("Main window only"));
    render(true);
    await flush();
    expect(alerts()).toEqual(expect.arrayContaining(["Unavailable from this window", "Main window only"]));
    expect(sw("Start Plinkard with Windows").disabled).toBe(false);
    // an unknown monitor value stays disabled and without a hint
    expect(sw("Remember last monitor").disabled).toBe(true);
    expect(hintOf(sw("Remember last monitor"))).toBe("");
  });

  test("the memory saver needs close-to-tray; its hint follows the value", async () => {
    render(true);
    await flush();
    expect(sw("Save memory with the mini player").disabled).toBe(true);
    expect(hintOf(sw("Save memory with the mini player"))).toBe(MEMORY_NEEDS_TRAY);

    click(sw("Close main window to system tray"));
    await flush();
    expect(store.actions).toEqual([{ type: "behavior", patch: { closeToTray: true } }]);
    expect(status()).toBe(TEXT.saved);
    expect(sw("Save memory with the mini player").disabled).toBe(false);
    expect(hintOf(sw("Save memory with the mini player"))).toBe(MEMORY_ON);

    click(sw("Save memory with the mini player"));
    await flush();
    expect(sent("mini_memory_saver").at(-1)).toEqual({ enabled: false });
    expect(hintOf(sw("Save memory with the mini player"))).toBe(MEMORY_OFF);
  });

  test("a memory-saver change in flight disables its switch; a failure returns it to the confirmed value", async () => {
    store.set({ behavior: { closeToTray: true } });
    render(true);
    await flush();
    const answer = defer<unknown>();
    bridge.handle("mini_memory_saver", () => answer.promise);
    click(sw("Save memory with the mini player"));
    expect(sw("Save memory with the mini player").checked).toBe(false);
    expect(sw("Save memory with the mini player").disabled).toBe(true);
    await act(async () => answer.reject("Could not access the memory setting. Check the saved preference and try again."));
    await flush();
    expect(sw("Save memory with the mini player").checked).toBe(true);
    expect(sw("Save memory with the mini player").disabled).toBe(false);
    expect(alerts()).toContain("Could not access the memory setting. Check the saved preference and try again.");
  });

  test("a failed behaviour patch shows the controller's words and keeps the state's value", async () => {
    render(true);
    await flush();
    store.failNext("Plinkard service is unavailable");
    click(sw("Start minimized to tray with Windows"));
    await flush();
    expect(sw("Start minimized to tray with Windows").checked).toBe(false);
    expect(alerts()).toContain("Plinkard service is unavailable");
  });

  test("without the mini player capability the section drops the mini player parts", async () => {
    setFeature("mini", false);
    render(true);
    await flush();
    expect(view.host.querySelector("h3")?.textContent).toBe("Startup & tray");
    expect(view.host.querySelector("[role=group]")?.getAttribute("aria-label")).toBe("Startup and tray");
    expect(() => sw("Save memory with the mini player")).toThrow();
    expect(() => control(view.host, "Open mini player")).toThrow();
    expect(view.host.textContent).not.toContain("mini-player shortcut");
  });

  test("Open tray controls asks the shell for the tray; a failure lands in the status line", async () => {
    bridge.handle("surface_window", () => Promise.reject("Tray controls unavailable"));
    render(true);
    await flush();
    click(control(view.host, "Open tray controls"));
    await flush();
    expect(sent("surface_window")).toEqual([{ action: "tray" }]);
    expect(status()).toBe("Tray controls unavailable");
  });
});

describe("preview", () => {
  test("switches write the preview keys and call nothing", async () => {
    render(false);
    await flush();
    expect(sw("Remember last monitor").checked).toBe(true);
    click(sw("Start Plinkard with Windows"));
    click(sw("Close main window to system tray"));
    click(sw("Remember last monitor"));
    click(sw("Save memory with the mini player"));
    expect(bridge.calls).toEqual([]);
    expect(JSON.parse(localStorage.getItem(PREVIEW_DESKTOP_KEY)!)).toEqual({ startup: true, startMinimized: false, closeToTray: true });
    expect(localStorage.getItem(PREVIEW_MONITOR_KEY)).toBe("false");
    expect(localStorage.getItem(PREVIEW_MEMORY_KEY)).toBe("false");
    expect(view.host.textContent).toContain("Browser preview: these switches demonstrate the settings");
    expect(control(view.host, "Preview tray controls").getAttribute("href")).toBe("/?surface=tray");
  });

  test("stored preview values are read back; a refused write shows the storage message", async () => {
    localStorage.setItem(PREVIEW_DESKTOP_KEY, JSON.stringify({ startup: true, startMinimized: true, closeToTray: true }));
    localStorage.setItem(PREVIEW_MEMORY_KEY, "false");
    render(false);
    expect(sw("Start Plinkard with Windows").checked).toBe(true);
    expect(sw("Start minimized to tray with Windows").checked).toBe(true);
    expect(sw("Save memory with the mini player").checked).toBe(false);
    const restore = refuseWrites();
    try {
      click(sw("Remember last monitor"));
    } finally {
      restore();
    }
    expect(status()).toBe("Device storage is unavailable. Changes apply for this session.");
    expect(sw("Remember last monitor").checked).toBe(false);
  });
});
