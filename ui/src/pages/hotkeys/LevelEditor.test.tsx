import { act, useState } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { LevelEditor } from "./LevelEditor";
import { moveRange, mount, settle, type Mounted } from "./testing";

let mounted: Mounted;
afterEach(() => mounted?.unmount());

function Harness({ commit, disabled = false }: { commit(v: number): void | Promise<unknown>; disabled?: boolean }) {
  const [value] = useState(40);
  return <LevelEditor label="Step 1" value={value} disabled={disabled} onCommit={commit} />;
}

const range = () => mounted.host.querySelector<HTMLInputElement>("input[type='range']")!;
const output = () => mounted.host.querySelector("output")!.textContent;

describe("level editor", () => {
  test.each([
    ["pointer release", "pointer"],
    ["release of an arrow key", "key"],
  ] as const)("holds the value while moving and commits it once on %s", (_name, how) => {
    const commit = vi.fn();
    mounted = mount(<Harness commit={commit} />);
    moveRange(range(), 61.6, "hold");
    expect(output()).toBe("62%");
    expect(commit).not.toHaveBeenCalled();
    if (how === "pointer") act(() => void range().dispatchEvent(new MouseEvent("pointerup", { bubbles: true })));
    else act(() => void range().dispatchEvent(new KeyboardEvent("keyup", { bubbles: true, key: "ArrowRight" })));
    act(() => void range().dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
    expect(commit.mock.calls).toEqual([[62]]);
  });

  test("blur commits; Escape drops the held value; a move back to the value commits nothing", () => {
    const commit = vi.fn();
    mounted = mount(<Harness commit={commit} />);
    moveRange(range(), 70, "hold");
    act(() => void range().dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
    expect(commit.mock.calls).toEqual([[70]]);

    moveRange(range(), 80, "hold");
    act(() => void range().dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, key: "Escape" })));
    expect(output()).toBe("40%");
    act(() => void range().dispatchEvent(new MouseEvent("pointerup", { bubbles: true })));
    moveRange(range(), 40);
    expect(commit).toHaveBeenCalledTimes(1);
  });

  test("the committed value stays shown until the commit settles, then the state's value rules", async () => {
    let settleCommit!: () => void;
    const commit = vi.fn(() => new Promise<void>((r) => { settleCommit = r; }));
    mounted = mount(<Harness commit={commit} />);
    moveRange(range(), 90);
    expect(output()).toBe("90%");
    settleCommit();
    await settle();
    // The harness never takes the value: a failed or ignored commit falls back.
    expect(output()).toBe("40%");
  });

  test("becoming disabled drops a held value without committing it", () => {
    const commit = vi.fn();
    mounted = mount(<Harness commit={commit} />);
    moveRange(range(), 75, "hold");
    act(() => mounted.root.render(<Harness commit={commit} disabled />));
    expect(output()).toBe("40%");
    act(() => void range().dispatchEvent(new MouseEvent("pointerup", { bubbles: true })));
    expect(commit).not.toHaveBeenCalled();
  });
});
