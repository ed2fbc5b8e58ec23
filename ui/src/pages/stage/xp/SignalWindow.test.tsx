import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPreviewStore } from "../../../common/controller";
import { installFakeCanvas } from "../../../common/art/testing";
import { freshStorage, otherWindowWrites } from "../../../common/storage/testing";
import { SignalLoopHost, SignalWindow } from "./SignalWindow";
import { GARDEN_MODE_KEY } from "./waveGarden";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLElement;
let root: ReturnType<typeof createRoot>;
beforeEach(() => {
  freshStorage();
  installFakeCanvas();
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => { act(() => root.unmount()); host.remove(); vi.restoreAllMocks(); });

const store = createPreviewStore();
const desk = { current: null };
function mount(tool: "garden" | "pulse", scene = false) {
  act(() => root.render(
    <SignalLoopHost store={store} suspended={false} desk={desk}>
      <SignalWindow tool={tool} store={store} covered={false} suspended={false} desk={desk} scene={scene} />
    </SignalLoopHost>,
  ));
}
const press = (name: string) => act(() => [...host.querySelectorAll("button")].find((b) => b.textContent === name)!.click());
const pressed = () => [...host.querySelectorAll("button[aria-pressed='true']")].map((b) => b.textContent);

describe("signal windows", () => {
  it("Wave Garden stores its mode for every view and follows other windows; choosing a mode ends a hold", () => {
    mount("garden");
    expect(host.querySelector("canvas")?.getAttribute("aria-label")).toBe("Music-reactive wave surfaces");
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
    expect(host.querySelector("canvas")?.getAttribute("aria-label")).toBe("Live waveform and 36 frequency bands");
    press("Lilac");
    expect(pressed()).toEqual(["Lilac"]);
    expect(localStorage.getItem(GARDEN_MODE_KEY)).toBeNull();
  });

  it("in a scene the mode is not stored, the canvas names tool and mode, and the hold button reads Hold", () => {
    mount("garden", true);
    press("Tunnel");
    expect(localStorage.getItem(GARDEN_MODE_KEY)).toBeNull();
    expect(host.querySelector("canvas")?.getAttribute("aria-label")).toBe("Wave Garden · Tunnel");
    press("Hold");
    expect(pressed()).toEqual(["Tunnel", "Hold"]);
    expect(host.querySelector(".xp-signal-bar")?.textContent).toBe("Wave GardenTunnel · Held");
  });
});
