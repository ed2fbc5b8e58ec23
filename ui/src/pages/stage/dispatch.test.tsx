import { act } from "react";
import { describe, expect, test, vi } from "vitest";
import { createPreviewStore } from "../../common/controller";
import type { ControllerStore } from "../../common/controller/types";
import { sceneById } from "../../common/stage";
import { VIEW_FAILED_TEXT } from "../../shell/lazyView";
import { ThemeRoom, roomBuilt, stageBuilt, stageModuleOf } from "./dispatch";
import { ListeningScene } from "./ListeningScene";
import { guardInstrument, type RoomProps } from "./props";
import { JACKET_LOADERS, ROOM_LOADERS } from "./registry";
import { mountTestRoot } from "./testing";
import { Jacket, jacketModuleOf, progressOf, turntableInteractive } from "./art";

const view = mountTestRoot();
const flush = () => act(async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
});
const track = { title: "Tide", artist: "Shore", album: "Sea", artwork: "" };

describe("stage dispatch", () => {
  test.each([
    ["aero", "environment", "nature"], ["ascii", "detail", "nature"], ["xp", "instrument", "personal"],
    ["stack", "instrument", "physical"], ["anime", "environment", "signal"], ["modern", "environment", "print"],
    ["modern", "instrument", null], ["layout", "environment", null], ["constructor", "environment", null],
  ] as const)("scene %s part %s is drawn by %s", (scene, part, module) => {
    expect(stageModuleOf(scene, part)).toBe(module);
  });

  test("the host passes on only integers inside the scene's instrument list", () => {
    const calls: number[] = [];
    const guarded = guardInstrument(sceneById("cyberpunk")!, (i) => calls.push(i))!;
    for (const i of [0, 2, 3, -1, 1.5, NaN]) guarded(i);
    expect(calls).toEqual([0, 2]);
    const none: number[] = [];
    const anime = guardInstrument(sceneById("anime")!, (i) => none.push(i))!;
    anime(0);
    expect(none).toEqual([]);
    expect(guardInstrument(sceneById("cyberpunk")!, undefined)).toBeUndefined();
  });

  test("the Default scene draws its print light and the host's parts at their boxes, hidden parts left out", () => {
    view.render(
      <ListeningScene scene={sceneById("modern")!} track={track} hidden={new Set(["visualizer"])}
        boxOf={(part, o) => (part === "type" && o === "wide" ? { x: 50, y: 10, width: 40, height: 20 } : undefined)}
        renderPart={(part) => <i data-host={part} />} />,
    );
    const scene = view.host.querySelector<HTMLElement>(".listening-scene")!;
    expect(scene.dataset.environment).toBe("modern");
    const layers = [...scene.querySelectorAll<HTMLElement>(".stage-layer")].map((l) => l.dataset.part);
    expect(layers).toEqual(["environment", "artwork", "type", "playback"]);
    expect(scene.querySelector(".print-light .print-halo")).not.toBeNull();
    const type = scene.querySelector<HTMLElement>("[data-part='type']")!;
    expect([type.style.left, type.style.top, type.style.width]).toEqual(["50%", "10%", "40%"]);
    expect(scene.querySelector<HTMLElement>("[data-part='artwork']")!.style.left).toBe("6%");
    expect(stageBuilt("modern")).toBe(true);
  });

  test("the scene says whether the music plays, so its ambient light breathes only then", async () => {
    const preview = createPreviewStore();
    let shown = { ...preview.snapshot(), playing: true };
    const listeners = new Set<() => void>();
    const store: ControllerStore = {
      mode: "live", snapshot: () => shown, frame: (now) => preview.frame(now),
      initialize: async () => undefined, dispatch: async () => undefined,
      subscribe: (l) => { listeners.add(l); return () => listeners.delete(l); },
    };
    view.render(<ListeningScene scene={sceneById("modern")!} track={track} store={store} renderPart={() => null} />);
    const scene = () => view.host.querySelector<HTMLElement>(".listening-scene")!;
    expect(scene().dataset.playing).toBe("true");
    shown = { ...shown, playing: false };
    await act(async () => { for (const l of listeners) l(); });
    expect(scene().dataset.playing).toBe("false");
  });
});

