import { act } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { renderHook } from "../../common/storage/testing";
import { sceneState, useRoomSwitch, SECOND_WAIT_MS } from "./roomSwitch";

let root: HTMLElement;
beforeEach(() => {
  vi.useFakeTimers();
  root = document.createElement("div");
});
afterEach(() => vi.useRealTimers());

const advance = (ms: number) => act(async () => void await vi.advanceTimersByTimeAsync(ms));

describe("room switching", () => {
  test.each([
    ["a loaded scene", "", "ready"],
    ["a view still loading", "<span data-view-pending></span>", "pending"],
    ["a view that failed", "<span data-view-pending></span><button data-view-failed></button>", "failed"],
  ])("%s is %s", (_name, html, state) => {
    root.innerHTML = html;
    expect(sceneState(root)).toBe(state);
  });

  test("a room that keeps loading is pending, then failed; a retry watches it again and it can finish", async () => {
    root.innerHTML = "<span data-view-pending></span>";
    const hook = renderHook(() => useRoomSwitch("aero", true, () => root));
    expect(hook.result.current.status).toBe("switching");
    await advance(950);
    expect(hook.result.current.status).toBe("pending");
    await advance(SECOND_WAIT_MS + 100);
    expect(hook.result.current.status).toBe("failed");
    act(() => hook.result.current.retry());
    expect(hook.result.current).toMatchObject({ status: "switching", retries: 1 });
    root.innerHTML = "";
    await advance(100);
    expect(hook.result.current.status).toBe("ready");
    hook.unmount();
  });

  test("no room, or a closed player, is never switching", () => {
    root.innerHTML = "<span data-view-pending></span>";
    expect(renderHook(() => useRoomSwitch("", true, () => root)).result.current.status).toBe("ready");
    expect(renderHook(() => useRoomSwitch("aero", false, () => root)).result.current.status).toBe("ready");
  });
});
