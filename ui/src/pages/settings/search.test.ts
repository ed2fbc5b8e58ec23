// Slider values and the settings search's text rules, index and ranking.
import { describe, expect, test } from "vitest";
import { formatSlider, snap } from "./format";
import { buildIndex, normalise, search } from "./search";

describe("slider values", () => {
  test.each([
    [{ min: 100, max: 600, step: 20, unit: "ms" }, 240, "240 ms"],
    [{ min: 0.15, max: 3, step: 0.05, unit: "s" }, 0.65, "0.65 s"],
    [{ min: 1, max: 8, step: 0.2, unit: "s" }, 2.6, "2.60 s"],
    [{ min: 0.4, max: 3, step: 0.1, unit: "×" }, 1.3, "1.30×"],
    [{ min: 0, max: 100, step: 1 }, 37, "37%"],
    [{ min: 0, max: 1, step: 0.01 }, 0.55, "0.55"],
    [{ min: 0.1, max: 0.9, step: 0.05 }, 0.45, "0.45"],
  ])("%o shows %d as %s", (shape, value, text) => {
    expect(formatSlider(value, shape)).toBe(text);
  });

  test("values snap onto the step and into the range", () => {
    const shape = { min: 0.15, max: 3, step: 0.05 };
    expect(snap(0.66, shape)).toBe(0.65);
    expect(snap(9, shape)).toBe(3);
    expect(snap(Number.NaN, shape)).toBe(0.15);
  });
});

describe("normalising", () => {
  test.each([
    ["  Full   Screen ", "fullscreen"],
    ["start-up", "startup"],
    ["start_up", "startup"],
    ["Notifications", "notification"],
    ["interface animations and transitions", "interface animation and transition"],
    ["colors lights controls", "color light control"],
    ["fullscreenish", "fullscreenish"],
  ])("%j → %j", (text, out) => {
    expect(normalise(text)).toBe(out);
  });
});

function fixture(): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = `
    <div data-section="desktop" data-section-label="Windows" hidden>
      <div data-group-label="Windows startup">
        <label><span class="settings-label">Start Plinkard with Windows</span><input type="checkbox" role="switch"></label>
        <label><span class="settings-label">Start minimized to tray with Windows</span><input type="checkbox" role="switch" disabled></label>
      </div>
    </div>
    <div data-section="tools" data-section-label="Diagnostics">
      <div data-group-label="Rendering performance">
        <label><span class="settings-label">Maximum frame rate</span><select><option>30 FPS</option><option>60 FPS</option></select></label>
      </div>
      <div data-group-label="Optional features">
        <label><span class="settings-label">Mini player</span><input type="checkbox" role="switch" checked></label>
      </div>
      <details><summary>Available themes</summary></details>
    </div>
    <div data-section="motion" data-section-label="Interface">
      <div data-group-label="Intro colors"><label><span class="settings-label">Title</span><input type="color"></label></div>
      <button type="button">Replay tutorial</button>
      <select aria-label="Transition style"><option>Dissolve</option><option>Soft slide</option></select>
      <input type="hidden" name="x">
      <div data-search-skip=""><button>Skipped</button></div>
    </div>`;
  return root;
}

describe("the index and its matches", () => {
  const index = buildIndex(fixture());
  const titles = (q: string) => search(index, q).map((h) => h.entry.title);

  test("every visible kind of control is indexed with its section, context and state", () => {
    expect(index.map((e) => e.title)).toEqual([
      "Start Plinkard with Windows", "Start minimized to tray with Windows", "Maximum frame rate", "Mini player",
      "Available themes", "Title", "Replay tutorial", "Transition style",
    ]);
    const byTitle = Object.fromEntries(index.map((e) => [e.title, e]));
    expect(byTitle["Start minimized to tray with Windows"].disabled).toBe(true);
    expect(byTitle["Mini player"].context).toBe("Optional features · On");
    expect(byTitle.Title.context).toBe("Intro colors");
    expect(byTitle["Maximum frame rate"].options).toEqual(["30 FPS", "60 FPS"]);
  });

  test.each([
    ["start up", ["Start Plinkard with Windows", "Start minimized to tray with Windows"]],
    ["fps", ["Maximum frame rate"]],
    ["login", ["Start Plinkard with Windows"]],
    ["onboarding", ["Replay tutorial"]],
    ["disable mini", ["Mini player"]],
    ["windows tray", ["Start minimized to tray with Windows"]],
    ["nothing like this", []],
  ])("%j finds %j", (query, expected) => {
    expect(titles(query)).toEqual(expected);
  });

  test("exact titles rank before prefixes, prefixes before contained text, the rest keep index order", () => {
    const hits = search(index, "start");
    expect(hits.map((h) => [h.entry.title, h.score])).toEqual([
      ["Start Plinkard with Windows", 1],
      ["Start minimized to tray with Windows", 1],
      ["Replay tutorial", 3],
    ]);
    expect(search(index, "transition style")[0].score).toBe(0);
  });

  test("a hit without context names the option that matched a word missing from its title", () => {
    expect(search(index, "soft")[0].detail).toBe("Soft slide");
    expect(search(index, "start up")[0].detail).toBe("Windows startup");
  });
});
