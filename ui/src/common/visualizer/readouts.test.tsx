import { act } from "react";
import { createRoot } from "react-dom/client";
import { describe, expect, it } from "vitest";
import { READOUT_TEXTS, SceneReadouts, sourceLabel, updateReadouts } from "./readouts";

describe("scene readouts", () => {
  it.each(Object.entries(READOUT_TEXTS))("%s shows its title and labels", async (style, texts) => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    const host = document.createElement("div");
    const root = createRoot(host);
    await act(async () => { root.render(<SceneReadouts style={style as never} live={false} />); });
    const el = host.querySelector(".scene-readouts") as HTMLElement;
    expect(el.dataset.instrument).toBe(style);
    expect(el.getAttribute("aria-hidden")).toBe("true");
    for (const t of texts!) expect(el.textContent).toContain(t);
    expect(el.textContent).toContain("AUDIO FIELD · 01");
    expect(el.textContent).toContain("SIMULATED SIGNAL · DISPLAY ANALYSIS");
    updateReadouts(host, "#abcdef", 0.6, { bass: 0.456, mid: 0.1, high: NaN });
    expect([...el.querySelectorAll("[data-band]")].map((b) => b.textContent)).toEqual(["0.46", "0.10", "0.00"]);
    expect(el.style.getPropertyValue("--scene-ink")).toBe("#abcdef");
    await act(async () => { root.unmount(); });
  });
  it("draws nothing for the other scenes", async () => {
    const host = document.createElement("div");
    const root = createRoot(host);
    await act(async () => { root.render(<SceneReadouts style="water" live />); });
    expect(host.querySelector(".scene-readouts")).toBeNull();
    await act(async () => { root.unmount(); });
  });
  it("names the live source", () => {
    expect(sourceLabel(true)).toBe("SPOTIFY SIGNAL · DISPLAY ANALYSIS");
  });
});
