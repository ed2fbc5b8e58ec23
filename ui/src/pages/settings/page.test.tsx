// The settings page: sections, motion gating, search and the notification tests.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import { resetChoicesState, startChoices } from "../../shell/choices";
import { createNoticeBus } from "../../common/controller/notices";
import type { Notice } from "../../common/controller/types";
import { freshStorage, fakeReducedMotion } from "../../common/storage/testing";
import { resetExperienceForTests, saveExperience, currentExperience } from "../../common/storage";
import { setPictureStore } from "../../common/mascot/MibbinImage";
import { INITIAL_PICTURE } from "../../common/mascot/picture";
import { SettingsView } from "./SettingsPage";
import { MOTION_HINT_OFF, MOTION_HINT_ON } from "./MotionSection";
import { TEST_NOTICE } from "./NotificationsSection";
import { EXPRESSION_KEY, resetExpressionState } from "../workspace/expressions";
import { click, control, fakeStore, flush, hintOf, mount } from "./testing";
import { buildIndex, EXTRA_KEYWORDS } from "./search";

// The page's own view is tested here; the workspace frame has its own tests.
vi.mock("../workspace/context", () => ({ useWorkspace: () => ({ live: false, preferencesConfirmed: true }) }));

let bridge: ScriptedBridge;
let view: ReturnType<typeof mount>;
let received: Notice[];
let reduced: ReturnType<typeof fakeReducedMotion>;

function render({ live = false, confirmed = true } = {}) {
  bridge = scriptedBridge(live ? "main" : null);
  bridge.handle("desktop_startup", () => ({ enabled: false, legacyConfigured: false }));
  bridge.handle("remember_monitor", () => true);
  bridge.handle("mini_memory_saver", () => true);
  const notices = createNoticeBus();
  received = [];
  notices.onNotice((n) => received.push(n));
  view = mount(<SettingsView live={live} bridge={bridge} store={fakeStore()} notices={notices} preferencesConfirmed={confirmed} />);
}

const $ = <T extends HTMLElement = HTMLInputElement>(label: string) => control<T>(view.host, label);
const shownSection = () => view.host.querySelector<HTMLElement>("[data-section]:not([hidden])")?.dataset.section;
const box = () => view.host.querySelector<HTMLInputElement>("input[type=search]")!;
function type(text: string) {
  const input = box();
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
function key(el: Element, k: string) {
  act(() => void el.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true, cancelable: true })));
}
const go = (label: string) => click([...view.host.querySelectorAll<HTMLButtonElement>(".settings-rail-button")].find((b) => b.textContent === label)!);
const hits = () => [...view.host.querySelectorAll<HTMLButtonElement>("button[data-hit]")].map((b) => b.textContent);
const motionOff = () => act(() => void saveExperience({ ...currentExperience(), motion: { ...currentExperience().motion, enabled: false } }));

beforeEach(() => {
  freshStorage();
  resetExperienceForTests();
  resetChoicesState();
  startChoices();
  resetExpressionState();
  reduced = fakeReducedMotion(false);
  setPictureStore({
    state: () => INITIAL_PICTURE, subscribe: () => () => undefined, read: async () => undefined,
    save: async () => "", broken: () => undefined,
  });
});
afterEach(() => {
  view.unmount();
  reduced.restore();
  setPictureStore(null);
});

