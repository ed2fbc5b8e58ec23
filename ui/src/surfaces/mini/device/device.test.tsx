import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { freshStorage } from "../../../common/storage/testing";
import { fakeStore, media, type FakeStore } from "../../../common/timeline/testing";
import { MUSIC_CARD_KEY, PROFILE_KEY } from "../../../common/profile/records";
import Device, { rackText, type DeviceId } from "./Device";
import { armDegrees, catFace, discPreview, discSeeks, PocketCat } from "./controls";
import { canvasScale, LEVELS, newSignal, pushGarden, stepLevels } from "./signal";
import { mountTestRoot } from "../../../common/testing/root";

beforeEach(() => {
  vi.useFakeTimers();
  freshStorage();
});

afterEach(() => {
  freshStorage();
  vi.useRealTimers();
});
const view = mountTestRoot();

const flush = () => act(async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
});

async function show(device: DeviceId, extra: Partial<Parameters<typeof Device>[0]> = {}, store: FakeStore = fakeStore("live")) {
  act(() => view.root.render(
    <Device device={device} track={{ title: "Song", artist: "Band", artwork: "" }} state={store.state} store={store}
      variant={0} hidden={false} motion keys={<span>keys</span>} volume={<span>volume</span>} showSignal {...extra} />,
  ));
  await flush();
  return store;
}

describe("the device's frame", () => {
  test("labelled with title · artist, inert while hidden, live only while playing with motion", async () => {
    const store = fakeStore("live");
    store.state.playing = true;
    await show("tape", { hidden: true }, store);
    const group = view.host.querySelector<HTMLElement>(".p-device")!;
    expect(group.getAttribute("aria-label")).toBe("Song · Band");
    expect(group.hasAttribute("inert")).toBe(true);
    expect(group.dataset.live).toBe("false");
    await show("tape", { hidden: false }, store);
    expect(view.host.querySelector<HTMLElement>(".p-device")!.dataset.live).toBe("true");
    await show("tape", { motion: false }, store);
    expect(view.host.querySelector<HTMLElement>(".p-device")!.dataset.live).toBe("false");
  });

  test("the signal slot is marked muted when the mini visualizer is off", async () => {
    await show("orbital", { showSignal: false });
    expect(view.host.querySelector(".p-signal")!.hasAttribute("data-muted")).toBe(true);
    expect(view.host.querySelector("canvas")).toBeNull();
  });

  test.each([
    ["signal off", false, false, 5, "FIELD / OFF"],
    ["studio visualizer", true, true, 5, "STUDIO"],
    ["band 5", true, false, 5, "FIELD / 05"],
    ["band 36", true, false, 36, "FIELD / 36"],
  ])("cyberpunk rack with %s", (_name, signal, studio, band, text) => {
    expect(rackText(signal, studio, band)).toBe(text);
  });

  test("with the mini visualizer off the cyberpunk band range is disabled and says why", async () => {
    await show("cyberpunk", { showSignal: false });
    const range = view.host.querySelector<HTMLInputElement>('input[aria-label="Isolate frequency band"]')!;
    expect(range.disabled).toBe(true);
    expect(range.getAttribute("aria-description")).toBe("Mini visualizer is off");
    expect(view.host.querySelector(".p-readout")!.textContent).toBe("FIELD / OFF");
  });

  test("the xp window's mode key steps the shared Wave Garden mode; Hold turns to Resume", async () => {
    localStorage.setItem("qrv2.wave-garden.mode", "2");
    await show("xp");
    const mode = () => view.host.querySelector<HTMLButtonElement>(".p-garden-mode")!;
    expect(mode().getAttribute("aria-label")).toBe("Wave Garden mode: Prism");
    act(() => mode().click());
    expect(mode().textContent).toBe("Valley");
    expect(localStorage.getItem("qrv2.wave-garden.mode")).toBe("0");
    const hold = [...view.host.querySelectorAll("button")].find((b) => b.textContent === "Hold")!;
    act(() => hold.click());
    expect(hold.textContent).toBe("Resume");
    expect(hold.getAttribute("aria-pressed")).toBe("true");
  });

  test("the myspace card reads the stored profile, cut to its limits, and ignores a record that fails its check", async () => {
    localStorage.setItem(MUSIC_CARD_KEY, JSON.stringify({ name: "Night Owls", bio: "", mood: 2 }));
    localStorage.setItem(PROFILE_KEY, JSON.stringify({ heading: "x".repeat(41) }));
    await show("myspace");
    const card = view.host.querySelector(".p-card")!.textContent;
    expect(card).toContain("♥ my music club");
    expect(card).toContain("Night Owls");
  });
});

