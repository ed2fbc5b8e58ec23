// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { meterLooked } from "../../common/meters/between";
import { resetExpressionState } from "../../pages/workspace/expressions";
import { SidebarFace } from "./SidebarFace";

afterEach(() => {
  vi.useRealTimers();
  resetExpressionState();
  localStorage.clear();
});

describe("SidebarFace", () => {
  it("shows a new face in a display frame where the running meter paints nothing", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "performance", "requestAnimationFrame"] });
    const host = document.createElement("div");
    const root = createRoot(host);
    await act(async () => root.render(<SidebarFace />));
    const face = () => host.querySelector(".sidebar-face-text")!.textContent;
    const first = face();

    // A meter painting every frame for the face's 8 s, and still painting when the face is due.
    for (let t = 0; t < 8000; t += 16) {
      await act(async () => vi.advanceTimersByTime(16));
      meterLooked(true);
    }
    expect(face()).toBe(first);
    // The first frame it leaves free shows the face.
    await act(async () => meterLooked(false));
    expect(face()).not.toBe(first);
    await act(async () => root.unmount());
  });
});
