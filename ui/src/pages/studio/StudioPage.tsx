// The studio as the workspace shows it: the stored active look is the draft,
// the window's library is the library, and the session keeps the name field.
import { useCallback } from "react";
import { controller, runTracked, useController } from "../../common/controller";
import { LIBRARY_SESSION_MESSAGE, activePreset, useActivePreset, useVisualizerLibrary, type Preset } from "../../common/presets";
import { enabledEnvironments, layoutStore, useLayouts, type Layout } from "../../common/layouts";
import { getBridge } from "../../shell/bridge";
import { useChoices } from "../../shell/choices";
import { useWorkspace } from "../workspace/context";
import { LIBRARY_NOTICE, studioSession, useStudioSession } from "./session";
import { VisualizerStudio } from "./VisualizerStudio";

/** The status under the preview: what the visualizer listens to. */
export function captureStatus(live: boolean, capture: unknown): string {
  if (!live) return "Simulated audio";
  const c = capture && typeof capture === "object" ? capture as { capturing?: unknown; status?: unknown } : {};
  if (c.capturing === true) return "Spotify audio";
  return typeof c.status === "string" && c.status ? c.status : typeof capture === "string" && capture ? capture : "Waiting for audio";
}

export function StudioPage() {
  const ws = useWorkspace();
  const state = useController();
  const [draft] = useActivePreset();
  const [custom, save] = useVisualizerLibrary();
  const session = useStudioSession();
  const live = controller.mode === "live";
  const { choices } = useChoices();
  const { draft: profile, library: layouts } = useLayouts();
  const edit = useCallback((layout: Layout) => {
    if (!layoutStore().editFrom(layout)) return false;
    ws.navigate("player");
    return true;
  }, [ws]);

  const setPreset = useCallback((next: Preset | ((current: Preset) => Preset)) => {
    const store = activePreset();
    store.set(typeof next === "function" ? next(store.value()) : next);
  }, []);
  const persist = useCallback((list: readonly Preset[]) => {
    const message = save(list);
    studioSession.set({ libraryMessage: message ? LIBRARY_NOTICE : "" });
    // A library kept for this session still holds the looks: the studio carries on with it.
    return message === "" || message === LIBRARY_SESSION_MESSAGE;
  }, [save]);
  const readOriginal = useCallback(() => runTracked(() =>
    getBridge().invoke("controller_request", { method: "visualizer.presets", params: {} })), []);

  return (
    <VisualizerStudio preset={draft} setPreset={setPreset} custom={custom} persist={persist}
      name={session.name} setName={(name) => studioSession.set({ name })}
      selected={session.selected} setSelected={(selected) => studioSession.set({ selected })}
      status={captureStatus(live, state.capture)} paused={session.paused} onPause={(paused) => studioSession.set({ paused })}
      suspended={!ws.visible || ws.covered === true} readOriginal={live ? readOriginal : undefined}
      profile={profile} layouts={layouts} environments={enabledEnvironments(choices)}
      open={(layout) => ws.openPreview(layout)} edit={choices.playerStudio ? edit : undefined} />
  );
}
