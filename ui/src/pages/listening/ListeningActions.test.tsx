import { act } from "react";
import { afterEach, describe, expect, test, vi } from "vitest";
import { defaultExtras } from "../../common/controller";
import type { ControllerAction, ControllerState } from "../../common/controller/types";
import { button, byLabel, click, fakeStore, mount, moveRange, READY, settle, type FakeStore, type Mounted } from "../hotkeys/testing";
import { ListeningActions } from "./ListeningActions";
import { parameterBuffer } from "./actions";

let mounted: Mounted | null = null;
afterEach(() => {
  mounted?.unmount();
  mounted = null;
  vi.restoreAllMocks();
});

const base: Partial<ControllerState> = { ...READY, extras: defaultExtras(), duckRemaining: 0, fadeRemaining: 0 };

function Panel({ store, shortcuts = true, recording = "", setRecording = () => undefined, onOpenHotkeys }:
  { store: FakeStore; shortcuts?: boolean; recording?: string; setRecording?(l: string): void; onOpenHotkeys?(): void }) {
  return <ListeningActions state={store.snapshot()} store={store} showShortcuts={shortcuts} recording={recording}
    setRecording={setRecording} onOpenHotkeys={onOpenHotkeys} />;
}

function open(state: Partial<ControllerState> = base, props: Partial<Parameters<typeof Panel>[0]> = {}) {
  const store = fakeStore("live", state);
  const render = () => <Panel store={store} {...props} />;
  mounted = mount(render());
  store.subscribe(() => mounted?.root.render(render()));
  return store;
}

const feature = (label: string) => click([...document.querySelectorAll<HTMLButtonElement>(".feature-button")].find((b) => b.textContent?.startsWith(label))!);
const activity = () => document.querySelector(".activity-line")!.textContent;
const output = (label: string) => byLabel<HTMLInputElement>(label).closest(".level-editor")!.querySelector("output")!.textContent;

// Extras the way the service answers: the patch merged in.
function serviceExtras(store: FakeStore, action: ControllerAction) {
  const extras = store.snapshot().extras!;
  if (action.type === "extraParameters") store.set({ extras: { ...extras, ...action.patch } });
  if (action.type === "extras") store.set({ extras: action.settings as ControllerState["extras"] });
}

describe("listening actions panel", () => {
  test("a parameter moved just before its action reaches the service first", async () => {
    const store = open();
    let release!: () => void;
    store.answer = (action, s) => {
      if (action.type !== "extraParameters") return undefined;
      return new Promise<void>((r) => { release = () => { serviceExtras(s, action); r(); }; });
    };
    feature("Temporary duck");
    moveRange(byLabel<HTMLInputElement>("Duck duration"), 40);
    click(button("Temporary duck"));
    await settle();
    expect(store.dispatched).toEqual([{ type: "extraParameters", patch: { duckSeconds: 40 } }]);
    act(() => release());
    await settle();
    expect(store.dispatched.at(-1)).toEqual({ type: "action", action: "duck" });
    expect(output("Duck duration")).toBe("40s");
  });

  test("a refused parameter falls back to the service's value and shows why", async () => {
    const store = open();
    store.answer = (action) => {
      if (action.type === "extraParameters") throw new Error("That shortcut is already assigned, or an action setting is invalid.");
    };
    moveRange(byLabel<HTMLInputElement>("Volume step"), 12);
    await settle();
    expect(output("Volume step")).toBe("5%");
    expect(activity()).toBe("That shortcut is already assigned, or an action setting is invalid.");
  });

  test("changes made while a send runs go together in the next one; each shown value stays until the state has it", async () => {
    const store = fakeStore("live", base);
    const releases: (() => void)[] = [];
    store.answer = (action, s) => new Promise<void>((r) => releases.push(() => { serviceExtras(s, action); r(); }));
    const buffer = parameterBuffer(store);
    const done = buffer.change("abA", 30);
    void buffer.change("abB", 60);
    void buffer.change("abA", 35);
    await settle();
    expect(store.dispatched).toEqual([{ type: "extraParameters", patch: { abA: 30 } }]);
    releases[0]();
    await settle();
    // abA was changed again, so its newer value is still what the panel shows.
    expect(buffer.overlay()).toEqual({ abA: 35, abB: 60 });
    expect(store.dispatched[1]).toEqual({ type: "extraParameters", patch: { abB: 60, abA: 35 } });
    releases[1]();
    await done;
    expect(buffer.overlay()).toEqual({});
    expect(store.snapshot().extras).toMatchObject({ abA: 35, abB: 60 });
  });

  test("a binding change sends the whole extras of the latest snapshot with that one binding replaced", async () => {
    vi.spyOn(document, "hasFocus").mockReturnValue(true);
    const store = open({ ...base, extras: { ...defaultExtras(), step: 7, bindings: { ...defaultExtras().bindings, stepDown: "ctrl+down" } } });
    store.answer = (action, s) => serviceExtras(s, action);
    click(byLabel("Clear Volume down shortcut"));
    await settle();
    const sent = store.dispatched.at(-1) as { type: string; settings: ControllerState["extras"] };
    expect(sent.type).toBe("extras");
    expect(sent.settings).toMatchObject({ step: 7, bindings: { stepDown: "", stepUp: "" } });
    expect(document.querySelector(".count-badge")!.textContent).toBe("0 assigned");
  });

  test.each([
    [0, true, ""],
    [5, false, "Fade · 5s remaining"],
  ])("with %is of fade left, Stop fade is disabled: %s", (fadeRemaining, disabled, line) => {
    open({ ...base, fadeRemaining, available: false });
    feature("Gradual fade");
    expect(button("Stop fade").disabled).toBe(disabled);
    expect(button("Start gradual fade").disabled).toBe(true);
    expect(activity()).toBe(line);
  });

  test("changing the feature cancels a running capture", async () => {
    const setRecording = vi.fn();
    const store = open({ ...base, hotkeyStatus: { capturingIndex: 5, message: "", errors: [] } }, { recording: "Mute / restore shortcut", setRecording });
    feature("A/B volume");
    expect(setRecording).toHaveBeenCalledWith("");
    expect(store.dispatched).toEqual([{ type: "captureCancel" }]);
    expect(document.querySelector(".feature-detail h3")!.textContent).toBe("A/B volume");
  });

  test("without shortcuts the panel links to the Hotkeys page instead", () => {
    const onOpenHotkeys = vi.fn();
    open(base, { shortcuts: false, onOpenHotkeys });
    expect(document.querySelector(".shortcut-field")).toBeNull();
    click(button("Configure shortcuts in Hotkeys"));
    expect(onOpenHotkeys).toHaveBeenCalledTimes(1);
  });
});
