import { beforeEach, expect, test } from "vitest";
import { fakeStore } from "../../common/timeline/testing";
import { freshStorage } from "../../common/storage/testing";
import { BUILT_IN_PRESETS } from "../../common/presets";
import { builtInLayout as builtIn } from "../../common/layouts";
import { ClassicScene } from "./Scene";
import { mountTestRoot } from "../../common/testing/root";

beforeEach(() => {
  freshStorage();
});
const view = mountTestRoot();

const track = { title: "Song", artist: "Band", album: "Disc", artwork: "/artwork/empty.svg", unavailable: false };
const bars = BUILT_IN_PRESETS[0]; // a plain look
const halo = BUILT_IN_PRESETS[1]; // draws the artwork in its centre

function draw(name: string, preset = bars, mode: "live" | "simulation" = "live", transport = true) {
  const store = fakeStore(mode);
  view.render(<ClassicScene layout={builtIn(name)!} track={track} state={store.state} preset={preset} store={store} transport={transport} />);
  return view.host.querySelector<HTMLElement>(".player-scene")!;
}

test.each([
  ["Gallery with a plain look: cover, credits and visualizer on the grid", "Gallery", bars, [".scene-art", ".scene-visual .visualizer-shell"], [".scene-pulse", ".halo-badge"]],
  ["Gallery with an artwork look: it pulses inside the cover", "Gallery", halo, [".scene-pulse .halo-badge", ".scene-pulse canvas.visualizer"], [".scene-visual", ".scene-cover"]],
  ["a preset room without a cover: the visualizer carries the artwork", "Pulse room", halo, [".scene-visual .halo-badge img"], [".scene-art"]],
  ["Quiet has no visualizer", "Quiet", bars, [".scene-art"], [".scene-visual", ".visualizer-shell"]],
])("%s", (_name, layout, preset, present, absent) => {
  const scene = draw(layout, preset);
  for (const s of present) expect(scene.querySelector(s), s).not.toBeNull();
  for (const s of absent) expect(scene.querySelector(s), s).toBeNull();
});

test("free layouts place parts at their rectangles; flow layouts use the grid", () => {
  const free = draw("Pulse room", halo);
  expect(free.classList.contains("scene-free")).toBe(true);
  expect(free.querySelector<HTMLElement>(".scene-visual")!.style.left).toBe("12%");
  expect(free.querySelector<HTMLElement>(".scene-playback")!.style.top).toBe("88%");
  const flow = draw("Spotlight");
  // Spotlight has no cover: the grid without artwork.
  expect(flow.style.gridTemplateAreas).toBe('"copy" "visual" "playback"');
  expect(flow.querySelector<HTMLElement>(".scene-copy")!.style.gridArea).toBe("copy");
  expect(flow.querySelector(".scene-art")).toBeNull();
});

test("the kicker, the broadcast signal and the unmounted transport", () => {
  let scene = draw("Broadcast", bars, "simulation");
  expect(scene.querySelector(".scene-kicker")!.textContent).toBe("PREVIEWPaused");
  expect(scene.querySelector(".scene-signal")!.textContent).toBe("FREQUENCYSIMULATED INPUT");
  expect(scene.querySelector(".scene-clock")).not.toBeNull();
  scene = draw("Broadcast", bars, "live");
  expect(scene.querySelector(".scene-signal")!.textContent).toBe("FREQUENCYNO SIGNAL");
  scene = draw("Gallery", bars, "live", false);
  expect(scene.querySelector(".scene-playback")).not.toBeNull();
  expect(scene.querySelector(".playback-strip")).toBeNull();
});