describe("sections", () => {
  test("opens on Interface; the rail and the narrow select switch sections", () => {
    render();
    expect(shownSection()).toBe("motion");
    const rail = [...view.host.querySelectorAll<HTMLButtonElement>(".settings-rail-button")];
    expect(rail.map((b) => b.textContent)).toEqual(
      ["Interface", "Playback", "Lighting", "Controls", "Notifications", "Windows", "Audio Lab", "Diagnostics"]);
    click(rail[5]);
    expect(shownSection()).toBe("desktop");
    expect(rail[5].getAttribute("aria-pressed")).toBe("true");
    const select = $<HTMLSelectElement>("Settings section");
    act(() => {
      select.value = "notifications";
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
    expect(shownSection()).toBe("notifications");
  });

  test("only the current section and the two kept ones are mounted while not searching", () => {
    render();
    const mounted = () => [...view.host.querySelectorAll<HTMLElement>("[data-section]")].map((e) => e.dataset.section);
    expect(mounted()).toEqual(["motion", "desktop", "tools"]);
    go("Lighting");
    expect(mounted()).toEqual(["lighting", "desktop", "tools"]);
  });

  test("the Windows section asks the shell once, however often the user switches", async () => {
    render({ live: true });
    await flush();
    click(view.host.querySelectorAll<HTMLButtonElement>(".settings-rail-button")[5]);
    click(view.host.querySelectorAll<HTMLButtonElement>(".settings-rail-button")[0]);
    click(view.host.querySelectorAll<HTMLButtonElement>(".settings-rail-button")[5]);
    await flush();
    expect(bridge.calls.filter((c) => c.command === "desktop_startup")).toHaveLength(1);
  });
});

describe("motion", () => {
  test("turning animations off disables duration and distance, swaps the hint and blocks the intro replay", () => {
    render();
    expect(hintOf($("Enable interface animations"))).toBe(MOTION_HINT_ON);
    expect($("Replay intro").disabled).toBe(false);
    click($("Enable interface animations"));
    expect(currentExperience().motion.enabled).toBe(false);
    expect(hintOf($("Enable interface animations"))).toBe(MOTION_HINT_OFF);
    expect($("Transition duration").disabled).toBe(true);
    expect($("Motion distance").disabled).toBe(true);
    expect($("Play intro on launch").disabled).toBe(true);
    expect($("Replay intro").disabled).toBe(true);
    expect(view.host.querySelector("#intro-replay-state")?.textContent).toBe("Interface animations are off");
  });

  test("system reduced motion blocks the replay with its own reason; the sliders stay usable", () => {
    render();
    act(() => reduced.set(true));
    expect($("Replay intro").disabled).toBe(true);
    expect(view.host.querySelector("#intro-replay-state")?.textContent).toBe("Windows has reduced motion enabled");
    expect($("Transition duration").disabled).toBe(false);
  });

  test("Reset motion restores the whole motion group, intro choices included", () => {
    render();
    click($("Mibbin"));
    click($("Custom"));
    expect(view.host.querySelectorAll("input[type=color]")).toHaveLength(4);
    motionOff();
    click($("Reset motion"));
    const m = currentExperience().motion;
    expect(m).toEqual({ enabled: true, duration: 240, distance: 6, style: "slide", playerBar: "locked" });
    expect($("Shuffle").getAttribute("aria-pressed")).toBe("true");
  });
});

describe("sidebar expression", () => {
  test("an out-of-range stored record leaves the defaults; the controls follow shuffle and visibility", () => {
    localStorage.setItem(EXPRESSION_KEY, JSON.stringify({ visible: true, shuffle: false, expression: 3, seconds: 31 }));
    render();
    expect($("Shuffle expressions").checked).toBe(true);
    expect($<HTMLSelectElement>("Starting expression").value).toBe("0");
    click($("Shuffle expressions"));
    expect(JSON.parse(localStorage.getItem(EXPRESSION_KEY)!)).toEqual({ visible: true, shuffle: false, expression: 0, seconds: 8 });
    expect($<HTMLSelectElement>("Expression")).toBeTruthy();
    expect(() => $("Change expression every")).toThrow();
    click($("Show kaomoji"));
    expect($("Shuffle expressions").disabled).toBe(true);
  });
});

describe("search", () => {
  test("every extra keyword belongs to a control that exists", async () => {
    render({ live: true });
    type("a");
    await flush();
    const titles = new Set(buildIndex(view.host).map((e) => e.title));
    const missing = Object.keys(EXTRA_KEYWORDS).filter((t) => !titles.has(t))
      // One of the two tutorial buttons shows at a time.
      .filter((t) => !(t === "Resume tutorial" && titles.has("Replay tutorial")));
    expect(missing).toEqual([]);
  });

  test("a query lists its hits; Enter opens the first in its section and focuses it", () => {
    render();
    type("start up");
    expect(view.host.querySelector(".settings-results h2")?.textContent).toBe("2 results");
    expect(hits()[0]).toBe("Start Plinkard with WindowsWindows · Windows startup");
    expect(view.host.querySelectorAll("[data-section]:not([hidden])")).toHaveLength(0);
    key(box(), "Enter");
    expect(box().value).toBe("");
    expect(shownSection()).toBe("desktop");
    const target = $("Start Plinkard with Windows");
    expect(document.activeElement).toBe(target);
    expect(target.labels?.[0].hasAttribute("data-search-highlight")).toBe(true);
    act(() => target.blur());
    expect(target.labels?.[0].hasAttribute("data-search-highlight")).toBe(false);
  });

  test("a disabled hit says so and opening it focuses its label", () => {
    render();
    motionOff();
    type("motion distance");
    expect(hits()[0]).toContain(" · Disabled");
    click(view.host.querySelector<HTMLButtonElement>("button[data-hit]")!);
    const label = $("Motion distance").labels![0];
    expect(document.activeElement).toBe(label);
    expect(label.tabIndex).toBe(-1);
  });

  test("arrow keys walk between the box and the hits; Escape clears", () => {
    render();
    type("notification");
    const buttons = view.host.querySelectorAll<HTMLButtonElement>("button[data-hit]");
    expect(buttons.length).toBeGreaterThan(2);
    key(box(), "ArrowDown");
    expect(document.activeElement).toBe(buttons[0]);
    key(buttons[0], "ArrowDown");
    expect(document.activeElement).toBe(buttons[1]);
    key(buttons[1], "ArrowUp");
    key(buttons[0], "ArrowUp");
    expect(document.activeElement).toBe(box());
    key(box(), "Escape");
    expect(box().value).toBe("");
    expect(shownSection()).toBe("motion");
  });

  test("no hits offers suggestions that fill the box; the section select shows its placeholder", () => {
    render();
    type("qwertyuiop");
    expect(view.host.querySelector(".settings-results h2")?.textContent).toBe("No matching settings");
    expect($<HTMLSelectElement>("Settings section").value).toBe("");
    click($("Tray"));
    expect(box().value).toBe("Tray");
    expect(hits().length).toBeGreaterThan(0);
  });

  test("the index follows the capabilities while searching", async () => {
    render();
    type("memory");
    expect(hits().some((h) => h?.startsWith("Save memory with the mini player"))).toBe(true);
    const { setFeature } = await import("../../shell/choices");
    act(() => void setFeature("mini", false));
    await flush();
    expect(hits().some((h) => h?.startsWith("Save memory with the mini player"))).toBe(false);
  });
});

describe("notifications", () => {
  const open = () => click(view.host.querySelectorAll<HTMLButtonElement>(".settings-rail-button")[4]);

  test("the test notice goes to the page's notices; it is unavailable while notifications are off", () => {
    render();
    open();
    click($("Test notification"));
    expect(received).toEqual([expect.objectContaining({ ...TEST_NOTICE })]);
    click($("Show action notifications"));
    expect($("Test notification").disabled).toBe(true);
    expect(() => $("Minimize & test desktop toast")).toThrow();
  });

  test("the desktop test needs confirmed preferences with toasts and notifications on; a failure becomes an error notice", async () => {
    render({ live: true, confirmed: true });
    open();
    expect($("Minimize & test desktop toast").disabled).toBe(true);
    click($("Show desktop toasts while minimized"));
    expect($("Minimize & test desktop toast").disabled).toBe(false);
    bridge.handle("notification_test", () => Promise.reject("x".repeat(300)));
    click($("Minimize & test desktop toast"));
    await flush();
    expect(bridge.calls.filter((c) => c.command === "notification_test").map((c) => c.args)).toEqual([{ desktop: true }]);
    expect(received).toEqual([expect.objectContaining({
      key: "error", title: "Desktop test unavailable", detail: "x".repeat(240), category: "system", kind: "error",
    })]);
  });

  test("unconfirmed preferences keep the desktop test off", () => {
    saveExperience({ ...currentExperience(), notifications: { ...currentExperience().notifications, desktop: true } });
    render({ live: true, confirmed: false });
    open();
    expect($("Minimize & test desktop toast").disabled).toBe(true);
  });
});

describe("player settings", () => {
  const choose = (label: string, value: string) => {
    const select = $<HTMLSelectElement>(label);
    act(() => {
      select.value = value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
    });
  };
  const has = (label: string) => { try { $(label); return true; } catch { return false; } };

  test("the window mode fills the missing auto-hide fields and keeps stored ones", () => {
    const { fullscreen: _, ...rest } = currentExperience();
    saveExperience(rest);
    render();
    go("Playback");
    choose("Player window mode", "windowed");
    expect(currentExperience().fullscreen).toEqual({ autoHide: true, idleSeconds: 5, systemFullscreen: false });
    saveExperience({ ...currentExperience(), fullscreen: { autoHide: false, idleSeconds: 9, systemFullscreen: false } });
    choose("Player window mode", "immersive");
    expect(currentExperience().fullscreen).toEqual({ autoHide: false, idleSeconds: 9, systemFullscreen: true });
  });

  test.each([
    ["still", false, false, true],
    ["beat", true, false, true],
    ["timed", true, true, false],
  ])("colour movement %s: fade %s, interval %s, beat threshold %s", (motion, fade, interval, threshold) => {
    render();
    go("Lighting");
    choose("Player lighting color motion", motion);
    expect([has("Lighting color fade"), has("Lighting palette interval"), has("Lighting beat threshold")]).toEqual([fade, interval, threshold]);
  });

  test("the water style adds its response block, which writes the whole record from the defaults", () => {
    render();
    go("Lighting");
    expect(has("Ripple lifespan")).toBe(false);
    choose("Player lighting style", "water");
    const bass = view.host.querySelector<HTMLButtonElement>("[role=radiogroup] [role=radio]")!;
    expect(bass.textContent).toBe("Bass impacts");
    click(bass);
    expect(currentExperience().playerLighting?.water).toEqual({ sensitivity: 1, decay: 2.2, spread: 1, impact: 1, focus: "bass" });
    key(bass, "ArrowRight");
    expect(currentExperience().playerLighting?.water?.focus).toBe("all");
  });

  test("an ASCII direction offers its replay sample; Instant does not", () => {
    render();
    go("Playback");
    expect(has("Replay ASCII entrance")).toBe(true);
    choose("Fullscreen entrance", "off");
    expect(has("Replay ASCII entrance")).toBe(false);
    expect(has("Replay ASCII exit")).toBe(true);
  });
});
