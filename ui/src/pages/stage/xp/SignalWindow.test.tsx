import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPreviewStore } from "../../../common/controller";
import { installFakeCanvas } from "../../../common/art/testing";
import { freshStorage, otherWindowWrites } from "../../../common/storage/testing";
import { mountTestRoot } from "../../../common/testing/root";
import { SignalLoopHost, SignalWindow } from "./SignalWindow";
import { GARDEN_MODE_KEY } from "./waveGarden";

beforeEach(() => {
  freshStorage();
  installFakeCanvas();
});
afterEach(() => vi.restoreAllMocks());
const view = mountTestRoot();

const store = createPreviewStore();
const desk = { current: null };
function mount(tool: "garden" | "pulse", scene = false) {
  view.render(
    <SignalLoopHost store={store} suspended={false} desk={desk}>
      <SignalWindow tool={tool} store={store} covered={false} suspended={false} desk={desk} scene={scene} />
    </SignalLoopHost>,
  );
}
const press = (name: string) => act(() => [...view.host.querySelectorAll("button")].find((b) => b.textContent === name)!.click());
const pressed = () => [...view.host.querySelectorAll("button[aria-pressed='true']")].map((b) => b.textContent);

describe("signal windows", () => {
  it("Wave Garden stores its mode for every view and follows other windows; choosing a mode ends a hold", () => {
    mount("garden");
    expect(view.host.querySelector("canvas")?.getAttribute("aria-label")).toBe("Music-reactive wave surfaces");
    press("Hold");
    expect(pressed()).toEqual(["Valley", "Resume"]);
    press("Prism");
    expect(pressed()).toEqual(["Prism"]);
    expect(localStorage.getItem(GARDEN_MODE_KEY)).toBe("2");
    act(() => otherWindowWrites(GARDEN_MODE_KEY, "1"));
    expect(pressed()).toEqual(["Tunnel"]);
    act(() => otherWindowWrites(GARDEN_MODE_KEY, "7"));
    expect(pressed()).toEqual(["Valley"]);
  });

  it("Pulse Lab keeps its mode to itself", () => {
    mount("pulse");
    expect(view.host.querySelector("canvas")?.getAttribute("aria-label")).toBe("Live waveform and 36 frequency bands");
    press("Lilac");
    expect(pressed()).toEqual(["Lilac"]);
    expect(localStorage.getItem(GARDEN_MODE_KEY)).toBeNull();
  });

  it("in a scene the mode is not stored, the canvas names tool and mode, and the hold button reads Hold", () => {
    mount("garden", true);
    press("Tunnel");
    expect(localStorage.getItem(GARDEN_MODE_KEY)).toBeNull();
    expect(view.host.querySelector("canvas")?.getAttribute("aria-label")).toBe("Wave Garden · Tunnel");
    press("Hold");
    expect(pressed()).toEqual(["Tunnel", "Hold"]);
    expect(view.host.querySelector(".xp-signal-bar")?.textContent).toBe("Wave GardenTunnel · Held");
  });
});
