import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { createNoticeBus, type NoticeBus } from "../../common/controller/notices";
import type { Notice } from "../../common/controller/types";
import { DEFAULT_EXPERIENCE, resetExperienceForTests, saveExperience } from "../../common/storage/experience";
import { mountTestRoot } from "../../common/testing/root";
import { addNotice, admitted, holdClock, primary, trimForStudio, type Entry } from "./noticeList";
import { Notices } from "./Notices";
import { placeNotices, type Box } from "./placement";

const notice = (id: string, over: Partial<Notice> = {}): Notice => ({
  id, key: id, title: `Title ${id}`, detail: "", category: "volume", kind: "info", ...over,
});

describe("notice list", () => {
  test("a fourth notice outside the studios pushes out the oldest; the same key replaces", () => {
    let list: Entry[] = [];
    for (const id of ["a", "b", "c", "d"]) list = addNotice(list, notice(id), 0, 1000, false);
    expect(list.map((e) => e.notice.id)).toEqual(["b", "c", "d"]);
    list = addNotice(list, notice("c2", { key: "c" }), 0, 1000, false);
    expect(list.map((e) => e.notice.id)).toEqual(["b", "d", "c2"]);
  });

  test("in a studio an info notice does not replace a standing error, an error does", () => {
    let list = addNotice([], notice("e", { kind: "error" }), 0, 1000, true);
    list = addNotice(list, notice("i"), 10, 1000, true);
    expect(list.map((e) => e.notice.id)).toEqual(["e"]);
    list = addNotice(list, notice("e2", { kind: "error" }), 20, 1000, true);
    expect(list.map((e) => e.notice.id)).toEqual(["e2"]);
  });

  test("entering a studio keeps a standing error, else the newest notice", () => {
    const entries = (...list: Notice[]) => list.map((n) => ({ notice: n, expires: 9, closing: false }));
    const ids = (list: Entry[]) => list.map((e) => e.notice.id);
    expect(ids(trimForStudio(entries(notice("a"), notice("e", { kind: "error" }), notice("c"))))).toEqual(["e"]);
    expect(ids(trimForStudio(entries(notice("a"), notice("b"), notice("c"))))).toEqual(["c"]);
    expect(ids(trimForStudio([]))).toEqual([]);
  });

  test("categories gate everything but the test notice", () => {
    const settings = { ...DEFAULT_EXPERIENCE.notifications, categories: { ...DEFAULT_EXPERIENCE.notifications.categories, media: false } };
    expect(admitted(notice("t", { category: "media", title: "Track changed" }), settings)).toBe(false);
    expect(admitted(notice("t", { key: "test", category: "media" }), settings)).toBe(true);
    expect(admitted(notice("t", { key: "test" }), { ...settings, enabled: false })).toBe(false);
  });

  test("the primary notice is the newest open error", () => {
    const list = [notice("e", { kind: "error" }), notice("i")].map((n) => ({ notice: n, expires: 9, closing: false }));
    expect(primary(list)?.notice.id).toBe("e");
    expect(primary([{ ...list[0], closing: true }, list[1]])?.notice.id).toBe("i");
  });

  test("the clock stands still while held", () => {
    let t = 0;
    const clock = holdClock(() => t);
    t = 100;
    const release = clock.hold();
    t = 400;
    expect(clock.now()).toBe(100);
    release();
    t = 450;
    expect(clock.now()).toBe(150);
  });
});

describe("placement", () => {
  const area: Box = { left: 8, top: 8, right: 1000, bottom: 800 };
  const size = () => ({ w: 300, h: 100 });

  test("free corner stays put; a button in the corner moves the stack clear of it", () => {
    expect(placeNotices("bottom-right", size, [], [], area)).toEqual({ size: "regular", x: 700, y: 700 });
    const button: Box = { left: 900, top: 720, right: 980, bottom: 790 };
    const placed = placeNotices("bottom-right", size, [button], [], area)!;
    expect(placed.size).toBe("regular");
    const box = { left: placed.x, top: placed.y, right: placed.x + 300, bottom: placed.y + 100 };
    expect(box.right <= button.left || box.bottom <= button.top).toBe(true);
    expect(placed).toEqual({ size: "regular", x: 600, y: 700 });
  });

  test("smaller sizes are tried, then a spot that only avoids the controls, else the corner", () => {
    const measure = (s: string) => (s === "regular" ? { w: 300, h: 100 } : { w: 100, h: 40 });
    const wall: Box = { left: 8, top: 8, right: 1000, bottom: 740 };
    expect(placeNotices("bottom-right", measure, [], [wall], area)).toEqual({ size: "compact", x: 900, y: 760 });
    const everything: Box = { left: 0, top: 0, right: 1100, bottom: 900 };
    expect(placeNotices("bottom-right", size, [], [everything], area)).toEqual({ size: "regular", x: 700, y: 700 });
    expect(placeNotices("bottom-right", size, [everything], [], area)).toBeNull();
  });
});