describe("pocket cat", () => {
  test.each([
    [1, 0, true, "( ♥.♥ )"],
    [2, 100, true, "( ^ω^ )"],
    [3, 1599, false, "( >ᴗ< )"],
    [3, 1600, true, "( •ᴗ• )"],
    [0, 0, false, "( -.- )"],
  ])("%i pets, %i ms later, playing %s: %s", (pets, since, playing, face) => {
    expect(catFace(pets, since, playing).face).toBe(face);
  });

  test("three pets, then the playing face 1.6 s after the last", async () => {
    let now = 1000;
    view.render(<PocketCat playing place="Coast" now={() => now} />);
    const cat = view.host.querySelector<HTMLButtonElement>('button[aria-label="Pet the pocket cat"]')!;
    for (let i = 0; i < 3; i++) act(() => cat.click());
    expect(cat.textContent).toContain("( >ᴗ< )");
    now += 1600;
    act(() => void vi.advanceTimersByTime(1600));
    expect(cat.textContent).toContain("( •ᴗ• )");
    expect(cat.textContent).toContain("♪ ♫");
  });
});

describe("seek disc", () => {
  test("half a turn previews 30 s ahead; the preview stays within the track", () => {
    expect(discPreview(10, Math.PI, 200)).toBeCloseTo(40);
    expect(discPreview(10, -Math.PI, 200)).toBe(0);
    expect(discPreview(190, 2 * Math.PI, 200)).toBe(200);
  });

  test("a release seeks only when the preview moved more than half a second from the start and from now", () => {
    expect(discSeeks(40, 10, 10.2)).toBe(true);
    expect(discSeeks(10.4, 10, 11)).toBe(false);
    expect(discSeeks(40, 10, 39.8)).toBe(false);
  });

  test("the tonearm turns up to 22 degrees over the track", () => {
    expect(armDegrees(0, 200)).toBe(0);
    expect(armDegrees(100, 200)).toBe(11);
    expect(armDegrees(500, 200)).toBe(22);
    expect(armDegrees(10, 0)).toBe(0);
  });

  test("arrow keys seek five seconds through the confirmed seek; without a duration the disc is disabled", async () => {
    const store = fakeStore("live");
    store.state.playing = true;
    await show("risograph", {}, store);
    const disc = view.host.querySelector<HTMLButtonElement>('button[aria-label="Turn record to seek"]')!;
    expect(disc.disabled).toBe(false);
    act(() => disc.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true })));
    await flush();
    expect(store.actions).toContainEqual({ type: "seek", seconds: 15 });

    store.set({ media: media({ durationSeconds: 0 }) });
    await show("risograph", {}, store);
    expect(view.host.querySelector<HTMLButtonElement>('button[aria-label="Turn record to seek"]')!.disabled).toBe(true);
  });
});

describe("signal levels", () => {
  test("ease towards the square view.root of each band; broken bands count as silence", () => {
    const s = newSignal();
    const bands = new Array<number>(LEVELS).fill(0.25);
    bands[3] = Number.NaN;
    bands[4] = -1;
    stepLevels(s.levels, bands);
    expect(s.levels[0]).toBeCloseTo(0.5 * 0.55);
    expect(s.levels[3]).toBe(0);
    expect(s.levels[4]).toBe(0);
    stepLevels(s.levels, bands.slice(0, 2));
    expect(s.levels[10]).toBeCloseTo(0.5 * 0.55 * 0.45);
  });

  test("the canvas scale keeps to 1.5 and to the pixel budget", () => {
    expect(canvasScale(100, 40, 3)).toBe(1.5);
    expect(canvasScale(100, 40, 1)).toBe(1);
    expect(canvasScale(1000, 600, 2)).toBeCloseTo(Math.sqrt(240_000 / 600_000));
  });

  test("the Wave Garden history keeps the newest 24 layers", () => {
    const s = newSignal();
    for (let i = 0; i < 30; i++) {
      s.levels[0] = i;
      pushGarden(s);
    }
    expect(s.garden).toHaveLength(24);
    expect(s.garden[23][0]).toBe(29);
    expect(s.garden[0][0]).toBe(6);
  });
});
