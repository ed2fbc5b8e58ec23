import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { setBridge } from "../../shell/bridge";
import { scriptedBridge, type ScriptedBridge } from "../../shell/scripted";
import { DesktopToast, UNAVAILABLE_TEXT } from "../DesktopToast";
import { validToastPayload } from "./payload";
import { mountTestRoot } from "../../common/testing/root";

const NOW = Date.UTC(2026, 0, 1);
const notice = { id: "n1", key: "media", title: "Track changed", detail: "Tides Over Glass", category: "media", kind: "info" };
const motion = { motion: true, motionMs: 240, distance: 6, enabled: true, desktop: true };
const payload = (over: Record<string, unknown> = {}) => ({ notice, expires: NOW + 2600, preferences: motion, ...over });

describe("payload check", () => {
  test.each([
    ["a fresh payload", payload(), true],
    ["expires now", payload({ expires: NOW }), false],
    ["expires in the past", payload({ expires: NOW - 1 }), false],
    ["9000 ms ahead", payload({ expires: NOW + 9000 }), true],
    ["9001 ms ahead", payload({ expires: NOW + 9001 }), false],
    ["a fractional expiry", payload({ expires: NOW + 100.5 }), false],
    ["an expiry as text", payload({ expires: String(NOW + 100) }), false],
    ["a title of 81 UTF-16 units", payload({ notice: { ...notice, title: "t".repeat(81) } }), false],
    ["a title of 80 astral halves", payload({ notice: { ...notice, title: "😀".repeat(40) } }), true],
    ["an empty title", payload({ notice: { ...notice, title: "" } }), false],
    ["kind warning", payload({ notice: { ...notice, kind: "warning" } }), false],
    ["motionMs 99", payload({ preferences: { ...motion, motionMs: 99 } }), false],
    ["motionMs 600", payload({ preferences: { ...motion, motionMs: 600 } }), true],
    ["distance 16.5", payload({ preferences: { ...motion, distance: 16.5 } }), false],
    ["motion as text", payload({ preferences: { ...motion, motion: "on" } }), false],
    ["no preferences", { notice, expires: NOW + 100 }, false],
    ["null", null, false],
  ])("%s", (_name, value, ok) => {
    expect(validToastPayload(value, NOW)).toBe(ok);
  });
});

