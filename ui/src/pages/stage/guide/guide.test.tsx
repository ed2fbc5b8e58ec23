import { act } from "react";
import { describe, expect, test } from "vitest";
import { THEME_IDS } from "../../../common/theme/themes";
import { RoomGuide } from "./RoomGuide";
import { FIGURES, SEEK_ROW, TOPICS, topicsOf } from "./topics";
import { mountTestRoot } from "../testing";

const view = mountTestRoot();

const tabs = () => [...view.host.querySelectorAll<HTMLButtonElement>("[role='tab']")];
const selected = () => tabs().find((t) => t.getAttribute("aria-selected") === "true")!.textContent;
const press = (key: string, init: KeyboardEventInit = {}) => act(() => {
  (document.activeElement as HTMLElement).dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, ...init }));
});

describe("room guide", () => {
  test("32 topics over every skin, each figure drawn once, every keys table ending with the timeline row", () => {
    expect(TOPICS).toHaveLength(32);
    expect(new Set(TOPICS.map((t) => t.figure))).toEqual(new Set(FIGURES));
    for (const skin of THEME_IDS) expect(topicsOf(skin).length, skin).toBeGreaterThanOrEqual(2);
    for (const t of TOPICS) expect(t.keys[t.keys.length - 1]).toEqual(SEEK_ROW);
  });

  test("arrows wrap, Home and End jump, modified keys are ignored; one tab is in the tab order and only its page is drawn", () => {
    view.render(<RoomGuide skin="cyberpunk" name="Cyberpunk" />);
    expect(view.host.querySelector("[role='tablist']")!.getAttribute("aria-label")).toBe("Cyberpunk guide topics");
    tabs()[0].focus();
    press("ArrowLeft");
    expect(selected()).toBe("Plate");
    expect(document.activeElement).toBe(tabs()[4]);
    press("ArrowRight");
    expect(selected()).toBe("Skyline");
    press("End");
    expect(selected()).toBe("Plate");
    press("Home", { ctrlKey: true });
    expect(selected()).toBe("Plate");
    press("Home");
    expect(selected()).toBe("Skyline");
    expect(tabs().map((t) => t.tabIndex)).toEqual([0, -1, -1, -1, -1]);
    expect(view.host.querySelectorAll(".guide-lesson")).toHaveLength(1);
    expect(view.host.querySelector(".guide-figure")!.getAttribute("data-figure")).toBe("towers");
    expect(view.host.querySelector(".guide-keys-label")!.textContent).toBe("When the control has focus");
  });

  test("a skin with two topics toggles between them", () => {
    view.render(<RoomGuide skin="modern" name="Default" />);
    tabs()[0].focus();
    press("ArrowRight");
    expect(selected()).toBe("Color");
    press("ArrowRight");
    expect(selected()).toBe("Layout");
    expect(view.host.querySelector(".guide-steps")!.textContent).toContain("Choose a visualizer in Now Playing.");
  });

  test("the pixels drawing is a 10 by 5 grid of 9-unit squares at a 12-unit pitch", () => {
    view.render(<RoomGuide skin="myspace" name="Myspace" />);
    act(() => tabs()[2].click());
    const squares = [...view.host.querySelectorAll(".guide-figure rect")];
    expect(squares).toHaveLength(50);
    expect(new Set(squares.map((r) => r.getAttribute("width")))).toEqual(new Set(["9"]));
    expect(squares[1].getAttribute("x")! as unknown as number - (squares[0].getAttribute("x")! as unknown as number)).toBe(12);
  });
});
