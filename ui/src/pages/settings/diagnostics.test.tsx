// Diagnostics: optional features and themes, and the live Windows integration panel.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import { CHOICES_KEY, choices, resetChoicesState, startChoices } from "../../shell/choices";
import { freshStorage, refuseWrites } from "../../common/storage/testing";
import { DiagnosticsSection } from "./DiagnosticsSection";
import { click, control, fakeStore, flush, mount, type FakeStore } from "./testing";

const workspace = vi.hoisted(() => ({ live: true, visible: true, transitionReport: "", checkTransition: (_ms: number) => undefined as void }));
vi.mock("../workspace/context", () => ({ useWorkspace: () => workspace }));

let view: ReturnType<typeof mount>;
let store: FakeStore;
const $ = <T extends HTMLElement = HTMLInputElement>(label: string) => control<T>(view.host, label);
const alerts = () => [...view.host.querySelectorAll("[role=alert]")].map((a) => a.textContent);

beforeEach(() => {
  freshStorage();
  resetChoicesState();
  store = fakeStore();
});
afterEach(() => view.unmount());

describe("optional features", () => {
  test("a switch changes the stored choice; a refused write shows the setter's text under it", () => {
    startChoices();
    view = mount(<DiagnosticsSection live={false} store={store} />);
    click($("Player Studio"));
    expect(choices().playerStudio).toBe(false);
    const restore = refuseWrites();
    try {
      click($("Mini player"));
    } finally {
      restore();
    }
    expect(alerts()).toEqual(["Plinkard could not save this choice. The previous setting is still in use."]);
    expect($("Mini player").checked).toBe(true);
  });

  test("themes count and the current one is marked", () => {
    localStorage.setItem(CHOICES_KEY, JSON.stringify({
      playerStudio: true, visualizerStudio: true, mini: true, environments: true, disabledThemes: ["xp", "y2k"],
    }));
    startChoices();
    view = mount(<DiagnosticsSection live={false} store={store} />);
    expect(view.host.querySelector("summary")?.textContent).toBe("Available themes 9 of 11");
    expect($("XP").checked).toBe(false);
  });

  test("an invalid record disables every switch until the confirmed reset enables all; the confirmation holds focus until kept", () => {
    localStorage.setItem(CHOICES_KEY, JSON.stringify({ playerStudio: true, extra: 1 }));
    startChoices();
    view = mount(<DiagnosticsSection live={false} store={store} />);
    const switches = () => [...view.host.querySelectorAll<HTMLInputElement>(".settings-optional input[role=switch]")];
    expect(switches().every((s) => s.disabled)).toBe(true);
    expect(alerts()[0]).toContain("Plinkard cannot recognize these saved choices. Your saved data is unchanged.");
    click($("Reset optional choices…"));
    expect(document.activeElement).toBe($("Keep saved choices"));
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", cancelable: true })));
    expect(view.host.querySelector("[aria-label='Reset optional choices']")).toBeNull();
    expect(document.activeElement).toBe($("Reset optional choices…"));
    click($("Reset optional choices…"));
    click($("Keep saved choices"));
    expect(localStorage.getItem(CHOICES_KEY)).not.toBeNull();
    click($("Reset optional choices…"));
    click($("Enable all features and themes"));
    expect(localStorage.getItem(CHOICES_KEY)).toBeNull();
    expect(switches().every((s) => !s.disabled && s.checked)).toBe(true);
  });
});

describe("Windows integration, live", () => {
  test.each([
    [{ connection: "ready", available: true }, "Spotify audio session found."],
    [{ connection: "ready", available: false }, "Backend ready. Open Spotify and start playback to create an audio session."],
    [{ connection: "disconnected", available: false, error: "Backend stopped" }, "Backend stopped"],
    [{ connection: "connecting", available: false, error: "" }, "Connecting…"],
  ] as const)("%o reads %j", (state, line) => {
    startChoices();
    store.set(state);
    view = mount(<DiagnosticsSection live store={store} />);
    expect(view.host.textContent).toContain(line);
  });

  test("capture, device routing and their failures go through the controller store", async () => {
    startChoices();
    store.set({ capture: { enabled: false, status: "Waiting for Spotify" }, devices: { names: ["Speakers", "Headset"], selected: -1, status: "2 outputs" } });
    view = mount(<DiagnosticsSection live store={store} />);
    expect(view.host.textContent).toContain("Waiting for Spotify");
    expect($("Route Spotify").disabled).toBe(true);
    click($("Enable Spotify capture"));
    const select = $<HTMLSelectElement>("Spotify output device");
    act(() => {
      select.value = "1";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await flush();
    store.failNext("No such output");
    click($("Route Spotify"));
    await flush();
    expect(store.actions).toEqual([
      { type: "captureEnabled", enabled: true },
      { type: "device", action: "select", index: 1 },
      { type: "device", action: "route", index: 1 },
    ]);
    expect(alerts()).toContain("No such output");
    expect(view.host.textContent).toContain("Settings backup: Pending backend startup");
  });

  test("the three transition checks ask the workspace with their delay and show its report", () => {
    startChoices();
    const asked: number[] = [];
    workspace.checkTransition = (ms: number) => void asked.push(ms);
    workspace.transitionReport = "130 ms · opening · Workspace restored";
    view = mount(<DiagnosticsSection live store={store} />);
    for (const ms of [25, 130, 350]) click($<HTMLButtonElement>(`Close after ${ms} ms`));
    expect(asked).toEqual([25, 130, 350]);
    expect(view.host.textContent).toContain("130 ms · opening · Workspace restored");
    expect(view.host.textContent).toContain("Run player checks");
  });

  test("a refused device choice puts the select back on the confirmed device", async () => {
    startChoices();
    store.set({ devices: { names: ["Speakers", "Headset"], selected: 0, status: "" } });
    view = mount(<DiagnosticsSection live store={store} />);
    const select = $<HTMLSelectElement>("Spotify output device");
    store.failNext("Headset is busy");
    act(() => {
      select.value = "1";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await flush();
    expect(select.value).toBe("0");
    expect(alerts()).toContain("Headset is busy");
  });
});
