// Rendering performance: the policy's controls, the ceiling line and the storage notice.
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import { POLICY_KEY, renderPolicy } from "../../common/render";
import { freshStorage, refuseWrites } from "../../common/storage/testing";
import { FrameRateSelect, RenderingSection, SingleChoice, WaterResponseBlock } from "./RenderingSection";
import { useState } from "react";
import { click, control, hintOf, mount } from "./testing";

let view: ReturnType<typeof mount>;
const $ = <T extends HTMLElement = HTMLSelectElement>(label: string) => control<T>(view.host, label);
const stored = () => JSON.parse(localStorage.getItem(POLICY_KEY) ?? "null");
const ceiling = () => view.host.querySelector(".rendering-ceiling")?.textContent;
const notice = () => view.host.querySelector(".rendering-notice p")?.textContent ?? null;
function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

beforeEach(() => {
  freshStorage();
  renderPolicy.forget();
});
afterEach(() => { view.unmount(); vi.restoreAllMocks(); });

describe("rendering controls", () => {
  test("profile, cap and resolution change the stored policy and the lines that describe it", () => {
    view = mount(<RenderingSection />);
    expect(ceiling()).toBe("Current ceiling is 30 fps. Mini player uses up to 24 fps.");
    choose($("Performance profile"), "high");
    expect(hintOf($("Performance profile"))).toBe("Allows smoother motion and more detailed scenes on faster hardware. Supports up to 60 fps in Studio and player visualizers.");
    choose($("Maximum frame rate"), "24");
    expect(ceiling()).toBe("Current ceiling is 24 fps. Mini player uses up to 24 fps.");
    expect(hintOf($("Render resolution"))).toBe("Follows quality. Up to 3 million pixels per visualizer. Smaller windows can use less.");
    choose($("Render resolution"), "efficient");
    expect(hintOf($("Render resolution"))).toBe("Fixed resolution budget. Up to 1 million pixels per visualizer. Smaller windows can use less.");
    expect(stored()).toEqual({ renderer: "auto", quality: "high", cap: 24, resolution: "efficient" });
  });

  test("the shortcut buttons set their limits together; follow is disabled without limits and moves focus", () => {
    view = mount(<RenderingSection />);
    const follow = $<HTMLButtonElement>("Follow profile limits");
    expect(follow.disabled).toBe(true);
    click($<HTMLButtonElement>("60 fps · lower resolution"));
    expect(stored()).toEqual({ renderer: "auto", quality: "high", cap: 60, resolution: "efficient" });
    expect(follow.disabled).toBe(false);
    act(() => follow.focus());
    click(follow);
    expect(stored()).toEqual({ renderer: "auto", quality: "high", cap: 0, resolution: "auto" });
    expect(follow.disabled).toBe(true);
    expect(document.activeElement).toBe($("Maximum frame rate"));
  });

  test("the gpu renderer shows as Automatic; Canvas is stored", () => {
    localStorage.setItem(POLICY_KEY, '{"renderer":"gpu","quality":"balanced"}');
    view = mount(<RenderingSection />);
    expect($("Visualizer renderer").value).toBe("auto");
    choose($("Visualizer renderer"), "canvas");
    expect(stored().renderer).toBe("canvas");
  });

  test("the studio frame-rate select names the quality limit", () => {
    view = mount(<FrameRateSelect studio value={undefined} onChange={() => undefined} />);
    const select = $("Frame rate limit");
    expect([...select.options].map((o) => o.text)).toEqual(
      ["Use quality limit", "10 fps", "15 fps", "20 fps", "24 fps", "30 fps", "45 fps", "60 fps"]);
  });
});

