import { act } from "react";
import { describe, expect, test } from "vitest";
import { SKY_KEY } from "../../../common/meters/play/orbital/galaxy";
import { readValidated } from "../../../common/storage";
import { AQUARIUM_EVENT, ROSTER_KEY } from "../../../common/lagoon/roster";
import { refuseWrites } from "../../../common/storage/testing";
import { Aquarium, SESSION_FISH } from "./aquarium";
import { Instrument } from "./Instrument";
import { InstrumentPanel, RESET_CONFIRM } from "./InstrumentPanel";
import { composerPlace } from "./sky";
import { dragGain, knobAngle, meterOptions, tuneCheck, tuneKey } from "./tuning";
import { mountTestRoot } from "../testing";

describe("tuning", () => {
  test.each([
    ["ascii", 250, 100], ["ascii", 40, 40], ["ascii", 101.5, 100], ["retro", "120", 100],
    ["modern", 3, 0], ["modern", 1, 1], ["cyberpunk", 3, 3], ["orbital", 3, 0],
  ] as const)("a stored %s tune of %s reads as %s", (skin, stored, read) => {
    localStorage.setItem(tuneKey(skin), JSON.stringify(stored));
    expect(readValidated(tuneKey(skin), skin === "ascii" || skin === "retro" ? 100 : 0, tuneCheck(skin))).toBe(read);
  });

  test("the knob: 30 px up is ten steps of five, clamped; its turn spans -135 to 135 degrees", () => {
    expect(dragGain(100, 200, 170)).toBe(150);
    expect(dragGain(220, 200, 170)).toBe(240);
    expect(dragGain(60, 200, 260)).toBe(40);
    expect(dragGain(100, 200, 199)).toBe(100);
    expect([knobAngle(40), knobAngle(240)]).toEqual([-135, 135]);
  });

  test("what each tune does to the meter", () => {
    expect(meterOptions("ascii", 150, false, 0.5)).toMatchObject({ gain: 0.75, band: 0, speed: 1 });
    expect(meterOptions("aero", 1, false)).toMatchObject({ speed: -1, gain: 1 });
    expect(meterOptions("orbital", 2, false).speed).toBe(0);
    expect(meterOptions("cyberpunk", 2, false).band).toBe(2);
    expect(meterOptions("modern", 1, false).neutral).toBe(true);
    expect(meterOptions("risograph", 1, false).lowLight).toBe(true);
    expect(meterOptions("xp", 0, true).freeze).toBe(true);
    expect(meterOptions("y2k", 0, true).freeze).toBe(false);
  });

  test.each([
    [{ x: 0.5, y: 0.5, radius: 10 }, 800, 600, { left: 400, top: 226 }],
    [{ x: 0, y: 0, radius: 10 }, 800, 600, { left: 132, top: 146 }],
    [{ x: 1, y: 1, radius: 10 }, 800, 600, { left: 668, top: 389 }],
    [{ x: 0.9, y: 0.1, radius: 8 }, 200, 180, { left: 100, top: 73.61 }],
  ])("the sky action group at %o in %i by %i stays inside the scope", (sel, w, h, at) => {
    const place = composerPlace(sel, w, h);
    expect(place.left).toBeCloseTo(at.left, 1);
    expect(place.top).toBeCloseTo(at.top, 1);
    expect(place.left).toBeGreaterThanOrEqual(Math.min(132, w / 2));
    expect(place.left).toBeLessThanOrEqual(w - Math.min(132, w / 2));
    expect(place.top).toBeGreaterThanOrEqual(0);
    expect(place.top).toBeLessThanOrEqual(h);
  });
});