describe("the toast surface", () => {
  let bridge: ScriptedBridge;
  const rootEl = document.documentElement;

  beforeEach(() => {
    vi.useFakeTimers({ now: NOW });
    bridge = scriptedBridge("toast");
    bridge.handle("notification_ready", () => null);
    setBridge(bridge);
  });
  afterEach(() => {
    setBridge(null);
    vi.useRealTimers();
    vi.restoreAllMocks();
  });
  const view = mountTestRoot();

  const mount = async () => {
    await act(async () => view.root.render(<DesktopToast />));
  };
  const emit = (value: unknown) => act(() => bridge.emit("desktop-toast", value));
  const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));
  const card = () => view.host.querySelector(".toast-card");

  test("marks the document, listens, then asks the shell once", async () => {
    await mount();
    expect(rootEl.classList.contains("desktop-toast-surface")).toBe(true);
    expect(bridge.listenerCount("desktop-toast")).toBe(1);
    expect(bridge.calls).toEqual([{ command: "notification_ready", args: {} }]);
    const content = view.host.querySelector(".desktop-toast-content")!;
    expect(content.getAttribute("role")).toBe("status");
    expect(content.getAttribute("aria-atomic")).toBe("true");
    view.remount();
    expect(rootEl.classList.contains("desktop-toast-surface")).toBe(false);
    expect(bridge.listenerCount("desktop-toast")).toBe(0);
  });

  test("with motion the card leaves at its expiry and is gone after the motion", async () => {
    await mount();
    emit(payload());
    expect(card()!.textContent).toContain("Track changed");
    expect(card()!.textContent).toContain("Tides Over Glass");
    expect(card()!.className).toBe("toast-card toast-info");
    expect(rootEl.getAttribute("data-motion")).toBe("on");
    expect(rootEl.style.getPropertyValue("--motion-duration")).toBe("240ms");
    expect(rootEl.style.getPropertyValue("--motion-distance")).toBe("6px");
    advance(2599);
    expect(card()!.classList.contains("toast-leaving")).toBe(false);
    advance(1);
    expect(card()!.classList.contains("toast-leaving")).toBe(true);
    expect(card()!.hasAttribute("inert")).toBe(true);
    advance(239);
    expect(card()).not.toBeNull();
    advance(1);
    expect(card()).toBeNull();
    expect(rootEl.hasAttribute("data-motion")).toBe(false);
    expect(rootEl.style.getPropertyValue("--motion-duration")).toBe("");
  });

  test("without motion the card goes at its expiry with no leaving phase", async () => {
    await mount();
    emit(payload({ preferences: { ...motion, motion: false } }));
    expect(rootEl.getAttribute("data-motion")).toBe("off");
    expect(rootEl.style.getPropertyValue("--motion-duration")).toBe("0ms");
    expect(rootEl.style.getPropertyValue("--motion-distance")).toBe("0px");
    advance(2599);
    expect(card()!.classList.contains("toast-leaving")).toBe(false);
    advance(1);
    expect(card()).toBeNull();
  });

  test("invalid payloads show nothing", async () => {
    await mount();
    for (const bad of [payload({ expires: NOW - 1 }), payload({ expires: NOW + 9001 }), payload({ notice: { ...notice, kind: "warning" } }), "x"]) {
      emit(bad);
    }
    expect(card()).toBeNull();
  });

  test("a payload with the same id updates the card in place and restarts its timers", async () => {
    await mount();
    emit(payload());
    const first = card();
    advance(2000);
    emit(payload({ notice: { ...notice, detail: "Second song" }, expires: NOW + 2000 + 2600 }));
    expect(card()).toBe(first);
    expect(card()!.textContent).toContain("Second song");
    advance(1000);
    expect(card()!.classList.contains("toast-leaving")).toBe(false);
    advance(1600 + 240);
    expect(card()).toBeNull();
  });

  test("a new id makes a new card", async () => {
    await mount();
    emit(payload());
    const first = card();
    emit(payload({ notice: { ...notice, id: "n2" } }));
    expect(card()).not.toBe(first);
    expect(view.host.querySelectorAll(".toast-card")).toHaveLength(1);
  });

  test("the shell's answer to notification_ready is shown when no event came", async () => {
    bridge.handle("notification_ready", () => payload({ notice: { ...notice, title: "Held by the shell" } }));
    await mount();
    expect(card()!.textContent).toContain("Held by the shell");
  });

  test("an event that arrives while notification_ready is pending wins", async () => {
    let answer!: (value: unknown) => void;
    bridge.handle("notification_ready", () => new Promise((resolve) => (answer = resolve)));
    await mount();
    emit(payload({ notice: { ...notice, title: "From the event" } }));
    await act(async () => answer(payload({ notice: { ...notice, id: "old", title: "From the command" } })));
    expect(card()!.textContent).toContain("From the event");
  });

  test("a failed call is reported once and the surface stays empty", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    bridge.handle("notification_ready", () => Promise.reject("Command notification_ready not allowed by ACL"));
    await mount();
    expect(error).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith(UNAVAILABLE_TEXT, "Command notification_ready not allowed by ACL");
    expect(card()).toBeNull();
  });

  test("a page without a shell host asks nothing and stays quiet", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    setBridge(null);
    await mount();
    expect(rootEl.classList.contains("desktop-toast-surface")).toBe(true);
    expect(error).not.toHaveBeenCalled();
    expect(card()).toBeNull();
  });

  test("texts of the service are shown as text, never as markup", async () => {
    await mount();
    emit(payload({ notice: { ...notice, title: "<img src=x onerror=alert(1)>", detail: "<b>bold</b>" } }));
    expect(view.host.querySelector("img, b")).toBeNull();
    expect(card()!.querySelector("strong")!.textContent).toBe("<img src=x onerror=alert(1)>");
    expect(card()!.querySelector("p")!.textContent).toBe("<b>bold</b>");
  });
});
