import { afterEach, describe, expect, test, vi } from "vitest";
import { defaultExtras } from "../../common/controller";
import type { ControllerState } from "../../common/controller/types";
import { resetVolumeDraft } from "../../common/controller/volumeSlider";
import { button, click, fakeStore, mount, READY, settle, type FakeStore, type Mounted } from "../hotkeys/testing";
import { VolumeControl } from "./VolumeControl";

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  resetVolumeDraft();
});

function open(mode: FakeStore["mode"], state: Partial<ControllerState>, onOpenHotkeys = vi.fn()) {
  const store = fakeStore(mode, { ...READY, extras: defaultExtras(), ...state });
  mounted = mount(<VolumeControl state={store.snapshot()} store={store} onOpenHotkeys={onOpenHotkeys} />);
  return store;
}

const presets = () => [...document.querySelectorAll<HTMLButtonElement>(".preset-quick")];
const cycleButton = () => document.querySelector<HTMLButtonElement>(".cycle-strip .primary-button")!;
const hero = () => document.querySelector(".hero-number")!.textContent;

describe("volume page", () => {
  test.each([
    [-1, "Next: 5%"],
    [0, "Next: 15%"],
    [3, "Next: 5%"],
  ])("with cycle index %i the cycle button reads %s", (cycleIndex, text) => {
    open("live", { cycleIndex });
    expect(cycleButton().textContent).toBe(text);
  });

  test("live and connected: presets show level and shortcut, and clicks send preset and cycle", async () => {
    const store = open("live", {});
    expect(document.querySelector(".eyebrow")!.textContent).toBe("SPOTIFY SESSION VOLUME · WINDOWS AUDIO");
    expect(hero()).toBe("40%");
    expect(presets().map((p) => p.textContent)).toEqual([
      "PRESET 110%ctrl+1", "PRESET 220%Unassigned", "PRESET 330%ctrl+3", "PRESET 440%ctrl+4",
    ]);
    click(presets()[2]);
    click(cycleButton());
    await settle();
    expect(store.dispatched).toEqual([{ type: "preset", index: 2 }, { type: "cycle" }]);
  });

  test("a failed preset leaves the page quiet (the store raises its own notice)", async () => {
    const store = open("live", {});
    store.answer = () => { throw new Error("Backend command timed out. Check playback before repeating the action."); };
    click(presets()[0]);
    await settle();
    expect(document.querySelector("[role='alert']")).toBeNull();
  });

  test("live and disconnected: every preset and the cycle are off, the number is a dash without a unit", () => {
    open("live", { connection: "disconnected", available: false, volume: null });
    expect(presets().every((p) => p.disabled)).toBe(true);
    expect(cycleButton().disabled).toBe(true);
    expect(hero()).toBe("—");
    const slider = document.querySelector<HTMLInputElement>("input[aria-label='Session volume']")!;
    expect(slider.disabled).toBe(true);
    expect(slider.parentElement!.querySelector("output")!.textContent).toBe("—");
  });

  test("in a preview everything stays usable and the hotkeys page is one click away", () => {
    const onOpenHotkeys = vi.fn();
    open("simulation", { available: false }, onOpenHotkeys);
    expect(document.querySelector(".eyebrow")!.textContent).toBe("SPOTIFY SESSION VOLUME · DEMO");
    expect(presets().some((p) => p.disabled)).toBe(false);
    click(button("Edit presets & shortcuts"));
    click(button("Configure shortcuts in Hotkeys"));
    expect(onOpenHotkeys).toHaveBeenCalledTimes(2);
    expect(document.querySelector(".shortcut-field")).toBeNull();
  });
});
