import { act } from "react";
import { afterEach, expect, test, vi } from "vitest";
import { mount } from "../../common/testing/root";
import { ASCII_SAMPLE_EVENT } from "../../pages/player/ascii";
import { AsciiSample, readSample } from "./AsciiSample";
import { pageEntryFrames } from "./pageEntry";

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

test("the Settings replay shows the chosen ASCII scene for its duration, and Escape ends it", () => {
  vi.useFakeTimers();
  const { host, unmount } = mount(<AsciiSample />);
  const ask = (detail: object) => act(() => void window.dispatchEvent(new CustomEvent(ASCII_SAMPLE_EVENT, { detail })));
  ask({ direction: "exit", mode: "ascii-orbit", ms: 700 });
  expect(host.querySelector(".ascii-sample")?.getAttribute("data-direction")).toBe("exit");
  expect(host.querySelector(".ascii-orbit b")?.textContent).toBe("[ << ]");
  act(() => void vi.advanceTimersByTime(699));
  expect(host.querySelector(".ascii-sample")).not.toBeNull();
  act(() => void vi.advanceTimersByTime(1));
  expect(host.querySelector(".ascii-sample")).toBeNull();
  ask({ direction: "entrance", mode: "ascii-mibbin", ms: 600 });
  expect(host.querySelector(".ascii-art")?.textContent).toContain("[=^.^=]");
  act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
  expect(host.querySelector(".ascii-sample")).toBeNull();
  unmount();
});

test.each<[unknown, boolean]>([
  [{ direction: "entrance", mode: "fade", ms: 500 }, false],
  [{ direction: "sideways", mode: "ascii-orbit", ms: 500 }, false],
  [null, false],
  [{ direction: "entrance", mode: "ascii-orbit", ms: 99999 }, true],
])("a request %j plays: %s", (detail, plays) => {
  const sample = readSample(detail, 1);
  expect(sample !== null).toBe(plays);
  if (sample) expect(sample.ms).toBe(1600);
});

test.each<[string | null, string, string]>([
  ["retro", "slide", "translateY(-20px) scaleY(0.94)"],
  ["risograph", "slide", "translateY(-20px) scaleY(0.94)"],
  ["cyberpunk", "zoom", "translateX(22px) skewX(-1deg)"],
  [null, "slide", "translate(1%, 2%) scale(0.91)"],
  ["risograph", "fade", "none"],
])("the page entry for skin %s with style %s starts from %s", (skin, style, from) => {
  expect(pageEntryFrames(skin, style).frames[0].transform).toBe(from);
});
