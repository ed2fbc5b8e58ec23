import { beforeEach, expect, test } from "vitest";
import { GALLERY, normalise, type Layout } from "../../common/layouts";
import { freshStorage } from "../../common/storage/testing";
import { fakeStore } from "../../common/timeline/testing";
import { LayoutPlayback } from "./LayoutPlayback";
import { mountTestRoot } from "../../common/testing/root";

beforeEach(() => {
  freshStorage();
});
const view = mountTestRoot();

const withPlayback = (playback: Partial<Layout["design"]["playback"]>, over: Partial<Layout["design"]> = {}) =>
  normalise({ ...GALLERY, design: { ...GALLERY.design, ...over, playback: { ...GALLERY.design.playback, ...playback } } });

function draw(layout: Layout) {
  const store = fakeStore("simulation");
  view.render(<LayoutPlayback layout={layout} state={store.state} store={store} />);
  return view.host.querySelector<HTMLElement>("[data-playback-space]")!;
}

test("arranged parts sit at their own boxes; hidden volume and controls are left out", () => {
  const strip = draw(withPlayback({ mode: "free" }, { showVolume: true }));
  const part = (id: string) => strip.querySelector<HTMLElement>(`[data-playback-part='${id}']`);
  expect([part("play")!.style.left, part("play")!.style.width]).toEqual(["43%", "14%"]);
  expect(part("timeline")!.style.left).toBe("12%");
  expect(part("volume")).not.toBeNull();
  expect(part("elapsed")!.textContent).toMatch(/^\d+:\d\d$/);
  const quiet = draw(normalise({ ...withPlayback({ mode: "free" }), showControls: false }));
  expect(quiet.querySelector("[data-playback-part='play']")).toBeNull();
  expect(quiet.querySelector("[data-playback-part='volume']")).toBeNull();
});

test("the flowing strip keeps the timeline at the layout's fixed length", () => {
  const strip = draw(withPlayback({ widthMode: "fixed", width: 40 }));
  expect(strip.querySelector<HTMLElement>(".timeline-length")!.style.width).toBe("40%");
  expect(draw(GALLERY).querySelector(".timeline-length")).toBeNull();
});
