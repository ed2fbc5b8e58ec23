import { describe, expect, test } from "vitest";
import {
  ScanBank, Tape, align, connect, defaultDesk, drawn, emptySample, follow, hitTower, openPanel, project, registered, reliefLayer,
  routeEnergy, scopePoints, setFocus, updateSample, type Plate,
} from "./model";
import { heldLabel } from "./panels";
import { lensFromAngle } from "./CyberRoom";

const plateWith = (bins: number[], offset = 0, dock: Plate["dock"] = 1): Plate => ({ sample: { ...emptySample(), bins }, offset, dock });
const peakAt = (i: number) => Array.from({ length: 36 }, (_, k) => (k === i ? 1 : 0.1));

describe("signal models", () => {
  test("aligning a plate whose peak is bin 30 to a probe on bin 3 turns it 9 steps (90 degrees)", () => {
    expect(align(plateWith(peakAt(30)), 3).offset).toBe(9);
    expect(registered(align(plateWith(peakAt(30)), 3)).bins[3]).toBe(1);
    expect(align(plateWith(peakAt(30)), -1).offset).toBe(0);
  });

  test("the tape keeps 18 rows at most every 168 ms; contacts carry the districts and the picked tower", () => {
    const tape = new Tape();
    expect(tape.newest()).toBeNull();
    const row = new Array(36).fill(0);
    row[2] = 0.5;
    row[30] = 0.9;
    expect(tape.push(row, 0)).toBe(true);
    expect(tape.push(row, 100)).toBe(false);
    for (let t = 168; tape.count < 18; t += 168) tape.push(row, t);
    tape.push(row, 99_999);
    expect(tape.count).toBe(18);
    expect([tape.exists(0), tape.exists(17)]).toEqual([true, true]);
    expect(tape.contacts(17, 30, 0.27)).toBe(1 | 4 | 8);
    expect(tape.contacts(17, 5, 0.6)).toBe(4);
    expect(new Tape().exists(17)).toBe(false);
    expect(heldLabel({ column: 5 } as never)).toBe("Held 6");
    expect(heldLabel({ column: null } as never)).toBe("Live");
  });

  test("patch routes: a sink toggles its source, Probe starts probing strand 18, probing off drops Probe routes", () => {
    let desk = connect(defaultDesk(), 3, 0);
    expect(desk.routes).toEqual([3, -1, -1]);
    expect(desk.focus).toBe(17);
    desk = connect(desk, 1, 1);
    desk = connect(desk, 1, 1);
    expect(desk.routes[1]).toBe(-1);
    desk = setFocus(desk, -1);
    expect(desk.routes).toEqual([-1, -1, -1]);
    const scan = openPanel({ ...desk, age: 4, cut: 50, relief: true }, "scan");
    expect(scan).toMatchObject({ panel: "scan", age: -1, cut: null, relief: false });
    expect(openPanel(scan, "scan").panel).toBe("art");
  });

  test("route energies and the imprint", () => {
    const bins = new Array(36).fill(0.5);
    expect(routeEnergy(0, bins, -1)).toBeCloseTo(0.25, 6);
    expect(routeEnergy(3, bins, -1)).toBe(0);
    expect(routeEnergy(3, bins, 4)).toBeCloseTo(0.25, 6);
    const live = { ...emptySample(), bins: new Array(36).fill(0.5) };
    const out = drawn(live, plateWith(new Array(36).fill(1), 0, 2));
    expect(out.bins[0]).toBeCloseTo(Math.min(1, 0.5 * 1 + 0.48), 6);
    expect(drawn(live, plateWith(new Array(36).fill(1), 0, 0))).toBe(live);
  });

  test("relief layers with a single scan sample stay finite", () => {
    expect(reliefLayer(0, 1)).toEqual({ y: -0.55, opacity: 0.68 });
    expect(reliefLayer(95, 96)).toEqual({ y: expect.closeTo(0.55, 6), opacity: expect.closeTo(0.3, 6) });
  });

  test("the live sample eases towards its targets while moving, and jumps when still", () => {
    const s = emptySample();
    updateSample(s, new Array(36).fill(0.25), 55, 1, true);
    expect(s.bins[0]).toBeCloseTo(0.5 * (1 - Math.exp(-1)), 6);
    updateSample(s, new Array(36).fill(0.25), 10, 1, false);
    expect(s.bins[0]).toBe(0.5);
    const bank = new ScanBank();
    expect([bank.push(s, 0), bank.push(s, 50), bank.push(s, 90)]).toEqual([true, false, true]);
    expect(bank.back(1)).not.toBeNull();
    expect(bank.back(2)).toBeNull();
  });

  test("the city: follow finds the next district's strongest tower; a tap picks the tower under it", () => {
    const bins = new Array(36).fill(0);
    bins[14] = 0.9;
    bins[31] = 0.7;
    expect(follow(bins, 3, 1)).toBe(14);
    expect(follow(bins, 14, 1)).toBe(31);
    expect(follow(bins, 3, -1)).toBe(31);
    const { sites } = project(bins, 0.66);
    const s = sites.find((x) => x.i === 14)!;
    expect(hitTower(sites, s.x, (s.roof + s.base) / 2)).toBe(14);
    expect(hitTower(sites, -500, -500)).toBeNull();
  });

  test("the delay portrait plots each sample against the one six later; the lens dial snaps beyond ±2.4 rad", () => {
    const wave = Array.from({ length: 20 }, (_, i) => i / 20);
    expect(scopePoints(wave, true)).toHaveLength(14);
    expect(scopePoints(wave, false)[0]).toEqual([0, 35]);
    expect(lensFromAngle(0, -20, 0.3)).toBeCloseTo(0.5, 6);
    expect(lensFromAngle(2, 2, 0.3)).toBe(0.3);
    expect(lensFromAngle(1, 20, 0.7)).toBe(1);
  });
});
