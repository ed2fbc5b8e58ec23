import { describe, expect, test } from "vitest";
import { scriptedBridge } from "../../shell/scripted";
import { miniGeneration, openSurface, pageTarget, surfaceWindow } from "./surface";

describe("page address", () => {
  test.each([
    ["", "main", null],
    ["?surface=tray", "tray", null],
    ["?surface=toast", "main", null],
    ["?surface=mini&miniGeneration=123", "mini", "123"],
    ["?surface=mini&miniGeneration=0123", "mini", null],
    ["?surface=mini&miniGeneration=" + "9".repeat(21), "mini", null],
  ])("%s", (search, target, generation) => {
    expect(pageTarget(search)).toBe(target);
    expect(miniGeneration(search)).toBe(generation);
  });
});

describe("surface windows", () => {
  test("the wrapper adds the mini generation", async () => {
    const bridge = scriptedBridge("mini");
    bridge.handle("surface_window", () => null);
    await surfaceWindow({ action: "pin", enabled: true }, bridge, "?surface=mini&miniGeneration=7");
    expect(bridge.calls[0].args).toEqual({ action: "pin", enabled: true, miniGeneration: "7" });
  });

  test("openSurface in the shell, in a preview, blocked and turned off", async () => {
    const shell = scriptedBridge("main");
    shell.handle("surface_window", () => null);
    await openSurface("mini", { bridge: shell, miniEnabled: () => true });
    expect(shell.calls[0].args).toEqual({ action: "mini" });
    await expect(openSurface("mini", { bridge: shell, miniEnabled: () => false })).rejects.toThrow(
      "Mini player is off. Enable it in Settings to open it.",
    );
    const preview = scriptedBridge(null);
    const opened: string[][] = [];
    await openSurface("tray", { bridge: preview, open: (url, name) => (opened.push([url, name]), {}) });
    expect(opened).toEqual([["/?surface=tray", "spotify-tray-preview"]]);
    await expect(openSurface("tray", { bridge: preview, open: () => null })).rejects.toThrow(
      "Preview window blocked. Allow pop-ups for this preview.",
    );
  });
});

describe("the mini feature choice", () => {
  test("follows the stored choices record", async () => {
    const shell = scriptedBridge("main");
    shell.handle("surface_window", () => null);
    const record = { playerStudio: true, visualizerStudio: true, mini: false, environments: true, disabledThemes: [] };
    localStorage.setItem("qrv2.capabilities.v1", JSON.stringify(record));
    await expect(openSurface("mini", { bridge: shell })).rejects.toThrow("Mini player is off.");
    localStorage.setItem("qrv2.capabilities.v1", JSON.stringify({ ...record, mini: true }));
    await openSurface("mini", { bridge: shell });
    expect(shell.calls).toHaveLength(1);
    localStorage.removeItem("qrv2.capabilities.v1");
  });
});