describe("notice stack", () => {
  let bus: NoticeBus;
  beforeEach(() => {
    vi.useFakeTimers();
    resetExperienceForTests();
    bus = createNoticeBus();
  });
  afterEach(() => {
    localStorage.clear();
    vi.useRealTimers();
  });
  const view = mountTestRoot();
  const cards = () => [...document.querySelectorAll(".toast-card:not(.toast-leaving)")].map((c) => c.querySelector("strong")?.textContent);
  const mount = (studio = false) => view.render(<Notices bus={bus} studio={studio} fallbackFocus={() => null} />);

  test("hovering keeps a notice beyond its duration; leaving lets the rest run out", async () => {
    mount();
    act(() => void bus.publish({ key: "vol", title: "Volume 40%", detail: "", category: "volume", kind: "success" }));
    expect(cards()).toEqual(["Volume 40%"]);
    const region = document.querySelector(".toast-region")!;
    expect(region.getAttribute("aria-label")).toBe("Plinkard notifications");
    await act(async () => { await vi.advanceTimersByTimeAsync(1000); });
    act(() => void region.dispatchEvent(new PointerEvent("pointerover", { bubbles: true, pointerType: "mouse" })));
    await act(async () => { await vi.advanceTimersByTimeAsync(5000); });
    expect(cards()).toEqual(["Volume 40%"]);
    act(() => void region.dispatchEvent(new PointerEvent("pointerout", { bubbles: true, pointerType: "mouse" })));
    await act(async () => { await vi.advanceTimersByTimeAsync(1599); });
    expect(cards()).toEqual(["Volume 40%"]);
    await act(async () => { await vi.advanceTimersByTimeAsync(1); });
    expect(cards()).toEqual([]);
    await act(async () => { await vi.advanceTimersByTimeAsync(240); });
    expect(document.querySelectorAll(".toast-card")).toHaveLength(0);
  });

  test("the read button names the count and opens the reader; turning notifications off clears the stack", async () => {
    mount();
    act(() => {
      bus.publish({ key: "a", title: "First", detail: "one", category: "media", kind: "info" });
      bus.publish({ key: "b", title: "Second", detail: "two", category: "system", kind: "error" });
    });
    const read = document.querySelector<HTMLButtonElement>("[aria-label='Read notification, First, 2 notifications']")!;
    act(() => read.click());
    const reader = document.querySelector("[role='dialog'][aria-label='Plinkard notifications']")!;
    expect([...reader.querySelectorAll("h3")].map((h) => h.textContent)).toEqual(["First", "Second"]);
    act(() => [...reader.querySelectorAll("button")].find((b) => b.textContent === "Close notifications")!.click());
    act(() => void saveExperience({ ...DEFAULT_EXPERIENCE, notifications: { ...DEFAULT_EXPERIENCE.notifications, enabled: false } }));
    expect(cards()).toEqual([]);
  });

  test("in a studio the notice sits in the expanded editor's command bar when there is one", () => {
    const bar = document.createElement("div");
    bar.setAttribute("data-studio-command-bar", "");
    document.body.append(bar);
    mount(true);
    act(() => void bus.publish({ key: "x", title: "Preset saved", detail: "Neon", category: "actions", kind: "success" }));
    expect(bar.querySelector("[role='group'][aria-label='Plinkard notifications']")?.textContent).toContain("Preset saved");
    view.render(<></>);
    bar.remove();
  });

  test("the stack is placed again when the pointer comes onto or leaves an obstacle", () => {
    const button = document.body.appendChild(document.createElement("button"));
    const plain = document.body.appendChild(document.createElement("p"));
    mount();
    act(() => void bus.publish({ key: "a", title: "A", detail: "", category: "system", kind: "info" }));
    act(() => void vi.advanceTimersByTime(50));
    const frames = vi.spyOn(window, "requestAnimationFrame");
    const move = (el: Element) => act(() => void el.dispatchEvent(new PointerEvent("pointermove", { bubbles: true })));
    move(button);
    expect(frames).toHaveBeenCalledTimes(1);
    act(() => void vi.advanceTimersByTime(50));
    move(button);
    expect(frames).toHaveBeenCalledTimes(1);
    move(plain);
    expect(frames).toHaveBeenCalledTimes(2);
    button.remove();
    plain.remove();
  });

  test("switching to a studio trims an existing stack to one notice", () => {
    mount();
    act(() => {
      for (const key of ["a", "b", "c"]) bus.publish({ key, title: key, detail: "", category: "system", kind: "info" });
    });
    expect(cards()).toEqual(["a", "b", "c"]);
    mount(true);
    expect(document.querySelectorAll(".studio-notice")).toHaveLength(1);
    expect(document.querySelector(".studio-notice")?.textContent).toContain("c");
  });

  test("dismissing removes the notice", () => {
    mount(true);
    act(() => void bus.publish({ key: "a", title: "Saved", detail: "", category: "actions", kind: "success" }));
    expect(document.querySelector("[role='group'][aria-label='Plinkard notifications']")).not.toBeNull();
    act(() => document.querySelector<HTMLButtonElement>("[aria-label='Dismiss Saved']")!.click());
    expect(document.querySelector("[role='group']")).toBeNull();
  });
});