describe("room dispatch", () => {
  const props = (skin: RoomProps["skin"]): RoomProps => ({
    skin, track, index: 0, visible: true, fullscreen: false, clean: false, suspended: false,
    scope: <div className="deck-scope" />, song: <div className="deck-song" />, controls: <div className="deck-transport" />, jacket: null,
  });

  test("a room waits behind a hidden placeholder, offers a retry when its chunk fails, and loads again on Retry", async () => {
    const saved = ROOM_LOADERS.anime;
    let fail = true;
    const load = vi.fn(() => (fail ? Promise.reject(new Error("offline"))
      : Promise.resolve(({ song }: RoomProps) => <section className="fake-room">{song}</section>)));
    ROOM_LOADERS.anime = load;
    try {
      expect(roomBuilt("anime")).toBe(true);
      view.render(<ThemeRoom {...props("anime")} fallback={<p className="plain" />} />);
      expect(view.host.querySelector("[data-view-pending]")!.hasAttribute("hidden")).toBe(true);
      await flush();
      const retry = view.host.querySelector<HTMLButtonElement>("[data-view-failed]")!;
      expect(retry.textContent).toBe(VIEW_FAILED_TEXT);
      fail = false;
      act(() => retry.click());
      await flush();
      expect(view.host.querySelector(".fake-room .deck-song")).not.toBeNull();
      expect(load).toHaveBeenCalledTimes(2);
    } finally {
      ROOM_LOADERS.anime = saved;
    }
  });

  test("a skin whose room is not built keeps the plain deck", () => {
    const saved = ROOM_LOADERS.profile;
    ROOM_LOADERS.profile = null;
    try {
      view.render(<ThemeRoom {...props("myspace")} fallback={<p className="plain" />} />);
      expect(view.host.querySelector(".plain")).not.toBeNull();
    } finally {
      ROOM_LOADERS.profile = saved;
    }
  });
});

describe("jacket chooser", () => {
  test.each([
    ["retro", "tape"], ["y2k", "popDeck"], ["myspace", "popDeck"], ["risograph", "turntable"], ["anime", "titles"],
    ["cyberpunk", "titles"], ["modern", null], ["aero", null], ["xp", null], ["ascii", null],
  ] as const)("%s wears %s", (skin, module) => {
    expect(jacketModuleOf(skin)).toBe(module);
  });

  test("the turntable plays only the shown track (a missing media title or artist matches); tape progress needs a duration", () => {
    const shown = { title: "A", artist: "B" };
    expect(turntableInteractive(shown, { title: "A", artist: "B" })).toBe(true);
    expect(turntableInteractive(shown, { title: "A", artist: "C" })).toBe(false);
    expect(turntableInteractive(shown, { title: null, artist: "B" })).toBe(true);
    expect(progressOf(30, 120)).toBe(0.25);
    expect(progressOf(30, 0)).toBeNull();
    expect(progressOf(500, 120)).toBe(1);
  });

  test("while a skin's jacket is not built its waiting piece stands in", () => {
    const saved = JACKET_LOADERS.tape;
    JACKET_LOADERS.tape = null;
    try {
      view.render(<Jacket skin="retro" track={track} playing progress={null} interactive waiting={<i className="waiting" />} />);
      expect(view.host.querySelector(".waiting")).not.toBeNull();
    } finally {
      JACKET_LOADERS.tape = saved;
    }
  });

  test("the disc and profile decks play only where the host asks: the deck's jacket does, a theme card's does not", async () => {
    await act(async () => void (await import("./deck/PopDeck")));
    for (const skin of ["y2k", "myspace"] as const) {
      view.render(<Jacket skin={skin} track={track} playing={false} progress={null} interactive />);
      await flush();
      expect(view.host.querySelector("button[aria-label$=' disc'], button[aria-label$=' profile track']")).not.toBeNull();
      view.render(<Jacket skin={skin} track={track} playing={false} progress={null} interactive={false} />);
      await flush();
      expect(view.host.querySelector("[class$='-jacket']")).not.toBeNull();
      expect(view.host.querySelectorAll("button, input")).toHaveLength(0);
    }
  });
});