describe("instrument panel", () => {
  const view = mountTestRoot();
  const button = (name: string) => [...view.host.querySelectorAll("button")].find((b) => b.textContent === name);

  test("a tune chosen inside the scene keeps its own key; the room key stays", () => {
    localStorage.setItem("qrv2.instrument.cyberpunk", "2");
    view.render(<InstrumentPanel skin="cyberpunk" index={0} scene={{ interactive: true }} />);
    expect(button("Mid")!.getAttribute("aria-pressed")).toBe("true");
    act(() => button("Treble")!.click());
    expect(localStorage.getItem("qrv2.scene.instrument.cyberpunk")).toBe("3");
    expect(localStorage.getItem("qrv2.instrument.cyberpunk")).toBe("2");
    expect(view.host.querySelector<HTMLElement>(".scene-scope")!.dataset.tune).toBe("3");
  });

  test("Reset Galaxy asks once more before it wipes the saved sky, then rebuilds the meter", () => {
    localStorage.setItem(SKY_KEY, JSON.stringify({ objects: [], tilt: 0 }));
    view.render(<Instrument skin="orbital" index={0} />);
    const canvas = view.host.querySelector("canvas");
    act(() => button("Reset Galaxy")!.click());
    expect(localStorage.getItem(SKY_KEY)).not.toBeNull();
    expect(view.host.textContent).toContain(RESET_CONFIRM);
    act(() => button("Confirm reset")!.click());
    expect(localStorage.getItem(SKY_KEY)).toBeNull();
    expect(view.host.querySelector("canvas")).not.toBe(canvas);
    expect(button("Reset Galaxy")).toBeDefined();
  });

  test("Compose hides the tuning and shows the sky controls; Done returns", () => {
    view.render(<Instrument skin="orbital" index={0} />);
    act(() => button("Compose")!.click());
    expect(view.host.querySelector<HTMLElement>(".deck-scope")!.dataset.skyTool).toBe("compose");
    expect(button("Real time")).toBeUndefined();
    expect(button("Save sky")).toBeDefined();
    act(() => button("Done")!.click());
    expect(button("Real time")).toBeDefined();
  });

  test("the gain knob drags in steps and a cancelled drag restores the start", () => {
    view.render(<InstrumentPanel skin="ascii" index={0} />);
    const dial = view.host.querySelector<HTMLElement>(".knob-dial")!;
    const fire = (type: string, y: number) => act(() => {
      dial.dispatchEvent(Object.assign(new MouseEvent(type, { bubbles: true, clientY: y, button: 0 }), { pointerId: 1 }));
    });
    fire("pointerdown", 200);
    fire("pointermove", 170);
    expect(view.host.querySelector("output")!.textContent).toBe("150%");
    fire("pointercancel", 170);
    expect(view.host.querySelector("output")!.textContent).toBe("100%");
  });
});

describe("deck drawer", () => {
  const view = mountTestRoot();
  // The drawer is its own chunk: let it arrive.
  const flush = () => act(async () => {
    await import("../deck/DeckExtra");
    for (let i = 0; i < 10; i += 1) await Promise.resolve();
  });
  const trigger = () => view.host.querySelector(".deck-extra-trigger")?.textContent ?? null;

  test.each([
    ["y2k in a room", "y2k", false, "Cue memory"],
    ["myspace in a room", "myspace", false, "Pixel signature"],
    ["y2k in a scene", "y2k", true, null],
    ["aero in a room", "aero", false, null],
  ] as const)("%s: %s", async (_, skin, inScene, name) => {
    view.render(<InstrumentPanel skin={skin} index={0} scene={inScene ? { interactive: true } : undefined} />);
    await flush();
    expect(trigger()).toBe(name);
  });

  test("a hidden instrument suspends its drawer", async () => {
    view.render(<InstrumentPanel skin="myspace" index={0} hidden />);
    await flush();
    expect(view.host.querySelector<HTMLElement>(".deck-extra")!.hidden).toBe(true);
  });
});

describe("aquarium editor", () => {
  const view = mountTestRoot();
  const button = (name: string) => [...view.host.querySelectorAll("button")].find((b) => b.textContent?.endsWith(name));
  test("opening focuses the first add button; adding a fish stores it identified, the list names it, Escape closes and returns to Fish; at ten fish adding stops", () => {
    const seen: unknown[] = [];
    const listen = (e: Event) => seen.push((e as CustomEvent).detail);
    window.addEventListener(AQUARIUM_EVENT, listen);
    let n = 0;
    view.render(<Aquarium newId={() => `new-${(n += 1)}`} />);
    act(() => button("Fish")!.click());
    expect(document.activeElement).toBe(button("+ Copperband"));
    act(() => button("+ Sunset veil")!.click());
    expect(JSON.parse(localStorage.getItem(ROSTER_KEY)!)).toHaveLength(6);
    expect(seen.at(-1)).toMatchObject({ identify: "new-1" });
    const select = view.host.querySelector<HTMLSelectElement>("select[aria-label='Identify fish']")!;
    expect(select.value).toBe("new-1");
    expect([...select.options].at(-1)!.textContent).toBe("6 · Sunset veil");
    for (let k = 0; k < 4; k += 1) act(() => button("+ Copperband")!.click());
    expect(view.host.textContent).toContain("Aquarium · 10 / 10");
    expect(button("+ Copperband")!.disabled).toBe(true);
    const section = view.host.querySelector("section[aria-label='Aquarium stock']")!;
    act(() => void section.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(view.host.querySelector("section")).toBeNull();
    expect(document.activeElement).toBe(button("Fish"));
    expect(seen.at(-1)).toMatchObject({ identify: null });
    window.removeEventListener(AQUARIUM_EVENT, listen);
  });

  test("a roster that cannot be stored says so", () => {
    const restore = refuseWrites();
    try {
      view.render(<Aquarium newId={() => "x-1"} />);
      act(() => button("Fish")!.click());
      act(() => button("+ Swallow dart")!.click());
      expect(view.host.querySelector("[role='alert']")!.textContent).toBe(SESSION_FISH);
    } finally {
      restore();
    }
  });
});