describe("storage notice", () => {
  test("a change that cannot be stored applies here; a failed retry says so; a good one hides the notice and keeps focus in the panel", () => {
    view = mount(<RenderingSection />);
    expect(notice()).toBeNull();
    const allow = refuseWrites();
    choose($("Performance profile"), "efficient");
    expect(ceiling()).toBe("Current ceiling is 24 fps. Mini player uses up to 24 fps.");
    expect(notice()).toBe("Rendering changes apply to this window only. Retry saving to share them and keep them after restart.");
    const retry = $<HTMLButtonElement>("Retry saving rendering settings");
    click(retry);
    expect(notice()).toBe("Still unavailable. Rendering changes apply to this window only. Retry saving to share them and keep them after restart.");
    allow();
    act(() => retry.focus());
    click(retry);
    expect(notice()).toBeNull();
    expect(stored()).toEqual({ renderer: "auto", quality: "efficient" });
    expect(document.activeElement).toBe($("Performance profile"));
  });

  test("an invalid record is announced and replaced by the next change", () => {
    localStorage.setItem(POLICY_KEY, '{"renderer":"gpu","quality":"high","cap":25}');
    view = mount(<RenderingSection />);
    expect(notice()).toBe("Saved rendering settings are invalid. Changing a control replaces them with the choices shown here.");
    expect($<HTMLButtonElement>("Check rendering settings again")).toBeTruthy();
    choose($("Maximum frame rate"), "30");
    expect(notice()).toBeNull();
    expect(stored()).toEqual({ renderer: "auto", quality: "balanced", cap: 30 });
  });

  test("unreadable storage is announced", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => { throw new DOMException("denied", "SecurityError"); });
    view = mount(<RenderingSection />);
    expect(renderPolicy.status()).toBe("unreadable");
    expect(notice()).toBe("Plinkard could not read saved rendering settings. Changes apply to this window only.");
  });
});

describe("single choice and water response", () => {
  function Group({ disabled = false, commit }: { disabled?: boolean; commit?(v: string): void }) {
    const [value, setValue] = useState("b");
    return <SingleChoice label="Pick" value={value} onChange={setValue} commit={commit} disabled={disabled}
      choices={[{ value: "a", label: "A" }, { value: "b", label: "B", hint: "second" }, { value: "c", label: "C" }]} />;
  }
  const radios = () => [...view.host.querySelectorAll<HTMLButtonElement>("[role=radio]")];
  const checked = () => radios().find((r) => r.getAttribute("aria-checked") === "true")?.textContent;
  const press = (key: string) => act(() => {
    (document.activeElement as HTMLElement).dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  });

  test.each([
    ["ArrowRight", "C"], ["ArrowDown", "C"], ["ArrowLeft", "A"], ["ArrowUp", "A"], ["Home", "A"], ["End", "C"],
  ])("%s from the second choice selects %s and moves focus", (key, expected) => {
    view = mount(<Group />);
    expect(radios().map((r) => r.tabIndex)).toEqual([-1, 0, -1]);
    act(() => radios()[1].focus());
    press(key);
    expect(checked()).toBe(expected);
    expect(document.activeElement?.textContent).toBe(expected);
  });

  test("arrows wrap, a click commits, and a disabled group ignores keys", () => {
    const commit = vi.fn();
    view = mount(<Group commit={commit} />);
    act(() => radios()[1].focus());
    press("End");
    press("ArrowRight");
    expect(checked()).toBe("A");
    expect(commit).not.toHaveBeenCalled();
    click(radios()[2]);
    expect(commit).toHaveBeenCalledWith("c");
    view.unmount();
    view = mount(<Group disabled />);
    radios()[1].dispatchEvent(new KeyboardEvent("keydown", { key: "Home", bubbles: true }));
    expect(checked()).toBe("Bsecond");
  });

  test("a missing water record edits from the defaults and each change writes it whole", () => {
    const onChange = vi.fn();
    view = mount(<WaterResponseBlock water={undefined} onChange={onChange} disclosure />);
    expect(view.host.querySelector("summary")?.textContent).toBe("Water response");
    click(radios().find((r) => r.textContent === "Bass impacts")!);
    expect(onChange).toHaveBeenLastCalledWith({ sensitivity: 1, decay: 2.2, spread: 1, impact: 1, focus: "bass" });
    const lifespan = $<HTMLInputElement>("Ripple lifespan");
    act(() => {
      const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      set.call(lifespan, "3.14");
      lifespan.dispatchEvent(new Event("input", { bubbles: true }));
    });
    expect(onChange).toHaveBeenLastCalledWith({ sensitivity: 1, decay: 3.1, spread: 1, impact: 1, focus: "all" });
  });
});
