import { act } from "react";
import { describe, expect, it } from "vitest";
import type { StorageLayer } from "../storage/layer";
import { mount } from "../testing/root";
import { METER_SAVED_HERE, useMeterChoice, type MeterChoice } from "./choice";

describe("meter choice hook", () => {
  it("stores, refuses invalid choices, reports window-only saves and follows other windows", () => {
    const values: Record<string, string> = { "qrv2.deck.player.retro": "1" };
    let durable = true;
    const layer: StorageLayer = { read: (k) => values[k] ?? null, held: () => false, write: (k, t) => { values[k] = t ?? ""; return durable; } };
    let choice: MeterChoice | null = null;
    function Probe() { choice = useMeterChoice("retro", layer); return null; }
    const view = mount(<Probe />);
    expect(choice!.index).toBe(1);
    act(() => choice!.setIndex(5));
    expect(choice!.index).toBe(1);
    expect(values["qrv2.deck.shared.retro"]).toBeUndefined();
    durable = false;
    act(() => choice!.setIndex(0));
    expect(choice!.index).toBe(0);
    expect(choice!.error).toBe(METER_SAVED_HERE);
    values["qrv2.deck.shared.retro"] = "-1";
    act(() => { window.dispatchEvent(new StorageEvent("storage", { key: "qrv2.deck.shared.retro" })); });
    expect(choice!.index).toBe(-1);
    view.unmount();
  });
});
