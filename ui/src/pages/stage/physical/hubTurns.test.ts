// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { HUB_DEG_PER_MS, turnHubs } from "./hubTurns";

/** A host whose clock, timers and frames a test runs by hand. */
function manualHost() {
  let now = 0;
  let timers: { at: number; run: () => void }[] = [];
  let frames: (() => void)[] = [];
  let asked = 0;
  return {
    /** Display frames asked for so far. */
    asked: () => asked,
    now: () => now,
    later(run: () => void, ms: number) { const t = { at: now + ms, run }; timers.push(t); return t; },
    cancel(t: unknown) { timers = timers.filter((x) => x !== t); },
    frame(run: () => void) { asked += 1; frames.push(run); return run; },
    cancelFrame(f: unknown) { frames = frames.filter((x) => x !== f); },
    /** Moves the clock on and runs what fell due, each frame after its timer. */
    advance(ms: number) {
      now += ms;
      for (const t of timers.filter((x) => x.at <= now)) { this.cancel(t); t.run(); }
      const due = frames;
      frames = [];
      for (const f of due) f();
    },
  };
}

function bay(rates: string[]) {
  const el = document.createElement("div");
  el.innerHTML = `<div class="rf-jacket" data-running="true"><svg>${rates.map((r) => `<g class="rf-spin" data-rate="${r}"></g>`).join("")}</svg></div>`;
  document.body.append(el);
  return { el, jacket: el.querySelector<HTMLElement>(".rf-jacket")!, spins: Array.from(el.querySelectorAll<SVGGElement>(".rf-spin")) };
}

const angle = (spin: SVGGElement) => Number(/rotate\(([-\d.]+)deg\)/.exec(spin.style.transform)?.[1] ?? Number.NaN);

describe("cassette deck hubs", () => {
  it("turn each at its own rate, stand at rest when the cassette stops and start over when it runs", () => {
    const host = manualHost();
    const { el, jacket, spins } = bay(["0.5", "2"]);
    const stop = turnHubs(el, 50, host, () => true);
    expect(angle(spins[0])).toBe(0);
    host.advance(20);
    host.advance(20);
    // Each step turns them by the time passed at their rate.
    expect(angle(spins[0])).toBeCloseTo(40 * 0.5 * HUB_DEG_PER_MS, 2);
    expect(angle(spins[1])).toBeCloseTo(40 * 2 * HUB_DEG_PER_MS, 2);
    jacket.setAttribute("data-winding", "forward");
    host.advance(20);
    expect(spins.map((s) => s.style.transform)).toEqual(["", ""]);
    jacket.removeAttribute("data-winding");
    // Standing, the hubs look again only now and then.
    host.advance(20);
    expect(spins[0].style.transform).toBe("");
    host.advance(500);
    expect(angle(spins[0])).toBe(0);
    stop();
    host.advance(1000);
    expect(angle(spins[0])).toBe(0);
  });

  it("ask for no display frame while the cassette stands, nor while it turns out of sight", () => {
    const host = manualHost();
    const { el, jacket, spins } = bay(["1"]);
    turnHubs(el, 50, host, () => true);
    host.advance(20);
    jacket.setAttribute("data-running", "false");
    host.advance(20);
    expect(spins[0].style.transform).toBe("");
    const before = host.asked();
    for (let i = 0; i < 6; i += 1) host.advance(500);
    expect(host.asked()).toBe(before);
    // Running again, it turns from rest at the next look.
    jacket.setAttribute("data-running", "true");
    host.advance(500);
    host.advance(20);
    expect(angle(spins[0])).toBeCloseTo(20 * HUB_DEG_PER_MS, 2);
  });

  it("stand without motion, stopped or in a part that holds still, and take rate 1 from a missing rate", () => {
    const cases: [string, (b: ReturnType<typeof bay>) => void, boolean, string][] = [
      ["no motion", () => undefined, false, ""],
      ["stopped", (b) => b.jacket.setAttribute("data-running", "false"), true, ""],
      ["held part", (b) => b.el.setAttribute("data-motion", "false"), true, ""],
      ["no rate", (b) => b.spins[0].removeAttribute("data-rate"), true, `rotate(${Math.round(80 * HUB_DEG_PER_MS * 100) / 100}deg)`],
    ];
    for (const [name, set, motion, shown] of cases) {
      const host = manualHost();
      const b = bay(["1"]);
      set(b);
      turnHubs(b.el, 25, host, () => motion);
      host.advance(40);
      host.advance(40);
      expect(b.spins[0].style.transform, name).toBe(shown);
    }
  });
});
